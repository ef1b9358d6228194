#pragma once
// A fixture for OpenGL engine tests: an OSMesa context of W x H, an engine
// drawing a scene into it and the models the test shows.

#include "zv_display_list.h"
#include "zv_gl_test_support.h"
#include "zv_graphics_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zv_test {

template <int W, int H> class GLEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_GL(ctx);
        engine.init(W, H);
        engine.setDefaultRenderState();
        engine.setScene(&scene);
    }
    void TearDown() override { zv_TextureDraw::releaseAllTextures(); }

    // Draws two frames (Mesa may shade the first smooth frame flat) and
    // reads one pixel.
    Pixel draw(int x = W / 2, int y = H / 2)
    {
        engine.drawScene(false);
        engine.drawScene(false);
        return ctx.pixel(x, y);
    }

    // A pickable model showing shape at (x, y, z), drawn with draw mode bits.
    zv_Model* addModel(zv_Shape& shape, double x, double y, double z, int bits, const zv_Material& m)
    {
        models.push_back(std::make_unique<zv_Model>(&shape));
        zv_Model* model = models.back().get();
        model->setDrawMode(bits);
        model->setMaterial(m);
        model->glMoveTo(x, y, z);
        model->setPickMode(true);
        scene.addModel(model);
        return model;
    }

    GLContext ctx{W, H};
    zv_GraphicsEngine engine;
    zv_Scene scene;
    std::vector<std::unique_ptr<zv_Model>> models;
};

} // namespace zv_test
