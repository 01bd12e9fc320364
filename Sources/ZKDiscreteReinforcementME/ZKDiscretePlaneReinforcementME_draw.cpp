// Drawing data of the reinforcement planes for the post-processor: each plane's outline,
// a fan from its centre while picking so that the inside can be hit, and the
// macro-element's number at the centre of its corners.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

// Draws the planes as closed polylines and, depending on the render mode and the flag bits, adds a
// pick fan and a number text. Corner positions are looked up in the generator's macro nodes, so
// nothing here depends on generated elements. The curves pass through the caller's points buffer,
// whose first two rows are overwritten for each segment.
typedef std::array<double, 3> Point;

}  // namespace

int ZKDiscretePlaneReinforcementME::draw_macro_element(int index, ZKVMESHPostProcess* drawer, ZKFEModel* model,
                                                       double (*points)[4], int flags) {
  const int n = principal_nodes.GetSize();
  if (n == 0 || plane_node_positions.GetSize() == 0 || drawer == nullptr || model == nullptr) return 1;
  auto* gen = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  if (gen == nullptr) return 1;
  const int D = std::min(std::max(model->get_dimension(), 1), 3);
  auto corner = [&](int position) {
    Point p{0.0, 0.0, 0.0};
    // The magnitude of the id is the place in macro_nodes. Components beyond the model's dimension
    // or the stored vector stay 0.
    const RCV& x = gen->macro_nodes(std::abs(static_cast<int>(principal_nodes(position)))).coords;
    for (int c = 1; c <= D && c <= x.rows(); ++c) p[c - 1] = x(c);
    return p;
  };
  auto segment = [&](const Point& a, const Point& b, int f) {
    for (int c = 0; c < 3; ++c) points[0][c] = a[c], points[1][c] = b[c];
    drawer->draw_curve(nullptr, nullptr, 0, points, 2, f);
  };
  ZKPostProcess* pp = drawer->post_process;
  // Without a post-processor the mode counts as normal, so the outline is still drawn, with
  // neither fan nor number.
  const bool normal = pp == nullptr || pp->render_mode == ZKPostProcess::RENDER_NORMAL;
  if (pp != nullptr && normal && (flags & 4) != 0 && (drawer->macro_element_mark(index) & 2u) != 0u) {
    Point sum{0.0, 0.0, 0.0};
    for (int k = 1; k <= n; ++k) {
      const Point p = corner(k);
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
    }
    char text[32];
    std::snprintf(text, sizeof text, " %d", user_id());
    pp->print_text_3d(pp->font_list_base, text, sum[0] / n, sum[1] / n, sum[2] / n);
  }
  for (int plane = 1; plane <= plane_node_positions.GetSize(); ++plane) {
    const AB_UM<int, int>& at = plane_node_positions(plane);
    const int m = at.GetSize();
    if (m < 1) continue;
    std::vector<Point> P;
    for (int k = 1; k <= m; ++k) P.push_back(corner(at(k)));
    // The fan lets a pick inside the plane hit it.
    if (!normal) {
      Point C{0.0, 0.0, 0.0};
      for (const Point& p : P)
        for (int c = 0; c < 3; ++c) C[c] += p[c] / m;
      for (const Point& p : P) segment(C, p, flags & 1);
    }
    // The modulo closes the outline: with m = 4 the last segment runs from P[3] to P[0]. Bit 4,
    // which asks for the number, is masked out here.
    for (int k = 0; k < m; ++k) segment(P[k], P[(k + 1) % m], flags & ~4);
  }
  return 1;
}
