// The enhanced isoparametric macro-element: its keywords, items, archive and check.
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement.h"

#include <cstdio>
#include <cstdlib>

#include "ZKIsoMacroSupport.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Describes a macro-element by lists of point counts for its R- and S-edges, a smoothing kind for
// each family and a bit mask over the principal nodes. The edge points themselves sit in the
// principal node list, all R-edges first and the S-edges after them, so that each position follows
// from running sums of the counts. Reading fills these fields, the item methods expose them after
// the items of the base, and the check proves that the counts fit the node list before it compares
// corners shared by the two families.
ZK_IMPLEMENT_OBJECT(ZKEnhancedIsoMacroElement, ZKIsoMacroElement, 1)

namespace {

using zk_iso_macro::current_model;
using zk_iso_macro::sum;
using zk_iso_macro::syntax_error;
using zk_iso_macro::type_nodes;

void read_counts(AB_UM<int, int>& list) {
  int n = 0;
  while (!(zkinp >> n).fail()) list.AddF(n);
  // The failed extraction leaves the stream in an error state; clearing it lets the next keyword
  // be read. At the end of the input the state stays, so that the end remains visible.
  if (!zkinp.eof()) zkinp.clear(0);
}

// The position of the word in the keyword table selects the entry of the kinds table, so both
// tables must keep the same order.
int read_smoothing() {
  const int w = zkinp.read_keyword(5, ZK_SMOOTHING_WORDS);
  if (w < 0) syntax_error();
  return ZK_SMOOTHING_KINDS[w];
}

}  // namespace

ZKEnhancedIsoMacroElement::ZKEnhancedIsoMacroElement(const ZKEnhancedIsoMacroElement& src)
    : ZKIsoMacroElement(src),
      r_edge_points(src.r_edge_points),
      s_edge_points(src.s_edge_points),
      smooth_r(src.smooth_r),
      smooth_s(src.smooth_s),
      smooth_mask(src.smooth_mask) {}

ZKEnhancedIsoMacroElement& ZKEnhancedIsoMacroElement::operator=(const ZKEnhancedIsoMacroElement& src) {
  if (this == &src) return *this;
  ZKIsoMacroElement::operator=(src);
  r_edge_points = src.r_edge_points;
  s_edge_points = src.s_edge_points;
  smooth_r = src.smooth_r;
  smooth_s = src.smooth_s;
  smooth_mask = src.smooth_mask;
  return *this;
}

// The order base, smoothing kinds, edge lists is the archive layout; loading must follow the same
// sequence as storing.
void ZKEnhancedIsoMacroElement::Serialize(CArchive& ar) {
  ZKIsoMacroElement::Serialize(ar);
  if (ar.IsStoring())
    ar << smooth_r << smooth_s;
  else
    ar >> smooth_r >> smooth_s;
  serialize_edge_lists(ar);
}

// Kept apart from Serialize because the derived edge-network class also calls it, to load the
// lists from its first schema. A change of order here affects both layouts.
void ZKEnhancedIsoMacroElement::serialize_edge_lists(CArchive& ar) {
  r_edge_points.Serialize(ar);
  s_edge_points.Serialize(ar);
  smooth_mask.Serialize(ar);
}

int ZKEnhancedIsoMacroElement::number_of_items() const {
  return ZKIsoMacroElement::number_of_items() + 3 + r_edge_points.GetSize() + s_edge_points.GetSize();
}

// The own items follow those of the base: three fixed ones, then the R counts, then the S counts.
// With two R-edges and two S-edges, base + 4 is R(1), base + 6 is S(1) and base + 8 is NONE. The
// methods item_ptr and number_of_items must keep to the same numbering.
CString ZKEnhancedIsoMacroElement::item_label(int item) const {
  const int base = ZKIsoMacroElement::number_of_items();
  if (item <= base) return ZKIsoMacroElement::item_label(item);
  const int k = item - base;
  if (k == 1) return CString("SMTHR");
  if (k == 2) return CString("SMTHS");
  if (k == 3) return CString("SMASK");
  char text[32];
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  if (k - 3 <= nr) {
    std::snprintf(text, sizeof text, "R(%d)", k - 3);
    return CString(text);
  }
  if (k - 3 - nr <= ns) {
    std::snprintf(text, sizeof text, "S(%d)", k - 3 - nr);
    return CString(text);
  }
  return CString("NONE");
}

