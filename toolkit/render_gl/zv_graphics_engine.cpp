/*
 * Renders a scene's display list through OpenGL and answers pick and screen-to-world questions
 * about it. The engine owns a point, a line, a face and a texture drawer. drawModel passes each
 * model to the texture drawer, or to the other three by its draw-mode bits, and tracks whether
 * GL_TEXTURE_2D is on. drawScene and drawStereo set the view when it is due, prepare blending, fog
 * and the clear colour, apply the camera and draw the model list, then the overlay list. pick
 * draws the same lists in selection mode and keeps a table from GL name to model.
 */
#include "zv_graphics_engine.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "zv_draw_support.h"
#include "zv_geometry.h"
#include "zv_image.h"
#include "zv_light.h"
#include "zv_pick_data.h"
#include "zv_view_support.h"

namespace {
// Shared by every engine: each init and each releaseAllTextures adds one. Once the count is above
// 2, drawScene and the screen conversions redo setupView on every call.
int engineCounter = 0;

// Spot cut-offs are held in radians, but OpenGL takes degrees.
constexpr double radToDeg = 180.0 / 3.141592653589793;

void sendColor(GLenum light, GLenum what, const zv_Color* c)
{
    const float v[4] = {c->getR(), c->getG(), c->getB(), c->getA()};
    glLightfv(light, what, v);
}

zv_RenderEngine* makeGLEngine()
{
    return new zv_GraphicsEngine();
}
} // namespace

void zv_UseGLRenderEngine()
{
    // After this call, the render engine factory makes each engine with makeGLEngine, as a new
    // zv_GraphicsEngine.
    zv_SetRenderEngineFactory(&makeGLEngine);
}

zv_GraphicsEngine::zv_GraphicsEngine()
    : pointDraw(new zv_PointDraw), lineDraw(new zv_LineDraw), faceDraw(new zv_FaceDraw),
      textureDraw(new zv_TextureDraw)
{
}

zv_GraphicsEngine::~zv_GraphicsEngine()
{
    delete pointDraw;
    delete lineDraw;
    delete faceDraw;
    delete textureDraw;
}

int zv_GraphicsEngine::getEngineCounter()
{
    return engineCounter;
}

void zv_GraphicsEngine::init(int w, int h)
{
    // Setting both to -1 makes the first prepareScene treat the scene as new, so the view and fog
    // are sent.
    engineCounter++;
    lastChangeCount = -1;
    lastSceneID = -1;
    width = w;
    height = h;
    sizeChanged = false;
    textureOn = false;
    // Reaches all four drawers; the texture drawer also gets cache mode.
    setArrayMode(true);
    textureDraw->setTextureCacheMode(true);
}

void zv_GraphicsEngine::setScene(zv_DisplayList* s)
{
    scene = s;
}

void zv_GraphicsEngine::resize(int w, int h)
{
    width = w;
    height = h;
    // The view is rebuilt by the next drawScene.
    sizeChanged = true;
}

void zv_GraphicsEngine::setArrayMode(bool on)
{
    arrayMode = on;
    pointDraw->setArrayMode(on);
    lineDraw->setArrayMode(on);
    faceDraw->setArrayMode(on);
    textureDraw->setArrayMode(on);
}

void zv_GraphicsEngine::setTextureCacheMode(bool on)
{
    textureDraw->setTextureCacheMode(on);
}

bool zv_GraphicsEngine::getTextureCacheMode() const
{
    return textureDraw->getTextureCacheMode();
}

void zv_GraphicsEngine::releaseAllTextures()
{
    zv_TextureDraw::releaseAllTextures();
    // Counts as a new engine generation, which pushes drawScene and the conversions toward redoing
    // the view.
    engineCounter++;
}

int zv_GraphicsEngine::getTextureMemory() const
{
    return zv_TextureDraw::getTextureMemory();
}

void zv_GraphicsEngine::setDefaultRenderState()
{
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // The blend function is set here, but blending stays off until a scene's blend mode turns it
    // on in prepareScene.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    // Offset (1, 1) pushes filled faces slightly back, so lines and points drawn on the same
    // surface pass the depth test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPolygonMode(GL_FRONT, GL_FILL);
    glDisable(GL_BLEND);
    // Fragments with alpha of 0.01 or less are discarded.
    glAlphaFunc(GL_GREATER, 0.01f);
    // Called for a new context and, by FLTK, after a resize of the same one, whose
    // texturing is still as the last frame left it: the frame starts with it off.
    glDisable(GL_TEXTURE_2D);
    textureOn = false;
    // Forgets the last bound texture, so the next texture draw binds again.
    textureDraw->clearBoundTexture();
}

