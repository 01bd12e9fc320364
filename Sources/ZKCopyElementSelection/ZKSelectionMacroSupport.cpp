// Helpers of the selection macro-elements.
#include "ZKCopyElementSelection/ZKSelectionMacroSupport.h"

#include <cmath>
#include <utility>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKIsoMacroElement/ZKIsoMacroElement.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Serves the copying macro-elements with shared steps: reading their keywords, finding named id
// lists, computing and applying the affine map, duplicating an element and forming list names. The
// map is built once from pairs of macro nodes and then applied node by node as a row vector times
// T. Lookup of a list yields null for an empty name, an unknown name or an object of another type,
// and callers treat null as "no list". Missing generators, unusable node sets and bad input are
// raised as exceptions, whereas an invalid id in a list produces a message.
AB_UM<int, int>* zk_selection_named_list(ZKFEModel& model, const CString& name) {
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(&model);
  if (heap == nullptr || name.GetLength() == 0) return nullptr;
  int index = 0;
  ZKObject* found = get_object_ptr(*heap, name.GetString(), index, -1, 0);
  return index >= 1 ? dynamic_cast<AB_UM<int, int>*>(found) : nullptr;
}

// Throws when the model's generator is absent or of another type, so callers can use the reference
// without a test.
ZKFEModelGenerate& zk_selection_generator(ZKFEModel& model) {
  auto* g = dynamic_cast<ZKFEModelGenerate*>(model.get_generator_ptr(0));
  if (g == nullptr) throw_zk(ZKAllocExc, 401);
  return *g;
}

// Turns mode 2 into 0 for the lifetime of the object and leaves other modes as they are. Pauses
// may nest: an inner one saves 0 and puts 0 back, and the outer one restores 2.
ZKSelectionNamingPause::ZKSelectionNamingPause(ZKFEModelGenerate& generator)
    : generator_(generator), saved_(generator.prop_generation) {
  if (saved_ == 2) generator_.prop_generation = 0;
}

// Being a destructor, this also restores the mode on early returns and exceptions inside the
// block.
ZKSelectionNamingPause::~ZKSelectionNamingPause() { generator_.prop_generation = saved_; }

// Finds T with (s, 1) T = (p, 1) for the D + 1 node pairs. In 2D, sources (0,0), (1,0), (0,1) and
// principals (5,0), (6,0), (5,1) give unit rows (1,0,0) and (0,1,0) and a last row (5,0,1), a
// shift by 5 in x. Both arrays must hold at least D + 1 entries.
void zk_selection_affine_map(ZKFEModelGenerate& gen, AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&>& source,
                             AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&>& principal, int D, RM& T,
                             const CString& label) {
  const int n = D + 1;
  // Rows (s_i, 1) and (p_i, 1); T solves S T = P by elimination with row pivoting.
  double S[4][4] = {}, P[4][4] = {};
  for (int i = 0; i < n; ++i) {
    const int s = std::abs(static_cast<int>(source(i + 1)));
    const int p = std::abs(static_cast<int>(principal(i + 1)));
    if (s < 1 || s > gen.macro_nodes.GetSize() || p < 1 || p > gen.macro_nodes.GetSize())
      throw_zk(ZKFEModelGenerateExc, 314, label);
    const RCV& xs = gen.macro_nodes(s).coords;
    const RCV& xp = gen.macro_nodes(p).coords;
    for (int c = 0; c < D; ++c) {
      // Coordinates that a node does not carry count as zero.
      S[i][c] = c + 1 <= xs.rows() ? xs(c + 1) : 0.0;
      P[i][c] = c + 1 <= xp.rows() ? xp(c + 1) : 0.0;
    }
    S[i][D] = P[i][D] = 1.0;
  }
  double det = 1.0;
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int r = k + 1; r < n; ++r)
      if (std::fabs(S[r][k]) > std::fabs(S[pivot][k])) pivot = r;
    if (pivot != k) {
      std::swap(S[pivot], S[k]);
      std::swap(P[pivot], P[k]);
      det = -det;
    }
    det *= S[k][k];
    // A zero pivot has already made det zero, so the test after the loop throws before any
    // division by it.
    if (S[k][k] == 0.0) break;
    // Clearing the column above and below the pivot leaves S diagonal, so no back substitution is
    // needed and T is P divided row by row by that diagonal.
    for (int r = 0; r < n; ++r) {
      if (r == k) continue;
      const double f = S[r][k] / S[k][k];
      for (int c = 0; c < n; ++c) S[r][c] -= f * S[k][c], P[r][c] -= f * P[k][c];
    }
  }
  // Two coinciding source nodes, for instance, end in a zero row and det = 0. The negated
  // comparison also rejects a NaN determinant.
  if (!(std::fabs(det) > 2.2250738585072014e-303)) throw_zk(ZKFEModelGenerateExc, 314, label);
  T = RM(n, n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) T(r + 1, c + 1) = P[r][c] / S[r][r];
  // The affine map keeps the homogeneous column exactly.
  for (int r = 1; r < n; ++r) T(r, n) = 0.0;
  T(n, n) = 1.0;
}

