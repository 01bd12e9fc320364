// The nonlinear 3D beam's element computation (internal forces, stiffness, mass and the
// material update), its element loads, the section forces "M_N_Q_BEAM" at its nodes, the
// smoothing of point values to its nodes and its size queries.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamFrame.h"
#include "ZKBeamPointDriver.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKElements/ZKBeamNL_3D.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKFaceElementLoad.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKJacobianCheck.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"
#include "ZKCrackBandDirection.h"

namespace {

// Corners 1-4 and 5-8 are the two end sections and 9-12 the middle one; the beam nodes 13, 14 and
// 15 belong to these sections in the same order. The smoothing, the thickness query and the
// coordinate sums all index by this layout, so a change of order has to reach each of them.
constexpr int kNodes = 15;  // the element's nodes as the idealisation counts them

using zk_iso::current_model;
using zk_iso::thread_heap;

template <class T>
T& scratch(ZKGroupTmpHeap& heap, int32_t& hint, const char* name, int rows, int columns) {
  return zk_beam_frame::scratch<T>(heap, hint, name, rows, columns, "@BeamNL_3D");
}

using zk_iso::group_result;

// Fills r and w from index 1, which is why callers declare arrays of seven and loop k from 1 to n.
void gauss_rule(int n, double* r, double* w) { ZKBeamNL_1D::gauss_rule(n, r, w); }

// Keeps the count of axial Gauss points within 2 to 6: a geometry that asks for 1 gets 2, one that
// asks for 9 gets 6. The upper bound also keeps the one-based rule inside the callers' arrays of
// seven.
int axial_points(const ZKBeam3DGeometry& g) { return g.ips_in_r < 2 ? 2 : g.ips_in_r > 6 ? 6 : g.ips_in_r; }

// The element must carry its three beam nodes.
void check_beam_nodes(ZKElement* element) {
  // Fifteen is three sections of four corners plus one beam node each. The loops below address
  // nodes 13 to 15 without checking again, so this test has to run before them.
  if (element->incidences.GetSize() != kNodes) throw_zk(ZKException, 303, "number_of_nodes==15");
}

// Error 311 for a Jacobian determinant below the cube of the negligible size, or its
// warning when the type ignores negative Jacobians.
void check_jacobian(double det, double e, unsigned flags, const CString& label) {
  // With e = 0.001 the bound is 1e-9, so a determinant of 1e-10 or a negative one goes on to the
  // report below. A NaN fails the comparison as well and is reported too.
  if (det >= e * e * e) return;
  zk_jacobian::small_jacobian(det, static_cast<int>(flags), label);
}

// Gives null when the element's group number lies outside the model's groups. The size queries
// then go on as if there were no 3D section geometry, while calculate_integ_point_coords throws.
ZKElementGroup* group_of(ZKFEModel* model, ZKElement* element) {
  const int g = static_cast<int>(element->element_id.group_id);
  return g >= 1 && g <= model->element_groups.GetSize() ? &model->element_groups(g) : nullptr;
}

}  // namespace

// ---- the element computation ----