double zv_GraphicsEngine::aspect() const
{
    // A height of zero is treated as 1: a window of 800 x 0 gives an aspect of 800.
    return double(width) / double(height > 0 ? height : 1);
}

void zv_GraphicsEngine::lookAtDefault()
{
    // Places the eye at the origin looking down -Z with +Y up; the scene camera is applied on top
    // of this.
    gluLookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
}

void zv_GraphicsEngine::setupView()
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (scene)
        setProjection(scene->getProjection());
    else
        setDefaultProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lookAtDefault();
}

void zv_GraphicsEngine::setProjection(const zv_Projection* projection)
{
    zv_GLApplyProjection(projection, aspect());
}

void zv_GraphicsEngine::setDefaultProjection()
{
    zv_GLApplyDefaultProjection(aspect());
}

void zv_GraphicsEngine::applyCamera(const zv_Model* camera)
{
    zv_GLApplyCamera(camera);
}

void zv_GraphicsEngine::applySceneCamera()
{
    if (scene)
        applyCamera(scene->getCamera());
}

void zv_GraphicsEngine::applyModelMatrix(const zv_Model* model)
{
    zv_GLApplyModelMatrix(model);
}

void zv_GraphicsEngine::prepareScene(bool doSetupView)
{
    if (!scene) {
        glClearColor(0, 0, 0, 1);
        return;
    }
    // Only a zv_Scene has blend mode, fog and a background colour; other display lists just clear
    // to black.
    zv_Scene* sc = scene->getObjectType() == zv_OT_Scene ? static_cast<zv_Scene*>(scene) : nullptr;
    bool fogDue = false;
    // Same scene and same projection count: the view is kept and fog is resent only when
    // checkChanged reports a change. Otherwise both are recorded, the view is set if asked, and
    // fog is always sent.
    if (scene->getID() == lastSceneID && scene->getProjectionChangeCount() == lastChangeCount) {
        if (sc)
            fogDue = sc->getFog()->checkChanged();
    } else {
        lastSceneID = scene->getID();
        lastChangeCount = scene->getProjectionChangeCount();
        if (doSetupView)
            setupView();
        if (sc) {
            sc->getFog()->checkChanged();
            fogDue = true;
        }
    }
    if (sc) {
        if (sc->getBlendMode())
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (fogDue)
            setFog(sc);
        const zv_Color bg = sc->getBackgroundColor();
        // The clear alpha is always 1, whatever the background's alpha.
        glClearColor(bg.getR(), bg.getG(), bg.getB(), 1);
    } else
        glClearColor(0, 0, 0, 1);
}

void zv_GraphicsEngine::setFog(zv_Scene* sc)
{
    if (!sc)
        return;
    const zv_Fog* fog = sc->getFog();
    // Mode 3 turns fog off. Modes 0, 1 and 2 select linear, exp and exp2; any other mode enables
    // fog but keeps the previous GL fog mode.
    if (fog->getMode() == 3) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    switch (fog->getMode()) {
    case 0:
        glFogi(GL_FOG_MODE, GL_LINEAR);
        break;
    case 1:
        glFogi(GL_FOG_MODE, GL_EXP);
        break;
    case 2:
        glFogi(GL_FOG_MODE, GL_EXP2);
        break;
    default:
        break;
    }
    switch (fog->getQuality()) {
    case 0:
        glHint(GL_FOG_HINT, GL_FASTEST);
        break;
    case 1:
        glHint(GL_FOG_HINT, GL_NICEST);
        break;
    case 2:
        glHint(GL_FOG_HINT, GL_DONT_CARE);
        break;
    default:
        break;
    }
    glFogf(GL_FOG_DENSITY, static_cast<float>(fog->getDensity()));
    glFogf(GL_FOG_START, static_cast<float>(fog->getStart()));
    glFogf(GL_FOG_END, static_cast<float>(fog->getEnd()));
    const zv_Color c = fog->getColor();
    const float v[4] = {c.getR(), c.getG(), c.getB(), c.getA()};
    glFogfv(GL_FOG_COLOR, v);
}