int ZKEnhancedIsoMacroElement::item_type(int item) const {
  if (item <= ZKIsoMacroElement::number_of_items()) return ZKIsoMacroElement::item_type(item);
  return 3;
}

void* ZKEnhancedIsoMacroElement::item_ptr(int item) const {
  const int base = ZKIsoMacroElement::number_of_items();
  if (item <= base) return ZKIsoMacroElement::item_ptr(item);
  auto& me = const_cast<ZKEnhancedIsoMacroElement&>(*this);
  const int k = item - base;
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  if (k == 1) return &me.smooth_r;
  if (k == 2) return &me.smooth_s;
  // The item reaches the first word of the mask, which covers nodes 1 to 32; an empty mask has no
  // address to give.
  if (k == 3) return smooth_mask.GetSize() > 0 ? &me.smooth_mask(1) : nullptr;
  if (k - 3 <= nr) return &me.r_edge_points(k - 3);
  if (k - 3 - nr <= ns) return &me.s_edge_points(k - 3 - nr);
  return nullptr;
}

int ZKEnhancedIsoMacroElement::read() {
  // The case numbers are positions in ZK_ENHANCED_MACRO_KEYWORDS, so the table and this switch
  // have to change together.
  auto own = [this](int k) {
    switch (k) {
      case 0: read_counts(r_edge_points); break;
      case 1: read_counts(s_edge_points); break;
      case 2: smooth_r = read_smoothing(); break;
      case 3: smooth_s = read_smoothing(); break;
      case 4: {
        CString text, part;
        while (zkinp.read_quotation(part) >= 0) text += part;
        const int n = text.GetLength();
        if (n == 0) break;
        // The mask is measured against the principal nodes known at this moment. A shorter mask is
        // accepted, and an empty one leaves the earlier mask in place.
        if (n > principal_nodes.GetSize()) syntax_error();
        AB_UM<unsigned, unsigned> bits;
        // One word holds 32 nodes, rounded up: 32 characters need one word, 33 need two.
        bits.SetSize((n + 31) / 32, -1);
        for (int w = 1; w <= bits.GetSize(); ++w) bits(w) = 0u;
        const char* c = text.GetString();
        for (int j = 1; j <= n; ++j) {
          const char ch = c[j - 1];
          // Each character stands for one node position, blanks included: "x_1" marks nodes 1 and
          // 3 and leaves node 2 unmarked.
          if (ch == 'x' || ch == 'X' || ch == '1')
            set_bit_wide(bits, j);
          else if (ch != ' ' && ch != '0' && ch != '_')
            syntax_error();
        }
        smooth_mask = bits;
        break;
      }
    }
  };
  return zk_iso_macro::read_passes(*this, 5, ZK_ENHANCED_MACRO_KEYWORDS, own,
                                   [this] { return ZKIsoMacroElement::read(); });
}

// Returns the number of points that the shape check has to judge: the sum of the edge counts, or
// all principal nodes when no edges are given. Corners count once per edge, so R-edges of 3 and 3
// points with S-edges of 2 and 2 need 10 principal nodes.
int ZKEnhancedIsoMacroElement::check_edge_points() {
  ZKMacroElement::check();
  ZKFEModel& model = current_model();
  ZKFEModelGenerate* gen = zk_iso_macro::generator_ptr(model);
  const int g = type_nodes(model, std::abs(static_cast<int>(group_id)), nullptr);
  const int n = principal_nodes.GetSize();
  // An edge of fewer than two points has no direction, and a count below 1 would point
  // outside the list.
  for (const AB_UM<int, int>* family : {&r_edge_points, &s_edge_points})
    for (int e = 1; e <= family->GetSize(); ++e)
      if ((*family)[e - 1] < 2) throw_zk(ZKFEModelGenerateExc, 319, label(gen));
  const int P = sum(r_edge_points) + sum(s_edge_points);
  if (P > n) throw_zk(ZKFEModelGenerateExc, 311, zkint_to_zkstring(g, 0), label(gen));
  return P != 0 ? P : n;
}

