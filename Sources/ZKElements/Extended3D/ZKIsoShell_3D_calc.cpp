// The solid shells' element computation: the local shell frame at an in-plane point, and
// layer point by layer point the strains, the material response in that frame (with the
// shear reductions), internal forces, tangent stiffness with the geometric term, the
// consistent mass, integration-point coordinates and the element volume.
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKIsoShell_3D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoShell_3DSupport.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSolidPointScratch.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKStructures/ZKStructuresExc.h"

using namespace zk_iso_shell_3d;

// The tangents a1 and a2 are sums of nodal positions times the in-plane derivatives in columns 1
// and 2 of dhdr. With u they belong to the moved element, with a null u to the undisplaced one. G
// may be null when the caller needs the axes alone. If shell_frame cannot form a frame, the
// element is reported with exception 312.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_elem_dofs_transf_matrices(ZKElement* element,
                                                                                             const RM& X,
                                                                                             const RCV* u,
                                                                                             const RM& dhdr, RM& T,
                                                                                             RM* G) {
  // Stops at the smaller node count, so that neither X nor dhdr is read past its end.
  const int n = X.columns() < dhdr.rows() ? X.columns() : dhdr.rows();
  double a1[3] = {0.0, 0.0, 0.0}, a2[3] = {0.0, 0.0, 0.0}, centre[3] = {0.0, 0.0, 0.0};
  for (int k = 1; k <= n; ++k)
    for (int c = 0; c < 3; ++c) {
      // u holds three components per node: the first one of node 2 is entry 3 * (2 - 1) + 0 + 1 =
      // 4.
      const double x = X(c + 1, k) + (u != nullptr ? (*u)(3 * (k - 1) + c + 1) : 0.0);
      a1[c] += dhdr(k, 1) * x;
      a2[c] += dhdr(k, 2) * x;
      // The mean leaves u out, so user_reference is asked about the same point before and after
      // the element moves.
      centre[c] += X(c + 1, k) / n;
    }
  ZKFEModel* model = zk_ideal::current_model();
  double q[3] = {0.0, 0.0, 0.0};
  const int kind = zk_ideal::user_reference(model, element, centre, q);
  // Kinds 1 to 3 flag q as a user direction for shell_frame; with another kind the flag is 0.
  const int user = kind >= 1 && kind <= 3 ? 1 : 0;
  if (!shell_frame(a1, a2, user, q, T, G)) {
    const int gi = static_cast<int>(element->element_id.group_id);
    // The group serves the label in the message alone. Ids count from 1, and one outside the list
    // gives null instead of a read out of range.
    const ZKElementGroup* group =
        gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
    throw_zk(ZKStructuresExc, 312, element->label(model, group));
  }
}