// Row D + 1 of T is the translation, the rows above it the linear part. With the shift by 5 in x,
// (2,3) becomes (7,3); in 2D the third output stays 0.
void zk_selection_apply_map(const RM& T, int D, const RCV& x, double* out) {
  out[0] = out[1] = out[2] = 0.0;
  for (int c = 1; c <= D; ++c) {
    double v = T(D + 1, c);
    for (int j = 1; j <= D; ++j) v += (j <= x.rows() ? x(j) : 0.0) * T(j, c);
    out[c - 1] = v;
  }
}

int zk_selection_duplicate_element(ZKFEModel& model, int group, int ref, const ZKElement& source) {
  // The source may live in the same group, whose elements can move when it grows.
  ZKElement held;
  held.copy_all_but_element_id(source);
  std::vector<int> nodes;
  for (int i = 1; i <= held.incidences.GetSize(); ++i) nodes.push_back(held.incidences(i).get_ref_id());
  const int p = zk_macro_output_element(model, group, ref, nodes.data(), static_cast<int>(nodes.size()));
  // Looked up after the element was added, because a reference taken earlier could be stale. The
  // second copy then brings over the remaining data and leaves the new id in place.
  ZKElement& made = model.element_groups(group).elements(p);
  made.copy_all_but_element_id(held);
  return p;
}

void zk_selection_warn_invalid(const char* what, int id, const char* where) {
  if (ZKZeltoStreams::zkmsg_ptr == nullptr) return;
  zkmsg << "\n" << zk_issue_message("ZKFEModel", 722, what, zkint_to_zkstring(id, 0), where) << std::flush;
}

// Counts up behind the last dollar sign: "A" becomes "A$1", then "A$2". Numbers above 1 expect a
// name that already has such a suffix.
CString zk_selection_next_name(const CString& name, int number) {
  if (number == 1) return name + "$1";
  return name.Left(name.ReverseFind('$') + 1) + zkint_to_zkstring(number, 0);
}

int zk_selection_shown_id(const ZKMacroNodeSmartId& id) {
  ZKFEModel* model = FE_Model_Ptr.get();
  auto& sid = const_cast<ZKMacroNodeSmartId&>(id);
  return model != nullptr && model->identifier_mode == 1 ? sid.get_ref_id() : std::abs(static_cast<int>(sid));
}

// Tries the macro's own keywords first, then the base class, until neither recognises the input.
// The base read() is called with its class name; a virtual call would re-enter the derived read()
// and recurse without end.
int zk_selection_read(ZKMacroElement& macro, int count, const char* const* keywords,
                      const std::function<void(int)>& on_keyword) {
  int rounds = 0;
  for (;;) {
    const int k = zkinp.read_keyword(count, keywords);
    if (k >= 0) {
      on_keyword(k);
    } else if (macro.ZKMacroElement::read() == 0) {
      break;
    }
    ++rounds;
  }
  if (rounds > 0) macro.id.data_available();
  return rounds;
}

void zk_selection_read_name(CString& name) {
  name = "";
  if (zkinp.read_quotation(name) < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
}

// Appends until no quotation follows, so an empty list is accepted and a repeated keyword adds to
// the earlier names.
void zk_selection_read_names(AO_UM<CString, CString&>& names) {
  CString name;
  while (zkinp.read_quotation(name) >= 0) names.AddF(name);
}

// The minimum itself is allowed; a failed read or a smaller value raises the input error.
int zk_selection_read_int(int minimum) {
  int value = 0;
  if ((zkinp >> value).fail() || value < minimum) throw_zk_in(zkinp, ZKInpFExc, 501);
  return value;
}
