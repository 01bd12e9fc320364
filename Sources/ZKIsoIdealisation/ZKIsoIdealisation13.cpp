// The nonlinear 3D beam idealisation.
#include "ZKIsoIdealisation/ZKIsoIdealisation13.h"

#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// Computes the geometry, interpolation, strain matrices and body loads of a nonlinear beam whose
// three stations each carry four corner nodes and one axis node. The corners give each station two
// unit directors, Vt and Vs, with the depths a and b along them. These enter the Jacobian, its
// inverse enters the displacement gradients, and the gradients enter the strain matrix, so callers
// have to keep that order. The unknowns are six per station, which is why the matrix work goes to
// zk_beam_nl with the station count and not the node count.
typedef ZKIsoIdealisation<BEAM_NL_3D> Beam3;

constexpr const char* kSource = "Sources/Include/ZKIsoIdealisation/ZKIsoIdealisation(BEAM_NL_3D)";
// Station k owns corners 4k - 3 to 4k and axis node 12 + k, so station 2 has corners 5 to 8 and
// axis node 14.
constexpr int kStations = 3;
// Section signs (s_c, t_c) of the corners 1 to 4 of a station.
constexpr double kCornerS[4] = {1.0, -1.0, -1.0, 1.0};
// The signs must agree with the differences in calculate_vs_vt, where corners 1 and 4 lie on the
// positive s side and corners 1 and 2 on the positive t side.
constexpr double kCornerT[4] = {1.0, 1.0, -1.0, -1.0};

// The caller hands in its own line number, so that the assertion points to the calling method and
// not to this helper.
void check_nodes(int nodes, int line) {
  if (nodes != Beam3::element_nodes) zk_ideal::raise_assertion(line, kSource, "0");
}


// A node's coordinate; a geometrically linear beam keeps to the input geometry, which the
// steps do not move.
template <class Self>
double node_x(const Self* self, ZKFEModel* model, ZKElement* element, int k, int c) {
  return zk_ideal::linear_geometry(dynamic_cast<const ZKElementType*>(self)) ? zk_ideal::node_ref_coord(model, element, k, c)
                                                                              : zk_ideal::node_coord(model, element, k, c);
}

}  // namespace

// A negative node count stands for its absolute value. X receives one column per node with the
// three coordinates in its rows; the two transformation matrices are left as they are.
void Beam3::calculate_elem_local_coords_and_transf_matrices(ZKElement* element, int nodes, RM& X, RM&, RM&) {
  ZKFEModel* model = zk_ideal::current_model();
  const int n = nodes < 0 ? -nodes : nodes;
  for (int j = 1; j <= n; ++j)
    for (int c = 1; c <= 3; ++c) X(c, j) = node_x(this, model, element, j, c);
}

