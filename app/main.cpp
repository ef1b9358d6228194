// ZV Pantomo: posing 3D characters and authoring their keyframe motion.
// Takes no arguments.
#include "pantomo_app.h"

int main()
{
    PantomoApp app;
    return app.run();
}
