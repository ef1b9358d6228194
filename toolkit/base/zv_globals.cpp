// The toolkit's globals, defined here in the order they must be constructed;
// they are destroyed in reverse order at exit. ZV_GLOBAL puts them ahead of
// every other static object of the program (those of higher toolkit layers
// use a later priority), so the order below holds across libraries.

#include "zv_error.h"
#include "zv_material.h"

#define ZV_GLOBAL __attribute__((init_priority(200)))

// Error queue: mode 0 until the program sets it, so reports made while
// globals are constructed are dropped.
zv_ErrorQueue zv_errorQueue ZV_GLOBAL;

// The predefined materials: default materials until zv_InitMaterials runs.
zv_Material zv_PredefinedMaterials[zv_PredefinedMaterialCount] ZV_GLOBAL;
