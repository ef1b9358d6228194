// The character model loader: a Metasequoia file becomes the contents of a slot. A first
// pass over the text takes the materials, texture names, object names and the material of
// each object's first face; the toolkit's reader then reads every object's geometry from
// the same document, read from disk and indexed once per load.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "app_seams.h"
#include "character_slot.h"
#include "display_text.h"
#include "text_format.h"
#include "zv_error.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_index_face_set.h"
#include "zv_model.h"
#include "zv_mqo_parser.h"
#include "zv_platform_file.h"

namespace {

const char* const kCannotOpen = "ファイルが開けません。";
const char* const kMaterialIndexFailed =
    "マテリアル指定の抽出に失敗しました。\n正しいMQOファイルでない可能性があります。";
// Given to every object that names no usable material: 0.8 grey with 0.1 grey highlights.
const int kPlainMaterial = 38;

// The document's lines without their line breaks (LF or CR LF).
std::vector<std::string> splitLines(const char* text, size_t size)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text + start, stop - start);
        start = end + 1;
    }
    return lines;
}

// atof of at most length characters of token `index` after its first `skip` characters;
// 0 for a token the line does not have, a token too short, or a value that is not finite.
double tokenValue(const std::vector<std::string>& tokens, size_t index, size_t skip, size_t length)
{
    if (index >= tokens.size() || tokens[index].size() <= skip)
        return 0.0;
    const double value = std::atof(tokens[index].substr(skip, length).c_str());
    return std::isfinite(value) ? value : 0.0;
}

// The file a texture path names, spelt one way: ".", ".." and doubled slashes resolved
// (symbolic links too, where the file exists).
std::string resolvedPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return std::filesystem::path(path).lexically_normal().string();
    return resolved.string();
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The texture file the model names: "\\" read as a folder separator, and a name whose letter
// case differs from the file on disk found as Windows finds it. The path as named when
// there is no such file.
std::string textureFile(const std::string& directory, std::string name)
{
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    const std::string path = directory + name;
    const std::string found = zv_FindFileIgnoringCase(path);
    return found.empty() ? path : found;
}

// The first two lines of the document when they are plain text, for telling what its
// header says; empty otherwise (a picture named .mqo).
std::string headerText(const char* data, size_t size)
{
    std::string text;
    int lines = 0;
    for (size_t i = 0; i < size && i < 80 && lines < 2; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '\n') {
            ++lines;
            if (lines < 2)
                text += ' ';
        } else if (c == '\r' || c == '\t') {
            continue;
        } else if (c < 0x20 || c >= 0x7f) {
            return std::string();
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// Why the toolkit's reader refused the object, for the user.
std::string readerReason(const zv_MQOParser& reader)
{
    const int line = reader.getFailureLine();
    const std::string at = line > 0 ? zv_StrPrintf("%d 行目の", line) : std::string();
    switch (reader.getFailure()) {
    case zv_MQOFailure::CannotOpen:
        return "ファイルが読めません。";
    case zv_MQOFailure::Header:
        return "先頭が Metasequoia Document Format Text Ver 1.0 ではありません。";
    case zv_MQOFailure::Structure:
        // A chunk still open at the end is a file cut short; else the nesting went too deep.
        return line > 0 ? at + "チャンクの入れ子が深すぎます。"
                        : "ファイルが途中で終わっています(閉じていないチャンクがあります)。";
    case zv_MQOFailure::BadLine:
        return at + "データが読み取れません。";
    case zv_MQOFailure::FaceCorners:
        return at + "面の頂点数が 3 か 4 ではありません。";
    case zv_MQOFailure::LineFaces:
        return "2 頂点の面(線)と 3・4 頂点の面が混じっています。";
    case zv_MQOFailure::VertexCount:
        return at + "頂点チャンクの頂点の数が宣言された数と違います。";
    case zv_MQOFailure::NoObject:
        return "オブジェクトが見つかりません。";
    case zv_MQOFailure::NoFaces:
        return "面がありません。";
    case zv_MQOFailure::VertexNumber:
        return "面が存在しない頂点番号を指しています。";
    case zv_MQOFailure::Build:
        return "面を組み立てられませんでした。";
    default:
        return "読み込めませんでした。";
    }
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (contains(text, part))
            return true;
    }
    return false;
}

} // namespace

