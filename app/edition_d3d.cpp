// The Direct3D edition (ZV_Pantomo_D3D).
#include "app_texts.h"
#include "zv_d3d_engine.h"

const char* const windowTitle = "ZV Pantomo Ver.3.7.1 [D3D] ";

const char* const aboutText = "ZV Pantomo (Gestura Ver.3.7.1) Direct3D Edition\n"
                              "\n"
                              "3D キャラクターのポーズとキーフレームモーションを作成するソフトウェア\n"
                              "Linux / X11 版 (FLTK, Direct3D 9 互換レイヤー)";

const bool appDirect3D = true;

void appUseRenderer()
{
    zv_UseD3DRenderEngine();
}