void ZKBeamNL_3D::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                    unsigned request) {
  // Runs in two nested loops: axial Gauss stations outside, section points inside. Each point adds
  // to the scratch matrices through add_point, and the sums are handed over once at the end.
  // Recovery requests leave before the model or the scratch is touched.
  if ((request & zk_request::RECOVERY) != 0) return;
  ZKFEModel* model = current_model();
  const int m = kDofs;
  const CString label = element->label(model, group);
  ZKBeam3DGeometry* g = beam_geometry(model, group, label);
  check_beam_nodes(element);

  ZKGroupTmpHeap& heap = thread_heap();
  const ZKElementRequest req(request);
  auto M3 = [&](Hint h, int r, int c) -> RMO& {
    return scratch<RMO>(heap, hints[h], ZK_BEAM_NL_3D_SCRATCH_NAMES[h], r, c);
  };
  auto V3 = [&](Hint h, int r) -> RCVO& { return scratch<RCVO>(heap, hints[h], ZK_BEAM_NL_3D_SCRATCH_NAMES[h], r, 1); };
  // The coordinates, and the frame C below, live in the thread's heap under fixed names because
  // integ_point_size_basic looks them up there by name. Turning them into plain locals would make
  // that query throw or work with another element's values.
  RMO& X = M3(ELEMENT_COORDS, 3, kNodes);
  RMO& C = M3(COORDS_TRANSF, 3, 3);
  RCVO& a = V3(A_VERT_CS_SIZE, 3);
  RCVO& b = V3(B_VERT_CS_SIZE, 3);
  RMO& Vs = M3(VS_T_VECTOR, 3, 3);
  RMO& Vt = M3(VT_T_VECTOR, 3, 3);
  RMO& Vs_cur = M3(VS_TDT_VECTOR, 3, 3);
  RMO& Vt_cur = M3(VT_TDT_VECTOR, 3, 3);
  thread_local RCVO h;
  thread_local RMO dhdr;
  // These two keep their storage from one element to the next on the same thread, so they are
  // sized once; shape_values gives them new contents at every station.
  if (h.rows() != 3) h.SetSize(3, 1);
  if (dhdr.rows() != 3 || dhdr.columns() != 1) dhdr.SetSize(3, 1);
  RM none;

  // Point numbers run through the whole element, so the array needs a column for each section
  // point of each station: 16 section points at 2 stations need 32 columns.
  const int total = section_points(*g) * axial_points(*g);
  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    int at = -1;
    allocate_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1);
    ip_coords->SetSize(3, total);
    // The coordinates are summed up corner by corner further down, so a reused array must start
    // from zero.
    ip_coords->zero();
  }
  // This request is answered alone: the function returns here, and neither the point loop nor the
  // delivery of results runs.
  if (req.average_transformation) {
    calculate_aver_elem_G2L_node_transf_matrix(element, kNodes, Vt, Vs, a, b);
    return;
  }
  const bool work = req.point_work;
  if (!work && ip_coords == nullptr) return;
  calculate_elem_local_coords_and_transf_matrices(element, kNodes, X, none, none);

  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
  const bool strains = req.kinematics, response = req.stress || nonlinear;
  RCVO& nodal = V3(NODAL_VECTOR, 6);
  RCVO& u = V3(ELEM_DISPLS, m);
  // Without a displacement vector u stays zero, and the element is computed as undeformed.
  u.zero();
  const bool have_u = displacements != nullptr && displacements->get_total_number_of_dofs() > 0;
  if (work && have_u) get_local_elem_variables(*displacements, element, none, this, nodal, u);
  ZKElementState* state = nullptr;
  if (work) {
    // The state is made at the first request that needs point work. Later requests find the same
    // object, so the history of the points survives from step to step.
    if (element->element_state() == nullptr) create_element_state(group, element, 0);
    state = dynamic_cast<ZKElementState*>(element->element_state());
    if (state == nullptr) throw_zk(ZKException, 303, "element_state != NULL");
  }
  RMO& J = M3(JACOBIAN_MATRIX, 3, 3);
  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  zk_beam_point::Scratch scratch = zk_beam_point::point_scratch<ZKBeamNL_3D>(req, nonlinear, m, M3, V3);
  zk_beam_point::Station station{a, b, Vt, Vs, Vt_cur, Vs_cur, h, dhdr, u};
  // A committed step turns the point stresses from the station's triad into the one of
  // the moved beam.
  thread_local RMO next_frame(3, 3);
  const bool turn = req.commit && nonlinear && work;
  // Only addresses are stored here. Both matrices get new contents at each station before its
  // section points are visited, so the pointers need setting just once.
  if (turn) station.frame = &C, station.next_frame = &next_frame;

  const double e = model->get_negligible_absolute_size_error(0.0);
  zk_beam_point::Settings settings = zk_beam_point::settings(req, m, nonlinear, *g, *model);
  const ZKPointConstants constants = work ? zk_beam_point::point_constants(*group, *element) : ZKPointConstants{};
  // The settings keep the address of this local object, so it has to live until the last point has
  // been added.
  if (work) settings.constants = &constants;
  const int n = axial_points(*g);
  double r_k[7], w_k[7];
  gauss_rule(n, r_k, w_k);
  // The point number starts once per element, outside the station loop, while the cursor below
  // restarts at each station. Resetting ip as well would give the points of all stations the same
  // numbers and states.
  int ip = 0;
  double volume = 0.0;
  for (int k = 1; k <= n; ++k) {
    shape_values(3, r_k[k], h, dhdr);
    // A linear beam keeps the sections of time t: its strains stay linear in the
    // displacements, so its internal forces are K u and balance the loads.
    if (k == 1)
      calculate_vs_vt(kNodes, element, have_u && nonlinear ? displacements : nullptr, Vt, Vs, &Vt_cur, &Vs_cur, a,
                      b);
    // The frame follows the current section vectors Vt_cur, whereas calculate_dxdr below takes Vt
    // and Vs. The integration weights thus belong to the sections of time t even when the beam has
    // moved.
    if (work) calculate_ip_local_frame(h, dhdr, X, Vt_cur, C, scratch.Teps, nullptr);
    if (turn) zk_beam_frame::moved_station_frame(3, X, 12, u, dhdr, h, Vt_cur, next_frame);
    int cursor = 0;
    ZKBeamNL_3DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &a, &b, p, &X) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      // A bar's weight is scaled by a factor taken at this station. The load and smoothing loops
      // repeat the same scaling; a change made in only one of them would integrate loads and
      // stiffness over different bar areas.
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      ZKMaterial* material = group_material;
      if (work) {
        int own = 0;
        // A property set for this very point goes before the material of its section. If the
        // resulting number is zero or negative, the point adds nothing, neither stiffness nor
        // volume.
        const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
        if (mid <= 0) continue;
        material = model->get_material_ptr(mid);
        if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      }
      // Has to come before add_point, which receives the same scratch with the strain increments
      // prepared here. The callback passes the station's functions and the point's s and t, so
      // that nodal values can be interpolated to the point.
      if (strains && response)
        zk_beam_point::initial_strains(*model, *state, *material, p.ip, scratch.deps_loc, true,
                                       [&](double alpha, double f, AB_UM<double, double>& work, RCV& strain) {
                                         add_initial_strains(element->data_list(), element->total_data_list(), h, p.s,
                                                             p.t, alpha, f, p.ip, work, strain);
                                       });
      if (ip_coords != nullptr) {
        for (int c = 1; c <= 3; ++c) {
          double x = 0.0;
          for (int i = 1; i <= 3; ++i)
            for (int q = 1; q <= 4; ++q) {
              static constexpr double cs[4] = {1.0, -1.0, -1.0, 1.0}, ct[4] = {1.0, 1.0, -1.0, -1.0};
              // Bilinear corner function with the signs of corners 1 to 4, multiplied by the axial
              // function of the section. At s = 0.5, t = 0 the four values are 0.375, 0.125, 0.125
              // and 0.375, which add up to 1.
              const double N = 0.25 * (1.0 + p.s * cs[q - 1]) * (1.0 + p.t * ct[q - 1]);
              x += h(i) * N * zk_ideal::node_coord(model, element, 4 * (i - 1) + q, c);
            }
          (*ip_coords)(c, p.ip) += x;
        }
        // Compares the whole request, not one bit: if anything else is asked for together with the
        // coordinates, the point goes on to the integration.
        if (request == zk_request::IP_COORDS) continue;
      }
      double det = 0.0;
      calculate_dxdr(kNodes, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, scratch.Jinv, det);
      check_jacobian(det, e, processing_flags, label);
      const double gw = det * w_k[k] * weight;
      zk_beam_point::add_point(*this, kNodes, settings, scratch, station, state, *material, p.ip, p.s, p.t, gw);
      volume += gw;
    }
  }
  // A request for coordinates alone has summed no volume, so the element keeps the one it had.
  if (work) element->set_volume(volume);
  // The group reads the results by slot: 1 stiffness, 2 mass, 3 internal forces. They are copied
  // only after the last station, since until then the scratch holds partial sums.
  if (req.deliver_stiffness) group_result<RMO>(heap, 1) = static_cast<const RM&>(*scratch.K);
  if (req.deliver_mass) group_result<RMO>(heap, 2) = static_cast<const RM&>(*scratch.Mm);
  if (req.forces) group_result<RCVO>(heap, 3) = static_cast<const RM&>(*scratch.F);
}

