// Element loads of the nonlinear 1D beam: body loads, initial strains, temperatures and
// initial stresses integrated over the section points with the committed directors, added
// at the element's dofs; boundary loads on node lists act as line loads along the axis
// through a temporary truss element of the axis nodes.
#include <cmath>
#include <memory>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamFrame.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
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

namespace {

using zk_beam_frame::local_strain_rows;

}  // namespace

// Sums element forces in two vectors: `global`, which is assembled, and `local`, for loads given
// in the element's frame, which is turned into `global` once at the end. The section points supply
// body loads and the stresses of initial strain, temperature and initial stress. Node-wise body
// loads follow the loop, and boundary loads go a separate way through
// add_element_boundary_load_to_rhs_bcs.
void ZKBeamNL_1D::add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group, ZKElement* element,
                                              ZKGlobalVector* rhs, double multiplier, int initial_strains,
                                              int body_loads, int a8, int a9) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  // An element with an empty list, or with no ZKElementLoad found in it, leaves here before any
  // director record is looked up or created.
  if (list.GetSize() < 1 || list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, 1) < 1) return;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const int n = nodes_n, m = element_dofs;
  const CString label = element->label(model, group);
  ZKBeam1DGeometry* g = beam_geometry(model, group, label);

  RMO X(3, n), J(3, 3), Jinv(3, 3), dhdr(n, 1), dh_work, Teps(3, 6), dGdq(9, element_dofs_u), B(6, m), Dloc(3, 3);
  RCVO a(n), b(n), h(n), global(m), local(m), eps0(3), sig_loc(3), tau(6), Fip(m);
  AB_UM<double, double> dsig;
  RRV point_work;
  RM none;
  bool vs_new = false, vt_new = false;
  // Fetches a director record from the element's internal data or creates it there, and reports
  // through `created` which of the two happened. A record of another shape is resized to one row
  // per node and three columns, the layout the transposition before assembly relies on.
  auto directors = [&](const char* name, bool& created) {
    RMO* record = nullptr;
    int at = -1;
    get_object_ptr(element->internal_data_list(), name, at, record, -1, 0);
    created = record == nullptr;
    if (record == nullptr) allocate_object_ptr(element->internal_data_list(), name, at, record, -1);
    if (record->rows() != n || record->columns() != 3) record->SetSize(n, 3);
    return record;
  };
  RMO& Vs = *directors("VS_T_Vector", vs_new);
  RMO& Vt = *directors("VT_T_Vector", vt_new);
  // The two directors form a pair: one existing record beside a new one would mix committed
  // directions with an unfilled matrix, so either mismatch throws.
  if (vt_new && !vs_new) throw_zk(ZKException, 303, "calc_vs_vt_a_b_from_scratch");
  if (vs_new && !vt_new) throw_zk(ZKException, 303, "!calc_vs_vt_a_b_from_scratch");
  calculate_elem_local_coords_and_transf_matrices(element, n, X, none, none);
  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  ZKElementState* state = nullptr;
  // The element state is needed only for strain, temperature and initial stress work, so a run
  // with both flags at 0 neither creates nor reads one.
  if (initial_strains != 0 || body_loads != 0) {
    if (element->element_state() == nullptr) create_element_state(group, element, 0);
    state = dynamic_cast<ZKElementState*>(element->element_state());
  }

  double r_k[7], w_k[7];
  gauss_rule(g->ips_in_r, r_k, w_k);
  const double e = model->get_negligible_absolute_size_error(0.0);
  // `ip` is declared outside the station loop and is handed on from station to station, while
  // `cursor` restarts at 0 for each one. Resetting `ip` too would make the points of later
  // stations look up the material data of the first station.
  int ip = 0, added = 0, local_flag = 0;
  bool stressed = false;
  for (int k = 1; k <= g->ips_in_r; ++k) {
    shape_values(n, r_k[k], h, dhdr);
    if (k == 1)
      calculate_vs_vt(vs_new ? 1 : 0, nullptr, X, g, dh_work, point_work, n, element, nullptr, Vt, Vs, nullptr,
                      nullptr, a, b);
    local_strain_rows(n, X, dhdr, h, Vt, Teps);
    int cursor = 0;
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &X, p) != 0) {
      if (p.is_void) continue;
      double weight = p.weight;
      // Only bars have a positive `p.bar`; their weight is cut by the geometry's reduction factor,
      // evaluated with the shape values of this station.
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      sig_loc.zero();
      int own = 0;
      // A material set for this point of the element wins over the section's. With neither giving
      // a positive id, the point adds no load at all, body load included.
      const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
      if (mid <= 0) continue;
      double det = 0.0;
      calculate_dxdr(n, element, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, Jinv, det);
      // The determinant is checked before it enters `d`, the volume share of the point:
      // determinant times axial Gauss weight times section weight.
      zk_jacobian::check_cube(det, e, processing_flags, label);
      const double d = det * w_k[k] * weight;
      if (body_loads != 0) added |= add_elem_body_load(element, n, h, d, list, multiplier, global, local, local_flag);
      ZKMaterial* material = mid == static_cast<int>(group->material) ? group_material : model->get_material_ptr(mid);
      if (initial_strains != 0 && material != nullptr && state != nullptr) {
        // The stress D eps0 that the initial strain and the temperature would release.
        thread_local ZKMaterPoint no_point;
        ZKMaterPoint* own = state->get_mater_point(p.ip);
        ZKMaterPoint& point = own != nullptr ? *own : no_point;
        if (add_stresses_from_initial_strains_and_temperature_load(*material, point, list, element->total_data_list(),
                                                                   h, material->get_expansion_coeff(point), Dloc, eps0,
                                                                   multiplier, p.ip, dsig, sig_loc) != 0)
          stressed = true;
      }
      // The multiplier is negated because initial stresses enter the load with the opposite sign
      // to the stresses from initial strain. Both gather in `sig_loc`, so one integration serves
      // them together.
      if (body_loads != 0 && add_initial_stresses(list, -multiplier, p.ip, dsig, sig_loc) != 0) stressed = true;
      // `stressed` stays true after the first point that sets it. Later points without stress then
      // pass through here with the zeroed `sig_loc` and add zeros.
      if (stressed) {
        // B works on the element's global dofs: these forces need no turning.
        calculate_dudx(n, h, dhdr, p.s, p.t, a, b, Vt, Vs, Jinv, dGdq);
        calculate_b(n, dGdq, B, nullptr);
        // Two transposed products lead from stress to force: Teps (3 x 6) takes the three local
        // stresses to six global components, then B (6 x m) takes those to the m element dofs.
        transp_multiplication(Teps, sig_loc, tau);
        transp_multiplication(B, tau, Fip);
        for (int i = 1; i <= m; ++i) global(i) += d * Fip(i);
        added = 1;
      }
    }
  }
  // These loads act per node and not per section point, so they are added once, after the
  // integration. The index is shifted by one because GetAtF counts from 1.
  if (body_loads != 0)
    for (int i = 0; i < list.GetSize(); ++i) {
      auto* body = dynamic_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(i + 1)));
      if (body != nullptr && body->add_element_mnode_body_load_to_rhs_bcs(this, element, local, global, multiplier,
                                                                          a8, a9) != 0)
        added = 1;
    }
  // With `no_assembly` set, the sums above are formed but nothing from them reaches `rhs`.
  if (no_assembly == 0 && added != 0) {
    // Loads given in the element's local frame act along the committed directors of their
    // node (frames one column per node).
    thread_local RM V, D;
    // Kept per thread and resized on each use. V takes the Vt directors and D the Vs directors,
    // transposed from one row per node.
    V.resize(3, n), D.resize(3, n);
    for (int i = 1; i <= n; ++i)
      for (int c = 1; c <= 3; ++c) V(c, i) = Vt(i, c), D(c, i) = Vs(i, c);
    // Must come before the assembly: only `global` is passed on to `rhs`, so whatever is still in
    // `local` has to be turned into it first.
    ZKElementLoad::transform_and_assemble_element_load_beam_1D(group, element, &V, &D, 1, 1, &local, &global);
    zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                           global);
  }
  if (body_loads != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, multiplier, 0, 1);
}