// Tests the point count against the corners of the shape, then the nodes of the element type
// against the shape and the quadratic setting. A quadratic quad, for example, takes types of 8 or
// 9 nodes, a linear one only 4.
void ZKEnhancedIsoMacroElement::check_shape_points(int N) {
  ZKFEModel& model = current_model();
  ZKFEModelGenerate* gen = zk_iso_macro::generator_ptr(model);
  CString type_label;
  const int g = type_nodes(model, std::abs(static_cast<int>(group_id)), &type_label);
  auto fail311 = [&] { throw_zk(ZKFEModelGenerateExc, 311, zkint_to_zkstring(g, 0), label(gen)); };
  auto fail313 = [&] { throw_zk(ZKFEModelGenerateExc, 313, type_label, label(gen)); };
  if (shape == 1) {
    if (N < 2) fail311();
    if (quadratic ? g != 3 : g != 2) fail313();
  } else if (shape == 3 || shape == 11) {
    if (N < 4) fail311();
    if (quadratic ? (g != 8 && g != 9) : g != 4) fail313();
  } else if (shape == 4) {
    if (N < 8) fail311();
    if (quadratic ? (g != 12 && g != 15 && g != 16 && g != 18 && g != 20) : g != 8) fail313();
  } else {
    throw_zk(ZKFEModelGenerateExc, 312, zkint_to_zkstring(shape, 0), label(gen));
  }
}

void ZKEnhancedIsoMacroElement::check() {
  const int N = check_edge_points();
  check_shape_points(N);
  ZKFEModelGenerate* gen = zk_iso_macro::generator_ptr(current_model());
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  auto fail319 = [&] { throw_zk(ZKFEModelGenerateExc, 319, label(gen)); };
  // Nodes are compared by absolute number, so a sign on a principal node does not make it a
  // different corner.
  auto node = [&](int p) { return std::abs(static_cast<int>(principal_nodes(p))); };
  auto same = [&](int p, int q) { return node(p) == node(q); };
  auto r = [&](int k) { return r_edge_points(k); };
  auto s = [&](int k) { return s_edge_points(k); };
  if (shape == 1) {
    if (nr > 1) fail319();
  } else if (shape == 3 || shape == 11) {
    if ((nr != 0 && nr != 2) || (ns != 0 && ns != 2)) fail319();
    if (nr == 2 && ns == 2) {
      const int R = r(1) + r(2);
      // The two R-edges and two S-edges must close a loop. For R counts 3, 3 and S counts 2, 2 the
      // sum R is 6, and the equal positions are 7 and 6, 8 and 3, 9 and 4, 10 and 1. These
      // positions stay inside the list because check_edge_points has already bounded the sum of
      // all counts.
      if (!same(R + 1, R) || !same(R + s(1), r(1)) || !same(R + s(1) + 1, r(1) + 1) ||
          !same(R + s(1) + s(2), 1))
        fail319();
    }
  } else if (shape == 4) {
    if ((nr != 0 && nr != 4) || (ns != 0 && ns != 4)) fail319();
    if (nr == 4 && ns == 4) {
      const int R = r(1) + r(2) + r(3) + r(4);
      const int s1 = s(1), s2 = s(2), s3 = s(3), s4 = s(4);
      const int r1 = r(1), r2 = r(2), r3 = r(3);
      // The first four comparisons close the first face as for the quad, the others the second
      // face. With two points on each edge R is 8: the first face ties 10 to 2, 11 to 3, 12 to 1
      // and 4 to 9, the second ties 8 to 16, 13 to 5, 14 to 7 and 6 to 15.
      if (!same(R + s1, r1) || !same(R + s1 + 1, r1 + 1) || !same(R + s1 + s2, 1) || !same(r1 + r2, R + 1) ||
          !same(R, R + s1 + s2 + s3 + s4) || !same(R + s1 + s2 + 1, r1 + r2 + 1) ||
          !same(R + s1 + s2 + s3, r1 + r2 + r3 + 1) || !same(r1 + r2 + r3, R + s1 + s2 + s3 + 1))
        fail319();
    }
  }
}
