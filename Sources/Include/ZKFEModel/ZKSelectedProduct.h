// Scalar products of solution-sized vectors: over per-node vector arrays (row j of node
// i's vector is its dof j), between a per-node array and a global vector, and between
// two global vectors over a weighted selection of entries with optional extra terms
// (the arc-length solution's line search measures its increments with the last form).
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKGlobalVector;

// Sum over nodes and x's rows of x_i[j] y_i[j]; y must be at least as long.
double selected_product(AO_RM<RCV, RCV&>& x, AO_RM<RCV, RCV&>& y);
// Sum of x_i[j] v[g] with g the global number of node i's dof j (0 skipped); a node
// without dof numbers adds nothing, a numbered node's dof without a number raises 303.
double selected_product(AO_RM<RCV, RCV&>& x, ZKGlobalVector& v);
double selected_product(ZKGlobalVector& v, AO_RM<RCV, RCV&>& x);
// Main part: sum of w_k u[sel_k] v[sel_k] (the plain product over u's size when sel is
// empty). Extra part over sel2 (positions in sel when sel has entries): with w2,
// a w2_i v[g] (+ c (b_i a w2_i + b_i u[g]) with b); without w2, c b_i u[g] with b; each
// term times w_i when sel has entries.
double selected_product(ZKGlobalVector& u, ZKGlobalVector& v, AB_UM<int, int>& sel, AB_UM<double, double>& w,
                        AB_UM<int, int>* sel2, AB_UM<double, double>* w2, double a, AB_UM<double, double>* b,
                        double c);
