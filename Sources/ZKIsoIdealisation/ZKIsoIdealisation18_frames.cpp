// The continuum-based layered shell: director frames at the nodes and their update by the
// nodal rotations, the average frame, element variables and loads.
#include <cmath>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation18.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

// Builds an orthonormal frame (v1, v2, vn) at each shell node, turns it by the nodal rotations,
// and uses such frames to average an element frame and to reduce global rotations to alpha and
// beta. Triangles and quadrilaterals share the templates frames and average, with K = 2 for
// triangles. A nonzero mode builds the frames from the coordinates; mode 0 takes v1 and v2 as
// given and recomputes only vn, so the frames must have been built before. The load and initial
// value methods add to the caller's vectors and report whether they found anything.
typedef ZKIsoIdealisation<LAYERED_SHELL_2D> Shell2D;

namespace {

constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kRelative = 2.220446049250313e-13;

// When size is the length of a vector and c one of its components, |c| does not exceed size, so in
// practice it is the length itself that decides.
bool is_zero_denom(double c, double size) { return size <= kTiny || size <= std::fabs(c) * kRelative; }

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Natural coordinates of the nodes.
constexpr double kQuad[9][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 0}};
// Corners come first, then mid-side points: position 4 lies between corners 1 and 2, position 5
// between 2 and 3, position 6 between 3 and 1.
constexpr double kTriangle[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};

// The j-th position present in the decoration (j itself without one).
int present_position(unsigned decoration, int j) {
  // Bit k - 1 of the decoration marks position k as present. With positions 1, 2, 3 and 5 present,
  // j = 4 gives 5; a decoration of 0 means no gaps.
  if (decoration == 0) return j;
  int seen = 0;
  for (int k = 1; k <= 32; ++k)
    if (((decoration >> (k - 1)) & 1u) != 0 && ++seen == j) return k;
  // Lies beyond both coordinate tables, so the range check in frames catches a node that has no
  // position.
  return 33;
}

// Group ids count from 1; an id out of range gives null instead of an access outside the array.
ZKElementGroup* group_of(ZKFEModel* model, ZKElement* element) {
  const int g = static_cast<int>(element->element_id.group_id);
  return g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
}

// v := v / |v|; a failed test raises 312 with the element's label (quadrilaterals, any
// form of frame) or 303 with the assertion text (triangles' checks).
void unit(double v[3], bool triangle, const char* name, ZKFEModel* model, ZKElement* element) {
  const double size = length3(v);
  // All three tests share one length, so a vector of zero length fails them together.
  const bool all = is_zero_denom(v[0], size) && is_zero_denom(v[1], size) && is_zero_denom(v[2], size);
  const bool any = is_zero_denom(v[0], size) || is_zero_denom(v[1], size) || is_zero_denom(v[2], size);
  if (triangle && name != nullptr) {
    if (any) {
      const std::string text = std::string("!is_zero_denom(") + name + "_x, size) && !is_zero_denom(" + name +
                               "_y, size) && !is_zero_denom(" + name + "_z, size)";
      zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/calculate_v1_v2(LAYERED_SHELL_2D)",
                                text.c_str());
    }
  } else if (all) {
    throw_zk(ZKStructuresExc, 312, element->label(model, group_of(model, element)));
  }
  for (int c = 0; c < 3; ++c) v[c] /= size;
}

