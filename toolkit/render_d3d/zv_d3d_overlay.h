#pragma once

#include "zv_d3d9.h"
#include "zv_model.h"

// The world, view and projection stacks shared by all overlay models (made
// on the first call).
ID3DXMatrixStack* const* zv_D3DOverlayStacks();
// The model's placement (its parents' first) on the stack, with its scale.
void zv_ApplyD3DOverlayMatrix(const zv_Model* model, ID3DXMatrixStack* stack);
// Makes every zv_OverlayModel save, set and restore the device transforms
// around its drawing (zv_UseD3DRenderEngine calls it).
void zv_InstallD3DOverlayHooks();
