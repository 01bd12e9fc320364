// Drawing data of the enhanced macro-elements for the post-processor: the outline of the
// region (edges given by points as polylines through them, the others straight between
// corners), the diagonals while picking so that the inside can be hit, and the element's
// number at the centroid of its principal nodes.
#include <cstdio>
#include <cstdlib>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

int dimension_of(ZKFEModel* model) {
  const int d = model->get_dimension();
  return d < 1 ? 1 : d > 3 ? 3 : d;
}

ZKFEModelGenerate* generator_of(ZKFEModel* model) {
  return dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
}

// The list position of the corner at local coordinates (r, s[, t]) among those of
// corner_principal_positions.
int at(const int* c, int r, int s) {
  const int k = (r > 0 ? 1 : 0) + (s > 0 ? 0 : 2);
  return c[k];
}

int at(const int* c, int r, int s, int t) {
  if (t > 0) return at(c, r, s);
  // t = -1: (-1, -1), (+1, -1), (-1, +1), (+1, +1) at 4 to 7.
  const int k = 4 + (r > 0 ? 1 : 0) + (s > 0 ? 2 : 0);
  return c[k];
}

}  // namespace

void ZKEnhancedIsoMacroElement::draw_principal_segment(ZKVMESHPostProcess* drawer, ZKFEModel* model,
                                                       double (*points)[4], int flags, int p, int q) {
  ZKFEModelGenerate* gen = generator_of(model);
  const int D = dimension_of(model);
  const int ends[2] = {p, q};
  for (int e = 0; e < 2; ++e) {
    const RCV& x = gen->macro_nodes(std::abs(static_cast<int>(principal_nodes(ends[e])))).coords;
    for (int c = 1; c <= 3; ++c) points[e][c - 1] = c <= D && c <= x.rows() ? x(c) : 0.0;
  }
  drawer->draw_curve(nullptr, nullptr, 0, points, 2, flags & 1);
}

int ZKEnhancedIsoMacroElement::draw_enhanced(int index, ZKVMESHPostProcess* drawer, ZKFEModel* model,
                                             double (*points)[4], int flags, int min_r, int min_s) {
  const int n = principal_nodes.GetSize();
  if (n == 0 || drawer == nullptr || model == nullptr || generator_of(model) == nullptr) return 1;
  for (int e = 0; e < 2; ++e)
    for (int c = 0; c < 3; ++c) points[e][c] = 0.0;
  ZKPostProcess* pp = drawer->post_process;
  const bool normal = pp == nullptr || pp->render_mode == ZKPostProcess::RENDER_NORMAL;
  if (pp != nullptr && normal && (flags & 4) && (drawer->macro_element_mark(index) & 2)) {
    // A corner standing on several edges counts each time.
    ZKFEModelGenerate* gen = generator_of(model);
    const int D = dimension_of(model);
    double sum[3] = {0.0, 0.0, 0.0};
    for (int p = 1; p <= n; ++p) {
      const RCV& x = gen->macro_nodes(std::abs(static_cast<int>(principal_nodes(p)))).coords;
      for (int c = 1; c <= D && c <= x.rows(); ++c) sum[c - 1] += x(c);
    }
    char text[32];
    std::snprintf(text, sizeof text, " %d", id.get_ref_id());
    pp->print_text_3d(pp->font_list_base, text, sum[0] / n, sum[1] / n, sum[2] / n);
  }
  auto segment = [&](int p, int q) { draw_principal_segment(drawer, model, points, flags, p, q); };
  const int nr = r_edge_points.GetSize(), ns = s_edge_points.GetSize();
  int R = 0;
  for (int e = 1; e <= nr; ++e) R += r_edge_points(e);
  // The polylines of a family: its edges in list order, the S-edges after the R-edges.
  auto polylines = [&](int first, const AB_UM<int, int>& counts) {
    int a = first;
    for (int e = 1; e <= counts.GetSize(); ++e) {
      const int m = const_cast<AB_UM<int, int>&>(counts)(e);
      for (int j = 1; j < m; ++j) segment(a + j, a + j + 1);
      a += m;
    }
  };
  int c[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  corner_principal_positions(c);
  if (shape == 1) {
    segment(c[1], c[0]);
  } else if (shape == 3 || shape == 11) {
    if (!normal) {
      segment(at(c, 1, 1), at(c, -1, -1));
      segment(at(c, -1, 1), at(c, 1, -1));
    }
    if (nr >= min_r) {
      polylines(0, r_edge_points);
    } else {
      segment(at(c, 1, 1), at(c, -1, 1));
      segment(at(c, 1, -1), at(c, -1, -1));
    }
    if (ns >= min_s) {
      polylines(R, s_edge_points);
    } else {
      segment(at(c, -1, 1), at(c, -1, -1));
      segment(at(c, 1, 1), at(c, 1, -1));
    }
  } else if (shape == 4) {
    if (!normal) {
      const int d[4][6] = {{1, 1, 1, -1, -1, -1}, {-1, 1, 1, 1, -1, -1}, {-1, -1, 1, 1, 1, -1}, {1, -1, 1, -1, 1, -1}};
      for (int pass = 0; pass < 2; ++pass)
        for (const auto& g : d) {
          const int p = at(c, g[0], g[1], g[2]), q = at(c, g[3], g[4], g[5]);
          pass == 0 ? segment(p, q) : segment(q, p);
        }
    }
    // The straight sides run from the end of their edge back to its start, as the
    // QUAD's do.
    if (nr >= min_r) {
      polylines(0, r_edge_points);
    } else {
      segment(at(c, 1, 1, 1), at(c, -1, 1, 1));
      segment(at(c, 1, -1, 1), at(c, -1, -1, 1));
      segment(at(c, 1, -1, -1), at(c, -1, -1, -1));
      segment(at(c, 1, 1, -1), at(c, -1, 1, -1));
    }
    if (ns >= min_s) {
      polylines(R, s_edge_points);
    } else {
      segment(at(c, 1, 1, 1), at(c, 1, -1, 1));
      segment(at(c, -1, 1, 1), at(c, -1, -1, 1));
      segment(at(c, -1, 1, -1), at(c, -1, -1, -1));
      segment(at(c, 1, 1, -1), at(c, 1, -1, -1));
    }
    const int rs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (const auto& q : rs) segment(at(c, q[0], q[1], 1), at(c, q[0], q[1], -1));
  }
  return 1;
}

int ZKEnhancedIsoMacroElement::draw_macro_element(int index, ZKVMESHPostProcess* drawer, ZKFEModel* model,
                                                  double (*points)[4], int flags) {
  // This kind holds 0 or 2 (QUAD) and 0 or 4 (HEXA) edges per family.
  const int m = shape == 4 ? 4 : 2;
  return draw_enhanced(index, drawer, model, points, flags, m, m);
}
