// Storing an edited cell of an editable table into a field of a project object: the
// document's change guard is asked first, the cell is read as a number and kept with
// the column's decimals.
#pragma once

#include "Tables/MvUGCtrl.h"

class CDorsellDoc;

// UG_SUCCESS when stored; UG_ERROR when the document refused (the field keeps its value).
// results_only: the guard's scope (1 analyses only, 0 the mesh too).
int mv_grid_store_edit(CDorsellDoc& document, int results_only, const CUGCell& cell, int decimals, double& field);