void Beam3::get_local_elem_variables(ZKGlobalVector& gv, ZKElement* element, RM&, ZKElementType* type,
                                     RCV& node_work, RCV& u) {
  if (type == nullptr) zk_ideal::raise_assertion(__LINE__, kSource, "0");
  zk_ideal::gather_elem_variables(gv, element, type, node_work, u, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
}

// Masked gathering is not available for this beam: the call raises the assertion whatever its
// arguments are.
void Beam3::get_masked_local_elem_variables(ZKGlobalVector&, ZKElement*, unsigned, unsigned, RM&, RCV&, RCV&,
                                            ZKElementType*) {
  zk_ideal::raise_assertion(__LINE__, kSource, "0");
}

// Fills row k of Vt and Vs with the unit directors of station k from differences of its corner
// coordinates. With Vt_cur or Vs_cur the corner displacements in gv are added to get the displaced
// directors; with a null gv these displacements stay zero and the current directors equal the
// initial ones. The depth a follows Vt_cur when that is given and Vt otherwise, and b follows
// Vs_cur or Vs in the same way.
void Beam3::calculate_vs_vt(int nodes, ZKElement* element, ZKGlobalVector* gv, RM& Vt, RM& Vs, RM* Vt_cur,
                            RM* Vs_cur, RCV& a, RCV& b) {
  check_nodes(nodes, __LINE__);
  ZKFEModel* model = zk_ideal::current_model();
  // Both vectors first gather squared lengths in the loop below, so they must start at zero.
  a.zero();
  b.zero();
  RCV values;
  for (int k = 1; k <= kStations; ++k) {
    const int c1 = 4 * k - 3, c2 = c1 + 1, c3 = c1 + 2, c4 = c1 + 3;
    double U[4][3] = {};
    if (gv != nullptr && (Vt_cur != nullptr || Vs_cur != nullptr)) {
      const int corners[4] = {c1, c2, c3, c4};
      for (int q = 0; q < 4; ++q) {
        gv->get_values_at_node(static_cast<int>(element->incidences(corners[q])), values, 0, 1, 0x7u);
        // Components that the vector does not supply keep the zero from the initialisation of U.
        for (int j = 0; j < 3 && j + 1 <= values.size(); ++j) U[q][j] = values(j + 1);
      }
    }
    double lt = 0.0, ls = 0.0;
    for (int j = 1; j <= 3; ++j) {
      const double x1 = node_x(this, model, element, c1, j), x2 = node_x(this, model, element, c2, j);
      const double x3 = node_x(this, model, element, c3, j), x4 = node_x(this, model, element, c4, j);
      // Each difference is twice the side vector of the section. Corners at s = +1 and -1 of a
      // section two units wide give 1 + 1 + 1 + 1 = 4, hence the factor 0.5 in the depths.
      Vs(k, j) = x1 + x4 - x2 - x3;
      Vt(k, j) = x1 + x2 - x3 - x4;
      lt += Vt(k, j) * Vt(k, j);
      ls += Vs(k, j) * Vs(k, j);
      if (Vs_cur != nullptr) {
        (*Vs_cur)(k, j) = Vs(k, j) + U[0][j - 1] + U[3][j - 1] - U[1][j - 1] - U[2][j - 1];
        b(k) += (*Vs_cur)(k, j) * (*Vs_cur)(k, j);
      }
      if (Vt_cur != nullptr) {
        (*Vt_cur)(k, j) = Vt(k, j) + U[0][j - 1] + U[1][j - 1] - U[2][j - 1] - U[3][j - 1];
        a(k) += (*Vt_cur)(k, j) * (*Vt_cur)(k, j);
      }
    }
    // At this point a(k), b(k), lt and ls still hold squared lengths. The roots of lt and ls may
    // be taken only after these two lines.
    a(k) = 0.5 * std::sqrt(Vt_cur != nullptr ? a(k) : lt);
    b(k) = 0.5 * std::sqrt(Vs_cur != nullptr ? b(k) : ls);
    lt = std::sqrt(lt), ls = std::sqrt(ls);
    for (int j = 1; j <= 3; ++j) {
      Vt(k, j) /= lt;
      Vs(k, j) /= ls;
      // The depth is half the vector's length, so 0.5 / a(k) is the reciprocal of that length and
      // leaves a unit vector: length 4 gives a = 2 and a factor of 0.25.
      if (Vt_cur != nullptr) (*Vt_cur)(k, j) *= 0.5 / a(k);
      if (Vs_cur != nullptr) (*Vs_cur)(k, j) *= 0.5 / b(k);
    }
  }
}

// Stores three orthonormal element axes as the rows of the element's 3 x 3 record. The first runs
// from axis node 14 to axis node 13 and the second is the mean of the Vs directors made
// perpendicular to it. Vt, Vs, a and b are filled on the way with values free of displacements.
int Beam3::calculate_aver_elem_G2L_node_transf_matrix(ZKElement* element, int nodes, RM& Vt, RM& Vs, RCV& a,
                                                      RCV& b) {
  ZKFEModel* model = zk_ideal::current_model();
  RM& record = zk_ideal::aver_g2l_record(element, g2l_record_position, 3, 3);
  record.zero();
  double e1[3], e2[3] = {0.0, 0.0, 0.0}, e3[3];
  for (int c = 0; c < 3; ++c)
    e1[c] = node_x(this, model, element, 13, c + 1) - node_x(this, model, element, 14, c + 1);
  calculate_vs_vt(nodes, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
  for (int c = 0; c < 3; ++c) e2[c] = (Vs(1, c + 1) + Vs(2, c + 1) + Vs(3, c + 1)) * 0.3333333333333333;
  zk_ideal::cross3(e1, e2, e3);
  // Crossing back removes the part of the mean director along the axis. With e1 = (2, 0, 0) and e2
  // = (0.1, 1, 0), e3 is (0, 0, 2) and the new e2 is (0, 4, 0), which scales to (0, 1, 0).
  zk_ideal::cross3(e3, e1, e2);
  double* rows[3] = {e1, e2, e3};
  for (int i = 0; i < 3; ++i) {
    const double l = zk_ideal::norm3(rows[i]);
    for (int c = 0; c < 3; ++c) record(i + 1, c + 1) = rows[i][c] / l;
  }
  return 1;
}

// Row 1 of J holds the derivatives of the position by r, row 2 by s and row 3 by t, with x, y, z
// in the columns. The position is the interpolated axis point plus half depths along the
// directors. Vt, Vs, a and b must therefore come from calculate_vs_vt beforehand.
void Beam3::calculate_dxdr(int nodes, ZKElement* element, double s, double t, RCV& a, RCV& b, RCV& h, RM& dhdr,
                           RM& Vt, RM& Vs, RMO& J, RMO& J_inv, double& det) {
  check_nodes(nodes, __LINE__);
  ZKFEModel* model = zk_ideal::current_model();
  J.zero();
  for (int k = 1; k <= kStations; ++k) {
    const double dh = dhdr(k, 1);
    for (int c = 1; c <= 3; ++c) {
      const double x = node_x(this, model, element, 12 + k, c);
      // The offsets belong in the r derivative too, since a section that changes or turns along
      // the axis moves its outer points. At s = t = 0 just the axis nodes count.
      J(1, c) += dh * (x + 0.5 * t * a(k) * Vt(k, c) + 0.5 * s * b(k) * Vs(k, c));
      J(2, c) += 0.5 * h(k) * b(k) * Vs(k, c);
      J(3, c) += 0.5 * h(k) * a(k) * Vt(k, c);
    }
  }
  // For a straight beam of length 4, width 2 and height 1 the rows have lengths 2, 1 and 0.5, so
  // the determinant is 1 and the natural cube of volume 8 maps to the true volume 8.
  det = J.det();
  invert(3, J, J_inv);
}

void Beam3::calculate_u(int nodes, RCVO& h, double s, double t, RCVO& a, RCVO& b, RMO& Vt, RMO& Vs, RMO& H) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_u(kStations, h, s, t, a, b, Vt, Vs, H);
}

void Beam3::calculate_dudx(int nodes, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt, RM& Vs,
                           RM& J_inv, RM& dGdq) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_dudx(kStations, h, dhdr, s, t, a, b, Vt, Vs, J_inv, dGdq);
}

