// The corrosion factor the geometries, trusses and springs share. (The geometries read
// the model and the element through their own members.)
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

class RCV;

// Corrosion factor at a point of an element from its store of named objects: the product
// of the factors of "CCorrosion" and "ClCorrosion" (each 1 when absent), each the mean of
// the first values of its entries without weights, else their sum weighted by the rows of
// weights. Trusses, springs and plane geometries share it.
double zk_corrosion_reduction_factor(AOp_UM<Op_UM<ZKObject*>>* objects, const RCV* weights);
