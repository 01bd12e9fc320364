// Helpers the isoparametric macro-element kinds share: the current model and its
// generator, the element group's node count, sums of edge point counts, distances between
// macro nodes, and the point on one edge with the smoothing of the enhanced kinds.
#pragma once

#include <cmath>
#include <cstdlib>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace zk_iso_macro {

typedef AO_UM<ZKMacroNode, ZKMacroNode&> MacroNodes;
typedef AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&> PrincipalNodes;
typedef AB_UM<double, double> Values;

[[noreturn]] inline void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

inline ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

inline int model_dimension() {
  const int d = current_model().get_dimension();
  return d < 1 ? 1 : d > 3 ? 3 : d;
}

inline ZKFEModelGenerate* generator_ptr(ZKFEModel& model) {
  return dynamic_cast<ZKFEModelGenerate*>(model.get_generator_ptr(0));
}

// The node count of the element type of element group g (0 when there is none); the
// type's label goes to type_label when it is given.
inline int type_nodes(ZKFEModel& model, int g, CString* type_label) {
  if (g < 1 || g > model.element_groups.GetSize()) return 0;
  const int t = static_cast<int>(model.element_groups(g).element_type);
  if (t < 1 || t > model.element_types.GetSize()) return 0;
  if (type_label != nullptr) *type_label = model.element_types(t).label(&model);
  ZKElementType* type = model.element_types(t).element_type();
  return type != nullptr ? type->get_total_number_of_nodes() : 0;
}

// The sum of list entries first to last (1-based; last below 0: to the end).
inline int sum(const AB_UM<int, int>& list, int first = 1, int last = -1) {
  if (last < 0) last = list.GetSize();
  int s = 0;
  for (int i = first; i <= last; ++i) s += list[i - 1];
  return s;
}

inline double coord(const RCV& x, int c) { return c <= x.rows() ? x(c) : 0.0; }

inline double distance(const RCV& a, const RCV& b, int D) {
  double s = 0.0;
  for (int c = 1; c <= D; ++c) s += (coord(b, c) - coord(a, c)) * (coord(b, c) - coord(a, c));
  return std::sqrt(s);
}

// Coordinates of the macro node at list position p.
inline const RCV& node_at(MacroNodes& nodes, const PrincipalNodes& ids, int p) {
  return nodes(std::abs(static_cast<int>(const_cast<PrincipalNodes&>(ids)(p)))).coords;
}

// The reading loop of a macro-element kind: each pass reads one of the kind's n keywords
// (own gets its index) or else hands the input to the base class's reader (base returns
// what that read); the loop ends at the first pass that reads nothing. The number of
// passes that read something; with any, the element's id is marked as carrying data.
template <class Own, class Base>
int read_passes(ZKMacroElement& me, int n, const char* const* words, Own own, Base base) {
  int rounds = 0;
  for (;;) {
    const int k = zkinp.read_keyword(n, words);
    if (k < 0) {
      if (base() == 0) break;
      ++rounds;
      continue;
    }
    ++rounds;
    own(k);
  }
  if (rounds > 0) me.id.data_available();
  return rounds;
}

// The point at parameter x of the edge whose points follow list position `offset`, with
// parameters t (-1 to +1), in D coordinates; kind is the smoothing. A segment is smoothed
// when the mask is empty or marks one of its two points (both_marked: both of them). xs
// and ys are scratch of at least four entries.
void edge_point(double x, int D, MacroNodes& nodes, const PrincipalNodes& ids, int offset, const Values& t,
                int kind, const AB_UM<unsigned, unsigned>& mask, bool both_marked, RCV& out, Values& xs, Values& ys);

}  // namespace zk_iso_macro