// ---- element loads ----

void ZKBeamNL_3D::add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element,
                                              ZKGlobalVector* rhs, double multiplier, int initial_strains,
                                              int body_loads, int a8, int a9) {
  // Collects two kinds of nodal forces over the same points as the stiffness: body loads, and the
  // forces B^T sigma of initial strains, temperature and initial stresses. An element without any
  // load object leaves at once, which also skips the face and edge loads at the end.
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (list.GetSize() < 1 || list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, 1) < 1) return;
  ZKFEModel* model = current_model();
  const int m = kDofs;
  const CString label = element->label(model, group);
  ZKBeam3DGeometry* g = beam_geometry(model, group, label);
  check_beam_nodes(element);

  RMO X(3, kNodes), J(3, 3), Jinv(3, 3), dhdr(3, 1), C(3, 3), Teps(3, 6), dGdq(9, m), B(6, m), Dloc(3, 3);
  RMO Vs(3, 3), Vt(3, 3);
  RCVO a(3), b(3), h(3), global(m), local(m), eps0(3), sig_loc(3), tau(6), Fip(m);
  AB_UM<double, double> dsig;
  RM none;
  calculate_elem_local_coords_and_transf_matrices(element, kNodes, X, none, none);
  ZKElementState* state = nullptr;
  if (initial_strains != 0 || body_loads != 0) {
    if (element->element_state() == nullptr) create_element_state(group, element, 0);
    state = dynamic_cast<ZKElementState*>(element->element_state());
  }
  const int n = axial_points(*g);
  double r_k[7], w_k[7];
  gauss_rule(n, r_k, w_k);
  const double e = model->get_negligible_absolute_size_error(0.0);
  int ip = 0, added = 0, local_flag = 0;
  bool stressed = false;
  for (int k = 1; k <= n; ++k) {
    shape_values(3, r_k[k], h, dhdr);
    // Once is enough because the call takes no station value; its results hold for the whole
    // element. The null displacements leave the sections where they were at the start, so these
    // loads do not follow the beam's motion.
    if (k == 1) calculate_vs_vt(kNodes, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
    calculate_ip_local_frame(h, dhdr, X, Vt, C, Teps, nullptr);
    int cursor = 0;
    ZKBeamNL_3DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &a, &b, p, &X) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      // Cleared for each point, because the additions below accumulate. The flag stressed, in
      // contrast, stays set after the first stressed point; a later point without stress then just
      // adds zero forces.
      sig_loc.zero();
      int own = 0;
      const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
      if (mid <= 0) continue;
      double det = 0.0;
      calculate_dxdr(kNodes, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, Jinv, det);
      check_jacobian(det, e, processing_flags, label);
      const double d = det * w_k[k] * weight;
      // The result is or-ed in, so that a point without a contribution cannot erase the mark left
      // by an earlier one.
      if (body_loads != 0)
        added |= add_elem_body_load(element, kNodes, h, d, list, multiplier, global, local, local_flag);
      ZKMaterial* material = model->get_material_ptr(mid);
      if (initial_strains != 0 && material != nullptr && state != nullptr) {
        // The stress D eps0 that the initial strain and the temperature would release.
        thread_local ZKMaterPoint no_point;
        // This pointer hides the property number of the same name above. When the state holds no
        // such point, a default one kept per thread lets the expansion coefficient be evaluated
        // all the same.
        ZKMaterPoint* own = state->get_mater_point(p.ip);
        ZKMaterPoint& point = own != nullptr ? *own : no_point;
        if (add_stresses_from_initial_strains_and_temperature_load(*material, point, list, element->total_data_list(),
                                                                   h, p.s, p.t, material->get_expansion_coeff(point),
                                                                   Dloc, eps0, multiplier, p.ip, dsig, sig_loc) != 0)
          stressed = true;
      }
      // Initial stresses enter with the opposite sign to the stress D eps0 above: a prescribed
      // strain pushes the nodes outwards, while a tension already present pulls them together.
      if (body_loads != 0 && add_initial_stresses(list, -multiplier, p.ip, dsig, sig_loc) != 0) stressed = true;
      if (stressed) {
        calculate_dudx(kNodes, h, dhdr, p.s, p.t, a, b, Vt, Vs, Jinv, dGdq);
        calculate_b(kNodes, dGdq, B, nullptr);
        // Teps takes six global strains to three local ones, so its transpose takes the three
        // local stresses back to six global ones. The transpose of B then turns these into nodal
        // forces, and both steps keep the virtual work unchanged.
        transp_multiplication(Teps, sig_loc, tau);
        transp_multiplication(B, tau, Fip);
        for (int i = 1; i <= m; ++i) global(i) += d * Fip(i);
        added = 1;
      }
    }
  }
  if (body_loads != 0)
    for (int i = 0; i < list.GetSize(); ++i) {
      // Forces given directly at nodes are added once per load, after the point loop; inside it
      // they would be counted once for each integration point.
      auto* body = dynamic_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(i + 1)));
      if (body != nullptr &&
          body->add_element_mnode_body_load_to_rhs_bcs(this, element, local, global, multiplier, a8, a9) != 0)
        added = 1;
    }
  if (no_assembly == 0 && added != 0) {
    // Body loads may have been gathered in the separate vector local; it joins the rest only here,
    // so that one vector is assembled.
    for (int i = 1; i <= m; ++i) global(i) += local(i);
    zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                           global);
  }
  // Comes last because it sets up temporary face or edge types on the same thread and afterwards
  // sets this beam type up again. Its forces go to the corners directly and not through the vector
  // assembled above.
  if (body_loads != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, multiplier, a8, a9);
}