// Fills v1, v2 and vn for the first n nodes and then, for whichever of the three end matrices is
// given, the frame turned by the rotations in gv. Each matrix holds one node per row. point and dh
// are work space that a nonzero mode overwrites.
template <unsigned K>
void frames(Shell2D&, int mode, ZKSpaceInterpolation<K>* interpolation, RM& X, ZKLayeredShellGeometry* geometry,
            RMO& dh, RRV& point, int n, ZKElement* element, ZKGlobalVector* gv, RM& v1, RM& v2, RM& vn, RM* v1_tdt,
            RM* v2_tdt, RM* vn_tdt) {
  constexpr bool triangle = K == 2;
  ZKFEModel* model = zk_ideal::current_model();
  auto get = [](const RM& m, int j, double v[3]) {
    for (int c = 0; c < 3; ++c) v[c] = m(j, c + 1);
  };
  auto put = [](RM& m, int j, const double v[3]) {
    for (int c = 0; c < 3; ++c) m(j, c + 1) = v[c];
  };
  if (mode != 0) {
    // kind tells where a user direction for v1 comes from: 1 is the line between two nodes, 2 a
    // given vector, 3 three formulas. Any other value leaves the choice to the default rule
    // further down.
    int head = 0, tail = 0, kind = 0;
    AB_UM<double, double>* vector = nullptr;
    CString *x_eqn = nullptr, *y_eqn = nullptr, *z_eqn = nullptr;
    if (geometry != nullptr) kind = static_cast<int>(geometry->use_user_ref_v1(head, tail, vector, x_eqn, y_eqn, z_eqn));
    double user[3] = {0.0, 0.0, 0.0};
    if (kind == 1) {
      for (int c = 0; c < 3; ++c)
        user[c] = zk_ideal::reference_coord(model, head, c + 1) - zk_ideal::reference_coord(model, tail, c + 1);
    } else if (kind == 2) {
      for (int c = 0; c < 3; ++c) user[c] = (*vector)(c + 1);
    } else if (kind == 3) {
      // The formulas are evaluated once, at the mean of the node positions, so all nodes of the
      // element start from the same direction.
      double at[3] = {0.0, 0.0, 0.0};
      for (int j = 1; j <= n; ++j)
        for (int c = 0; c < 3; ++c) at[c] += X(c + 1, j) / n;
      EvalParser& parser = zk_ideal::thread_axis_parser();
      // Only the quadrilateral form sees the variables defined in the input.
      const int level = ZKZeltoStreams::use_zkinp_id;
      if (!triangle && level >= 1 && level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize() &&
          ZKZeltoStreams::zkinp_ptr() != nullptr && zkinp.eval_parser_ptr != nullptr)
        parser = *zkinp.eval_parser_ptr;
      const CString* eqns[3] = {x_eqn, y_eqn, z_eqn};
      for (int c = 0; c < 3; ++c) user[c] = parser.evaluate(eqns[c]->GetString(), 3, "x", at[0], "y", at[1], "z", at[2]);
    }
    for (int j = 1; j <= n; ++j) {
      // Node j sits at the j-th position present in the decoration.
      const int at = present_position(interpolation->get_decorated_type(), j);
      if (at > (triangle ? 6 : 9))
        zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/calculate_v1_v2(LAYERED_SHELL_2D)", "0");
      if (point.columns() != 2) point.resize(1, 2);
      point(1) = triangle ? kTriangle[at - 1][0] : kQuad[at - 1][0];
      point(2) = triangle ? kTriangle[at - 1][1] : kQuad[at - 1][1];
      interpolation->calculate_deriv_h(dh, point);
      double tr[3] = {0.0, 0.0, 0.0}, ts[3] = {0.0, 0.0, 0.0}, N[3], a[3], b[3];
      // tr and ts are the surface tangents along the two natural coordinates at this node; their
      // cross product is the normal, not yet of unit length.
      for (int k = 1; k <= n; ++k)
        for (int c = 0; c < 3; ++c) tr[c] += X(c + 1, k) * dh(k, 1), ts[c] += X(c + 1, k) * dh(k, 2);
      zk_ideal::cross3(tr, ts, N);
      if (kind >= 1 && kind <= 3) {
        for (int c = 0; c < 3; ++c) a[c] = user[c];
      } else if (std::fabs(N[0]) + std::fabs(N[2]) > 1e-5) {
        // This is the global y axis crossed with N, so it lies in the tangent plane. A flat
        // element with N = (0, 0, 2) gets a = (2, 0, 0) and b = (0, 4, 0), that is the x, y, z
        // frame once scaled.
        a[0] = N[2], a[1] = 0.0, a[2] = -N[0];
      } else {
        // N is nearly parallel to the y axis, where the cross product above would vanish, so v1 is
        // laid along x. For N = (0, 1, 0) this gives a = (-1, 0, 0) and b = (0, 0, 1), still
        // right-handed.
        a[0] = -N[1], a[1] = 0.0, a[2] = 0.0;
      }
      zk_ideal::cross3(N, a, b);
      // A user direction need not lie in the tangent plane, and b x N keeps only its part in that
      // plane. With N = (0, 0, 1) and the direction (1, 0, 1), b is (0, 1, 0) and a becomes (1, 0,
      // 0).
      if (kind >= 1 && kind <= 3) zk_ideal::cross3(b, N, a);
      // A user direction parallel to the normal makes b zero and ends here with error 312. Passing
      // false with no name gives triangles this same error while frames are being built.
      unit(b, false, nullptr, model, element);
      unit(a, false, nullptr, model, element);
      unit(N, false, nullptr, model, element);
      put(v1, j, a), put(v2, j, b), put(vn, j, N);
    }
  } else {
    for (int j = 1; j <= n; ++j) {
      double a[3], b[3], N[3];
      get(v1, j, a), get(v2, j, b);
      // The normal follows from the stored axes, so v1 and v2 must come in as a right-handed pair;
      // X, geometry and the interpolation are not used in this mode.
      zk_ideal::cross3(a, b, N);
      if (triangle) {
        unit(N, true, "vn_t", model, element);
      } else {
        const double l = length3(N);
        for (double& c : N) c /= l;
      }
      put(vn, j, N);
    }
  }
  if (v1_tdt == nullptr && v2_tdt == nullptr && vn_tdt == nullptr) return;
  for (int j = 1; j <= n; ++j) {
    double a[3], b[3], N[3];
    get(v1, j, a), get(v2, j, b), get(vn, j, N);
    // Without a global vector both rotations stay zero, and the end frame is a plain copy of the
    // start frame.
    double alpha = 0.0, beta = 0.0;
    if (gv != nullptr) {
      // The node's fourth and fifth dofs among its active ones.
      const int node = static_cast<int>(element->incidences(j));
      RCV values;
      gv->get_values_at_node(node, values, 1, 1, 0xFFFFFFFFu);
      const unsigned key = node >= 1 && node <= model->nodes.GetSize() ? model->nodes(node).active_dofs : 0u;
      int k = 0;
      for (int l = 1; l <= key_length(key); ++l) {
        // values is packed with active dofs only, so k counts these while l is the dof number. If
        // dofs 1, 2, 3 and 5 are active, beta is values(4) and alpha stays 0.
        if (!is_set_bit(key, l)) continue;
        ++k;
        if (k > values.rows()) break;
        if (l == 4) alpha = values(k);
        if (l == 5) beta = values(k);
      }
    }
    double a1[3], b1[3], n1[3];
    for (int c = 0; c < 3; ++c) {
      // First-order rotation by theta = alpha v1 + beta v2, adding theta x axis to each axis. n1
      // equals a1 x b1, so a later mode 0 call on the new v1 and v2 finds the same normal.
      a1[c] = a[c] - beta * N[c];
      b1[c] = b[c] + alpha * N[c];
      n1[c] = N[c] - alpha * b[c] + beta * a[c];
    }
    if (gv != nullptr) {
      // The first-order update stretches the axes: alpha = 0.1 alone gives n1 a length of
      // sqrt(1.01), about 1.005, hence the scaling back to one.
      unit(a1, triangle, "v1_tdt", model, element);
      unit(b1, triangle, "v2_tdt", model, element);
      unit(n1, triangle, "vn_tdt", model, element);
    }
    if (v1_tdt != nullptr) put(*v1_tdt, j, a1);
    if (v2_tdt != nullptr) put(*v2_tdt, j, b1);
    if (vn_tdt != nullptr) put(*vn_tdt, j, n1);
  }
}

