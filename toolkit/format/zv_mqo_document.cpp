// A Metasequoia document read once: its header and chunk structure checked, and the lines
// of its material chunks and of each object chunk indexed for the object reads.

#include "zv_mqo_document.h"

#include "zv_mqo_materials.h"
#include "zv_mqo_tokens.h"
#include "zv_platform_file.h"

using namespace zv_mqo;

zv_MQODocument::zv_MQODocument()
    : length(0), usable(false), problem(zv_MQOFailure::None), problemLine(0), materialsRead(false),
      sharedPalette(nullptr)
{
}

zv_MQODocument::~zv_MQODocument() = default;

bool zv_MQODocument::load(const std::string& fileName)
{
    bytes.reset();
    length = 0;
    usable = false;
    problem = zv_MQOFailure::None;
    problemLine = 0;
    materialRanges.clear();
    objects.clear();
    materialBraces.clear();
    materials.clear();
    materialCounts.clear();
    materialsRead = false;
    std::unique_ptr<char[]> data;
    size_t size = 0;
    if (!zv_ReadWholeFile(fileName, data, size))
        return false;
    bytes.swap(data);
    length = size;

    const char* begin = bytes.get();
    const char* end = begin + length;
    if (!checkHeader(begin, end)) {
        problem = zv_MQOFailure::Header;
        return true;
    }

    // The chunk structure as the reader's line pass sees it: nesting depth, unclosed chunks,
    // and where the chunks that a read looks at begin and end.
    struct Open
    {
        size_t begin;
        size_t brace;
        int kind; // 0 other, 1 material, 2 object
        std::string argument;
    };
    std::vector<Open> open;
    int materialDepth = 0;
    const char* base = bytes.get();
    const bool complete = forEachShapedLine(
        begin, end, [&](const char* line, const char*, const char* next, const LineShape& shape) {
            if (shape.open) {
                if (open.size() >= kMaxNesting) {
                    problemLine = lineNumberAt(base, line);
                    return false;
                }
                std::string name;
                std::string argument;
                chunkHead(line, shape.open, name, argument);
                int kind = 0;
                if (name == "Material") {
                    kind = 1;
                } else if (name == "Object") {
                    kind = 2;
                }
                const size_t at = static_cast<size_t>(line - base);
                // The first chunk of a name counts, also when another of that name lies inside it.
                if (kind == 2)
                    objects.emplace(argument, Range{at, 0});
                open.push_back(Open{at, static_cast<size_t>(shape.open - base), kind, std::move(argument)});
                if (kind == 1)
                    ++materialDepth;
            } else if (shape.close && !open.empty()) {
                const Range range{open.back().begin, static_cast<size_t>(next - base)};
                if (open.back().kind == 1) {
                    if (--materialDepth == 0) {
                        materialRanges.push_back(range);
                        materialBraces.push_back(open.back().brace);
                    }
                } else if (open.back().kind == 2) {
                    Range& object = objects[open.back().argument];
                    if (object.begin == range.begin)
                        object.end = range.end;
                }
                open.pop_back();
            }
            return true;
        });
    usable = complete && open.empty();
    if (!usable) {
        problem = zv_MQOFailure::Structure;
        return true;
    }
    materialsRead = true;
    for (const Range& range : materialRanges) {
        if (!materialChunk(base + range.begin, base + range.end, materials)) {
            materialsRead = false;
            materials.clear();
            materialCounts.clear();
            break;
        }
        materialCounts.push_back(materials.size());
    }
    return true;
}