// ---- section forces and smoothing ----

int ZKBeamNL_3D::calculate_element_intergrate_smooth(int group_index, int element_index, ZKDataAttr*,
                                                     ZKDataAttr* target) {
  // Gets section forces from point stresses by a weighted fit along the axis. Returns 1 after
  // writing the target, and 0, with the target untouched, when the consistent fit has too few
  // stressed points.
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  const CString label = element->label(model, group);
  ZKBeam3DGeometry* g = beam_geometry(model, group, label);
  check_beam_nodes(element);
  ZKElementState* state = dynamic_cast<ZKElementState*>(element->element_state());

  RMO X(3, kNodes), Vt(3, 3), Vs(3, 3), J(3, 3), Jinv(3, 3), dhdr(3, 1);
  RCVO a(3), b(3), h(3);
  RM none;
  calculate_elem_local_coords_and_transf_matrices(element, kNodes, X, none, none);
  // One value per section, N, V_y, V_z, M_x, M_y, M_z: a lumped fit, or with recovery
  // type 0 a consistent one, linear along the axis for fewer than three Gauss points.
  const int n = axial_points(*g);
  const bool consistent = element->stress_recovery_flag() == 0;
  const int c = consistent && n < 3 ? 2 : 3;
  RMO lhs(c, c), rhs(c, 6), hf_dh(3, 1);
  RCVO hf(3);
  lhs.zero();
  rhs.zero();
  double r_k[7], w_k[7];
  gauss_rule(n, r_k, w_k);
  const double e = model->get_negligible_absolute_size_error(0.0);
  double volume = 0.0;
  int ip = 0, counted = 0;
  RCV sigma(6);
  for (int k = 1; k <= n; ++k) {
    shape_values(3, r_k[k], h, dhdr);
    // Two sets of axial functions are in use: h, always quadratic, describes the geometry, while
    // hf with c functions describes the fitted result. They differ when c is 2.
    shape_values(c, r_k[k], hf, hf_dh);
    if (k == 1) calculate_vs_vt(kNodes, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
    double bw = 0.0, hh = 0.0;
    // Width and height of the section at this station, from the section sizes b and a. They give
    // the area and, as half sizes, the lever arms of the moments.
    for (int i = 1; i <= c; ++i) bw += hf(i) * b(i), hh += hf(i) * a(i);
    int cursor = 0;
    ZKBeamNL_3DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &a, &b, p, &X) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      double det = 0.0;
      calculate_dxdr(kNodes, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, Jinv, det);
      check_jacobian(det, e, processing_flags, label);
      const double w = det * w_k[k] * weight;
      volume += w;
      int own = 0;
      const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
      ZKMaterial* material = mid > 0 ? model->get_material_ptr(mid) : nullptr;
      if (material == nullptr || state == nullptr) continue;
      sigma.zero();
      // A point without a stored stress is left out of both sides of the fit, so it does not pull
      // the section forces towards zero.
      if (state->get_element_sigma(*material, p.ip, sigma, ZKStressIdealisationParams::THREE_D) == 0) continue;
      if (sigma.size() > 6) throw_zk(ZKException, 303, "0");
      ++counted;
      for (int l = 1; l <= c; ++l) {
        // The left side sums the weights and the right side the weights times area times stress,
        // so the quotient is a force. A uniform stress of 10 on a section 2 wide and 3 high gives
        // 6 * 10 = 60 for N, whatever the weights are.
        const double X_ = w * hf(l), Y = bw * hh * X_;
        rhs(l, 1) += Y * sigma(1);
        // The lever arm is t times half the height: t = 0.5 in a section 4 high lies 1 above the
        // axis. The arm across the width uses s in the same way.
        rhs(l, 5) += Y * sigma(1) * p.t * hh / 2.0;
        rhs(l, 6) -= Y * sigma(1) * p.s * bw / 2.0;
        rhs(l, 2) += Y * sigma(4);
        // Torsion takes a share from both shear stresses, the one along the width with its height
        // arm and the one along the height with its width arm; hence column 4 is filled twice,
        // with opposite signs.
        rhs(l, 4) -= Y * sigma(4) * p.t * hh / 2.0;
        rhs(l, 3) += Y * sigma(6);
        rhs(l, 4) += Y * sigma(6) * p.s * bw / 2.0;
        if (consistent)
          for (int q = 1; q <= c; ++q) lhs(q, l) += X_ * hf(q);
        else
          lhs(l, l) += X_;
      }
    }
  }
  element->set_volume(volume);
  if (consistent) {
    // With fewer stressed points than unknowns the matrix would be singular, so nothing is solved.
    if (counted < c) return 0;
    solve_symmetric_matrix_eqns(lhs, rhs);
  } else {
    for (int l = 1; l <= c; ++l)
      for (int j = 1; j <= 6; ++j) rhs(l, j) = lhs(l, l) != 0.0 ? rhs(l, j) / lhs(l, l) : 0.0;
  }
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  // The four corners and the beam node of a section all receive the same six values.
  static constexpr int section_nodes[3][5] = {{1, 2, 3, 4, 13}, {5, 6, 7, 8, 14}, {9, 10, 11, 12, 15}};
  for (int l = 1; l <= 3; ++l)
    for (int node : section_nodes[l - 1]) {
      ids(3) = node;
      unsigned depth = 3;
      target->set_location(ids, depth);
      for (int j = 1; j <= 6; ++j) {
        double* item = static_cast<double*>(target->item_ptr(j));
        if (item == nullptr) continue;
        // In the linear fit the middle section takes the mean of the end sections.
        *item = l <= c ? rhs(l, j) : 0.5 * (rhs(1, j) + rhs(2, j));
      }
    }
  return 1;
}