bool zv_GraphicsEngine::setupLights()
{
    // All eight GL lights go off first, so a light dropped from the list goes dark. Only the first
    // eight listed lights are used.
    for (int i = 0; i < 8; i++)
        glDisable(GL_LIGHT0 + i);
    if (!scene || scene->getLightList()->empty())
        return false;
    int slot = 0;
    for (zv_Model* model : *scene->getLightList()) {
        if (slot >= 8)
            break;
        const GLenum light = GL_LIGHT0 + slot++;
        const zv_Material* material = model->getInheritedMaterial();
        sendColor(light, GL_AMBIENT, material->getAmbient());
        sendColor(light, GL_DIFFUSE, material->getDiffuse());
        sendColor(light, GL_SPECULAR, material->getSpecular());
        // The shape may have stopped being a light since the model was listed.
        const zv_Shape* shape = model->getShape();
        const int type = (shape && shape->getObjectType() == zv_OT_Light)
                             ? static_cast<const zv_Light*>(shape)->getLightType()
                             : -1;
        // OpenGL applies the spot factor to every light: only spots keep a cone.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        if (type == zv_PARALLEL_LIGHT) {
            const zv_HVector d = model->getWorldVec();
            // A directional GL light (w = 0) gives the direction toward the light, hence the
            // negated world vector.
            const float pos[4] = {float(-d.x), float(-d.y), float(-d.z), 0.0f};
            glLightfv(light, GL_POSITION, pos);
        } else if (type == zv_POINT_LIGHT || type == zv_SPOT_LIGHT) {
            const auto* l = static_cast<const zv_Light*>(shape);
            const zv_HVector p = model->getWorldPosition();
            const float pos[4] = {float(p.x), float(p.y), float(p.z), 1.0f};
            glLightfv(light, GL_POSITION, pos);
            // Attenuation entries go 0 to linear, 1 to quadratic and 2 to constant.
            glLightf(light, GL_LINEAR_ATTENUATION, float(l->getAttenuation(0)));
            glLightf(light, GL_QUADRATIC_ATTENUATION, float(l->getAttenuation(1)));
            glLightf(light, GL_CONSTANT_ATTENUATION, float(l->getAttenuation(2)));
            if (type == zv_SPOT_LIGHT) {
                const zv_HVector d = model->getWorldVec();
                const float dir[3] = {float(d.x), float(d.y), float(d.z)};
                glLightfv(light, GL_SPOT_DIRECTION, dir);
                glLightf(light, GL_SPOT_EXPONENT, float(l->getSpotExponent()));
                // An angle of 0.5 radians becomes a cut-off of about 28.6 degrees.
                glLightf(light, GL_SPOT_CUTOFF, float(l->getSpotCutOff() * radToDeg));
            }
        }
        // A model whose shape is no longer a light still gets its colours and stays enabled, but
        // its position is not updated.
        glEnable(light);
    }
    return true;
}

void zv_GraphicsEngine::drawModelList(bool pickMode)
{
    drawLists(pickMode, false);
}

void zv_GraphicsEngine::drawModelListStereo(bool pickMode, bool overlayMode)
{
    drawLists(pickMode, overlayMode);
}

void zv_GraphicsEngine::drawLists(bool pickMode, bool monoOverlays)
{
    if (!scene)
        return;
    const bool lightsOn = setupLights();
    // Emptied so that GL name i maps to pickTable[i] for this pass.
    if (pickMode)
        pickTable.clear();
    textureDraw->clearBoundTexture();
    for (zv_Model* model : *scene->getModelList())
        drawModel(model, lightsOn, pickMode);
    if (!scene->getOverlayList()->empty()) {
        // The overlays reset to the mono view and scene camera when asked, replacing the stereo
        // eye's set-up.
        if (monoOverlays) {
            setupView();
            applySceneCamera();
        }
        // Overlays ignore depth and draw over the models; within the list, later overlays draw
        // over earlier ones.
        glDisable(GL_DEPTH_TEST);
        for (zv_Model* model : *scene->getOverlayList())
            drawModel(model, lightsOn, pickMode);
        glEnable(GL_DEPTH_TEST);
    }
}

void zv_GraphicsEngine::setCullers(const zv_PickCuller* culler)
{
    faceDraw->setPickCuller(culler);
    pointDraw->setPickCuller(culler);
    lineDraw->setPickCuller(culler);
    textureDraw->setPickCuller(culler);
}

