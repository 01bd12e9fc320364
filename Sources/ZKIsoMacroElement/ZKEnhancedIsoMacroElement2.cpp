// The enhanced macro-element over an edge network: its keywords, items, archive, check
// and drawing.
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement2.h"

#include <cstdlib>
#include <set>

#include "ZKIsoMacroSupport.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKEnhancedIsoMacroElement2, ZKEnhancedIsoMacroElement, 2)

namespace {

using zk_iso_macro::current_model;
using zk_iso_macro::sum;
using zk_iso_macro::syntax_error;

}  // namespace

ZKEnhancedIsoMacroElement2::ZKEnhancedIsoMacroElement2(const ZKEnhancedIsoMacroElement2& src)
    : ZKEnhancedIsoMacroElement(src), struct_edge_r(src.struct_edge_r), struct_edge_s(src.struct_edge_s) {}

ZKEnhancedIsoMacroElement2& ZKEnhancedIsoMacroElement2::operator=(const ZKEnhancedIsoMacroElement2& src) {
  if (this == &src) return *this;
  ZKEnhancedIsoMacroElement::operator=(src);
  struct_edge_r = src.struct_edge_r;
  struct_edge_s = src.struct_edge_s;
  return *this;
}

void ZKEnhancedIsoMacroElement2::Serialize(CArchive& ar) {
  ZKEnhancedIsoMacroElement::Serialize(ar);
  if (ar.IsStoring()) {
    ar << struct_edge_r << struct_edge_s;
    return;
  }
  const int version = get_archive_version_id(GetThisClass());
  if (version <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  if (version >= 2) {
    ar >> struct_edge_r >> struct_edge_s;
    return;
  }
  // The first schema kept the smoothing and the edge lists at this level as well; the
  // values read here replace those of the base.
  ar >> smooth_r >> smooth_s >> struct_edge_r >> struct_edge_s;
  serialize_edge_lists(ar);
}

int ZKEnhancedIsoMacroElement2::number_of_items() const { return ZKEnhancedIsoMacroElement::number_of_items() + 2; }

CString ZKEnhancedIsoMacroElement2::item_label(int item) const {
  const int base = ZKEnhancedIsoMacroElement::number_of_items();
  if (item <= base) return ZKEnhancedIsoMacroElement::item_label(item);
  if (item == base + 1) return CString("STR_R");
  if (item == base + 2) return CString("STR_S");
  return CString("NONE");
}

int ZKEnhancedIsoMacroElement2::item_type(int item) const {
  if (item <= ZKEnhancedIsoMacroElement::number_of_items()) return ZKEnhancedIsoMacroElement::item_type(item);
  return 3;
}

void* ZKEnhancedIsoMacroElement2::item_ptr(int item) const {
  const int base = ZKEnhancedIsoMacroElement::number_of_items();
  if (item <= base) return ZKEnhancedIsoMacroElement::item_ptr(item);
  auto& me = const_cast<ZKEnhancedIsoMacroElement2&>(*this);
  if (item == base + 1) return &me.struct_edge_r;
  if (item == base + 2) return &me.struct_edge_s;
  return nullptr;
}

int ZKEnhancedIsoMacroElement2::read() {
  auto own = [this](int k) {
    int value = 0;
    if ((zkinp >> value).fail()) syntax_error();
    (k == 0 ? struct_edge_r : struct_edge_s) = value;
  };
  return zk_iso_macro::read_passes(*this, 2, ZK_ENHANCED2_MACRO_KEYWORDS, own,
                                   [this] { return ZKEnhancedIsoMacroElement::read(); });
}

void ZKEnhancedIsoMacroElement2::check() {
  const int N = check_edge_points();
  ZKFEModelGenerate* gen = zk_iso_macro::generator_ptr(current_model());
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  auto fail319 = [&] { throw_zk(ZKFEModelGenerateExc, 319, label(gen)); };
  const int R = sum(r_edge_points), P = R + sum(s_edge_points);
  auto node = [&](int p) { return std::abs(static_cast<int>(principal_nodes(p))); };
  // No macro node twice within one family.
  auto unique = [&](int first, int last, const char* family) {
    std::set<int> seen;
    for (int p = first; p <= last; ++p)
      if (!seen.insert(node(p)).second)
        throw_zk(ZKFEModelGenerateExc, 320, zkint_to_zkstring(principal_nodes(p).get_ref_id(), 0), family,
                 label(gen));
  };
  unique(1, R, "r");
  unique(R + 1, P, "s");
  check_shape_points(N);
  auto same = [&](int p, int q) { return node(p) == node(q); };
  auto r = [&](int k) { return r_edge_points(k); };
  auto s = [&](int k) { return s_edge_points(k); };
  if (shape == 1) {
    if (nr > 1) fail319();
  } else if (shape == 3 || shape == 11) {
    if (nr == 1 || ns == 1) fail319();
    if (nr == 2 && ns == 2) {
      // End of S1 = end of R1, start of S2 = start of R2, end of S2 = start of R1, end of
      // R2 = start of S1.
      if (!same(R + s(1), r(1)) || !same(R + s(1) + 1, r(1) + 1) || !same(R + s(1) + s(2), 1) ||
          !same(r(1) + r(2), R + 1))
        fail319();
    }
  } else if (shape == 4) {
    if ((nr >= 1 && nr <= 3) || (ns >= 1 && ns <= 3)) fail319();
    if (nr >= 4 && ns >= 4) {
      const int r1 = r(1), r2 = r(2), r3 = r(3), r4 = r(4);
      const int s1 = s(1), s2 = s(2), s3 = s(3), s4 = s(4);
      // Face 1 as the QUAD; face 2: start of S3 = start of R3, end of S3 = start of R4,
      // start of S4 = end of R3, end of S4 = end of R4.
      if (!same(R + s1, r1) || !same(R + s1 + 1, r1 + 1) || !same(R + s1 + s2, 1) || !same(r1 + r2, R + 1) ||
          !same(R + s1 + s2 + 1, r1 + r2 + 1) || !same(R + s1 + s2 + s3, r1 + r2 + r3 + 1) ||
          !same(R + s1 + s2 + s3 + 1, r1 + r2 + r3) || !same(R + s1 + s2 + s3 + s4, r1 + r2 + r3 + r4))
        fail319();
    }
  }
}

int ZKEnhancedIsoMacroElement2::draw_macro_element(int index, ZKVMESHPostProcess* drawer, ZKFEModel* model,
                                                   double (*points)[4], int flags) {
  // Inner edges included: a family is drawn as polylines from two (QUAD) or four (HEXA)
  // edges on.
  const int m = shape == 4 ? 4 : 2;
  return draw_enhanced(index, drawer, model, points, flags, m, m);
}
