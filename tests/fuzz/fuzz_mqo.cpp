// Feeds arbitrary bytes to the Metasequoia reader from memory, or loads them as a character
// the way the application does and poses it.
// Input layout: one flag byte, then the object name up to the first line feed, then the
// document. Flag bits: 1 mesh-texture target (else index-face-set texture), 2 UV split,
// 4 material selector (bits 4-7, minus 1) instead of all faces, 8 the document is loaded as
// a character (object name unused): joints linked, posed, keyed, played, undone and redone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app_seams.h"
#include "character_slot.h"
#include "fuzz_temp_file.h"
#include "zv_error.h"
#include "zv_ifs_texture.h"
#include "zv_image.h"
#include "zv_model.h"
#include "zv_mqo_parser.h"
#include "zv_texture.h"

namespace {

// Dialogs answered without a person: alerts and messages dropped, questions answered No.
class QuietSeams : public AppSeams
{
public:
    void message(const std::string&) override {}
    void alert(const std::string&) override {}
    bool ask(const std::string&) override { return false; }
};

void loadCharacter(const uint8_t* data, size_t size, unsigned flags)
{
    static QuietSeams seams;
    setAppSeams(&seams);
    const zv_FuzzTempFile file(data, size, ".mqo");
    CharacterSlot slot;
    if (!file.ok() || !slot.loadMQO(file.name()))
        return;
    const int n = slot.getObjectCount();
    slot.linkHierarchy();
    slot.setRecordHistory(true);
    for (int i = 1; i < n && i < 64; ++i) {
        if (flags & 16)
            slot.setParentOf(i, i - 1);
        zv_Model* joint = slot.getJointModel(i);
        joint->glAngle(0.1 * i, -0.05 * i, 0.02 * i);
        joint->glMoveTo(zv_Vector(i, 2.0 * i, -i));
        slot.setKeyframe(i, 5 + i % 7, static_cast<int>((flags >> 5) + i) % 6, -1, false);
        slot.markGroupEnd();
    }
    slot.setKeyframe(0, 10, 0, -1, true);
    slot.markGroupEnd();
    slot.updateLastFrame();
    for (int f : {0, 3, slot.getLastFrame() / 2, slot.getLastFrame(), slot.getLastFrame() + 5})
        slot.applyFrame(f);
    for (int k = 0; k < 12 && slot.advanceFrame(); ++k) {
    }
    slot.undo();
    slot.undo();
    slot.redo();
    slot.setTexturedDisplay(false);
    slot.setTexturedDisplay(true);
    slot.unlinkHierarchy();
    slot.clear();
    setAppSeams(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (zv_SetErrorMode(0), true);
    (void)quiet;
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    const char* text = reinterpret_cast<const char*>(data) + 1;
    size_t length = size - 1;
    std::string name = "obj1";
    if (const void* lf = std::memchr(text, '\n', length)) {
        const char* end = static_cast<const char*>(lf);
        name.assign(text, end);
        length -= static_cast<size_t>(end + 1 - text);
        text = end + 1;
    }
    if (flags & 8) {
        loadCharacter(reinterpret_cast<const uint8_t*>(text), length, flags);
        return 0;
    }
    const int selector = (flags & 4) ? static_cast<int>(flags >> 4) - 1 : -1;
    static zv_Image image(100, 50);

    zv_MQOParser parser;
    parser.setUVSplitMode((flags & 2) != 0);
    if (flags & 1) {
        zv_MeshTexture mesh;
        zv_SetMeshTexture(&parser, &mesh);
        parser.readMQOData(text, length, name, selector, 1);
    } else {
        zv_IFSTexture texture(&image);
        zv_SetIFSTexture(&parser, &texture);
        if (parser.readMQOData(text, length, name, selector, 1))
            texture.smoothDuplicateNormals();
    }
    return 0;
}
