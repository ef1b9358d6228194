// The toolkit's globals, defined here in the order they must be constructed;
// they are destroyed in reverse order at exit. ZV_GLOBAL puts them ahead of
// every other static object of the program (those of higher toolkit layers
// use a later priority), so the order below holds across libraries.

#include "zv_error.h"
#include "zv_history.h"
#include "zv_id_admin.h"
#include "zv_material.h"
#include "zv_shape.h"
#include "zv_tree.h"

#define ZV_GLOBAL __attribute__((init_priority(200)))

// Error queue: mode 0 until the program sets it, so reports made while
// globals are constructed are dropped.
zv_ErrorQueue zv_errorQueue ZV_GLOBAL;

// The predefined materials: default materials until zv_InitMaterials runs.
zv_Material zv_PredefinedMaterials[zv_PredefinedMaterialCount] ZV_GLOBAL;

// What the history's getters answer on error.
const zv_HistoryCommand zv_HistoryNoCommand ZV_GLOBAL(-1);
const zv_Vector zv_HistoryZeroVector ZV_GLOBAL;
const std::string zv_HistoryEmptyString ZV_GLOBAL;

// Display-list identifiers, from 1.
zv_IDAdmin zv_DisplayListIDAdmin ZV_GLOBAL(1);

// The model tree: parent links of every model that takes part in a hierarchy.
// Every model must be destroyed before it.
zv_Tree modelTree ZV_GLOBAL("modelTree");

// The shared default material a shape answers for a palette ID outside its palette.
const zv_Material zv_DefaultPaletteMaterial ZV_GLOBAL;
