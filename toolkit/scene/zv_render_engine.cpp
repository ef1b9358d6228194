/*
 * Holds the process-wide engine factory and makes engines through it.
 */
#include "zv_render_engine.h"

namespace {
zv_RenderEngineFactory engineFactory = nullptr;
}

void zv_SetRenderEngineFactory(zv_RenderEngine* (*factory)())
{
    engineFactory = factory;
}

zv_RenderEngine* zv_NewRenderEngine()
{
    return engineFactory ? engineFactory() : nullptr;
}
