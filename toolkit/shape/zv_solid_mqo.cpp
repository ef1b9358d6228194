// Metasequoia reading into a half-edge solid. The solid library cannot link the
// reader (it lives here, above it), so this file installs the reading into it.

#include "zv_mqo_parser.h"
#include "zv_solid.h"

namespace {

bool readSolidMQO(zv_Solid* solid, const std::string& fileName, const std::string& objectName, int materialID,
                  bool buildFlag, bool uvSplit, bool paletteMode)
{
    zv_MQOParser parser;
    parser.setMeshData(solid);
    parser.setUVSplitMode(uvSplit);
    parser.setPaletteMode(paletteMode);
    return parser.readMQOFile(fileName, objectName, materialID, buildFlag ? 1 : 0);
}

struct Installer
{
    Installer() { zv_SetSolidMQOReader(&readSolidMQO); }
};

Installer installer;

} // namespace

// Named by the link option of zv_shape so that this object is always linked.
extern "C" {
extern const int zv_SolidMQOReaderInstalled;
const int zv_SolidMQOReaderInstalled = 1;
}
