// The layered shell's element computation: director frames, layer-point strains in the
// frame of the point, the material response of every layer, and the internal forces,
// tangent stiffness and mass integrated through the layers, delivered in the nodes' dofs.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKElements/ZKIsoShell_2D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoElement/ZKPointDriver.h"
#include "ZKIsoShell_2D_inline.h"
#include "ZKJacobianCheck.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

using namespace zk_shell2d;

namespace {

using zk_iso::group_result;

// Shear reduction of the layered geometry: stresses by 0.833, stiffness rows and columns by
// its square root 0.91287.
constexpr double kShearStress = 0.833, kShearStiffness = 0.91287;

}  // namespace

// Computes one element in a fixed order: directors and nodal thicknesses, then a loop over
// in-plane points and their layers that sums into element matrices, then the change to the nodes'
// dofs. Scratch objects come from the calling thread's heap, and a null pointer marks a quantity
// that was not requested.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element(ZKElementGroup* group, ZKElement* element,
                                                                          ZKGlobalVector* displacements,
                                                                          unsigned request) {
  if ((request & zk_request::RECOVERY) != 0) return;
  const ZKElementRequest req(request);
  ZKFEModel* model = zk_ideal::current_model();
  ZKLayeredShellGeometry* g = find_shell_geometry(model, group);
  // The quiet lookup has failed, so this call is made for its exception; the label is built just
  // for that case.
  if (g == nullptr) shell_geometry(model, group, element->label(model, group));
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  constexpr int N = Nodes, e = element_dofs;
  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
  RMO *V1t = nullptr, *V2t = nullptr;
  // V1t and V2t are the directors at the start of the step. They stay as they are during the
  // iterations and are replaced at the very end of a committing call.
  const bool from_scratch = frames_at_t(element, V1t, V2t);
  const bool stiffness = req.stiffness, mass = req.mass, forces = req.forces;
  RMO* K = stiffness ? &slot<RMO>(heap, LOCAL_ELEM_STIFF, e, e) : nullptr;
  RMO* Mm = mass ? &slot<RMO>(heap, LOCAL_ELEM_MASS, e, e) : nullptr;
  RCVO* F = forces ? &slot<RCVO>(heap, LOCAL_ELEM_FORCES, e, 1) : nullptr;
  // The slots still hold the sums of the element computed before, and the loop below adds to them.
  if (K != nullptr) K->zero();
  if (Mm != nullptr) Mm->zero();
  if (F != nullptr) F->zero();
  if (g->thickness_eqn.IsEmpty()) throw_zk(ZKFEModelExc, 361, element->label(model, group));
  const int n = Integ::number_of_integ_points, L = layer_count(*g);

  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    int at = -1;
    allocate_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1);
    // One column per material point, in the numbering of next_layer_point: 4 in-plane points and
    // 12 layers need 48. The table is zeroed because the coordinates are summed over the nodes.
    if (ip_coords->rows() != 3 || ip_coords->columns() != n * L) ip_coords->SetSize(3, n * L);
    ip_coords->zero();
  }
  RMO& X = slot<RMO>(heap, ELEMENT_COORDS, 3, N);
  RMO& T = slot<RMO>(heap, COORDS_TRANSF, 3, 3);
  RMO& dh_nodes = slot<RMO>(heap, H_VALUE_AT_NODE, N, 2);
  RRVO& r_nodes = slot<RRVO>(heap, R_VALUE_AT_NODE, 1, 2);
  RMO& VNt = slot<RMO>(heap, VN_T, N, 3);
  Interp interpolation(*this);
  Idealisation::calculate_elem_local_coords_and_transf_matrices(element, N, X, T, T);
  // The averaged transformation needs the node coordinates and directors alone, so it ends before
  // any thickness or material work.
  if (req.average_transformation) {
    Idealisation::calculate_aver_elem_G2L_node_transf_matrix(X, g, dh_nodes, r_nodes, element, N, &interpolation,
                                                             *V1t, *V2t, VNt);
    return;
  }
  RCVO& thickness = slot<RCVO>(heap, THICK_SIZE, N, 1);
  calculate_a_value(g->thickness_eqn.GetString(), X, thickness);
  RMO& V1 = slot<RMO>(heap, V1_TDT, N, 3);
  RMO& V2 = slot<RMO>(heap, V2_TDT, N, 3);
  RMO& VN = slot<RMO>(heap, VN_TDT, N, 3);
  // A missing or empty displacement vector counts as zero displacement: u stays zero and the
  // directors are not turned.
  ZKGlobalVector* U =
      displacements != nullptr && displacements->get_total_number_of_dofs() > 0 ? displacements : nullptr;
  // A linear geometry keeps the directors of t: turning them by the nodal rotations would
  // make its strains quadratic in the displacements.
  calculate_v1_v2(from_scratch ? 1 : 0, &interpolation, X, g, dh_nodes, r_nodes, N, element, nonlinear ? U : nullptr,
                  *V1t, *V2t, VNt, &V1, &V2, &VN);

  RCVO& u = slot<RCVO>(heap, ELEM_DISPLS, e, 1);
  ZKElementState* state = nullptr;
  if (req.point_work) {
    u.zero();
    RCVO& nodal = slot<RCVO>(heap, NODAL_VECTOR, 6, 1);
    if (U != nullptr) get_local_elem_variables(*U, element, &V1, &V2, this, nodal, u);
    // The state is created on first use, so an element that was never prepared can still be
    // computed.
    if (element->element_state() == nullptr) create_element_state(group, element, 0);
    state = dynamic_cast<ZKElementState*>(element->element_state());
    if (state == nullptr) throw_zk(ZKException, 303, "element_state != NULL");
  }
  const bool strains = req.kinematics;
  // A nonlinear geometry needs the stresses even when they were not requested, because they enter
  // the geometric part of the stiffness through ttau. A linear one can skip the strain and stress
  // work.
  const bool response = req.stress || nonlinear;
  RMO* G = strains || req.ip_coords ? &slot<RMO>(heap, G2L_STRAIN, 5, 6) : nullptr;
  RMO& J = slot<RMO>(heap, JACOBIAN, 3, 3);
  RMO& Jinv = slot<RMO>(heap, INVERSE_JACOBIAN, 3, 3);
  RMO *D9 = nullptr, *BL = nullptr, *BNL = nullptr, *ttau = nullptr, *Dl = nullptr, *Ds = nullptr, *D = nullptr,
      *DB = nullptr, *Fgrad = nullptr;
  RCVO *eps = nullptr, *epsL = nullptr, *depsL = nullptr, *tauL = nullptr, *tau = nullptr, *du = nullptr;
  AB_UM<double, double>* dsig = nullptr;
  if (strains) {
    D9 = &slot<RMO>(heap, DU_DX, 9, e);
    BL = &slot<RMO>(heap, B_L, 6, e);
    if (nonlinear) BNL = &slot<RMO>(heap, B_NL, 9, e);
    ttau = &slot<RMO>(heap, TTAU, 9, 9);
    eps = &slot<RCVO>(heap, EPS, 6, 1);
    tau = &slot<RCVO>(heap, TAU, 6, 1);
    epsL = &slot<RCVO>(heap, EPS_LOCAL, 5, 1);
    depsL = &slot<RCVO>(heap, DEPS_LOCAL_INI, 5, 1);
    tauL = &slot<RCVO>(heap, TAU_LOCAL, 5, 1);
    du = &slot<RCVO>(heap, DU_TDT_DX, 9, 1);
    Fgrad = &slot<RMO>(heap, DEFORMATION_GRADIENT, 3, 3);
    // The row count has to be derived as in set_finite_element, otherwise the slot would be asked
    // for with another size than the one reserved.
    int k = 6;
    ZKMaterial* gm = model->get_material_ptr(static_cast<int>(group->material));
    if (gm != nullptr) {
      const int type = gm->get_material_ideal_type();
      k = std::max(ZKStressIdealisationParams::number_of_generic_3D_relevant_items(type),
                   ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(type));
      if (k < 1) k = 6;
    }
    dsig = &slot<AB_UM<double, double>>(heap, INIT_DSIG_DEPS, k, 1);
    tau->zero();
  }
  if (stiffness) {
    Dl = &slot<RMO>(heap, MAT_STIFF_LOCAL, 5, 5);
    Ds = &slot<RMO>(heap, MAT_STIFF_SEMI_LOCAL, 5, 6);
    D = &slot<RMO>(heap, MAT_STIFF, 6, 6);
    DB = &slot<RMO>(heap, MAT_STIFF_B_L, 6, e);
  }
  zk_point::Point pt{.B = BL, .Bnl = BNL, .ttau = ttau, .tau = tau, .D = D, .DB = DB, .G = G, .Dl = Dl, .Ds = Ds,
                     .eps_l = epsL, .sig_l = tauL};
  if (forces) pt.Fip = &slot<RCVO>(heap, LOCAL_ELEM_FORCES_AT_IP, e, 1);
  if (stiffness) {
    pt.Kip = &slot<RMO>(heap, LOCAL_ELEM_STIFF_AT_IP, e, e);
    if (nonlinear) pt.TB = &slot<RMO>(heap, MAT_STIFF_B_NL, 9, e);
  }
  RMO* Um = mass ? &slot<RMO>(heap, U_MATRIX, 3, e) : nullptr;
  RMO* Mip = mass ? &slot<RMO>(heap, LOCAL_ELEM_MASS_AT_IP, e, e) : nullptr;

  Integ integration(*this);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, integration.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, integration.weight_factor_index, "WeightFactor");
  const double s = model->get_negligible_absolute_size_error(0.0);
  const unsigned flags = static_cast<unsigned>(model->arc_length.options);
  // With the option bit set, initial strains enter in the first iteration alone; without it they
  // are added in each iteration.
  const bool initial_now = !((flags & 0x2000u) != 0 && model->current_iteration != 1);
  const double step_phase = -model->element_load_factor;
  const bool coords_only = request == zk_request::IP_COORDS;
  const ZKMaterial::UpdateFlag update = req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  // Gives the material queries a valid reference when the request needs no material point; it
  // exists once per thread.
  thread_local ZKMaterPoint no_point;
  double volume = 0.0;
  // Declared outside the loop over q because next_layer_point continues from the last point
  // number.
  LayerPoint p;
  for (int q = 1; q <= n; ++q) {
    interpolation.calculate_h(heap, rcoord, q);
    RCVO& h = *zk_scratch_object<RCVO>(heap, interpolation.h_value_index, "hValue");
    RMO* dh = nullptr;
    if (!coords_only) {
      interpolation.calculate_deriv_h(heap);
      dh = zk_scratch_object<RMO>(heap, interpolation.dh_dr_value_index, "dh/drValue");
    }
    // The thickness at the in-plane point rescales the reinforcement layers, so it has to be known
    // before the layers are visited.
    const double t = calculate_thickness_at_ip(thickness, h);
    if (strains) layer_frame(h, V1, V2, T, *G);
    // The layer stresses are formed in the frame of the turned directors (T); a committed
    // step hands the material its deformation as it acts from the frame of the directors
    // of the start.
    thread_local RMO start_axes(3, 3), start_rows(5, 6), start_frame(3, 3), end_frame(3, 3);
    const bool turn = strains && nonlinear && req.commit;
    if (turn) {
      layer_frame(h, *V1t, *V2t, start_axes, start_rows);
      // layer_frame gives the axes as rows, while turn_state is handed them as columns, hence the
      // swapped indices.
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) start_frame(r, c) = start_axes(c, r), end_frame(r, c) = T(c, r);
    }
    while (next_layer_point(q, *g, t, p)) {
      // The weight is a thickness in the natural coordinate, reduced by the geometry's factor for
      // this layer. Solid layers pass reinforcement number 0.
      const double w = p.weight * g->reduction_factor(p.rfc, element, &h);
      int id = 0;
      get_mater_ip_prop_id(p.P, group, element, id);
      ZKMaterial* material = nullptr;
      ZKMaterPoint* point = nullptr;
      if (req.point_work) {
        // A layer without material adds neither stiffness, forces, mass nor volume. Its point
        // number is still used up, so the later points keep their states.
        if (id <= 0) continue;
        material = model->get_material_ptr(id);
        if (material == nullptr) continue;
        point = state->get_mater_point(p.P);
      }
      ZKMaterPoint& mp = point != nullptr ? *point : no_point;
      if (strains && response) {
        // Cleared for each layer even when no initial strain follows, since the vector still holds
        // the values of the layer before.
        depsL->zero();
        if (initial_now)
          add_initial_strains(element->data_list(), element->total_data_list(), h, material->get_expansion_coeff(mp),
                              step_phase, p.P, *dsig, *depsL);
      }
      if (ip_coords != nullptr) {
        for (int i = 1; i <= N; ++i)
          for (int c = 1; c <= 3; ++c)
            (*ip_coords)(c, p.P) += h(i) * (X(c, i) + 0.5 * p.zeta * thickness(i) * VNt(i, c));
        // Has to leave before the Jacobian: dh is null when coordinates are the whole request.
        if (coords_only) continue;
      }
      double det = 0.0;
      calculate_dxdr(N, element, p.zeta, thickness, h, *dh, VNt, J, Jinv, det);
      // The determinant is checked before the inverse Jacobian is used for any gradient.
      zk_jacobian::check_cube(model, this, group, element, det, s);
      if (strains) {
        calculate_dudx(N, h, *dh, p.zeta, thickness, V1, V2, Jinv, *D9);
        calculate_b(N, *D9, *BL, BNL);
        if (response) {
          // Strains at the point (global engineering components) into the point's frame.
          if (nonlinear) {
            // The step's Green-Lagrange strains come whole from its displacement gradient,
            // with the exact turn of the directors: a linear part from the directors turned
            // to first order would strain a curved shell that only turns.
            calculate_du_tdtdx(N, u, h, *dh, p.zeta, thickness, VNt, VN, Jinv, *du);
            // The order matters: the linear part sets eps, the next call adds the quadratic part
            // and fills the deformation gradient that turn_state uses later, and add_b_l1
            // completes B_L with the displacement gradient. B_L thus belongs to the same
            // configuration as the strains.
            zk_point::linear_strains(*du, *eps);
            add_nonlinear_strains(*du, *eps, *Fgrad);
            add_b_l1(N, *D9, *du, *BL);
          } else {
            // A linear geometry takes its strains straight from B_L times the element
            // displacements.
            for (int r = 1; r <= 6; ++r) {
              double sum = 0.0;
              for (int k = 1; k <= e; ++k) sum += (*BL)(r, k) * u(k);
              (*eps)(r) = sum;
            }
          }
          // The material answers in the five components of the layer frame. The callback scales
          // the shear stresses there, component 3 in the plane and 4 and 5 across the thickness,
          // so the reduced values are what the forces and ttau receive.
          zk_point::respond(*state, *material, p.P, pt, *eps, *depsL, update, [&](RCV& sig) {
            if (g->reduce_tau_xy != 0) sig(3) *= kShearStress;
            if (g->reduce_tau_xz_yz != 0) sig(4) *= kShearStress, sig(5) *= kShearStress;
          });
          calculate_ttau(*tau, *ttau);
        } else {
          // The matrix may still hold the stresses of another point or element.
          ttau->zero();
        }
        // Runs after the material has stored its new state, because it is that state which is
        // carried from the frame of the start to the frame of the end.
        if (turn) zk_point::turn_state(*state, *material, p.P, *Fgrad, &start_frame, &end_frame);
      }
      // The natural thickness of a full section is 2 and the Jacobian carries half the real
      // thickness, so the product integrates through the depth. In a flat shell of thickness 0.2
      // the factors 0.1 and 2 give 0.2 per unit area.
      const double omega = det * weights(q) * w;
      if (forces) zk_point::add_forces(pt, omega, *F);
      if (stiffness)
        zk_point::add_material_stiffness(*state, *material, p.P, flags & 0xC000u, pt, omega, *K, [&](RM& Dl) {
          // Row and column are both multiplied, so the matrix keeps its symmetry. The diagonal
          // term is met twice, at k = 3, and gets 0.91287 squared, about 0.833, which matches the
          // factor on the stress; a coupling term with a normal component gets the root once.
          if (g->reduce_tau_xy != 0)
            for (int k = 1; k <= 5; ++k) Dl(3, k) *= kShearStiffness, Dl(k, 3) *= kShearStiffness;
          if (g->reduce_tau_xz_yz != 0)
            for (int r : {4, 5})
              for (int k = 1; k <= 5; ++k) Dl(r, k) *= kShearStiffness, Dl(k, r) *= kShearStiffness;
        });
      if (mass) {
        // The displacement interpolation uses the directors of the end of the step and the layer's
        // zeta, so layers away from the middle surface also give rotational inertia.
        calculate_u(N, h, p.zeta, thickness, V1, V2, *Um);
        calculate_elem_mass(*Um, material->get_weight_density(mp) * omega, *Mip, *Mm);
      }
      volume += omega;
    }
  }
  // A request for coordinates alone passes no volume on, because the loop has summed none and the
  // stored volume would be overwritten by zero.
  if (coords_only) return;
  element->set_volume(volume);

  // Element dofs to the nodes' dofs: a node whose rotations stay in the director frame
  // keeps its five.
  typedef ZKElementTransform<3, 3, 5, 6> Transform;
  // The size of the delivered matrices depends on the nodes: a quadrilateral of four nodes with
  // one node in the director frame has 5 + 3 * 6 = 23 rows.
  int mixed = 0;
  for (int k = 1; k <= N; ++k) mixed += element->get_local_dofs(k) != 0 ? 5 : 6;
  // Result 1 is the stiffness and 2 the mass; the force vector below is 3. The target is resized
  // when the mix of nodes differs from the last element and zeroed before the node blocks are
  // written.
  auto deliver = [&](int which, RMO& source) {
    RMO& target = group_result<RMO>(heap, which);
    if (target.rows() != mixed || target.columns() != mixed) target.resize(mixed, mixed);
    target.zero();
    Transform::matrix_at_node(N, element, target, source, slot<RMO>(heap, SUB_LL, 5, 5),
                              slot<RMO>(heap, SUB_LG, 5, 6), slot<RMO>(heap, SUB_GL, 6, 5),
                              slot<RMO>(heap, SUB_GG, 6, 6), V1, V2, slot<RMO>(heap, DOFS_TRANSF_I, 5, 6),
                              slot<RMO>(heap, DOFS_TRANSF_J, 5, 6));
  };
  if (req.deliver_stiffness) deliver(1, *K);
  if (req.deliver_mass) deliver(2, *Mm);
  if (forces) {
    RCVO& target = group_result<RCVO>(heap, 3);
    if (target.rows() != mixed) target.resize(mixed, 1);
    target.zero();
    Transform::vector_at_node(N, element, target, *F, slot<RCVO>(heap, SUB_VECTOR_L, 5, 1),
                              slot<RCVO>(heap, SUB_VECTOR_G, 6, 1), V1, V2, slot<RMO>(heap, DOFS_TRANSF_I, 5, 6), 0);
  }
  // The directors reached become those of the start of the next step. This has to come last,
  // because the layer loop above still needs the old ones for the start frames and the point
  // coordinates. Without a commit they stay, so an iteration can be repeated from the same start.
  if (req.commit) {
    static_cast<RM&>(*V1t) = static_cast<const RM&>(V1);
    static_cast<RM&>(*V2t) = static_cast<const RM&>(V2);
  }
}

// An explicit instantiation covers the member bodies seen before it, so it has to stay below
// calculate_element.
ZK_ISO_SHELL_2D_INSTANCES(ZK_ISO_SHELL_2D_INSTANTIATE)
