#pragma once
// A small character for the application tests: a Metasequoia text file of
// boxes, one object per box, written into the working directory.

#include "app_test_support.h"

#include <fstream>
#include <string>
#include <vector>

#include "zv_display_support.h"
#include "zv_vector.h"

namespace app_test {

struct BoxObject
{
    std::string name;
    zv_Vector centre;
    zv_Vector size;
};

inline void writeCharacterMQO(const std::string& fileName, const std::vector<BoxObject>& boxes)
{
    std::ofstream out(fileName, std::ios::binary);
    out << "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    for (const BoxObject& b : boxes) {
        out << "Object \"" << b.name << "\" {\r\n\tvertex 8 {\r\n";
        for (int i = 0; i < 8; ++i) {
            double x = b.centre.x + ((i & 1) ? 0.5 : -0.5) * b.size.x;
            double y = b.centre.y + ((i & 2) ? 0.5 : -0.5) * b.size.y;
            double z = b.centre.z + ((i & 4) ? 0.5 : -0.5) * b.size.z;
            out << "\t\t" << x << " " << y << " " << z << "\r\n";
        }
        out << "\t}\r\n\tface 6 {\r\n";
        const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& f : faces)
            out << "\t\t4 V(" << f[0] << " " << f[1] << " " << f[2] << " " << f[3] << ")\r\n";
        out << "\t}\r\n}\r\n";
    }
    out << "Eof\r\n";
}

// A figure of a torso, a head and two arms (objects 1 to 4 after "<base>").
inline std::vector<BoxObject> figureBoxes()
{
    return {{"torso", zv_Vector(0, 15, 0), zv_Vector(8, 12, 4)},
            {"head", zv_Vector(0, 25, 0), zv_Vector(5, 6, 5)},
            {"armL", zv_Vector(7, 17, 0), zv_Vector(6, 2, 2)},
            {"armR", zv_Vector(-7, 17, 0), zv_Vector(6, 2, 2)}};
}

// A started application whose view has been drawn, with scripted seams, a
// fake clock and a working directory of its own.
class StartedAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        app.reset(new PantomoApp(openGLEdition()));
        app->startUp();
        turnUntilDrawn(*app);
        ASSERT_TRUE(app->view->getDrawStatus());
    }
    void TearDown() override { app.reset(); }
    ScriptedSeams& seams() { return guard.seams; }

    SeamsGuard guard;
    FakeClock clock;
    WorkDir dir;
    std::unique_ptr<PantomoApp> app;
};

} // namespace app_test