// Integration-point values to the nodes: a least-squares fit over the corners with the
// element's functions, lumped, or with recovery type 0 consistent (linear along the axis
// over the eight end corners for fewer than three Gauss points); the beam nodes take the
// means of their sections' corners, the middle one of the eight end corners.
void ZKBeamNL_3D::calculate_element_smooth(int group_index, int element_index, ZKDataAttr* source,
                                           ZKDataAttr* target) {
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  const CString label = element->label(model, group);
  ZKBeam3DGeometry* g = beam_geometry(model, group, label);
  check_beam_nodes(element);
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  const int total = get_total_number_of_integ_points(group, element);
  int first = 0;
  for (int p = 1; p <= total && first == 0; ++p) {
    ids(3) = p;
    unsigned depth = 0;
    // Status 2 marks a point with data, 1 one to pass over, and anything else is an error. The
    // first point with data fixes the number of items, and with it the columns of the fit; the
    // later points are read with that same number.
    const unsigned status = source->set_location(ids, depth);
    if (status == 2)
      first = p;
    else if (status != 1)
      throw_zk(ZKException, 303, "0");
  }
  const int items = first > 0 ? source->number_of_items() : 0;
  if (first == 0 || items < 1) throw_zk(ZKException, 303, "0");

  const int n = axial_points(*g);
  const bool consistent = element->stress_recovery_flag() == 0;
  const int sections = consistent && n < 3 ? 2 : 3, m = 4 * sections;
  RMO X(3, kNodes), Vt(3, 3), Vs(3, 3), J(3, 3), Jinv(3, 3), dhdr(3, 1), hf_dh(3, 1), lhs(m, m), rhs(m, items);
  RCVO a(3), b(3), h(3), hf(3), N(m);
  RM none;
  rhs.zero();
  lhs.zero();
  calculate_elem_local_coords_and_transf_matrices(element, kNodes, X, none, none);
  double r_k[7], w_k[7];
  gauss_rule(n, r_k, w_k);
  const double e = model->get_negligible_absolute_size_error(0.0);
  double volume = 0.0;
  int ip = 0, with_data = 0;
  double only_s = 0.0, only_t = 0.0;
  for (int k = 1; k <= n; ++k) {
    shape_values(3, r_k[k], h, dhdr);
    shape_values(sections, r_k[k], hf, hf_dh);
    if (k == 1) calculate_vs_vt(kNodes, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
    int cursor = 0;
    ZKBeamNL_3DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &a, &b, p, &X) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      double det = 0.0;
      calculate_dxdr(kNodes, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, Jinv, det);
      check_jacobian(det, e, processing_flags, label);
      const double w = det * w_k[k] * weight;
      volume += w;
      ids(3) = p.ip;
      unsigned depth = 0;
      // Points without data still count in the volume, but not in the fit.
      if (source->set_location(ids, depth) != 2) continue;
      // Remembers where the first point lies; the position is used at the end only if no second
      // point follows.
      if (++with_data == 1) only_s = p.s, only_t = p.t;
      for (int j = 1; j <= m; ++j) N(j) = nodal_h_value(kNodes, j, hf, p.s, p.t);
      for (int j = 1; j <= m; ++j) {
        for (int i = 1; i <= items; ++i) {
          const void* value = source->item_ptr(i);
          const int type = source->item_type(i);
          // Type 5 is read as double and type 3 as int; items of another type add nothing. A null
          // value enters as zero while its weight still counts on the left side, so it lowers the
          // mean.
          if (type == 5)
            rhs(j, i) += N(j) * w * (value != nullptr ? *static_cast<const double*>(value) : 0.0);
          else if (type == 3)
            rhs(j, i) += N(j) * w * (value != nullptr ? *static_cast<const int*>(value) : 0);
        }
        if (consistent)
          for (int l = 1; l <= m; ++l) lhs(l, j) += N(l) * N(j) * w;
        else
          lhs(j, j) += N(j) * w;
      }
    }
  }
  if (consistent) {
    if (1.5 * with_data < m) {
      calculate_element_smooth_nearest_ip(group_index, element_index, source, target);
      return;
    }
    solve_symmetric_matrix_eqns(lhs, rhs);
  } else {
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= items; ++i) rhs(j, i) = lhs(j, j) != 0.0 ? rhs(j, i) / lhs(j, j) : 0.0;
  }
  element->set_volume(volume);
  // The values at the fifteen nodes, item by item.
  RMO values(kNodes, items);
  for (int i = 1; i <= items; ++i) {
    // With eight unknowns the middle corners are means along the long edges: corner 9 takes half
    // of corner 1 plus half of corner 5.
    for (int j = 1; j <= 12; ++j) values(j, i) = j <= m ? rhs(j, i) : 0.5 * (rhs(j - 8, i) + rhs(j - 4, i));
    values(13, i) = 0.25 * (values(1, i) + values(2, i) + values(3, i) + values(4, i));
    values(14, i) = 0.25 * (values(5, i) + values(6, i) + values(7, i) + values(8, i));
    values(15, i) = 0.0;
    for (int q = 1; q <= 8; ++q) values(15, i) += 0.125 * values(q, i);
    // Only the lumped fit gets here with a single point, since the consistent one has already gone
    // over to the nearest point.
    if (with_data != 1) continue;
    // One point only: each section takes its corners' interpolation at that point.
    static constexpr double cs[4] = {1.0, -1.0, -1.0, 1.0}, ct[4] = {1.0, 1.0, -1.0, -1.0};
    for (int k = 0; k < 3; ++k) {
      double v = 0.0;
      for (int q = 0; q < 4; ++q)
        v += 0.25 * (1.0 + only_s * cs[q]) * (1.0 + only_t * ct[q]) * values(4 * k + q + 1, i);
      // The interpolated value is complete before the corners are overwritten; writing inside the
      // sum above would mix new values into it.
      for (int q = 1; q <= 4; ++q) values(4 * k + q, i) = v;
      values(13 + k, i) = v;
    }
  }
  for (int j = 1; j <= kNodes; ++j) {
    ids(3) = j;
    unsigned depth = 0;
    target->set_location(ids, depth);
    for (int i = 1; i <= items; ++i) {
      void* item = target->item_ptr(i);
      if (item == nullptr) continue;
      // Integer items are converted back from the real fit, and a target item of another type
      // keeps its old content.
      if (target->item_type(i) == 5)
        *static_cast<double*>(item) = values(j, i);
      else if (target->item_type(i) == 3)
        *static_cast<int*>(item) = zkreal_to_zkint(values(j, i));
    }
  }
}

