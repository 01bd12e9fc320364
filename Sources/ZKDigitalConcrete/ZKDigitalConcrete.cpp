// Repair of twisted quadrilateral and hexahedral element shapes in plan.
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"

#include <cmath>
#include <utility>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"

namespace {

// These two tests decide which shape numbers are repaired at all; for any other number
// fix_distorted_element_shape returns 0 and leaves the element alone.
bool quadrilateral(int shape) { return shape == 3 || shape == 11; }
bool hexahedron(int shape) { return shape == 4 || shape == 8; }

// Coordinate c (1-based) of node position p of the element, 0 when it has none.
double coordinate(ZKFEModel* model, ZKElement* element, int p, int c) {
  if (p < 1 || p > element->incidences.GetSize()) return 0.0;
  // An incidence stores a node id, not a position, so the map has to translate it before the node
  // container can be indexed.
  const int at = model->nodes_smart_ids_map.get_id(element->incidences(p).get_ref_id(), -1, 1);
  if (at < 1 || at > model->nodes.GetSize()) return 0.0;
  const RCV& x = model->nodes(at).coords;
  return c <= x.rows() ? x(c) : 0.0;
}

// Exchanges only the ids stored in the incidences; the nodes themselves stay put. Both ids are
// read before either is written, and a position beyond the list makes the call do nothing.
void swap_nodes(ZKElement* element, int a, int b) {
  const int n = element->incidences.GetSize();
  if (a < 1 || b < 1 || a > n || b > n) return;
  const int ra = element->incidences(a).get_ref_id(), rb = element->incidences(b).get_ref_id();
  element->incidences(a).set_ref_id(rb, -1);
  element->incidences(b).set_ref_id(ra, -1);
}

void restore(ZKElement* element, ZKDigitalConcrete::NodeList& backup) {
  // An empty backup means that nothing has been swapped yet, so there is nothing to undo.
  if (backup.GetSize() > 0) element->incidences = backup;
}

// The face check on corners first .. first + 3 with the pair (i, j) and, for a flagged
// 20-node hexahedron, the edge mid-nodes at offset mid.
ZKDigitalConcrete::FixDestortionResult check_face(int first, int i, int j, int mid, ZKElement* element,
                                                  ZKFEModel* model, int shape, int flag,
                                                  ZKDigitalConcrete::NodeList& backup) {
  double s = 1.0;
  if (hexahedron(shape)) {
    double dz = 0.0;
    for (int k = 1; k <= 4; ++k) dz += coordinate(model, element, k, 3) - coordinate(model, element, k + 4, 3);
    // Corners 1 to 4 below corners 5 to 8 reverse the turning direction required in plan. With z =
    // 0 for the first four and z = 1 for the others, dz is -4 and s becomes -1.
    if (dz < 0.0) s = -1.0;
  }
  // The first pass judges the corners as they stand, the second judges them after the swap of i
  // and j.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    double x[5], y[5];
    for (int k = 1; k <= 4; ++k) {
      x[k] = coordinate(model, element, first + k - 1, 1);
      y[k] = coordinate(model, element, first + k - 1, 2);
    }
    // Cross product of the diagonals 1-3 and 2-4. Near zero they are parallel or degenerate and
    // have no single crossing point, so the try ends here.
    const double den = (x[2] - x[4]) * (y[1] - y[3]) - (x[1] - x[3]) * (y[2] - y[4]);
    if (std::fabs(den) <= 1e-10) {
      restore(element, backup);
      return ZKDigitalConcrete::FIX_DESTORTION_FAILED;
    }
    // t is the place of the crossing along 2 to 4, u its place along 1 to 3. For the unit square
    // (0,0), (1,0), (1,1), (0,1) den is -2 and both are 0.5. Untwisted convex corners give values
    // between 0 and 1.
    const double t = (y[1] * x[2] - y[3] * x[2] - x[1] * y[2] + x[3] * y[2] + x[1] * y[3] - x[3] * y[1]) / den;
    const double u = (x[1] * y[4] - x[2] * y[4] + x[2] * y[1] + x[4] * y[2] - x[4] * y[1] - x[1] * y[2]) / den;
    const double lo = -ZKDigitalConcrete::MAX_T_ERROR, hi = 1.0 + ZKDigitalConcrete::MAX_T_ERROR;
    if (t >= lo && t <= hi && u >= lo && u <= hi) {
      bool proper = model->get_dimension() == 3 && quadrilateral(shape);
      if (!proper) {
        // This sum is minus twice the signed area: -2 for the counterclockwise unit square, so
        // with s = 1 counterclockwise corners are proper. Quadrilaterals in a 3D model skip the
        // test and may turn either way.
        const double o = (x[2] - x[1]) * (y[1] + y[2]) + (x[3] - x[2]) * (y[2] + y[3]) +
                         (x[4] - x[3]) * (y[3] + y[4]) + (x[1] - x[4]) * (y[4] + y[1]);
        proper = o * s < 0.0;
      }
      if (proper)
        return attempt == 1 ? ZKDigitalConcrete::FIX_DESTORTION_NOT_NEEDED : ZKDigitalConcrete::FIX_DESTORTION_DONE;
      restore(element, backup);
      return ZKDigitalConcrete::FIX_DESTORTION_FAILED;
    }
    // Taken once, before the first swap, and shared by all tries on the element, so restore also
    // undoes a swap made earlier on the other face.
    if (backup.GetSize() == 0) backup = element->incidences;
    if (quadrilateral(shape) || hexahedron(shape)) {
      swap_nodes(element, i, j);
      if (hexahedron(shape) && flag && element->incidences.GetSize() > 16) swap_nodes(element, i + mid, j + mid);
    }
  }
  restore(element, backup);
  return ZKDigitalConcrete::FIX_DESTORTION_FAILED;
}

}  // namespace

