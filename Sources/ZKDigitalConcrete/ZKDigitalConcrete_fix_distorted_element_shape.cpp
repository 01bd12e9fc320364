// The repair of twisted element shapes: the faces are tested in plan (x, y) by where
// their diagonals cross and by the sense of their outline.
#include <cmath>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"

namespace {

// Repairs hexahedra and quadrilaterals whose corner order makes a face cross itself, by exchanging
// pairs of corners in the element's node list. fix_distorted_element_shape tries the pairs in
// turn; a try goes through check_face, which accepts a face, or swaps once and tests again. A
// backup of the original node order, shared by the tries on one element, is filled at the first
// swap and put back whenever a try fails, so the next pair starts from the original order.
bool quadrilateral(int shape) { return shape == 3 || shape == 11; }
bool hexahedron(int shape) { return shape == 4 || shape == 8; }

// Gives 0.0 for a node number out of range or an axis the node lacks, so z reads as zero in plane
// coordinates.
double coordinate(ZKFEModel* model, ZKElement* element, int position, int axis) {
  const int node = static_cast<int>(element->incidences(position));
  if (node < 1 || node > model->nodes.GetSize()) return 0.0;
  const RCV& x = model->nodes(node).coords;
  return axis <= x.rows() ? x(axis) : 0.0;
}

void swap_nodes(ZKElement* element, int i, int j) {
  if (i < 1 || j < 1 || i > element->incidences.GetSize() || j > element->incidences.GetSize()) return;
  const SId<int, int, ZKNode> kept = element->incidences(i);
  element->incidences(i) = element->incidences(j);
  element->incidences(j) = kept;
}

// One face check; `first` is the position of the face's first corner (1 or 5).
ZKDigitalConcrete::FixDestortionResult check_face(int first, int i, int j, ZKElement* element, ZKFEModel* model,
                                                  int shape, int flag, AO<SId<int, int, ZKNode>>& backup) {
  auto give_up = [&]() {
    if (backup.GetSize() > 0) element->incidences = backup;
    return ZKDigitalConcrete::FIX_DESTORTION_FAILED;
  };
  const bool hexa = hexahedron(shape);
  if (element->incidences.GetSize() < first + 3 || (hexa && element->incidences.GetSize() < 8)) return give_up();
  double s = 1.0;
  if (hexa) {
    double dz = 0.0;
    for (int k = 1; k <= 4; ++k) dz += coordinate(model, element, k, 3) - coordinate(model, element, k + 4, 3);
    // Corners 1 to 4 above 5 to 8 must run counter-clockwise in plan; when their z sum is the
    // lower one, s = -1 demands clockwise.
    if (dz < 0.0) s = -1.0;
  }
  for (int attempt = 1; attempt <= 2; ++attempt) {
    double x[5], y[5];
    for (int k = 1; k <= 4; ++k) {
      x[k] = coordinate(model, element, first + k - 1, 1);
      y[k] = coordinate(model, element, first + k - 1, 2);
    }
    const double den = (x[2] - x[4]) * (y[1] - y[3]) - (x[1] - x[3]) * (y[2] - y[4]);
    if (std::fabs(den) <= 1e-10) return give_up();
    // t is the crossing's position along diagonal 2-4 and u along 1-3; a unit square gives den =
    // -2 and t = u = 0.5. Outside 0 to 1 the diagonals do not meet.
    const double t = (y[1] * x[2] - y[3] * x[2] - x[1] * y[2] + x[3] * y[2] + x[1] * y[3] - x[3] * y[1]) / den;
    const double u = (x[1] * y[4] - x[2] * y[4] + x[2] * y[1] + x[4] * y[2] - x[4] * y[1] - x[1] * y[2]) / den;
    const double e = ZKDigitalConcrete::MAX_T_ERROR;
    if (t >= -e && t <= 1.0 + e && u >= -e && u <= 1.0 + e) {
      bool proper = model->get_dimension() == 3 && quadrilateral(shape);
      if (!proper) {
        // Minus twice the signed area: the unit square taken counter-clockwise gives -2.
        const double o = (x[2] - x[1]) * (y[1] + y[2]) + (x[3] - x[2]) * (y[2] + y[3]) + (x[4] - x[3]) * (y[3] + y[4]) +
                         (x[1] - x[4]) * (y[4] + y[1]);
        proper = o * s < 0.0;
      }
      if (!proper) return give_up();
      return attempt == 1 ? ZKDigitalConcrete::FIX_DESTORTION_NOT_NEEDED : ZKDigitalConcrete::FIX_DESTORTION_DONE;
    }
    // Taken only once, so a failing bottom face also undoes the swap made on the top face.
    if (backup.GetSize() == 0) backup = element->incidences;
    if (quadrilateral(shape) || hexa) {
      swap_nodes(element, i, j);
      if (hexa && flag != 0 && element->incidences.GetSize() > 16) {
        // Both shifts lead to positions 17 to 20: 1 + 16 and 5 + 12 are both 17.
        const int shift = first == 1 ? 16 : 12;
        swap_nodes(element, i + shift, j + shift);
      }
    }
  }
  return give_up();
}

}  // namespace