// ---- size queries ----

int ZKBeamNL_3D::calculate_thickness_at_enode(int node, ZKElement* element, double& height, double& width) {
  height = width = 0.0;
  // Twelve nodes are enough, because the sizes of the beam nodes come from the corners too. On
  // failure both sizes are zero and the result is 0.
  if (node < 1 || node > 15 || element->incidences.GetSize() < 12) return 0;
  ZKFEModel* model = current_model();
  auto distance = [&](int i, int j) {
    double d = 0.0;
    for (int c = 1; c <= 3; ++c) {
      const double x = zk_ideal::node_coord(model, element, i, c) - zk_ideal::node_coord(model, element, j, c);
      d += x * x;
    }
    return std::sqrt(d);
  };
  // Height edges 1-4 and 2-3, width edges 1-2 and 3-4 of each section (offset o).
  if (node >= 13) {
    // Node 14 gives the offset 4 and so corners 5 to 8. A beam node takes the mean of the two
    // opposite edges, which allows for sections that are not quite rectangular.
    const int o = 4 * (node - 13);
    height = 0.5 * (distance(o + 1, o + 4) + distance(o + 2, o + 3));
    width = 0.5 * (distance(o + 1, o + 2) + distance(o + 3, o + 4));
    return 1;
  }
  // A corner takes the two edges that meet in it. For node 7, o = 4 and c = 3, so the height is
  // the distance 6-7 and the width the distance 7-8.
  const int o = 4 * ((node - 1) / 4), c = (node - 1) % 4 + 1;
  height = (c == 1 || c == 4) ? distance(o + 1, o + 4) : distance(o + 2, o + 3);
  width = (c == 1 || c == 2) ? distance(o + 1, o + 2) : distance(o + 3, o + 4);
  return 1;
}

