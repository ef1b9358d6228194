// The OpenGL edition (ZV_Pantomo).
#include "app_texts.h"
#include "zv_graphics_engine.h"

const char* const windowTitle = "ZV Pantomo Ver.3.7.1 [GL] ";

const char* const aboutText = "ZV Pantomo (Gestura Ver.3.7.1) OpenGL Edition\n"
                              "\n"
                              "3D キャラクターのポーズとキーフレームモーションを作成するソフトウェア\n"
                              "Linux / X11 版 (FLTK, OpenGL)";

const bool appDirect3D = false;

void appUseRenderer()
{
    zv_UseGLRenderEngine();
}