bool CharacterSlot::readMQOMaterials(const std::string& fileName)
{
    zv_MQODocument document;
    if (!document.load(fileName)) {
        appSeams().alert(kCannotOpen);
        return false;
    }
    return readMQOLines(splitLines(document.data(), document.size()));
}

bool CharacterSlot::readMaterialLines(const std::vector<std::string>& lines)
{
    size_t first = 0;
    while (first < lines.size() && !contains(lines[first], "Material"))
        ++first;
    // The same working material serves every line: a value its setter refuses keeps the
    // value of the line before.
    zv_Material working;
    // Position of each texture name in textureFileNames: a file may name many textures.
    std::unordered_map<std::string, int> textureIndexes;
    for (size_t k = 0; k < textureFileNames.size(); ++k)
        textureIndexes.emplace(textureFileNames[k], static_cast<int>(k));
    for (size_t i = first + 1; i < lines.size() && !contains(lines[i], "}"); ++i) {
        const std::vector<std::string> tokens = splitText(lines[i], " ");
        // The colour is the token that begins with "col(": "vcol(1)", which Metasequoia writes
        // before it when vertex colours are on, also holds the text.
        size_t f = 0;
        while (f < tokens.size() && tokens[f].compare(0, 4, "col(") != 0)
            ++f;
        if (f == tokens.size())
            continue;
        const double r = tokenValue(tokens, f, 4, 5);
        const double g = tokenValue(tokens, f + 1, 0, std::string::npos);
        const double b = tokenValue(tokens, f + 2, 0, std::string::npos);
        const double dif = tokenValue(tokens, f + 4, 4, 5);
        const double amb = tokenValue(tokens, f + 5, 4, 5);
        const double emi = tokenValue(tokens, f + 6, 4, 5);
        const double spc = tokenValue(tokens, f + 7, 4, 5);
        const double power = tokenValue(tokens, f + 8, 6, 4);
        working.setDiffuse(static_cast<float>(r * dif), static_cast<float>(g * dif),
                           static_cast<float>(b * dif));
        working.setAmbient(static_cast<float>(r * amb), static_cast<float>(g * amb),
                           static_cast<float>(b * amb));
        working.setEmission(static_cast<float>(r * emi), static_cast<float>(g * emi),
                            static_cast<float>(b * emi));
        working.setSpecular(static_cast<float>(r * spc), static_cast<float>(g * spc),
                            static_cast<float>(b * spc));
        working.setShininess(static_cast<float>(power));
        materials.push_back(working);

        int textureIndex = -1;
        if (f + 9 < tokens.size()) {
            const std::string& token = tokens[f + 9];
            const size_t tex = token.find("tex(");
            const size_t quote = token.rfind('"');
            if (tex != std::string::npos && quote != std::string::npos && quote >= tex + 5) {
                const std::string name = token.substr(tex + 5, quote - (tex + 5));
                const auto known = textureIndexes.emplace(name, static_cast<int>(textureFileNames.size()));
                if (known.second)
                    textureFileNames.push_back(name);
                textureIndex = known.first->second;
            }
        }
        materialTextures.push_back(textureIndex);
    }
    return true;
}

bool CharacterSlot::readMQOLines(const std::vector<std::string>& lines)
{
    readMaterialLines(lines);

    // One name per object line, and per object the material of its first face line that
    // names one; an object without such a line before the next object gets -1.
    objectNames.push_back("<base>");
    const std::string objectTag = "Object \"";
    size_t i = 0;
    while (i < lines.size()) {
        const size_t at = lines[i].find(objectTag);
        if (at == std::string::npos) {
            ++i;
            continue;
        }
        const std::string& line = lines[i];
        const size_t start = at + objectTag.size();
        const size_t quote = line.rfind('"');
        // The closing quote may directly follow the opening one: an empty name.
        objectNames.push_back(quote != std::string::npos && quote >= start ? line.substr(start, quote - start)
                                                                           : line.substr(start));

        int material = -1;
        size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            if (lines[j].find(objectTag) != std::string::npos)
                break;
            const size_t m = lines[j].find("M(");
            if (m == std::string::npos)
                continue;
            const size_t close = lines[j].find(')', m);
            if (close == std::string::npos) {
                appSeams().alert(kMaterialIndexFailed);
                return false;
            }
            material = parseFieldInt(lines[j].substr(m + 2, close - m - 2));
            ++j;
            break;
        }
        objectMaterials.push_back(material);
        i = j;
    }
    return true;
}

