#pragma once
// A small turned quad at the origin under a turned view camera, drawn alone or
// as the child of a parent far out whose placement its own brings back (linked
// keeping its world placement): both pictures must be the same.

#include "zv_display_list.h"
#include "zv_gl_test_support.h"
#include "zv_index_face_set.h"
#include "zv_model.h"
#include "zv_pick_data.h"
#include "zv_render_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace zv_test {

// A parent's distance, and whether it is turned too. Double precision brings
// a turned parent back to within about 1e-16 of its distance, so the farthest
// parent stays unturned.
struct FarParentCase
{
    double distance;
    bool turned;
};

inline const std::vector<FarParentCase>& farParentCases()
{
    static const std::vector<FarParentCase> cases = {{1e6, true}, {1e8, true}, {1e12, true}, {4e29, false}};
    return cases;
}

struct FarChainScene
{
    zv_Scene scene;
    zv_IndexFaceSet quad;
    zv_Model camera, parent, model{&quad};

    FarChainScene()
    {
        makeGrid(quad, 2, 2.0);
        model.setMaterial(ambientMaterial(0.9, 0.5, 0.1));
        model.setDrawMode(zv_DrawFaces);
        model.setPickMode(true);
        scene.addModel(&model);
        camera.glMoveTo(3, 2, 9);
        camera.glFocus(0, 0, 0);
        camera.loAngle(0, 0, 0.4);
        scene.setCamera(&camera);
        hangAt(FarParentCase{0, false});
    }

    // Puts the model at the origin, turned, and hangs it under the parent at
    // the case's distance keeping that placement; distance 0 leaves it alone.
    void hangAt(const FarParentCase& c)
    {
        model.removeParent(false);
        model.glMoveTo(0, 0, 0);
        model.glAngle(0.3, 0.2, 0.1);
        if (c.distance == 0)
            return;
        parent.glMoveTo(c.distance, -0.5 * c.distance, 0.25 * c.distance);
        parent.glAngle(c.turned ? zv_Angle(0.7, -0.4, 0.9) : zv_Angle(0, 0, 0));
        model.setParent(&parent, true);
    }
};

// Pixels of two frames of one size with a channel differing by more than tol.
inline int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tol)
{
    int count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 3; c++)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tol) {
                count++;
                break;
            }
    return count;
}

// The hits of a 3-pixel pick at (x, y): element ID and type of each, or -1
// for a hit on another model than the one expected.
inline std::vector<int> picksOf(zv_RenderEngine& engine, int x, int y, const zv_Model* expected)
{
    zv_PickData data;
    engine.pick(&data, 3, x, y);
    std::vector<int> out;
    for (int i = 0; i < data.getSize(); i++) {
        out.push_back(data.getModel(i) == expected ? data.getID(i) : -1);
        out.push_back(data.getType(i));
    }
    return out;
}

// Draws the quad alone, then hung from each far parent, with drawFrame (which
// draws the scene and returns the frame read back): the pictures and the
// picks at the centre of a w x h view must be the same.
inline void expectFarChainsLookAsAlone(FarChainScene& far, zv_RenderEngine& engine, int w, int h,
                                       const std::function<std::vector<unsigned char>()>& drawFrame)
{
    const std::vector<unsigned char> alone = drawFrame();
    int shown = 0;
    for (size_t i = 0; i < alone.size(); i += 4)
        shown += alone[i] > 200;
    ASSERT_GT(shown, 1000) << "the quad is not in view";
    const std::vector<int> alonePicks = picksOf(engine, w / 2, h / 2, &far.model);
    ASSERT_FALSE(alonePicks.empty());
    for (const FarParentCase& c : farParentCases()) {
        SCOPED_TRACE(c.distance);
        far.hangAt(c);
        EXPECT_LE(differingPixels(alone, drawFrame(), 10), 8);
        EXPECT_EQ(picksOf(engine, w / 2, h / 2, &far.model), alonePicks);
    }
}

} // namespace zv_test