// The outer loop runs over in-plane points, the inner one over layers, and j numbers the resulting
// points through the element. A recovery request returns before anything is touched, and a request
// for the average transformation ends once its frame is recorded.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element(ZKElementGroup* group, ZKElement* element,
                                                                          ZKGlobalVector* displacements,
                                                                          unsigned request) {
  if ((request & zk_request::RECOVERY) != 0) return;
  ZKFEModel* model = zk_iso::current_model();
  ZKLayeredShellGeometry& g = checked_geometry(model, group);
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  const ZKElementRequest req(request);
  const int N = number_of_nodes, m = 3 * N;
  Derivatives sd(*this);
  RMO& X = scratch<RMO>(heap, ELEMENT_COORDS, 3, N);
  RCVO& h0 = scratch<RCVO>(heap, H0_VALUE, 9, 1);
  RMO& dh0 = scratch<RMO>(heap, DH0_DR_VALUE, 9, 2);
  RCVO& nodal = scratch<RCVO>(heap, NODAL_VECTOR, 3, 1);
  RCVO& u = scratch<RCVO>(heap, ELEM_DISPLS, m, 1);
  // The comparison is with the whole request: T is null when coordinates are the sole thing asked
  // for, and the loops below then skip the frame.
  RMO* T = request != zk_request::IP_COORDS ? &scratch<RMO>(heap, COORDS_TRANSF, 3, 3) : nullptr;
  RM none;
  // scratch() hands back what the previous user left, so u is cleared here. Without displacements
  // it stays zero and can still be passed to the strain routines.
  u.zero();
  const int layers = g.number_of_solid_layers() + g.number_of_rfc_layers();
  const int total = get_total_number_of_integ_points(group, element);
  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    int at = -1;
    get_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1, 0);
    if (ip_coords == nullptr) allocate_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1);
    ip_coords->SetSize(3, total);
    // The coordinates are added with += in the point loop, so a matrix kept from an earlier
    // request must start from zero.
    ip_coords->zero();
  }
  const bool work = req.point_work;
  this->calculate_elem_local_coords_and_transf_matrices(element, N, X, none, none);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  if (req.average_transformation) {
    // The frame of the middle in-plane point, from the coordinates alone.
    const int P = sd.number_of_integ_points;
    // Rounds half the point count upwards: P = 4 gives floor(2.5) = 2 and P = 9 gives floor(5.0) =
    // 5. The next line raises a 0 to 1, the lowest point number.
    const int mid = static_cast<int>(std::floor(P / 2.0 + 0.5));
    sd.calculate_h(heap, rcoord, mid < 1 ? 1 : mid, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    RMO& dhdr = *zk_scratch_object<RMO>(heap, sd.dh_dr_value_index, "dh/drValue");
    RM& record = zk_ideal::aver_g2l_record(element, this->g2l_record_position, 3, 3);
    record.zero();
    calculate_elem_dofs_transf_matrices(element, X, nullptr, dhdr, record, nullptr);
    return;
  }
  const bool have_u = displacements != nullptr && displacements->get_total_number_of_dofs() > 0;
  if (work && have_u) this->get_local_elem_variables(*displacements, element, none, nodal, u, this);

  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
  const bool stiffness = req.stiffness, mass = req.mass, forces = req.forces;
  // A linear element asked for stiffness alone needs no strains or stresses; a nonlinear one does,
  // because its tangent depends on them.
  const bool kinematics = req.kinematics, response = req.stress || nonlinear;
  ZKElementState* state = work ? zk_iso::element_state(this, group, element) : nullptr;
  const zk_solid_point::Results results = zk_solid_point::results(heap, stiffness, mass, forces, m);
  RMO *K = results.K, *Mm = results.M;
  RCVO* F = results.F;
  // These bind scratch() to this element's heap, so that the shared finder can ask for a matrix by
  // hint and size.
  auto matrix = [&](Hint h, int r, int c) -> RMO& { return scratch<RMO>(heap, h, r, c); };
  auto vector = [&](Hint h, int r) -> RCVO& { return scratch<RCVO>(heap, h, r, 1); };
  const zk_solid_point::Scratch s = zk_solid_point::find<std::remove_reference_t<decltype(*this)>>(
      heap, hints, ZK_ISO_SHELL_3D_SCRATCH_NAMES, kinematics, nonlinear, forces, stiffness, m, matrix, vector);
  RMO *B = s.B, *Bnl = s.Bnl, *G = s.G, *ttau = s.ttau, *Fgrad = s.Fgrad;
  RCVO *eps = s.eps, *deps_l = s.deps_l, *tau = s.tau;
  AB_UM<double, double>* dsig = s.dsig;
  const zk_point::Point pt = s.point();

  // Trial iterations must not advance the material's history; a commit request is what selects the
  // updating mode.
  const ZKMaterial::UpdateFlag update = req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  const unsigned flags = static_cast<unsigned>(model->arc_length.options);
  const double g_size = model->get_negligible_absolute_size_error(0.0);
  double volume = 0.0;
  int j = 0;
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    // Without a thickness coordinate these two calls evaluate the in-plane functions. h0 and dh0
    // are then reused for each layer of this point, and dhdr must be read for the frame before the
    // layers recompute the derivatives.
    sd.calculate_h(heap, rcoord, i, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    RMO& dhdr = *zk_scratch_object<RMO>(heap, sd.dh_dr_value_index, "dh/drValue");
    if (T != nullptr) calculate_elem_dofs_transf_matrices(element, X, have_u ? &u : nullptr, dhdr, *T, G);
    // The layer stresses are formed in the frame of the moved element (T); a committed
    // step hands the material its deformation as it acts from the frame of the start.
    thread_local RMO start_axes(3, 3), start_frame(3, 3), end_frame(3, 3);
    // Fgrad is formed in the nonlinear kinematics branch, so the state can be turned only when
    // that branch runs too.
    const bool turn = T != nullptr && kinematics && response && nonlinear && req.commit;
    if (turn) {
      calculate_elem_dofs_transf_matrices(element, X, nullptr, dhdr, start_axes, nullptr);
      // The axes are the columns of T. Both frames are stored transposed, with the axes as rows,
      // for turn_state.
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) start_frame(r, c) = start_axes(c, r), end_frame(r, c) = (*T)(c, r);
    }
    const double c = reference_thickness(model, g, element, h0);
    for (int k = 1; k <= layers; ++k) {
      // Counted before any continue, so a skipped layer keeps its number. With 3 layers, the first
      // layer of the second in-plane point is j = 4.
      ++j;
      double t = 0.0, w = 0.0;
      g.get_layer_thick_and_pos(c, k, t, w);
      // The rfc layers follow the solid ones and are numbered from 1 for the factor: with 5 solid
      // layers, k = 6 asks for factor 1.
      if (k > g.number_of_solid_layers()) w *= g.reduction_factor(k - g.number_of_solid_layers(), element, &h0);
      ZKMaterial* material = nullptr;
      if (work) {
        int id = 0;
        get_mater_ip_prop_id(j, group, element, id);
        // A point without a material adds no stiffness, force, mass or volume. The lookup is
        // skipped when no point work is asked for, so coordinates are then formed for each layer.
        if (id <= 0) continue;
        material = model->get_material_ptr(id);
        if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      }
      sd.calculate_h(heap, rcoord, i, h0, &t, nullptr);
      RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
      if (kinematics && response) {
        deps_l->zero();
        const bool each_iteration = (flags & 0x2000u) != 0;
        // With the option bit clear, the initial strains enter in iteration 1 and deps_l stays
        // zero in later ones; with it set they are added in each iteration.
        if (!each_iteration || model->current_iteration == 1)
          this->add_initial_strains(element->data_list(), element->total_data_list(), h,
                                    zk_point::expansion_coeff(state, *material, j), -model->element_load_factor, j,
                                    *dsig, *deps_l);
      }
      if (ip_coords != nullptr) {
        for (int r = 1; r <= 3; ++r) {
          double s = 0.0;
          for (int a = 1; a <= N && a <= h.rows(); ++a) s += h(a) * zk_ideal::node_coord(model, element, a, r);
          if (j <= ip_coords->columns()) (*ip_coords)(r, j) += s;
        }
        // Leaves before the Jacobian check, which coordinates do not need.
        if (request == zk_request::IP_COORDS) continue;
      }
      sd.calculate_deriv_h(heap, h0, dh0, &t, nullptr);
      sd.calculate_space_derivatives(heap, X);
      const double det = sd.det_jacobian;
      zk_jacobian::check_cube(model, this, group, element, det, g_size);
      // In-plane weight, determinant and layer weight together give the volume this point stands
      // for: 1.0 * 0.5 * 0.4 = 0.2.
      const double f = weights(i) * det * w;
      RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
      if (kinematics) {
        Idealisation::calculate_b(&h, nullptr, dhdx, *B, nonlinear ? Bnl : nullptr, N, X, &u);
        if (req.stress || nonlinear) {
          // eps must be taken from B while B is still linear. add_b_l1 changes B afterwards for
          // the forces and the tangent, and it works with the same Fgrad that the strain call
          // receives.
          multiplication(*B, u, *eps);
          if (nonlinear) {
            Idealisation::add_nonlinear_strains(*B, u, *eps, *Fgrad);
            Idealisation::add_b_l1(&h, dhdx, *B, N, X, u, *Fgrad);
          }
          // The shear reduction is applied to the stresses here and to the material matrix in the
          // stiffness call below. Both must use the same rule, or the tangent would no longer
          // match the forces.
          zk_point::respond(*state, *material, j, pt, *eps, *deps_l, update,
                            [&](RCV& sig) { reduce_shear(g, &sig, nullptr); });
          Idealisation::calculate_ttau(*tau, *ttau);
          if (turn) zk_point::turn_state(*state, *material, j, *Fgrad, &start_frame, &end_frame);
        } else {
          // The scratch still holds the stresses of an earlier point or element, so both are
          // cleared when no response is computed.
          ttau->zero();
          tau->zero();
        }
      }
      if (forces) zk_point::add_forces(pt, f, *F);
      if (stiffness)
        zk_point::add_material_stiffness(*state, *material, j, flags & 0xC000u, pt, f, *K,
                                         [&](RM& Dl) { reduce_shear(g, nullptr, &Dl); });
      if (mass) Idealisation::calculate_elem_mass(N, h, zk_point::weight_density(state, *material, j) * f, *Mm);
      volume += f;
    }
  }
  // Requests without point work leave the stored volume as it was.
  if (work) element->set_volume(volume);
}

// The member templates are defined in this source file, so each combination must be instantiated
// here for other sources to link against it. A new one has to be added to the shared instance
// list.
#define ZK_ISO_SHELL_3D_CALC(K, M, N, S)                                                                          \
  template void ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>::calculate_element(    \
      ZKElementGroup*, ZKElement*, ZKGlobalVector*, unsigned);                                                     \
  template void                                                                                                    \
  ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>::calculate_elem_dofs_transf_matrices( \
      ZKElement*, const RM&, const RCV*, const RM&, RM&, RM*);
ZK_ISO_SHELL_3D_INSTANCES(ZK_ISO_SHELL_3D_CALC)
#undef ZK_ISO_SHELL_3D_CALC
