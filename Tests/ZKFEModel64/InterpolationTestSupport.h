// Evaluating an interpolation kind at one natural point for tests: values and natural
// derivatives in compact order, through the point forms (one "RCoord" row) or the
// two-stage forms (in-plane or axial point, then the remaining coordinates by pointer).
#pragma once

#include <functional>
#include <vector>

#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"

namespace zk_interp_test {

using Points = std::vector<std::vector<double>>;

// Natural coordinates of nodes 1, 2, ... of each kind.
namespace nodes {
inline const Points kLineNodes = {{-1}, {1}, {0}};
// The two inner nodes follow the end nodes and go from the negative to the positive end, so node 3
// is at -1/3 and node 4 at 1/3.
inline const Points kLineCubicNodes = {{-1}, {1}, {-1.0 / 3}, {1.0 / 3}};
inline const Points kInverseLineNodes = {{1}, {-1}, {0}};
inline const Points kTriangleNodes = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
inline const Points kQuadNodes = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 0}};
// Corners 1-4 lie at t = 1 and 5-8 below them at t = -1. Midside nodes follow as 9-12 on the upper
// edges, 13-16 on the lower and 17-20 on the vertical ones, e.g. node 9 at (0, 1, 1) is halfway
// between 1 and 2.
inline const Points kBrickNodes = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1},
                            {1, -1, -1}, {0, 1, 1},  {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},   {0, 1, -1},  {-1, 0, -1},
                            {0, -1, -1}, {1, 0, -1}, {1, 1, 0},   {-1, 1, 0},  {-1, -1, 0}, {1, -1, 0}};
// Edges 1-2, 2-3, 1-3, 2-4, 3-4, 1-4 (first order); 1-2, 2-3, 1-3, 1-4, 2-4, 3-4 (second).
inline const Points kTetraNodes = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                            {0.5, 0.5, 0}, {0, 0.5, 0},   {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0, 0, 0.5}};
// Differs from kTetraNodes in nodes 8 to 10: the midpoint of edge 1-4 is node 8 here and node 10
// there.
inline const Points kTetra2Nodes = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},     {0, 0, 1},     {0.5, 0, 0},
                             {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5},   {0.5, 0, 0.5}, {0, 0.5, 0.5}};
inline const Points kWedgeNodes = {{0, 0, 1},    {1, 0, 1},    {0, 1, 1},  {0, 0, -1},    {1, 0, -1},
                            {0, 1, -1},   {0.5, 0, 1},  {0.5, 0.5, 1}, {0, 0.5, 1}, {0.5, 0, -1},
                            {0.5, 0.5, -1}, {0, 0.5, -1}, {0, 0, 0},  {1, 0, 0},     {0, 1, 0}};
// There are no nodes at mid-height. After the 16 corner and midside nodes come the centres of the
// upper face (17) and the lower face (18).
inline const Points kShellBrickNodes = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, -1},  {-1, 1, -1},
                                 {-1, -1, -1}, {1, -1, -1}, {0, 1, 1},  {-1, 0, 1},  {0, -1, 1},  {1, 0, 1},
                                 {0, 1, -1},  {-1, 0, -1}, {0, -1, -1}, {1, 0, -1}, {0, 0, 1},   {0, 0, -1}};
inline const Points kShellWedgeNodes = {{0, 0, 1},  {1, 0, 1},    {0, 1, 1},    {0, 0, -1},   {1, 0, -1},    {0, 1, -1},
                                 {0.5, 0, 1}, {0.5, 0.5, 1}, {0, 0.5, 1}, {0.5, 0, -1}, {0.5, 0.5, -1}, {0, 0.5, -1}};
// (r, s, t): r along the axis, (s, t) across the section.
inline const Points kBeamNodes = {{1, 1, 1},  {1, -1, 1},  {1, -1, -1},  {1, 1, -1},  {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1},
                           {-1, 1, -1}, {1, 0, 1},  {1, -1, 0},   {1, 0, -1},  {1, 1, 0},  {-1, 0, 1},  {-1, -1, 0},
                           {-1, 0, -1}, {-1, 1, 0}, {0, 1, 1},    {0, -1, 1},  {0, -1, -1}, {0, 1, -1}};
// Nodes 10 to 13 stand at (±1, ±1, 0), straight above the base corners, and not at (±0.5, ±0.5,
// 0), halfway to the apex, node 5.
inline const Points kPyramidNodes = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {0, 0, 1},  {0, -1, -1}, {1, 0, -1},
                              {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

}  // namespace nodes

// Both vectors count from 0, so h[0] and dh[0] belong to function 1.
struct Eval {
  std::vector<double> h;
  std::vector<std::vector<double>> dh;  // dh[i][k]: function i, natural coordinate k
};

// Copies the results out, because evaluate() owns the heap and destroys it on return. The casts
// are unchecked: h_index must name an RCVO and dh_index an RMO with at least as many rows.
inline Eval read_scratch(ZKObjectHeap& heap, int h_index, int dh_index) {
  Eval e;
  RCVO* h = static_cast<RCVO*>(static_cast<ZKObject*>(heap.GetAtF(h_index)));
  RMO* dh = static_cast<RMO*>(static_cast<ZKObject*>(heap.GetAtF(dh_index)));
  for (int i = 1; i <= h->rows(); ++i) {
    e.h.push_back((*h)(i));
    std::vector<double> row;
    for (int k = 1; k <= dh->columns(); ++k) row.push_back((*dh)(i, k));
    e.dh.push_back(row);
  }
  return e;
}

// The mask is set before set_ZKSpaceInterpolation() runs on the heap, and the result indices are
// read from f after both calculations.
template <unsigned K>
Eval evaluate(unsigned mask, const std::vector<double>& x) {
  ZKObjectHeap heap;
  ZKSpaceInterpolation<K> f;
  f.set_decorated_type(mask);
  f.set_ZKSpaceInterpolation(heap);
  // These kinds take the two-stage path. x needs three entries even for K == 9, where the first
  // stage uses x[0] alone and x[1] and x[2] follow as s and t.
  if constexpr (K == 8 || K == 9 || K == 10) {
    const int lower = K == 9 ? 1 : 2;
    RM rcoord(1, lower);
    for (int k = 1; k <= lower; ++k) rcoord(1, k) = x[k - 1];
    RCVO h_lower(9);
    RMO dh_lower(9, 2);
    // Null pointers select the first stage, which works with h_lower and dh_lower. The later calls
    // get the same two buffers plus &t and &s, so this order must stay.
    f.calculate_h(heap, rcoord, 1, h_lower, nullptr, nullptr);
    f.calculate_deriv_h(heap, h_lower, dh_lower, nullptr, nullptr);
    double t = x[2], s = x[1];
    f.calculate_h(heap, rcoord, 1, h_lower, &t, &s);
    f.calculate_deriv_h(heap, h_lower, dh_lower, &t, &s);
  } else {
    const int d = ZKSpaceInterpolation<K>::natural_dimension;
    RM rcoord(1, d);
    for (int k = 1; k <= d; ++k) rcoord(1, k) = x[k - 1];
    f.calculate_h(heap, rcoord, 1);
    f.calculate_deriv_h(heap);
  }
  return read_scratch(heap, f.h_value_index, f.dh_dr_value_index);
}

using Evaluator = std::function<Eval(unsigned, const std::vector<double>&)>;
// Wraps the compile-time kind in a run-time callable, so that tests can keep different kinds in
// one table.
template <unsigned K>
Evaluator evaluator() {
  return [](unsigned mask, const std::vector<double>& x) { return evaluate<K>(mask, x); };
}

}  // namespace zk_interp_test
