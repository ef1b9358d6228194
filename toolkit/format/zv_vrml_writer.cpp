/*
 * Assembles a VRML 2.0 scene in one string from the owned source and writes it only at the end.
 * The scene is a Transform holding a light, navigation settings, an optional coordinate
 * interpolator and one Shape with a material and an IndexedFaceSet, plus a TimeSensor when
 * animated. ROUTEs follow the Transform. Both public overloads funnel into write, which calls
 * prepare first, then reads vertices by number and faces as corner numbers.
 */
#include "zv_vrml_writer.h"

#include "zv_writer_source.h"

// The source is owned and deleted by the destructor. A null source makes every write answer false.
zv_VRMLWriter::zv_VRMLWriter(zv_WriterSource* source) : source(source) {}

zv_VRMLWriter::~zv_VRMLWriter()
{
    delete source;
}

bool zv_VRMLWriter::writeVRMLFile(std::string fileName, const zv_Material* material, bool splitFlag)
{
    // The static form: animated is false, so neither a TimeSensor nor an interpolator is written.
    return write(fileName, false, nullptr, nullptr, material, splitFlag);
}

bool zv_VRMLWriter::writeVRMLFile(std::string fileName, const std::vector<double>* keyTimes,
                                  const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                                  bool splitFlag)
{
    // animated is true here, so the TimeSensor is written even when a list is null. Only the
    // interpolator and the ROUTEs need both lists.
    return write(fileName, true, keyTimes, keyPositions, material, splitFlag);
}

namespace {

// "%d, " for each corner.
void appendCorners(std::string* out, const int* corners, int count)
{
    // Every corner, the last one too, is followed by ", ", so the caller closes the face with -1.
    // Corners {0, 1, 2} give "0, 1, 2, ".
    for (int i = 0; i < count; i++)
        zv_AppendFormat(out, "%d, ", corners[i]);
}

} // namespace