// Stores one 3x3 matrix for the element whose rows are the nodal means of v1, v2 and vn, each
// scaled to unit length on its own. The caller's v1, v2 and vn are rebuilt on the way.
template <unsigned K>
int average(Shell2D& shell, RM& X, ZKLayeredShellGeometry* geometry, RMO& dh, RRV& point, ZKElement* element, int n,
            ZKSpaceInterpolation<K>* interpolation, RM& v1, RM& v2, RM& vn) {
  RM& record = zk_ideal::aver_g2l_record(element, shell.g2l_record_position, 3, 3);
  record.zero();
  shell.calculate_v1_v2(1, interpolation, X, geometry, dh, point, n, element, nullptr, v1, v2, vn, nullptr, nullptr,
                        nullptr);
  RM* sets[3] = {&v1, &v2, &vn};
  for (int r = 0; r < 3; ++r) {
    double m[3] = {0.0, 0.0, 0.0};
    for (int j = 1; j <= n; ++j)
      for (int c = 0; c < 3; ++c) m[c] += (*sets[r])(j, c + 1) / n;
    const double l = length3(m);
    for (int c = 0; c < 3; ++c) record(r + 1, c + 1) = m[c] / l;
  }
  return 1;
}

}  // namespace

// The interpolation's type alone selects the shape: this overload handles triangles, the one with
// parameter 3 handles quadrilaterals.
void Shell2D::calculate_v1_v2(int mode, ZKSpaceInterpolation<2>* interpolation, RM& X,
                              ZKLayeredShellGeometry* geometry, RMO& dh, RRV& point, int n, ZKElement* element,
                              ZKGlobalVector* gv, RM& v1, RM& v2, RM& vn, RM* v1_tdt, RM* v2_tdt, RM* vn_tdt) {
  frames(*this, mode, interpolation, X, geometry, dh, point, n, element, gv, v1, v2, vn, v1_tdt, v2_tdt, vn_tdt);
}

