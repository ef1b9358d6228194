#pragma once

// Material lines of the Metasequoia reader. For the reader's own files only.

#include <vector>

#include "zv_material.h"

namespace zv_mqo {

// name col(r g b a) dif(d) amb(a) emi(e) spc(s) power(p); other words are skipped. Appends
// the line's material to materials; a line of separators only adds none. False for a
// keyword without its "(", numbers and ")".
bool materialLine(const char* begin, const char* end, std::vector<zv_Material>& materials);

// The materials of a "Material" chunk, [begin, end) from its opening line through its closing
// one, appended to materials as the reader's line pass reads them. False, with materials
// partly appended, when a line inside opens a chunk or does not parse: the line pass must
// then read the chunk itself.
bool materialChunk(const char* begin, const char* end, std::vector<zv_Material>& materials);

} // namespace zv_mqo
