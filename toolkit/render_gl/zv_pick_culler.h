#pragma once

#include <vector>

// Leaves out of a selection pass the elements that cannot make a hit: those
// lying wholly outside one plane of the pick volume. Works on the object-to-
// clip matrix of the model being picked (projection with the pick matrix,
// times model-view), so the test is the one OpenGL clips with and the hit
// records stay exactly the same. A small margin keeps anything on a plane.
class zv_PickCuller
{
public:
    // Takes the current OpenGL projection and model-view matrices.
    void loadFromGL();
    // Column-major, as OpenGL stores matrices.
    void setMatrix(const float* m16);

    // Outside bits of one point: one bit per clip plane it lies beyond.
    unsigned int outcode(float x, float y, float z) const;
    // Outside bits of count packed float triples into codes.
    void outcodes(const float* xyz, int count, std::vector<unsigned char>& codes) const;

private:
    float m[16];
};