bool CharacterSlot::loadTextures(const std::string& directory)
{
    // One image per file, however its names spell the path.
    std::unordered_map<std::string, zv_Image*> loaded;
    for (const std::string& name : textureFileNames) {
        const std::string path = textureFile(directory, name);
        zv_Image*& known = loaded[resolvedPath(path)];
        if (known) {
            textures.push_back(known);
            continue;
        }
        zv_Image* image = new zv_Image(0, 0);
        textures.push_back(image);
        known = image;
        bool read = false;
        if (containsAny(name, {".png", ".PNG", ".Png"})) {
            read = image->readPNG(path);
        } else if (containsAny(name, {".jpg", ".JPG", ".Jpg", ".jpeg", ".JPEG", ".Jpeg"})) {
            read = image->readJPG(path);
        } else {
            read = image->readBMP(path);
            if (read) {
                // skin.bmp takes its alpha from the red channel of skin_a.bmp, when present.
                const std::string stem = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
                zv_Image alpha(0, 0);
                if (alpha.readBMP(textureFile(directory, stem + "_a.bmp"))) {
                    for (int y = 0; y < alpha.getHeight(); ++y) {
                        for (int x = 0; x < alpha.getWidth(); ++x)
                            image->setA(x, y, alpha.getR(x, y));
                    }
                }
            }
        }
        if (!read) {
            std::string text =
                zv_StrPrintf("テクスチャ画像(%s)の読み込みに失敗しました。", displayText(path).c_str());
            int width = 0, height = 0;
            if (zv_ImageFileSize(path, &width, &height) &&
                (width > zv_MaxImageFileSide || height > zv_MaxImageFileSide))
                text += zv_StrPrintf(
                    "\n画像の大きさ %d x %d は一辺 %d を超えています。"
                    "これより大きい画像は多くのグラフィックスハードウェアでテクスチャにできません。",
                    width, height, zv_MaxImageFileSide);
            appSeams().alert(text);
            return false;
        }
    }
    return true;
}

void CharacterSlot::shareLoadedPalette(zv_Shape* shape)
{
    zv_Palette* own = shape ? shape->getPaletteObject() : nullptr;
    if (!own || own == &sharedPalette)
        return;
    std::vector<zv_Material>* list = own->getMaterialVector();
    std::vector<zv_Material>* shared = sharedPalette.getMaterialVector();
    if (list->empty())
        return;
    if (shared->empty())
        *shared = *list;
    // Every object's read gives the file's whole material list; an object whose list differs
    // keeps its own.
    if (list->size() != shared->size())
        return;
    sharedPalette.setColorID(own->getColorID());
    std::vector<zv_Material>().swap(*list);
    shape->setPaletteObject(&sharedPalette);
}

bool CharacterSlot::loadObjects(const std::string& fileName, const zv_MQODocument& document)
{
    const int n = static_cast<int>(objectNames.size());
    for (int i = 0; i < n; ++i) {
        jointModels.push_back(new zv_Model(nullptr));
        bodyModels.push_back(new zv_Model(nullptr));
        objectCount = i + 1;
        if (i == 0)
            continue;
        const std::string& name = objectNames[static_cast<size_t>(i)];
        const int m = static_cast<size_t>(i - 1) < objectMaterials.size()
                          ? objectMaterials[static_cast<size_t>(i - 1)]
                          : -1;
        // A material index the file's material list does not have reads as no material.
        const bool hasMaterial = m >= 0 && static_cast<size_t>(m) < materials.size();
        const int texture = hasMaterial && static_cast<size_t>(m) < materialTextures.size()
                                ? materialTextures[static_cast<size_t>(m)]
                                : -1;
        zv_Shape* shape = nullptr;
        bool read = false;
        if (texture >= 0 && static_cast<size_t>(texture) < textures.size()) {
            zv_IFSTexture* textured = new zv_IFSTexture(textures[static_cast<size_t>(texture)]);
            shapes.push_back(textured);
            textured->setTextureQuality(1);
            read = textured->readMQODocument(document, name, -1, true);
            shape = textured;
        } else {
            zv_IndexFaceSet* plain = new zv_IndexFaceSet();
            shapes.push_back(plain);
            read = plain->readMQODocument(document, name, -1, true, true, false);
            shape = plain;
        }
        zv_Model* body = bodyModels.back();
        body->setMaterial(hasMaterial ? materials[static_cast<size_t>(m)]
                                      : zv_PredefinedMaterials[kPlainMaterial]);
        if (!read) {
            // Ask the reader why, on a set of its own.
            zv_IndexFaceSet scratch;
            zv_MQOParser reader;
            reader.setMeshData(&scratch);
            reader.readMQODocument(document, name, -1, 1);
            const zv_MQOFailure failure = reader.getFailure();
            // An object without faces, or with lines only (2-corner faces, which the reader
            // refuses), is a joint without a visible body.
            if (failure == zv_MQOFailure::NoFaces ||
                (failure == zv_MQOFailure::LineFaces && reader.getTriangles().empty())) {
                delete shapes.back();
                shapes.back() = nullptr;
                facelessObjects.push_back(name);
                parentTable[i] = 0;
                continue;
            }
            zv_Printf("MQOファイル(%s)のオブジェクト(%s)の読み込みに失敗しました。\n"
                      "マニュアルの注意点をもう一度確認してください。",
                      displayText(fileName).c_str(), displayText(name).c_str());
            loadFailure = "オブジェクト(" + displayText(name) + "): " + readerReason(reader);
            return false;
        }
        shareLoadedPalette(shape);
        if (zv_IFSTexture* textured = dynamic_cast<zv_IFSTexture*>(shape))
            shareLoadedPalette(textured->getIFS());
        body->setShape(shape);
        body->setSmoothMode(true);
        parentTable[i] = 0;
    }
    return true;
}

