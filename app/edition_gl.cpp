// The OpenGL edition (ZV_Pantomo).
#include "app_edition.h"
#include "zv_graphics_engine.h"

const AppEdition& openGLEdition()
{
    // Built once on the first call and returned by reference. It names the OpenGL engine hook and
    // leaves the final flag false.
    static const AppEdition edition = {
        "ZV Pantomo Ver.3.7.1 [GL] ",
        "ZV Pantomo (Gestura Ver.3.7.1) OpenGL Edition\n"
        "\n"
        "3D キャラクターのポーズとキーフレームモーションを作成するソフトウェア\n"
        "Linux / X11 版 (FLTK, OpenGL)",
        &zv_UseGLRenderEngine,
        false,
    };
    return edition;
}