void Shell2D::calculate_v1_v2(int mode, ZKSpaceInterpolation<3>* interpolation, RM& X,
                              ZKLayeredShellGeometry* geometry, RMO& dh, RRV& point, int n, ZKElement* element,
                              ZKGlobalVector* gv, RM& v1, RM& v2, RM& vn, RM* v1_tdt, RM* v2_tdt, RM* vn_tdt) {
  frames(*this, mode, interpolation, X, geometry, dh, point, n, element, gv, v1, v2, vn, v1_tdt, v2_tdt, vn_tdt);
}

int Shell2D::calculate_aver_elem_G2L_node_transf_matrix(RM& X, ZKLayeredShellGeometry* geometry, RMO& dh, RRV& point,
                                                        ZKElement* element, int n,
                                                        ZKSpaceInterpolation<2>* interpolation, RM& v1, RM& v2,
                                                        RM& vn) {
  return average(*this, X, geometry, dh, point, element, n, interpolation, v1, v2, vn);
}

int Shell2D::calculate_aver_elem_G2L_node_transf_matrix(RM& X, ZKLayeredShellGeometry* geometry, RMO& dh, RRV& point,
                                                        ZKElement* element, int n,
                                                        ZKSpaceInterpolation<3>* interpolation, RM& v1, RM& v2,
                                                        RM& vn) {
  return average(*this, X, geometry, dh, point, element, n, interpolation, v1, v2, vn);
}

// Gathers the element's unknowns node after node into u. k counts the node's active dofs and so
// indexes node_work; m counts the entries written to u. A dof that is active at the node but not
// used by the element advances k only.
void Shell2D::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RMO* v1, RMO* v2, ZKElementType* type,
                                       RCV& node_work, RCV& u) {
  ZKFEModel* model = zk_ideal::current_model();
  u.zero();
  int m = 0;
  for (int j = 1; j <= element->incidences.GetSize(); ++j) {
    const int node = static_cast<int>(element->incidences(j));
    gv.get_values_at_node(node, node_work, 1, 1, 0xFFFFFFFFu);
    const bool known = node >= 1 && node <= model->nodes.GetSize();
    const unsigned b = known ? model->nodes(node).active_dofs : 0u;
    const unsigned flags = known ? model->nodes(node).local_dofs : 0u;
    // Without an element type no dof counts as used, and u stays zero.
    const unsigned c = type != nullptr ? ZKElementGroup::element_dofs_key(type, j, flags) : 0u;
    int k = 0;
    for (int l = 1; l <= key_length(b); ++l) {
      if (!is_set_bit(b, l)) continue;
      ++k;
      if (!is_set_bit(c, l)) continue;
      if (l <= 5) {
        if (m < u.rows()) u(++m) = node_work(k);
      } else if (l == 6 && m >= 2 && k >= 3) {
        // The three global rotations as alpha = v1 . theta, beta = v2 . theta.
        const double theta[3] = {node_work(k - 2), node_work(k - 1), node_work(k)};
        // Dofs 4 and 5 have already been stored as raw global rotations, and these two lines
        // replace them. With v1 = (1, 0, 0), v2 = (0, 1, 0) and theta = (0.1, 0.2, 0.3) they
        // become 0.1 and 0.2. v1 and v2 are read only here, so they must be given once a node uses
        // dof 6.
        u(m - 1) = (*v1)(j, 1) * theta[0] + (*v1)(j, 2) * theta[1] + (*v1)(j, 3) * theta[2];
        u(m) = (*v2)(j, 1) * theta[0] + (*v2)(j, 2) * theta[1] + (*v2)(j, 3) * theta[2];
      } else if (l > 6) {
        zk_ideal::raise_assertion(__LINE__, "Sources/Include/ZKIsoIdealisation/get_local_elem_variables(LAYERED_SHELL_2D)",
                                  "0");
      }
    }
  }
}

