// Corrosion factors of the geometries, from the element's store of named objects.
#pragma once

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

class RCV;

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
