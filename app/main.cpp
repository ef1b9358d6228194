// ZV Pantomo: posing 3D characters and authoring their keyframe motion.
// Takes no arguments.
#include "pantomo_app.h"

int main()
{
#ifdef ZV_PANTOMO_D3D
    PantomoApp app(direct3DEdition());
#else
    PantomoApp app(openGLEdition());
#endif
    return app.run();
}
