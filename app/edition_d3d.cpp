// The Direct3D edition (ZV_Pantomo_D3D).
#include "app_edition.h"
#include "zv_d3d_engine.h"

const AppEdition& direct3DEdition()
{
    // Built on the first call and shared by reference afterwards. Unlike the OpenGL edition, it
    // names the Direct3D engine hook and sets the final flag true.
    static const AppEdition edition = {
        "ZV Pantomo Ver.3.7.1 [D3D] ",
        "ZV Pantomo (Gestura Ver.3.7.1) Direct3D Edition\n"
        "\n"
        "3D キャラクターのポーズとキーフレームモーションを作成するソフトウェア\n"
        "Linux / X11 版 (FLTK, Direct3D 9 互換レイヤー)",
        &zv_UseD3DRenderEngine,
        true,
    };
    return edition;
}
