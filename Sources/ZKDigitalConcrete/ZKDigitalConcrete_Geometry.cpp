// Geometry of print tracks: coordinates of track points, the delay of a turn of the
// nozzle and the distances of an element's reference point to a track segment.
#include <algorithm>
#include <cmath>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFunction/ZKFunction.h"

namespace {

using Point = ZKDigitalConcrete::Point;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Point& a) { return std::sqrt(dot(a, a)); }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point along_by(const Point& p, const Point& u, double t) { return {p[0] + t * u[0], p[1] + t * u[1], p[2] + t * u[2]}; }

// Copies at most three components of the 1-based vector; components it lacks stay zero, so a
// two-component vector gives z = 0.
Point from_coords(const RCV& x) {
  Point p{0.0, 0.0, 0.0};
  for (int c = 1; c <= std::min(3, x.rows()); ++c) p[c - 1] = x(c);
  return p;
}

}  // namespace

// position counts from 1. A null model or a position out of range yields the origin, which the
// caller cannot tell from a real point there.
ZKDigitalConcrete::Point ZKDigitalConcrete::get_track_point_coords(int position, ZKFEModel* model) const {
  if (model == nullptr || position < 1) return {0.0, 0.0, 0.0};
  if (use_track_nodes_type == USE_TRACK_NODES_IDS) {
    if (position > model->nodes.GetSize()) return {0.0, 0.0, 0.0};
    return from_coords(model->nodes(position).coords);
  }
  auto* generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1));
  if (generator == nullptr || position > generator->macro_nodes.GetSize()) return {0.0, 0.0, 0.0};
  return from_coords(generator->macro_nodes(position).coords);
}

// The angle handed to delay is in radians, 0 for straight on and pi for a full reversal. With a =
// (0,0,0), b = (1,0,0), c = (1,1,0) the legs have dot product 0, so delay is evaluated at pi/2.
double ZKDigitalConcrete::calculate_deviation_time_delay(const Point& a, const Point& b, const Point& c,
                                                         const ZKFunction* delay) {
  if (delay == nullptr) return 0.0;
  const Point d1 = minus(b, a), d2 = minus(c, b);
  const double l = norm(d1) * norm(d2);
  // A leg without length has no direction: no turn to wait for.
  if (l <= 0.0) return 0.0;
  // Rounding can push the quotient just past 1 for collinear legs, and acos would then return NaN.
  const double angle = std::acos(std::clamp(dot(d1, d2) / l, -1.0, 1.0));
  return (*delay)(angle);
}

double ZKDigitalConcrete::calculate_deviation_time_delay(const Point& a, const Point& b, const Point& c,
                                                         const Point& d, const ZKFunction* delay) {
  // With b equal to c the middle leg has no length and both three-point calls would return 0,
  // losing the turn from a-b to b-d.
  if (b == c) return calculate_deviation_time_delay(a, b, d, delay);
  return calculate_deviation_time_delay(a, b, c, delay) + calculate_deviation_time_delay(b, c, d, delay);
}

// Use the outputs only when 1 is returned, since along is already written when the end check
// fails. For p1 = (0,0,0), p2 = (10,0,0), q = (3,4,0): cosine 0.6, along 3, distance 4, side 1.
int ZKDigitalConcrete::calculate_distances(const Point& p1, const Point& p2, const Point& q, double& distance,
                                           double& along, int& side, double tolerance) {
  const Point s = minus(p2, p1), w = minus(q, p1);
  const double ls = norm(s), lw = norm(w);
  if (ls <= 0.0 || lw <= 0.0) return 0;
  const Point u{s[0] / ls, s[1] / ls, 0.0};
  const double cosine = (u[0] * w[0] + u[1] * w[1]) / lw;
  if (cosine < tolerance) return 0;
  along = cosine * lw;
  if (along > ls - tolerance) return 0;
  distance = std::sqrt(std::max(0.0, lw * lw - along * along));
  side = (u[0] * w[1] - u[1] * w[0]) >= 0.0 ? 1 : 0;
  return 1;
}

int ZKDigitalConcrete::calculate_distances(const Point& p1, const Point& p2, const Point& q,
                                           const Point& build_direction, double& distance, double& side_distance,
                                           double& height, double& along, int& above,
                                           const ZKDigitalConcrete& track, double tolerance) {
  const Point s = minus(p2, p1), w = minus(q, p1);
  const double ls = norm(s), ld = norm(build_direction);
  if (ls <= 0.0 || ld <= 0.0) return 0;
  const Point u{s[0] / ls, s[1] / ls, s[2] / ls};
  distance = norm(cross(w, u));
  // Pythagoras loses the sign of the projection, so a foot is built on both sides of p1 and the
  // one nearer to q is kept.
  along = std::sqrt(std::max(0.0, dot(w, w) - distance * distance));
  const Point fp = along_by(p1, u, along), fm = along_by(p1, u, -along);
  const Point foot = norm(minus(q, fm)) < norm(minus(q, fp)) ? fm : fp;
  const double r = 0.5 * std::min(track.width, track.thickness);
  // The foot must lie in the segment's axis-parallel box grown by r. A segment from x = 0 to 10
  // with r = 1 accepts feet from x = -1 to 11.
  for (int c = 0; c < 3; ++c)
    if (std::min(p1[c], p2[c]) > foot[c] + r || foot[c] - r > std::max(p1[c], p2[c])) return 0;
  const Point dn{build_direction[0] / ld, build_direction[1] / ld, build_direction[2] / ld};
  // Splits distance into a part along the build direction and the rest: distance 5 with height 3
  // leaves side_distance 4.
  height = distance > tolerance ? std::fabs(dot(build_direction, minus(foot, q))) / ld : 0.0;
  side_distance = std::sqrt(std::max(0.0, distance * distance - height * height));
  // If q lies above the foot, the point shifted down by height is the farther one. The tolerance
  // makes a tie, as with height 0, count as above.
  above = norm(minus(q, along_by(foot, dn, -height))) + tolerance >= norm(minus(q, along_by(foot, dn, height))) ? 1 : 0;
  return 1;
}
