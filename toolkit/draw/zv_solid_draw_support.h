#pragma once

// What the OpenGL and Direct3D-style drawers share when they walk a solid's
// draw lists.

#include <list>
#include <vector>

#include "zv_material.h"
#include "zv_model.h"
#include "zv_solid.h"

// The model's solid when it has a store; null otherwise.
inline zv_Solid* zv_DrawnSolid(zv_Model* model)
{
    auto* s = dynamic_cast<zv_Solid*>(model->getShape());
    return s && s->checkDB() ? s : nullptr;
}

// Calls fn for every element of the draw list, backwards with the model's
// reverse-draw flag.
template <class T, class Fn> void zv_ForEachDrawn(const std::list<T*>& list, const zv_Model* model, Fn fn)
{
    if (model->getReverseDrawMode())
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            fn(*it);
    else
        for (T* e : list)
            fn(e);
}

// The draw lists, rebuilt when stale; null when the solid (or its kind of
// element) is missing.
inline const std::list<zv_Loop*>* zv_DrawnLoops(zv_Solid* s)
{
    if (!s || !s->getNextLoop(nullptr))
        return nullptr;
    if (!s->checkLoopCache())
        s->makeLoopCache();
    return &s->getLoopCache();
}

inline const std::list<zv_Vertex*>* zv_DrawnVertices(zv_Solid* s)
{
    if (!s || !s->getNextVertex(nullptr))
        return nullptr;
    if (!s->checkVertexCache())
        s->makeVertexCache();
    return &s->getVertexCache();
}

inline const std::list<zv_Edge*>* zv_DrawnEdges(zv_Solid* s)
{
    if (!s || !s->getNextEdge(nullptr))
        return nullptr;
    if (!s->checkEdgeCache())
        s->makeEdgeCache();
    return &s->getEdgeCache();
}

// Walks the draw list that listOf gives with the solid's palette:
// fn(element, previous ID, palette size, palette) draws one element and
// returns the ID the next one gets as previous (the first gets -2).
template <class T, class Fn>
void zv_ForEachPaletteDrawn(zv_Model* model, const std::list<T*>* (*listOf)(zv_Solid*), Fn fn)
{
    zv_Solid* s = zv_DrawnSolid(model);
    const std::list<T*>* list = listOf(s);
    if (!list)
        return;
    const std::vector<zv_Material>& palette = *s->getMaterialVector();
    const int paletteSize = static_cast<int>(palette.size());
    int previous = -2;
    zv_ForEachDrawn(*list, model, [&](T* e) { previous = fn(e, previous, paletteSize, palette); });
}

// The palette rule: mode 0 skips (-3), mode 1 the element's ID when it names
// a palette entry, everything else -1.
inline int zv_ElementPaletteID(const zv_ElementMaterial& e, int paletteSize)
{
    if (e.getMaterialMode() == 0)
        return -3;
    if (e.getMaterialMode() != 1)
        return -1;
    const int id = e.getMaterialID();
    return id < 0 || id >= paletteSize ? -1 : id;
}

// The ambient colour of palette entry id, or the fallback for -1.
inline const zv_Color& zv_ElementPaletteColour(int id, const std::vector<zv_Material>& materials,
                                               const zv_Color& fallback)
{
    return id < 0 ? fallback : *materials[static_cast<size_t>(id)].getAmbient();
}
