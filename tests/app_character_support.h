#pragma once
// A small character for the application tests: a Metasequoia text file of
// boxes, one object per box, written into the working directory; started
// applications with it and without.

#include "app_test_support.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Multi_Browser.H>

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

// A started application of the OpenGL edition whose view has been drawn, with scripted
// seams, a fake clock and a working directory of its own.
class StartedAppTest : public AppTest
{
protected:
    void SetUp() override
    {
        ZV_REQUIRE_DISPLAY();
        startApp(false);
    }
};

// The figure in slot 0, shown, in joint-position mode; helpers to pose it.
class FigureAppTest : public StartedAppTest
{
protected:
    void SetUp() override
    {
        StartedAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeCharacterMQO("figure.mqo", figureBoxes());
        ASSERT_TRUE(loadSlot0("figure.mqo"));
        turns(1);
    }
    // The place typed into the panel, and Move.
    void typePlace(const char* x, const char* y = "0", const char* z = "0")
    {
        app->panel->posXInput->value(x);
        app->panel->posYInput->value(y);
        app->panel->posZInput->value(z);
        app->panel->moveButton->value(1);
        turns(1);
        app->panel->moveButton->value(0);
        turns(1);
    }
    // Switches the lock on: the current slot goes into motion-making mode.
    void lock()
    {
        app->panel->lockButton->value(1);
        turns(1);
        ASSERT_EQ(app->slotInfos[app->selection.currentSlot].mode, ModeMotionMaking);
    }
    // Selects the object through its line in the object list.
    void select(int object)
    {
        app->panel->objectBrowser->deselect();
        app->panel->objectBrowser->select(object + 1);
        turns(2);
        ASSERT_EQ(app->selection.object, object);
    }
    // Runs the command in the next turn.
    void pick(int command)
    {
        app->panel->pendingCommand = command;
        turns(1);
    }
    void ctrl(bool on)
    {
        if (on)
            seams().flKeys.insert(FL_Control_L);
        else
            seams().flKeys.erase(FL_Control_L);
    }
    // The mouse at (x, y) of the view for a turn (its place is taken for the next turn), then
    // Ctrl and the left button held.
    void ctrlPressAt(int x, int y)
    {
        seams().mouseX = x;
        seams().mouseY = y;
        turns(1);
        ctrl(true);
        seams().mouse[0] = true;
    }
    // A parent designation held: the designation button on, Ctrl and the left button held
    // with the mouse on the view; the next turn gives the selected joint the hovered parent.
    void holdDesignation()
    {
        app->panel->parentSetButton->value(1);
        ctrl(true);
        seams().mouseX = 300;
        seams().mouseY = 300;
        seams().mouse[0] = true;
    }
    // The last hover pick found the gizmo part under the mouse (the hover pick of a turn in
    // which the mouse moved replaces it).
    void overGizmo(zv_Model* part)
    {
        app->pickData.clear();
        app->pickData.push(part, 0, 2, 0.1, 0.2);
        app->picking.hoveredObject = -1;
    }
    // Where the gizmo's centre shows in the view.
    void gizmoCentre(zv_Vector* centre)
    {
        ASSERT_TRUE(app->view->worldToScreen(
            app->gizmo.getPartModel(ManipulatorGizmo::Cube)->getWorldPosition(), centre));
    }
    // The left button pressed on the gizmo part dx pixels right of the centre: a turn with
    // the mouse over the part, then the turn of the press.
    void pressOnGizmo(zv_Model* part, const zv_Vector& centre, int dx)
    {
        seams().mouseX = static_cast<int>(centre.x) + dx;
        seams().mouseY = static_cast<int>(centre.y);
        overGizmo(part);
        turns(1);
        overGizmo(part);
        seams().mouse[0] = true;
        turns(1);
    }
    zv_Model* joint(int i) { return app->slots[0].getJointModel(i); }
};

} // namespace app_test