void Beam3::calculate_du_tdtdx(int nodes, RCV& u, RCV& h, RM& dhdr, double s, double t, RCV& a, RCV& b, RM& Vt,
                               RM& Vs, RM& Vt_cur, RM& Vs_cur, RM& J_inv, RCV& G) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_du_tdtdx(kStations, u, h, dhdr, s, t, a, b, Vt, Vs, Vt_cur, Vs_cur, J_inv, G);
}

void Beam3::calculate_b(int nodes, RM& dGdq, RM& B, RM* dGdq_copy) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::calculate_b(kStations, dGdq, B, dGdq_copy);
}

// Adds to B, so calculate_b has to run first: that one writes the linear part over whatever B
// held.
void Beam3::add_b_l1(int nodes, RM& dGdq, RCV& G, RM& B) {
  check_nodes(nodes, __LINE__);
  zk_beam_nl::add_b_l1(kStations, dGdq, G, B);
}

// Weight of a node at the section point (s, t). An axis node takes its station's h; a corner takes
// h times the bilinear function of its signs. The four corner weights of a station add up to its
// h, so a sum runs over the corners or over the axis nodes, not over both.
double Beam3::nodal_h_value(int, int node, RCV& h, double s, double t) {
  if (node >= 13 && node <= 15) return h(node - 12);
  if (node < 1 || node > 12) zk_ideal::raise_assertion(__LINE__, kSource, "0");
  // Node 7 gives k = 2 and c = 2, the corner with both signs negative, so its weight is 0.25 h(2)
  // (1 - s) (1 - t).
  const int k = (node - 1) / 4 + 1, c = (node - 1) % 4;
  return h(k) * 0.5 * (1.0 + s * kCornerS[c]) * 0.5 * (1.0 + t * kCornerT[c]);
}

