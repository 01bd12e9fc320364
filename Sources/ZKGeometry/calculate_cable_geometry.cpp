// The cable path of an element group: deviation angles at the nodes and segment lengths
// along arcs of the deviator radius, split at the arc middles.
#include <cmath>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKExternalCableGeometry.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {

constexpr double kZeroAbs = 2.2250738585072014e-303;
constexpr double kZeroRel = 2.220446049250313e-13;
// Floor for a segment length, so that no segment comes out zero or negative.
constexpr double kMinLength = 1e-10;
constexpr int kMaxReductions = 150;
constexpr double kPi = 3.14159265358979323846;

// Vertex k of the chain: node 1 of element 1, then node 2 of element k - 1.
void vertex(ZKFEModel* model, ZKElementGroup* group, int k, double p[3]) {
  // Later elements contribute just their second node, so the elements must be stored in order
  // along the cable, each starting where the one before it ends.
  ZKElement& element = group->elements(k == 1 ? 1 : k - 1);
  const int node = static_cast<int>(element.incidences(k == 1 ? 1 : 2));
  const RCV& x = model->nodes(node).coords;
  const int dim = model->dimension < 3 ? 2 : 3;
  for (int j = 0; j < 3; ++j) p[j] = j < dim && j < x.rows() ? x(j + 1) : 0.0;
}

}  // namespace

// Walks the inner vertices 2 to n, puts the deviation angle of each in angles and the
// arc-corrected segment lengths in lengths, and returns their sum. It may lower the member radius,
// and that change outlasts the call. The end entries of angles stay zero.
double ZKExternalCableGeometry::calculate_cable_geometry(ZKElementGroup* group, RCVO& angles, RCVO& lengths) {
  ZKFEModel* model = zk_current_fe_model();
  const int n = group->elements.GetSize();
  int reductions = 0;
  for (;;) {
    angles.SetSize(n + 1, 1);
    lengths.SetSize(n, 1);
    angles.zero();
    lengths.zero();
    if (n < 1) return 0.0;
    const double R = radius;
    double p[3], q[3];
    vertex(model, group, 1, p);
    vertex(model, group, 2, q);
    double s_prev[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    double c_prev = std::sqrt(s_prev[0] * s_prev[0] + s_prev[1] * s_prev[1] + s_prev[2] * s_prev[2]);
    double a_prev = 0.0, b_prev = 0.0;
    bool restart = false;
    for (int i = 2; i <= n; ++i) {
      vertex(model, group, i, p);
      vertex(model, group, i + 1, q);
      const double s[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      const double c = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
      double cosine = c_prev > 0.0 && c > 0.0
                          ? (s_prev[0] * s[0] + s_prev[1] * s[1] + s_prev[2] * s[2]) / (c_prev * c)
                          : 1.0;
      // Rounding can push the quotient just past 1, where acos gives no number.
      cosine = std::max(-1.0, std::min(1.0, cosine));
      const double theta = std::acos(cosine);
      angles(i) = theta;
      double a = 0.0, b = 0.0;
      if (std::fabs(theta) > 1e-10 && !is_equal(theta, kPi, kZeroAbs, kZeroRel)) {
        // a is the tangent length cut from each side of the corner, b minus half the arc. With R =
        // 1 and a right angle, a = 1 and b = -0.785, so a first segment of 5 becomes 5 - 1 + 0.785
        // = 4.785.
        a = R * std::tan(theta / 2.0);
        b = -std::min(R * theta / 2.0, a);
      }
      if (a + a_prev - c_prev > 1e-10) {
        // The two tangent lengths overlap on this segment. Scaling makes them fit exactly: R = 2
        // with a sum of 4 on a length of 3 gives 1.5. Earlier segments used the old radius, so the
        // whole pass restarts.
        radius = R * c_prev / (a + a_prev);
        ++reductions;
        const CString label = group->label(model);
        // An engine error of the model core's table, not a model input error.
        if (reductions >= kMaxReductions)
          throw_zk_m(ZKException, "ZKFEModel", 727, label, zkint_to_zkstring(kMaxReductions, 0),
                     zkreal_to_zkstring(radius, 0, 0));
        ++msg_counter;
        if (msg_counter < msg_counter_max)
          zk_issue_message("ZKFEModel", 725, label, zkreal_to_zkstring(radius, 0, 0));
        else if (msg_counter == msg_counter_max)
          zk_issue_message("ZKFEModel", 726, label, zkreal_to_zkstring(radius, 0, 0));
        restart = true;
        break;
      }
      lengths(i - 1) = c_prev - a_prev - b_prev - a - b;
      for (int j = 0; j < 3; ++j) s_prev[j] = s[j];
      c_prev = c;
      a_prev = a;
      b_prev = b;
    }
    if (restart) continue;
    lengths(n) = c_prev - a_prev - b_prev;
    double total = 0.0;
    for (int k = 1; k <= n; ++k) {
      // Written as a negated comparison so that a NaN length is replaced too.
      if (!(lengths(k) > kMinLength)) {
        lengths(k) = kMinLength;
        zk_issue_message("ZKFEModel", 728, group->label(model), zkint_to_zkstring(k, 0));
      }
      total += lengths(k);
    }
    return total;
  }
}