double ZKBeamNL_3D::integ_point_max_size(ZKElement* element, int, double limit) {
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  ZKElementGroup* group = group_of(model, element);
  const int gid = group != nullptr ? static_cast<int>(group->geometry) : 0;
  // An element without a valid group counts as geometry 0, and so as one without 3D sections.
  const bool sections = gid >= 1 && dynamic_cast<ZKBeam3DGeometry*>(model->get_geometry_ptr(gid)) != nullptr;
  // The beam nodes are the last three of the fifteen.
  const double size = zk_beam_frame::point_max_size(*this, heap, ZK_BEAM_NL_3D_SCRATCH_NAMES, sections, 13, limit);
  return std::max(gamma_coeff, gamma_ref) * size;
}

// Projects the two end beam nodes on the given direction, widens each projection by a share of the
// section size and returns the extent between the extremes times gamma_ref. It relies on the
// coordinates and the frame that calculate_element left in this thread's heap.
double ZKBeamNL_3D::integ_point_size_basic(ZKElement* element, int, const RCV& direction, double limit) {
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  RMO* X = nullptr;
  RMO* C = nullptr;
  int at = -1;
  get_object_ptr(heap, ZK_BEAM_NL_3D_SCRATCH_NAMES[ELEMENT_COORDS], at, X, hints[ELEMENT_COORDS], 0);
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  get_object_ptr(heap, ZK_BEAM_NL_3D_SCRATCH_NAMES[COORDS_TRANSF], at, C, hints[COORDS_TRANSF], 0);
  const int rows = std::min(3, direction.rows());
  double d[3] = {0.0, 0.0, 0.0};
  for (int c = 0; c < rows; ++c) d[c] = direction(c + 1);
  zk_crack_band::unit(d);
  // Must be taken before the turn below: here d still has its components in the local frame, and
  // the two across the axis decide how much the section size counts.
  const double q = d[1] + d[2];
  zk_crack_band::turn(C, true, d);
  double a = 1.0;
  ZKElementGroup* group = group_of(model, element);
  const int gid = group != nullptr ? static_cast<int>(group->geometry) : 0;
  if (gid >= 1 && dynamic_cast<ZKBeam3DGeometry*>(model->get_geometry_ptr(gid)) != nullptr) {
    double sum = 0.0;
    for (int node = 13; node <= 15; ++node) {
      double height = 0.0, width = 0.0;
      calculate_thickness_at_enode(node, element, height, width);
      sum += height + width;
    }
    // Mean of three heights and three widths: sections 3 high and 2 wide sum up to 15, which gives
    // a = 2.5. Without a 3D section geometry a stays 1.
    a = sum / 6.0;
  }
  double lo = 1e300, hi = -1e300;
  for (int node : {13, 14}) {
    double p = 0.0;
    for (int c = 1; c <= std::min(X->rows(), rows) && node <= X->columns(); ++c) p += (*X)(c, node) * d[c - 1];
    // For a direction straight across the beam both nodes project to the same p, and the extent is
    // q * a / 2, or 1.25 for q = 1 and a = 2.5. Taking minimum and maximum makes the sign of q
    // irrelevant.
    for (double v : {p + q * a / 4.0, p - q * a / 4.0}) lo = std::min(lo, v), hi = std::max(hi, v);
  }
  const double size = hi - lo;
  // A positive limit caps the size before the factor is applied; zero or a negative limit means no
  // cap.
  return limit > 0.0 && limit <= size ? limit * gamma_ref : size * gamma_ref;
}