void zv_GraphicsEngine::drawModel(zv_Model* model, bool lightsOn, bool pickMode)
{
    if (pickMode) {
        // A model with pick mode off gets no name and is not drawn at all in pick mode.
        if (!model->getPickMode())
            return;
        // The name is the model's index before the push. A model without a shape still takes an
        // entry, so later names stay aligned.
        glLoadName(static_cast<GLuint>(pickTable.size()));
        pickTable.push_back(model);
    }
    zv_Shape* shape = model->getShape();
    if (!shape)
        return;
    // The matrix is pushed so each model's transform is undone before the next model.
    glPushMatrix();
    applyModelMatrix(model);
    model->preDraw();
    if (pickMode) {
        // Elements outside the pick volume make no hits: leave them out.
        pickCuller.loadFromGL();
        setCullers(&pickCuller);
    }
    if (zv_IsTextureType(shape->getObjectType())) {
        // GL_TEXTURE_2D is only switched when its state must change: on for texture shapes here,
        // off in drawShape.
        if (!textureOn) {
            glEnable(GL_TEXTURE_2D);
            textureOn = true;
        }
        textureDraw->DrawTextureObj(model, lightsOn, pickMode);
    } else
        drawShape(model, lightsOn, pickMode);
    if (pickMode)
        setCullers(nullptr);
    model->postDraw();
    glPopMatrix();
}

