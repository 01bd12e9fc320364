// The few operations of the finite-element model that this library calls on the calling
// thread's current model. The model core fills the table when it loads; this library
// does not link the model core, so it sees the model only as an opaque pointer. A caller
// that meets an entry still unset while a model is current raises an error naming what
// is missing (the model core is not loaded); without a current model each caller says
// what it does.
#pragma once

#include "ClassLib/CString.h"

class ZKFEModel;

struct ZKFEModelServices {
    double (*get_node_coords)(ZKFEModel* model, int node_id, int coord) = nullptr;
    double (*get_node_ref_coords)(ZKFEModel* model, int node_id, int coord) = nullptr;
    double (*get_mnode_coords)(ZKFEModel* model, int mnode_id, int coord) = nullptr;
    CString (*get_task_name)(ZKFEModel* model) = nullptr;
    double (*get_negligible_absolute_size_error)(ZKFEModel* model, double factor) = nullptr;
};

// The table the model core fills.
ZKFEModelServices& zk_fe_model_services();
