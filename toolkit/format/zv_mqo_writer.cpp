#include "zv_mqo_writer.h"

zv_MQOWriter::zv_MQOWriter(zv_Solid* solid) : solid(solid), indexFaceSet(nullptr) {}

zv_MQOWriter::zv_MQOWriter(zv_IndexFaceSet* indexFaceSet) : solid(nullptr), indexFaceSet(indexFaceSet) {}

zv_MQOWriter::~zv_MQOWriter() = default;

bool zv_MQOWriter::writeMQOFile(std::string fileName)
{
    (void)fileName;
    if (!solid && !indexFaceSet)
        return false;
    // The format is not written yet.
    return false;
}