// A boundary load whose node list holds the axis nodes of the element is a line load along
// the axis: a truss of those nodes, created by class name, integrates it as a body load,
// and its nodal forces go to the translations of the beam's nodes.
void ZKBeamNL_1D::add_element_boundary_load_to_rhs_bcs(ZKElementGroup* group, ZKElement* element,
                                                       ZKGlobalVector* rhs, double multiplier, int i1, int i2) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  std::unique_ptr<ZKElementType> truss;
  CString truss_name;
  bool applied = false;
  const unsigned present = get_decorated_type(element);
  // The try block spans the whole loop, so a load that throws also ends the work on the loads
  // after it. Loads assembled earlier stay in `rhs`.
  try {
    for (int position = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, position);) {
      if (load->nodes_name.IsEmpty()) continue;
      const int nodes = element->incidences.GetSize();
      // The loaded nodes are kept as bits of one unsigned, node i at bit i - 1, hence the limit of
      // 32 nodes.
      if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      // The mask is stored on the load once found, and 0 means not yet known. A load that touches
      // no node of the element therefore has its list searched again at each call, while a stored
      // mask is used without looking at the list.
      unsigned mask = load->boundary_node_key;
      if (mask == 0) {
        AB_UM<int, int>* ids = zk_face_load::node_list(model, load);
        if (ids == nullptr) continue;
        mask = zk_face_load::loaded_nodes(*ids, element, nodes);
        load->boundary_node_key = mask;
      }
      if (mask == 0) continue;
      // The one edge of the beam: nodes 1, 2 and, for three nodes, 3.
      if ((mask & 3u) != 3u) {
        // Both end nodes must be loaded. Mask 5 (nodes 1 and 3) gives 5 & 3 = 1 and stops here,
        // with an error unless the load is marked `multiple`, in which case it is passed over.
        if (load->multiple == 0)
          throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                   std::to_string(mask).c_str());
        continue;
      }
      int P[3], k = 0;
      unsigned edge = 0;
      // `edge` collects the axis nodes the element really has, and P those of them that are
      // loaded. With three nodes present, mask 7 gives P = {1, 2, 3} and the type ZKIsoTruss3_3D;
      // mask 3 gives P = {1, 2} and ZKIsoTruss2_3D.
      for (int node : {1, 2, 3})
        if (node <= nodes && ((present >> (node - 1)) & 1u) != 0) {
          edge |= 1u << (node - 1);
          if (((mask >> (node - 1)) & 1u) != 0) P[k++] = node;
        }
      // A loaded node outside the edge is an error for a load not marked `multiple`: mask 11 has
      // bit 3 (node 4) set, which edge 7 lacks.
      if ((mask & ~edge) != 0 && load->multiple == 0)
        throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                 std::to_string(mask).c_str());
      if (k <= 1) continue;
      const CString name = CString("ZKIsoTruss") + std::to_string(k).c_str() + "_3D";
      zk_face_load::part_type(truss, truss_name, name);
      // The truss's node order: its end nodes first, the middle node last, as the beam's.
      ZKElement edge_element;
      zk_face_load::set_part_nodes(edge_element, element, P, k, true);
      // Sets one bit for each of the k truss nodes, so 3 for two nodes and 7 for three.
      truss->preset_finite_element((1u << k) - 1u);
      ZKElementBodyLoad* body = zk_face_load::attach_body_load(edge_element, load, truss.get(), &edge_element);
      zk_face_load::add_part_load(model, group, group, truss.get(), element, edge_element, nullptr, multiplier, i1, i2);
      // The truss's nodal loads, global and those along its axis turned back.
      const zk_face_load::PartLoads forces = zk_face_load::find_part_loads(zk_iso::thread_heap());
      // Sized for all beam dofs, six per node. Only the first three of each node are filled, so
      // the line load gives no nodal moments. Component 2 of node 3 lands at 6 * 2 + 2 = 14.
      RCVO beam_load(element_dofs);
      beam_load.zero();
      for (int j = 0; j < k; ++j)
        for (int c = 1; c <= 3; ++c) beam_load(6 * (P[j] - 1) + c) += forces.at(j, c, body->local != 0);
      zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                             beam_load);
      applied = true;
    }
  } catch (...) {
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  // The truss parts worked through the same thread heap, so once a load was applied the beam's own
  // set-up is requested again with reset 1.
  if (applied) set_finite_element(group, 0x200u, 1);
}
