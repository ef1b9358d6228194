#pragma once
// A fingerprint of what a display list's picture depends on, so that a view can skip a frame
// that would draw the same picture again.

#include <cstdint>

class zv_DisplayList;

// Hashes the lists of the display list in order (models, lights, overlays), the camera, the
// projections and, for a zv_Scene, background, blending and fog. Per model: its world
// placement, draw and material modes, smoothing, sizes, inherited material and colours, and
// its shape: lights by their settings, line and polygon shapes by their vertices, index face
// sets and textures by their sizes, their arrays' places, a few sampled elements and the
// set's modified flag, and the images textures show by size, update flag, texture and a few
// sampled pixels. The key is taken every loop turn, so it reads little of large arrays: an
// edit in place that moves no size, place, flag or sampled element goes unseen.
uint64_t zv_PictureKey(const zv_DisplayList* list);
