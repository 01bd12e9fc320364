// What the geometries read of the model and of an element. The geometries see the model
// only through this table, so that they do not depend on the model class's definition
// (the model class holds them). The model core fills every entry when its library starts,
// from the model's and the element's own members. An
// entry left null answers "nothing there": dimension 0, no unit name, no conversion, no
// named objects.
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKElement;
class RCV;

struct ZKGeometryModelAccess {
  // The TASK dimension.
  int (*dimension)(ZKFEModel* model) = nullptr;
  // Name of the model's length unit (UNITS).
  CString (*length_unit)(ZKFEModel* model) = nullptr;
  // Name of the model's force unit (UNITS).
  CString (*force_unit)(ZKFEModel* model) = nullptr;
  // A length in metres in the model's length unit (convert_length_from_units(x, 0, 0)).
  double (*length_from_metres)(ZKFEModel* model, double x) = nullptr;
  // The element's store of named objects ("CCorrosion", "ClCorrosion").
  AOp_UM<Op_UM<ZKObject*>>* (*element_objects)(ZKElement* element) = nullptr;
  // Coordinates of a node by internal id; null when the model has no such node.
  const RCV* (*node_coords)(ZKFEModel* model, int node) = nullptr;
  // Number of nodes of an element, and the internal id of its node k (0 when unset).
  int (*element_node_count)(ZKElement* element) = nullptr;
  int (*element_node)(ZKElement* element, int k) = nullptr;
  // The model's current step number.
  int (*current_step)(ZKFEModel* model) = nullptr;
};

// The table (one per process).
ZKGeometryModelAccess& zk_geometry_model_access();

// Corrosion factor at a point of an element from its store of named objects: the product
// of the factors of "CCorrosion" and "ClCorrosion" (each 1 when absent), each the mean of
// the first values of its entries without weights, else their sum weighted by the rows of
// weights. Trusses, springs and plane geometries share it.
double zk_corrosion_reduction_factor(AOp_UM<Op_UM<ZKObject*>>* objects, const RCV* weights);

// Corrosion factor of one bar or layer of a section at a point: for each of "CCorrosion"
// and "ClCorrosion" that is present, the sum over the points i of weights(i) times the
// first value of entry first + stride * (i - 1) (the entries ordered by point, and
// within a point by bar or layer); the product of the two. The points are the rows of
// the weights, or with points_from_entries the number of entries over stride. An entry
// beyond the recorded ones counts as uncorroded; no points give 0 for a present kind.
double zk_corrosion_strided_factor(AOp_UM<Op_UM<ZKObject*>>* objects, const RCV* weights, int first, int stride,
                                   bool points_from_entries);