// Adds the share of one integration point for each body load in the list and returns 1 if there
// was one. The sums go on top of what global and local already hold. After several loads
// local_flag keeps the value of the last, while each load is still added to the vector its own
// flag selects.
int Beam3::add_elem_body_load(ZKElement* element, int nodes, RCV& h, double volume, ZKElementObjectList& list,
                              double multiplier, RCV& global, RCV& local, int& local_flag) {
  if (std::fabs(multiplier) <= zk_ideal::kNegligibleFactor) return 0;
  check_nodes(nodes, __LINE__);
  CRuntimeClass* record = ZKElementBodyLoad::GetThisClass();
  int& hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(zk_ideal::kBodyLoadCell);
  AB_UM<double, double>& coeffs = *ZKTLSGlobalObjectPtr<AB_UM<double, double>>::get(zk_ideal::kBodyLoadCoeffSlot);
  int added = 0, position = 0;
  while (position < list.GetSize()) {
    // A remembered position past the next load would skip it: search in list order.
    const int found = list.FindClassF(record, position + 1, 0, position + 1);
    if (found < 1) break;
    // Moving position to the load just found is what ends the loop; the hint cell of the thread
    // records the same position.
    hint = position = found;
    ZKElementBodyLoad* load = static_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(found)));
    local_flag = load->local;
    // Every load has its own spatial distribution; the axis nodes follow the corners.
    load->get_spatial_coeff(FE_Model_Ptr.get(), element, &element->incidences, &coeffs, 12);
    // The load's intensity at the point, interpolated along the axis: h = (0.5, 0.5, 0) with
    // coefficients (2, 4, 0) gives 3.
    double c = 0.0;
    for (int k = 1; k <= kStations && k <= coeffs.GetSize(); ++k) c += h(k) * coeffs(k);
    // A load may have fewer than six components; the remaining unknowns of the station then get
    // nothing.
    const int m = std::min(6, load->components.GetSize());
    RCV& target = load->local ? local : global;
    for (int k = 1; k <= kStations; ++k)
      for (int j = 1; j <= m; ++j) target(6 * (k - 1) + j) += h(k) * load->components(j) * volume * multiplier * c;
    added = 1;
  }
  return added;
}

int Beam3::add_initial_strains(ZKElementObjectList& current, ZKElementObjectList& total, RCV& h, double s, double t,
                               double alpha, double f, int ip, AB_UM<double, double>& scratch, RCV& strain) {
  // Written as a negated comparison so that a factor that is not a number also returns here.
  if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
  // The weights of the corners' temperatures at the point.
  thread_local RCVO w(12);
  for (int node = 1; node <= 12; ++node) w(node) = nodal_h_value(0, node, h, s, t);
  return zk_beam_nl::add_initial_strains(current, total, w, alpha, f, ip, scratch, strain);
}

// Collects the initial and thermal strains in initial, then has them turned into stresses with D.
// A negligible factor returns before initial is cleared, so its old content remains in that case.
int Beam3::add_stresses_from_initial_strains_and_temperature_load(ZKMaterial& material, ZKMaterPoint& point,
                                                                 ZKElementObjectList& current,
                                                                 ZKElementObjectList& total, RCV& h, double s,
                                                                 double t, double alpha, RM& D, RCV& initial,
                                                                 double f, int ip, AB_UM<double, double>& scratch,
                                                                 RCV& stress) {
  if (!(std::fabs(f) > zk_ideal::kNegligibleFactor)) return 0;
  // add_initial_strains adds to its target, so strains of the previous point would otherwise be
  // counted again.
  initial.zero();
  const int contributed = add_initial_strains(current, total, h, s, t, alpha, f, ip, scratch, initial);
  return zk_ideal::add_stresses_of_initial_strains(material, point, current, D, initial, stress, 3, contributed, true);
}