ZKDigitalConcrete::FixDestortionResult ZKDigitalConcrete::fix_distorted_element_shape_up_ij(
    int i, int j, ZKElement* element, ZKFEModel* model, int shape, int flag, AO<SId<int, int, ZKNode>>& backup) {
  return check_face(1, i, j, element, model, shape, flag, backup);
}

ZKDigitalConcrete::FixDestortionResult ZKDigitalConcrete::fix_distorted_element_shape_bot_ij(
    int i, int j, ZKElement* element, ZKFEModel* model, int shape, int flag, AO<SId<int, int, ZKNode>>& backup) {
  return check_face(5, i, j, element, model, shape, flag, backup);
}

int ZKDigitalConcrete::fix_distorted_element_shape(ZKElement* element, ZKFEModel* model, int shape) {
  if (element == nullptr || model == nullptr) return 0;
  AO<SId<int, int, ZKNode>> backup;
  if (quadrilateral(shape)) {
    // {1, 2} and {3, 4} lead to the same outline in opposite senses, as do {2, 3} and {1, 4}, so
    // the four cover both other outlines in either sense.
    const int pairs[4][2] = {{1, 2}, {3, 4}, {2, 3}, {1, 4}};
    for (const auto& p : pairs)
      if (fix_distorted_element_shape_up_ij(p[0], p[1], element, model, shape, 0, backup) != FIX_DESTORTION_FAILED)
        return 1;
    return 0;
  }
  if (!hexahedron(shape)) return 0;
  const int pairs[4][4] = {{1, 2, 5, 6}, {3, 4, 7, 8}, {2, 3, 6, 7}, {1, 4, 5, 8}};
  for (const auto& p : pairs) {
    const FixDestortionResult r = fix_distorted_element_shape_up_ij(p[0], p[1], element, model, shape, 0, backup);
    if (r == FIX_DESTORTION_FAILED) continue;
    // The flag lets positions 17 to 20 follow only when the top face was swapped too.
    if (fix_distorted_element_shape_bot_ij(p[2], p[3], element, model, shape, r == FIX_DESTORTION_DONE ? 1 : 0,
                                           backup) != FIX_DESTORTION_FAILED)
      return 1;
  }
  // No pair settled both faces; from here the bottom face alone decides the result.
  const int bottom[4][2] = {{5, 6}, {7, 8}, {6, 7}, {5, 8}};
  for (const auto& p : bottom)
    if (fix_distorted_element_shape_bot_ij(p[0], p[1], element, model, shape, 0, backup) != FIX_DESTORTION_FAILED)
      return 1;
  return 0;
}