bool zv_VRMLWriter::write(const std::string& fileName, bool animated, const std::vector<double>* keyTimes,
                          const std::vector<zv_Vector>* keyPositions, const zv_Material* material,
                          bool splitFlag)
{
    if (!source || !source->prepare())
        return false;
    std::string out;
    out += "#VRML V2.0 utf8\n\n";
    out += "Transform {\n";
    out += "\tchildren [\n";
    out += "\t\tDirectionalLight {\n";
    out += "\t\t\tambientIntensity 1.0\n";
    out += "\t\t\tdirection -1.0 -1.0 1.0\n";
    out += "\t\t}\n\n";
    out += "\t\tNavigationInfo {\n";
    out += "\t\t\tspeed 5.0\n";
    out += "\t\t\ttype \"EXAMINE\"\n";
    out += "\t\t}\n\n";

    const bool interpolator = animated && keyTimes && keyPositions;
    if (interpolator) {
        out += "\t\tDEF CI CoordinateInterpolator {\n";
        out += "\t\t\tkey [\n";
        const size_t keys = keyTimes->size();
        // Entries are separated by commas, with none after the last. Keys {0, 0.5} give
        // "0.000000," and "0.500000".
        for (size_t i = 0; i < keys; i++)
            zv_AppendFormat(&out, "\t\t\t\t%f%s\n", (*keyTimes)[i], i + 1 < keys ? "," : "");
        out += "\t\t\t]\n";
        out += "\t\t\tkeyValue [\n";
        const size_t values = keyPositions->size();
        for (size_t i = 0; i < values; i++) {
            const zv_Vector& p = (*keyPositions)[i];
            zv_AppendFormat(&out, "\t\t\t\t%f %f %f%s\n", p.x, p.y, p.z, i + 1 < values ? "," : "");
        }
        out += "\t\t\t]\n";
        out += "\t\t}\n";
    }

    out += "\t\tShape {\n";
    if (material) {
        const zv_Color* ambient = material->getAmbient();
        const zv_Color* diffuse = material->getDiffuse();
        const zv_Color* specular = material->getSpecular();
        const zv_Color* emission = material->getEmission();
        out += "\t\t\tappearance Appearance {\n";
        out += "\t\t\t\tmaterial Material {\n";
        // VRML keeps a single ambient intensity, so the ambient colour's channels are averaged:
        // (0.3, 0.6, 0.9) gives 0.6.
        const double intensity =
            (static_cast<double>(ambient->getR()) + ambient->getG() + ambient->getB()) / 3.0;
        zv_AppendFormat(&out, "\t\t\t\t\tambientIntensity\t%f\n", intensity);
        zv_AppendFormat(&out, "\t\t\t\t\tdiffuseColor\t%f %f %f\n", diffuse->getR(), diffuse->getG(),
                        diffuse->getB());
        zv_AppendFormat(&out, "\t\t\t\t\tspecularColor\t%f %f %f\n", specular->getR(), specular->getG(),
                        specular->getB());
        zv_AppendFormat(&out, "\t\t\t\t\temissiveColor\t%f %f %f\n", emission->getR(), emission->getG(),
                        emission->getB());
        // Shininess is scaled by 1/128, so 64 is written as 0.5.
        zv_AppendFormat(&out, "\t\t\t\t\tshininess\t%f\n", material->getShininess() * 0.0078125);
        out += "\t\t\t\t}\n\t\t\t}\n";
    }

    out += "\t\t\tgeometry IndexedFaceSet {\n";
    // DEF C names this node so that the ROUTE after the Transform can drive C.point.
    out += "\t\t\t\tcoord DEF C Coordinate {\n";
    out += "\t\t\t\t\tpoint [\n";
    const int vertexCount = source->getVertexCount();
    for (int i = 0; i < vertexCount; i++) {
        const zv_Vector p = source->getVertexPosition(i);
        zv_AppendFormat(&out, "\t\t\t\t\t\t%f %f %f%s\n", p.x, p.y, p.z, i + 1 < vertexCount ? "," : "");
    }
    out += "\t\t\t\t\t]\n";
    out += "\t\t\t\t}\n";

    bool complete = true;
    const bool solid = source->isSolid();
    // A solid without vertices writes no coordIndex list at all. An index face set writes one even
    // when it is empty.
    if (!solid || vertexCount > 0) {
        out += "\t\t\t\tcoordIndex [\n";
        const int faceCount = source->getFaceCount();
        std::vector<int> c;
        for (int f = 0; f < faceCount; f++) {
            if (!source->getFaceCorners(f, &c)) {
                complete = false;
                break;
            }
            out += "\t\t\t\t\t\t";
            // Only solids with splitFlag split quadrangles. Corners {4, 5, 6, 7} give "4, 5, 7,
            // -1," and then "7, 5, 6, ", two triangles sharing the 5–7 diagonal.
            if (solid && splitFlag && c.size() == 4) {
                const int first[3] = {c[0], c[1], c[3]};
                const int second[3] = {c[3], c[1], c[2]};
                appendCorners(&out, first, 3);
                out += "-1,\n\t\t\t\t\t\t";
                appendCorners(&out, second, 3);
            } else {
                appendCorners(&out, c.data(), static_cast<int>(c.size()));
            }
            // Faces are separated by "-1,"; the last one ends in "-1" with no comma.
            out += f + 1 < faceCount ? "-1,\n" : "-1\n";
        }
        out += "\t\t\t\t]\n";
    }
    out += "\t\t\t\tcolorPerVertex TRUE\n";
    out += "\t\t\t\tconvex TRUE\n";
    out += "\t\t\t}\n";
    out += "\t\t}\n";

    if (animated) {
        out += "\t\tDEF TS TimeSensor {\n";
        out += "\t\t\tcycleInterval 5.0\n";
        out += "\t\t\tloop TRUE\n";
        out += "\t\t}\n";
    }
    out += "\t]\n";
    out += "}\n";
    if (interpolator) {
        out += "ROUTE CI.value_changed TO C.point\n";
        out += "ROUTE TS.fraction_changed TO CI.set_fraction\n";
    }
    // A broken solid loop leaves no half-written file behind.
    if (!complete)
        return false;
    // An existing file is replaced only here, once the whole text has been built.
    return zv_WriteTextFile(fileName, out);
}
