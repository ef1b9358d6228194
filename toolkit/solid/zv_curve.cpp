/*
 * Fills a curve's sample cache: setDiv marks it stale, and makeCache resamples positions and
 * getDiff vectors from the subclass, skipping work while no division is set.
 */
#include "zv_curve.h"

zv_Curve::zv_Curve() : zv_BaseObject(zv_OT_Default), div(-1), cacheDirty(true) {}

zv_Curve::~zv_Curve() = default;

void zv_Curve::setDiv(int n)
{
    if (n >= 1 && n != div) {
        div = n;
        cacheDirty = true;
    }
}

void zv_Curve::makeCache()
{
    if (div <= 0 || !cacheDirty)
        return;
    posCache.clear();
    diffCache.clear();
    posCache.reserve(div + 1);
    diffCache.reserve(div + 1);
    for (int i = 0; i <= div; i++) {
        // With div 4, t runs 0, 0.25, 0.5, 0.75, 1, which gives five samples in each vector.
        const double t = static_cast<double>(i) / div;
        posCache.push_back(getPos(t));
        diffCache.push_back(getDiff(t));
    }
    cacheDirty = false;
}
