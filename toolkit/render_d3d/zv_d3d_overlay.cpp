// The overlay model's draw hooks for the Direct3D-style renderer: the device's
// three transforms are saved on shared matrix stacks, the overlay is drawn
// with its own placement as world transform and identity view and projection
// (normalised device coordinates), and the transforms are restored after.
#include "zv_d3d_overlay.h"
#include "zv_d3d_engine.h"
#include "zv_overlay_model.h"

namespace {
// Shared by all overlay models, made at first use and kept for the run.
ID3DXMatrixStack* stacks[3] = {nullptr, nullptr, nullptr};
const D3DTRANSFORMSTATETYPE transforms[3] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
const D3DXVECTOR3 axisX(1, 0, 0), axisY(0, 1, 0), axisZ(0, 0, 1);

void preDraw(zv_OverlayModel* model)
{
    IDirect3DDevice9* device = zv_D3DGraphicsEngine::getDevice();
    if (!device)
        return;
    zv_D3DOverlayStacks();
    for (int i = 0; i < 3; i++) {
        D3DXMATRIX current;
        device->GetTransform(transforms[i], &current);
        stacks[i]->LoadMatrix(&current);
        stacks[i]->Push();
        stacks[i]->LoadIdentity();
    }
    zv_ApplyD3DOverlayMatrix(model, stacks[0]);
    for (int i = 0; i < 3; i++)
        device->SetTransform(transforms[i], stacks[i]->GetTop());
}

void postDraw(zv_OverlayModel*)
{
    IDirect3DDevice9* device = zv_D3DGraphicsEngine::getDevice();
    if (!device || !stacks[0])
        return;
    for (int i = 0; i < 3; i++) {
        stacks[i]->Pop();
        device->SetTransform(transforms[i], stacks[i]->GetTop());
    }
}
} // namespace

ID3DXMatrixStack* const* zv_D3DOverlayStacks()
{
    for (ID3DXMatrixStack*& s : stacks)
        if (!s)
            D3DXCreateMatrixStack(0, &s);
    return stacks;
}

void zv_ApplyD3DOverlayMatrix(const zv_Model* model, ID3DXMatrixStack* stack)
{
    if (!model)
        return;
    if (model->getParent())
        zv_ApplyD3DOverlayMatrix(model->getParent(), stack);
    const zv_Vector p = model->getPosition();
    const zv_Angle a = model->getAngle();
    stack->TranslateLocal(float(p.x), float(p.y), float(p.z));
    stack->RotateAxisLocal(&axisY, float(-a.h));
    stack->RotateAxisLocal(&axisX, float(a.p));
    stack->RotateAxisLocal(&axisZ, float(-a.b));
    if (model->getScaleMode()) {
        const double s = model->getScale();
        stack->ScaleLocal(float(model->getScale(zv_AxisX) * s), float(model->getScale(zv_AxisY) * s),
                          float(model->getScale(zv_AxisZ) * s));
    }
}

void zv_InstallD3DOverlayHooks()
{
    zv_OverlayModel::setDrawHooks(&preDraw, &postDraw);
}
