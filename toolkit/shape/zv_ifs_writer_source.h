#pragma once

class zv_IndexFaceSet;
class zv_WriterSource;

// The set as a writer's source, made on the heap for the writer to own (null for null):
// zv_STLWriter(zv_SourceOf(set)). Vertices and faces are read as they stand at each write.
zv_WriterSource* zv_SourceOf(const zv_IndexFaceSet* set);