// Adds every body load in the list to the global or the local vector, as each load asks, and
// returns 1 if there was at least one. local_flag reports the last load found and is left alone
// when there is none or the multiplier is negligible.
int Shell2D::add_elem_body_load(ZKElement* element, int n, RCV& h, double volume, ZKElementObjectList& list,
                                double multiplier, RCV& global, RCV& local, int& local_flag) {
  if (std::fabs(multiplier) <= zk_ideal::kNegligibleFactor) return 0;
  CRuntimeClass* record = ZKElementBodyLoad::GetThisClass();
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(zk_ideal::kBodyLoadCell);
  AB_UM<double, double>& coeffs = *ZKTLSGlobalObjectPtr<AB_UM<double, double>>::get(zk_ideal::kBodyLoadCoeffSlot);
  int added = 0, position = 0;
  while (position < list.GetSize()) {
    // The search resumes just behind the previous hit, so each load is taken once and other
    // records in between are skipped.
    const int found = list.FindClassF(record, position + 1, 0, position + 1);
    if (found < 1) break;
    hint = found;
    position = found;
    auto* load = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    local_flag = load->local;
    // Every load has its own spatial distribution.
    load->get_spatial_coeff(FE_Model_Ptr.get(), element, &element->incidences, &coeffs, 0);
    // The load's nodal coefficients interpolated to this point; they scale all its components
    // alike.
    double c = 0.0;
    for (int i = 1; i <= n && i <= coeffs.GetSize(); ++i) c += h(i) * coeffs(i);
    // Local loads use the five shell unknowns per node, global ones six. Component 3 at node 2
    // therefore goes to row 8 of local or row 9 of global.
    const int stride = load->local ? 5 : 6;
    const int m = std::min(stride, load->components.GetSize());
    RCV& target = load->local ? local : global;
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= m; ++k)
        target(stride * (j - 1) + k) += load->components(k) * h(j) * volume * multiplier * c;
    added = 1;
  }
  return added;
}

int Shell2D::add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, const RCV& h, double alpha,
                                 double f, int ip, AB_UM<double, double>& scratch, RCV& strain) {
  // Places five input components into the six strain rows. Row 3, the strain through the
  // thickness, is left out, and the fourth and fifth components go to rows 6 and 5, so 13 comes
  // before 23.
  static constexpr int map[5] = {1, 2, 4, 6, 5};
  const int initial = zk_ideal::add_initial_values(current, 0, f, ip, scratch, strain, map, 5);
  // Both contributions are evaluated before the results are combined, so initial strains do not
  // keep the temperature strains from being added.
  const int thermal = zk_ideal::add_temperature_strains(current, total, h, alpha, f, ip, strain, 2);
  return initial != 0 || thermal != 0 ? 1 : 0;
}

int Shell2D::add_initial_stresses(ZKElementObjectList& current, double f, int ip, AB_UM<double, double>& scratch,
                                  RCV& stress) {
  // The same order as for the initial strains, so that stress and strain components stay paired.
  static constexpr int map[5] = {1, 2, 4, 6, 5};
  return zk_ideal::add_initial_values(current, 1, f, ip, scratch, stress, map, 5);
}