ZKDigitalConcrete::FixDestortionResult ZKDigitalConcrete::fix_distorted_element_shape_up_ij(
    int i, int j, ZKElement* element, ZKFEModel* model, int shape, int flag, NodeList& backup) {
  // Offset 16 leads from corners 1 to 4 to nodes 17 to 20; the bottom check reaches the same nodes
  // from corners 5 to 8 with 12. The pair (5, 6) thus moves nodes 17 and 18.
  return check_face(1, i, j, 16, element, model, shape, flag, backup);
}

ZKDigitalConcrete::FixDestortionResult ZKDigitalConcrete::fix_distorted_element_shape_bot_ij(
    int i, int j, ZKElement* element, ZKFEModel* model, int shape, int flag, NodeList& backup) {
  if (!hexahedron(shape)) return FIX_DESTORTION_FAILED;
  return check_face(5, i, j, 12, element, model, shape, flag, backup);
}

// Returns 1 both for a shape that was already proper and for one repaired by swapping, and 0 when
// no try succeeded.
int ZKDigitalConcrete::fix_distorted_element_shape(ZKElement* element, ZKFEModel* model, int shape) {
  if (element == nullptr || model == nullptr) return 0;
  NodeList backup;
  if (quadrilateral(shape)) {
    static const int pairs[4][2] = {{1, 2}, {3, 4}, {2, 3}, {1, 4}};
    for (const auto& p : pairs)
      if (fix_distorted_element_shape_up_ij(p[0], p[1], element, model, shape, 0, backup) != FIX_DESTORTION_FAILED)
        return 1;
    return 0;
  }
  if (!hexahedron(shape)) return 0;
  // Each row holds an upper pair and the matching bottom pair. The flag is set only if the upper
  // corners were swapped, so the mid-nodes follow once, when the bottom corners are swapped as
  // well. A failed bottom check restores the original order for the next row.
  static const int pairs[4][4] = {{1, 2, 5, 6}, {3, 4, 7, 8}, {2, 3, 6, 7}, {1, 4, 5, 8}};
  for (const auto& p : pairs) {
    const FixDestortionResult r = fix_distorted_element_shape_up_ij(p[0], p[1], element, model, shape, 0, backup);
    if (r == FIX_DESTORTION_FAILED) continue;
    if (fix_distorted_element_shape_bot_ij(p[2], p[3], element, model, shape, r == FIX_DESTORTION_DONE ? 1 : 0,
                                           backup) != FIX_DESTORTION_FAILED)
      return 1;
  }
  static const int bottom[4][2] = {{5, 6}, {7, 8}, {6, 7}, {5, 8}};
  for (const auto& p : bottom)
    if (fix_distorted_element_shape_bot_ij(p[0], p[1], element, model, shape, 0, backup) != FIX_DESTORTION_FAILED)
      return 1;
  return 0;
}