bool CharacterSlot::readCharacter(const std::string& fileName)
{
    zv_MQODocument document;
    if (!document.load(fileName)) {
        appSeams().alert(kCannotOpen);
        return false;
    }
    // Only a Metasequoia text document of at least one object is a character.
    if (document.getProblem() == zv_MQOFailure::Header) {
        const std::string header = headerText(document.data(), document.size());
        loadFailure = "メタセコイア形式(Metasequoia Document Format Text Ver 1.0)のファイルではありません。";
        if (!header.empty())
            loadFailure += "\nファイルの先頭: " + header;
        return false;
    }
    if (!readMQOLines(splitLines(document.data(), document.size())))
        return false;
    if (objectNames.size() < 2) {
        loadFailure = "オブジェクトがありません。";
        return false;
    }

    const size_t n = objectNames.size();
    tracks.assign(n, KeyframeTrack());
    bodyShown.assign(n, true);
    const size_t slash = fileName.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    targetMQO = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // Every object's shape shares the slot's palette of the file's materials, read once.
    document.setSharedPalette(&sharedPalette);
    return loadTextures(directory) && loadObjects(fileName, document);
}

bool CharacterSlot::loadMQO(const std::string& fileName)
{
    // Read into a slot of its own: a file that is no character leaves this one as it was.
    CharacterSlot loaded;
    const bool read = loaded.readCharacter(fileName);
    loadFailure = loaded.loadFailure;
    if (!read)
        return false;
    clear();
    jointModels.swap(loaded.jointModels);
    shapes.swap(loaded.shapes);
    bodyModels.swap(loaded.bodyModels);
    materials.swap(loaded.materials);
    objectMaterials.swap(loaded.objectMaterials);
    textures.swap(loaded.textures);
    textureFileNames.swap(loaded.textureFileNames);
    materialTextures.swap(loaded.materialTextures);
    targetMQO.swap(loaded.targetMQO);
    std::swap(objectCount, loaded.objectCount);
    objectNames.swap(loaded.objectNames);
    parentTable.swap(loaded.parentTable);
    tracks.swap(loaded.tracks);
    bodyShown.swap(loaded.bodyShown);
    facelessObjects.swap(loaded.facelessObjects);
    // The shapes point at the loading slot's palette: give them this one's.
    sharedPalette.getMaterialVector()->swap(*loaded.sharedPalette.getMaterialVector());
    sharedPalette.setColorID(loaded.sharedPalette.getColorID());
    for (zv_Shape* shape : shapes) {
        if (!shape)
            continue;
        if (shape->getPaletteObject() == &loaded.sharedPalette)
            shape->setPaletteObject(&sharedPalette);
        if (zv_IFSTexture* textured = dynamic_cast<zv_IFSTexture*>(shape))
            if (textured->getIFS()->getPaletteObject() == &loaded.sharedPalette)
                textured->getIFS()->setPaletteObject(&sharedPalette);
    }
    return true;
}