void zv_GraphicsEngine::drawShape(zv_Model* model, bool lightsOn, bool pickMode)
{
    const int drawMode = model->getDrawMode();
    // Draw mode 0 draws nothing and leaves the texture state unchanged.
    if (drawMode == 0)
        return;
    if (textureOn) {
        glDisable(GL_TEXTURE_2D);
        textureOn = false;
    }
    // Faces are drawn first, then points, then lines, so the polygon offset keeps points and lines
    // visible over the faces.
    if (drawMode & zv_DrawFaces)
        faceDraw->DrawFaceObj(model, lightsOn, drawMode, pickMode);
    if (drawMode & zv_DrawPoints)
        pointDraw->DrawPointObj(model, pickMode);
    if (drawMode & zv_DrawLines)
        lineDraw->DrawLineObj(model, pickMode);
    // The face drawer's material calls can change lighting, so it is put back to match whether the
    // scene has lights.
    if (lightsOn)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void zv_GraphicsEngine::drawScene(bool pickMode)
{
    // The view is rebuilt on a resize or once the counter is above 2; prepareScene can also
    // rebuild it for a new scene or projection.
    if (sizeChanged || engineCounter > 2) {
        setupView();
        sizeChanged = false;
    }
    prepareScene(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    // The camera is applied on a pushed matrix, so it does not build up across frames.
    glPushMatrix();
    applySceneCamera();
    drawModelList(pickMode);
    glPopMatrix();
    glFlush();
}

void zv_GraphicsEngine::setupStereoView(int eye)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (scene)
        setProjection(scene->getStereoProjection(eye));
    else
        setDefaultProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lookAtDefault();
}

void zv_GraphicsEngine::applyStereoCamera(int eye)
{
    if (!scene)
        return;
    const zv_Model* camera = scene->getStereoCamera(eye);
    applyCamera(camera ? camera : scene->getCamera());
}

void zv_GraphicsEngine::drawStereo(bool overlayMode)
{
    // The flag is only cleared here, because each eye sets its own view below.
    if (sizeChanged || engineCounter > 2)
        sizeChanged = false;
    prepareScene(false);
    for (int eye = 0; eye < 2; eye++) {
        // Left and right back buffers each get a full clear and draw; stereo passes never pick.
        glDrawBuffer(eye == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        setupStereoView(eye);
        glPushMatrix();
        applyStereoCamera(eye);
        drawModelListStereo(false, overlayMode);
        glPopMatrix();
        glFlush();
    }
    // Drawing returns to the plain back buffer after both eyes.
    glDrawBuffer(GL_BACK);
}

void zv_GraphicsEngine::beginSelect(int size, int x, int y)
{
    // The viewport is read back into viewport for gluPickMatrix and for the later screen
    // conversions.
    glViewport(0, 0, width, height);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(selectBufferSize, selectBuffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // Pushes the slot that drawModel's glLoadName replaces for each model.
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window y runs down from the top, while GL's runs up: with a height of 600, y = 100 becomes
    // 500.
    gluPickMatrix(x, height - y, size, size, viewport);
    if (scene)
        setProjection(scene->getProjection());
    else
        setDefaultProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lookAtDefault();
}

void zv_GraphicsEngine::pick(zv_PickData* pickData, int size, int x, int y)
{
    if (!pickData)
        return;
    beginSelect(size, x, y);
    applySceneCamera();
    drawModelList(true);
    // Leaving select mode returns the hit count, which the records are read with against
    // pickTable.
    const GLint hits = glRenderMode(GL_RENDER);
    zv_ReadPickRecords(selectBuffer, selectBufferSize, hits, pickTable, pickData);
    // Restores the normal projection replaced by the pick matrix.
    setupView();
}

void zv_GraphicsEngine::getViewMatrix(zv_Matrix* out)
{
    double p[16];
    double mv[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    applySceneCamera();
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glPopMatrix();
    // The matrices and viewport are read even when out is null.
    if (!out)
        return;
    // OpenGL stores element (r, c) at [c * 4 + r].
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            double s = 0;
            for (int k = 0; k < 4; k++)
                s += p[k * 4 + r] * mv[c * 4 + k];
            out->m[r * 4 + c] = s;
        }
}

bool zv_GraphicsEngine::screenToRay(double x, double y, zv_Vector* nearOut, zv_Vector* farOut)
{
    zv_Matrix m;
    getViewMatrix(&m);
    return zv_WindowToRay(m, viewport, height, x, y, nearOut, farOut);
}

bool zv_GraphicsEngine::screenToPlane(double x, double y, const zv_Plane& plane, zv_Vector* out)
{
    // Returns false with no scene or output, when the ray cannot be built, or when the plane does
    // not cross the ray.
    if (!scene || !out)
        return false;
    if (engineCounter > 2)
        setupView();
    zv_Vector nearPoint, farPoint;
    if (!screenToRay(x, y, &nearPoint, &farPoint))
        return false;
    return plane.getCrossPoint(nearPoint, farPoint, *out);
}

bool zv_GraphicsEngine::screenToWorldAtDistance(double x, double y, double distance, zv_Vector* out)
{
    if (!scene || !out)
        return false;
    if (engineCounter > 2)
        setupView();
    zv_Vector nearPoint, farPoint;
    if (!screenToRay(x, y, &nearPoint, &farPoint))
        return false;
    *out = zv_PointAlongRay(scene->getCamera(), nearPoint, farPoint, distance);
    return true;
}

bool zv_GraphicsEngine::worldToScreen(const zv_Vector& point, zv_Vector* out)
{
    if (!out)
        return false;
    if (engineCounter > 2)
        setupView();
    zv_Matrix m;
    getViewMatrix(&m);
    return zv_WorldToWindow(m, viewport, height, point, out);
}

bool zv_GraphicsEngine::snapImage(zv_Image* image, int mode)
{
    if (!image)
        return false;
    // An image of a different size is recreated at the window size before the copy.
    if (image->getWidth() != width || image->getHeight() != height)
        image->create(width, height, true);
    unsigned char* pixels = image->getPixelBuffer();
    // With no buffer or an empty window, nothing is copied but the call still reports true.
    if (!pixels || width <= 0 || height <= 0)
        return true;
    snapBuffer.resize(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Mode 0 reads the front buffer; any other mode reads the back buffer.
    glReadBuffer(mode == 0 ? GL_FRONT : GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, snapBuffer.data());
    // Read-back rows run bottom-up, as the image's buffer does: row i of the
    // read-back is buffer row i (image row height - 1 - i).
    const int bufferW = image->getBufferSize()->w;
    for (int i = 0; i < height; i++) {
        const unsigned char* from = &snapBuffer[size_t(i) * width * 3];
        // Destination rows step by the buffer width, which can exceed the window width. Pixels
        // widen from 3 bytes to 4, with alpha set to 255.
        unsigned char* to = pixels + size_t(i) * bufferW * 4;
        for (int x = 0; x < width; x++) {
            to[x * 4] = from[x * 3];
            to[x * 4 + 1] = from[x * 3 + 1];
            to[x * 4 + 2] = from[x * 3 + 2];
            to[x * 4 + 3] = 255;
        }
    }
    image->updateAll();
    return true;
}