double ZKBeamNL_3D::integ_point_size(ZKElement* element, int ip, const RCV& direction, double limit) {
  const double basic = integ_point_size_basic(element, ip, direction, limit);
  // Elements with more than ten nodes, this beam's fifteen among them, get six tenths of the basic
  // size: 4 becomes 2.4.
  return element->incidences.GetSize() <= 10 ? basic : 0.6 * basic;
}

void ZKBeamNL_3D::calculate_integ_point_coords(const RM& nodal, AOp_UM<Op_UM<ZKObject*>>&, RM& coords, int,
                                               ZKElement* element) {
  // A missing element is reported but not thrown, and coords keeps its old contents.
  if (element == nullptr) {
    ZKFEModelExc* x = new_zk(ZKFEModelExc, 712, CString("ZKBeamNL_3D"), eltype_name);
    x->ReportError();
    x->Delete();
    return;
  }
  ZKFEModel* model = current_model();
  ZKElementGroup* group = group_of(model, element);
  if (group == nullptr) throw_zk(ZKException, 303, "0");
  ZKBeam3DGeometry* g = beam_geometry(model, group, element->label(model, group));
  coords.zero();
  // Takes the corner positions from the nodal argument, one column per corner, so the points
  // follow whatever coordinates the caller passes in. Only the rows that both matrices have are
  // filled.
  const int n = axial_points(*g), rows = std::min({nodal.rows(), coords.rows(), 3});
  if (nodal.columns() < 12) throw_zk(ZKException, 303, "0");
  RCVO h(3), a(3), b(3);
  RMO dhdr(3, 1);
  // The sections' sizes, for bars given at a reference size.
  for (int k = 1; k <= 3; ++k) calculate_thickness_at_enode(12 + k, element, a(k), b(k));
  double r_k[7], w_k[7];
  gauss_rule(n, r_k, w_k);
  static constexpr double cs[4] = {1.0, -1.0, -1.0, 1.0}, ct[4] = {1.0, 1.0, -1.0, -1.0};
  int ip = 0;
  for (int k = 1; k <= n; ++k) {
    shape_values(3, r_k[k], h, dhdr);
    int cursor = 0;
    ZKBeamNL_3DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &a, &b, p, &nodal) != 0) {
      // Points beyond the caller's last column are dropped, so a smaller coords receives just the
      // first ones.
      if (p.is_void || p.ip > coords.columns()) continue;
      for (int c = 1; c <= rows; ++c) {
        double x = 0.0;
        for (int i = 1; i <= 3; ++i)
          for (int q = 0; q < 4; ++q)
            x += h(i) * 0.25 * (1.0 + p.s * cs[q]) * (1.0 + p.t * ct[q]) * nodal(c, 4 * (i - 1) + q + 1);
        // Adds up the twelve corners with the same functions as calculate_element uses for its
        // point coordinates; the two must stay alike, or the same point number would get two
        // positions.
        coords(c, p.ip) += x;
      }
    }
  }
}
