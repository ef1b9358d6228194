#pragma once

// A texture coordinate pair of floats; (0, 0) is the image's lower-left corner and (1, 1)
// its upper-right one. Equal when the squared differences sum below 1e-12.
class zv_TexCoord
{
public:
    float s;
    float t;

    zv_TexCoord() : s(0.0f), t(0.0f) {}
    zv_TexCoord(double ss, double tt) : s(static_cast<float>(ss)), t(static_cast<float>(tt)) {}
    zv_TexCoord(const zv_TexCoord& other) = default;
    zv_TexCoord& operator=(const zv_TexCoord& other) = default;

    void set(double ss, double tt)
    {
        s = static_cast<float>(ss);
        t = static_cast<float>(tt);
    }
    // Inline: the UV split compares a coordinate per corner.
    bool operator==(const zv_TexCoord& other) const
    {
        const float ds = s - other.s;
        const float dt = t - other.t;
        return static_cast<double>(ds) * ds + static_cast<double>(dt) * dt < 1e-12;
    }
    bool operator!=(const zv_TexCoord& other) const { return !(*this == other); }
};
