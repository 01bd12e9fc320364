// The quad front's choice between a triangle and a quad on the current edge once its
// third node is known, and on which side of the quad that node goes: a node joined to an
// end, or new on the side sought first, fixes the side strictly; an existing free node
// goes to the end it turns less from. A side whose node would lie on the other end's
// bisector, beyond its bisector, or a corner narrower than 30 degrees at the other end,
// or a top side too short for the node's size, leaves a triangle.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Vmesh/vmesh_front.h"

namespace {

// The cosine of the angle between the direction of cosine a from the edge and the
// bisector of half-angle cosine h.
double bisector_cosine(double a, double h) {
  return std::sqrt(std::max(0.0, 1.0 - a * a - h * h + a * a * h * h)) + a * h;
}

// The top side of a quad on the given side would come out too short: with cosine x at
// the far end, half-angle cosine h and sine s at the near end and the node's bisector
// cosine p from there.
bool top_too_short(const vmesh_quad_mode_rec& q, bool close, double x, double h, double s, double p) {
  if (close || !(x > -0.7071068) || !(h > -0.7071068)) return false;
  const double S = q.size3;
  const double cot_h = s > 0.0 ? h / s : std::numeric_limits<double>::infinity();
  const double top = (q.L - (x / std::sqrt(std::max(0.0, 1.0 - x * x)) + cot_h) * S) / S;
  if (!(top < (q.boundary_edge ? 0.5 : 0.75))) return false;
  if (p > -1.0 && p < 1.0) return h * p - std::sqrt(1.0 - p * p) * s > -0.7021068;
  return true;
}

}  // namespace

int vmesh_decide_quad_mode(const vmesh_quad_mode_rec& q) {
  if ((q.edge13 && q.edge32) || q.corner_flag) return 0;
  const double h1 = q.h[0], h2 = q.h[1];
  // The node's cosines at node 1 and node 2 and their cosines to the bisectors.
  double a = q.c[0], p1 = bisector_cosine(a, h1);
  if (q.edge13)
    a = q.m[0], p1 = 0.0;
  else if (q.node3_new && !q.close[0] && q.side == 1)
    a = h1, p1 = 1.0;
  double b = q.c[1], p2 = bisector_cosine(b, h2);
  if (q.edge32)
    b = q.m[1], p2 = 0.0;
  else if (q.node3_new && !q.close[1] && q.side == 2)
    b = h2, p2 = 1.0;
  const bool fails1 = a < h1 || p1 > 0.985;
  const bool fails2 = h2 > b || p2 > 0.985;

  int mode;
  bool strict = true;
  if (q.edge13)
    mode = 2;
  else if (q.edge32)
    mode = 1;
  else if (q.node3_new)
    mode = q.side == 1 ? 2 : 1;
  else if (a > b || (a == b && h1 < h2))
    mode = fails1 ? 2 : 1, strict = fails1;
  else
    mode = fails2 ? 1 : 2, strict = fails2;

  if (mode == 1 && (b > 0.866 || (strict && fails1))) return 0;
  if (mode == 2 && (a > 0.866 || (strict && fails2))) return 0;
  if (q.boundary_edge && q.node3_interior) return mode;
  const double s1 = std::sqrt(std::max(0.0, 1.0 - h1 * h1)), s2 = std::sqrt(std::max(0.0, 1.0 - h2 * h2));
  if (mode == 1 && top_too_short(q, q.close[0], b, h1, s1, p1)) return 0;
  if (mode == 2 && top_too_short(q, q.close[1], a, h2, s2, p2)) return 0;
  return mode;
}
