// Element loads of the layered shell: body loads, initial strains, temperatures and
// initial stresses integrated through the layers; loads on a face or an edge integrated
// by a temporary surface or line element of the isoparametric family on a private copy
// of the element group, so that the shared group is only read while other threads
// compute its elements.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElements/ZKIsoShell_2D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKFaceElementLoad.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKIsoShell_2D_inline.h"
#include "ZKJacobianCheck.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

using namespace zk_shell2d;

namespace {

// Start of node k's block in the element vector: five entries for a node whose rotations
// stay in the director frame, six otherwise.
int block_start(const ZKElement* element, int k) {
  // Positions count from 1. With five entries at node 1 and six at node 2, node 3 starts at 1 + 5
  // + 6 = 12.
  int at = 1;
  for (int j = 1; j < k; ++j) at += element->get_local_dofs(j) != 0 ? 5 : 6;
  return at;
}

// The block after the last node would start one past the end, hence the minus one. Nine nodes give
// 45 entries when all of them have five and 54 when all have six.
int mixed_size(const ZKElement* element, int nodes) { return block_start(element, nodes + 1) - 1; }

void assemble(ZKFEModel* model, ZKGlobalVector* rhs, ZKElementGroup* group, ZKElement* element, RCV& v) {
  zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element), v);
}


}  // namespace

// Integrates into three vectors that differ in their axes: forces in element dofs, local in the
// director frames and global in global axes. Each has a mark that tells whether anything was
// added, and the three are merged into one vector of the mixed layout at the end. Boundary loads
// follow in a separate pass. An element whose data list holds no element load leaves before any
// scratch is touched.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::add_element_load_to_rhs_bcs(int mode, ZKElementGroup* group,
                                                                                    ZKElement* element,
                                                                                    ZKGlobalVector* rhs, double c,
                                                                                    int temperature, int body, int a,
                                                                                    int b) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (list.GetSize() < 1) return;
  // The position where a load was last found is kept per thread and offered as the start of the
  // next search, since neighbouring elements often have similar lists. Positions count from 1, so
  // an unset hint of 0 is replaced by 1.
  int& load_hint = get_TLS_Global_IntHeap().get_container(0).GetAtF(67);
  const int first = list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, load_hint > 0 ? load_hint : 1);
  if (first < 1) return;
  load_hint = first;
  ZKFEModel* model = zk_ideal::current_model();
  ZKLayeredShellGeometry* g = shell_geometry(model, group, element->label(model, group));
  // Thread numbers start at 0 and the containers at 1. Each thread works in its own heap, so the
  // scratch below needs no lock.
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  // Loads may be assembled before any element computation of the group on this thread.
  set_finite_element(group, 0x200u, 0);
  constexpr int N = Nodes, e = element_dofs;
  RCVO& forces = slot<RCVO>(heap, LOCAL_ELEM_FORCES, e, 1);
  RCVO& local = slot<RCVO>(heap, LOCAL_ELEM_LOAD, e, 1);
  RCVO& global = slot<RCVO>(heap, ELEMENT_LOAD, global_dofs, 1);
  // The slots still hold the previous element's values, and everything below adds to these
  // vectors.
  forces.zero();
  local.zero();
  global.zero();
  RMO *V1t = nullptr, *V2t = nullptr;
  // This must come before calculate_v1_v2, which needs both the stored matrices and the answer
  // whether they were just created.
  const bool from_scratch = frames_at_t(element, V1t, V2t);
  if (g->thickness_eqn.IsEmpty()) throw_zk(ZKFEModelExc, 361, element->label(model, group));
  RMO& X = slot<RMO>(heap, ELEMENT_COORDS, 3, N);
  RMO& T = slot<RMO>(heap, COORDS_TRANSF, 3, 3);
  RMO& dh_nodes = slot<RMO>(heap, H_VALUE_AT_NODE, N, 2);
  RRVO& r_nodes = slot<RRVO>(heap, R_VALUE_AT_NODE, 1, 2);
  RMO& VNt = slot<RMO>(heap, VN_T, N, 3);
  RMO& V1 = slot<RMO>(heap, V1_TDT, N, 3);
  RMO& V2 = slot<RMO>(heap, V2_TDT, N, 3);
  RMO& VN = slot<RMO>(heap, VN_TDT, N, 3);
  RCVO& thickness = slot<RCVO>(heap, THICK_SIZE, N, 1);
  RMO& G = slot<RMO>(heap, G2L_STRAIN, 5, 6);
  RMO& J = slot<RMO>(heap, JACOBIAN, 3, 3);
  RMO& Jinv = slot<RMO>(heap, INVERSE_JACOBIAN, 3, 3);
  RMO& D9 = slot<RMO>(heap, DU_DX, 9, e);
  RMO& BL = slot<RMO>(heap, B_L, 6, e);
  RMO& Dl = slot<RMO>(heap, MAT_STIFF_LOCAL, 5, 5);
  RCVO& tauL = slot<RCVO>(heap, TAU_LOCAL, 5, 1);
  RCVO& tau = slot<RCVO>(heap, TAU, 6, 1);
  RCVO& epsL = slot<RCVO>(heap, DEPS_LOCAL_INI, 5, 1);
  AB_UM<double, double>& dsig = slot<AB_UM<double, double>>(heap, INIT_DSIG_DEPS, 6, 1);
  Interp interpolation(*this);
  Idealisation::calculate_elem_local_coords_and_transf_matrices(element, N, X, T, T);
  calculate_a_value(g->thickness_eqn.GetString(), X, thickness);
  // Two sets of directors come out of this call. VNt goes into the Jacobian through
  // calculate_dxdr, while V1 and V2 build the layer frame and the displacement derivatives, and
  // V1, V2 and VN turn the finished loads.
  calculate_v1_v2(from_scratch ? 1 : 0, &interpolation, X, g, dh_nodes, r_nodes, N, element, nullptr, *V1t, *V2t, VNt,
                  &V1, &V2, &VN);
  ZKElementState* state = nullptr;
  // A state is created here if the element has none, but just for temperature loads; a pure body
  // load leaves the element without one.
  if (temperature != 0) {
    if (element->element_state() == nullptr) create_element_state(group, element, 0);
    state = dynamic_cast<ZKElementState*>(element->element_state());
  }
  Integ integration(*this);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, integration.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, integration.weight_factor_index, "WeightFactor");
  const double s = model->get_negligible_absolute_size_error(0.0);
  // Used where the state has no point of its own at a layer point. It is one per thread because it
  // is passed on by reference.
  thread_local ZKMaterPoint no_point;
  bool force_mark = false, local_mark = false, global_mark = false;
  double volume = 0.0;
  LayerPoint p;
  for (int q = 1; q <= Integ::number_of_integ_points; ++q) {
    interpolation.calculate_h(heap, rcoord, q);
    interpolation.calculate_deriv_h(heap);
    RCVO& h = *zk_scratch_object<RCVO>(heap, interpolation.h_value_index, "hValue");
    RMO& dh = *zk_scratch_object<RMO>(heap, interpolation.dh_dr_value_index, "dh/drValue");
    const double t = calculate_thickness_at_ip(thickness, h);
    // The frame depends on the in-plane point alone, so T and G are built once here and shared by
    // all layers above and below it.
    layer_frame(h, V1, V2, T, G);
    // The point p is the cursor of this loop: next_layer_point moves it through the thickness and
    // returns false when the in-plane point q is done. Its P numbers the layer points across the
    // whole element and is the key for material, state and initial stresses.
    while (next_layer_point(q, *g, t, p)) {
      const double w = p.weight * g->reduction_factor(p.rfc, element, &h);
      int id = 0;
      get_mater_ip_prop_id(p.P, group, element, id);
      ZKMaterial* material = id > 0 ? model->get_material_ptr(id) : nullptr;
      // A layer point without a material is left out altogether, so it adds neither load nor
      // volume.
      if (material == nullptr) continue;
      double det = 0.0;
      calculate_dxdr(N, element, p.zeta, thickness, h, dh, VNt, J, Jinv, det);
      zk_jacobian::check_cube(model, this, group, element, det, s);
      // The volume that belongs to this point: Jacobian determinant, in-plane weight, and the
      // layer weight already scaled by the reduction factor.
      const double L = det * weights(q) * w;
      // The call adds to either local or global and reports through which one it used, so that the
      // matching mark is set.
      if (body != 0) {
        int which = 0;
        if (add_elem_body_load(element, N, h, L, list, c, global, local, which) != 0)
          (which != 0 ? local_mark : global_mark) = true;
      }
      // Both stress sources below add to tauL, so it starts from zero at each layer point and one
      // pass through B serves them together.
      tauL.zero();
      bool stressed = false;
      if (temperature != 0 && state != nullptr) {
        ZKMaterPoint* own = state->get_mater_point(p.P);
        ZKMaterPoint& mp = own != nullptr ? *own : no_point;
        if (add_stresses_from_initial_strains_and_temperature_load(*material, mp, list, element->total_data_list(), h,
                                                                   material->get_expansion_coeff(mp), Dl, epsL, c,
                                                                   p.P, dsig, tauL) != 0)
          stressed = true;
      }
      // The factor goes in with the opposite sign, because stresses already present act as
      // internal forces, and these change sign when they move to the right-hand side.
      if (body != 0 && add_initial_stresses(list, -c, p.P, dsig, tauL) != 0) stressed = true;
      if (stressed) {
        // The derivatives and the B matrix are the costly part of the loop, so they are formed
        // just for points that have a stress to integrate.
        calculate_dudx(N, h, dh, p.zeta, thickness, V1, V2, Jinv, D9);
        calculate_b(N, D9, BL, nullptr);
        // G takes global strains to layer strains, so by equal work its transpose takes the five
        // layer stresses back to the six global ones.
        for (int k = 1; k <= 6; ++k) {
          double sum = 0.0;
          for (int r = 1; r <= 5; ++r) sum += G(r, k) * tauL(r);
          tau(k) = sum;
        }
        // Adds the transpose of BL times tau times the point's volume, the nodal forces equivalent
        // to the stress.
        for (int k = 1; k <= e; ++k) {
          double sum = 0.0;
          for (int r = 1; r <= 6; ++r) sum += BL(r, k) * tau(r);
          forces(k) += L * sum;
        }
        force_mark = true;
      }
      volume += L;
    }
  }
  element->set_volume(volume);
  // Loads on several nodes go into the same local and global vectors, so this has to precede the
  // test of the marks.
  if (body != 0) zk_face_load::add_mnode_body_loads(this, element, local, global, c, a, b, local_mark, global_mark);
  // With a nonzero mode the integration still runs and the volume is stored, but these vectors are
  // not assembled.
  if (mode == 0 && (force_mark || local_mark || global_mark)) {
    // The forces in element dofs, the loads in the director frames and the global loads
    // in the nodes' dofs (the mixed layout); the frames one column per node.
    thread_local RM P, Q, R;
    // V1, V2 and VN hold one node per row and the transformation expects one per column, so they
    // are transposed here.
    P.resize(3, N), Q.resize(3, N), R.resize(3, N);
    for (int k = 1; k <= N; ++k)
      for (int c = 1; c <= 3; ++c) P(c, k) = V1(k, c), Q(c, k) = V2(k, c), R(c, k) = VN(k, c);
    ZKElementLoad::transform_and_assemble_element_load_shell_2D(group, element, &P, &Q, &R, force_mark, local_mark,
                                                                global_mark, &forces, &local, &global);
    // The slot has room for global_dofs entries, while the element's own length depends on how
    // many nodes have five. Copying just the leading part gives assemble the length that matches
    // the dofs.
    RCV total(mixed_size(element, N));
    for (int i = 1; i <= total.rows(); ++i) total(i) = global(i);
    assemble(model, rhs, group, element, total);
  }
  // This comes last because the temporary elements overwrite this thread's scratch, including the
  // vectors used above.
  if (body != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, c, 1, 0);
}

// Each loaded face or edge becomes a temporary element of the isoparametric family
// created by class name; it integrates the boundary load as a body load and its nodal
// forces go to the translations of this element's nodes on that face or edge.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_2D<Interp, Integ, Ideal, Nodes, Shape>::add_element_boundary_load_to_rhs_bcs(
    ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, double factor, int a, int b) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  if (list.FindKindOfClassF(ZKElementBoundaryLoad::GetThisClass(), 1, 0, 1) < 1) return;
  ZKFEModel* model = zk_ideal::current_model();
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  constexpr int N = Nodes;
  // Bit i - 1 stands for node i. The mask keeps the bits of six nodes for a triangle and nine for
  // a quadrilateral, dropping the other flags of the decorated type.
  const unsigned present = Interp::get_decorated_type() & (triangle ? 0x3Fu : 0x1FFu);
  // The zeros fill up the triangle's row and are skipped when the nodes are collected. In the edge
  // tables the first two entries are the corners and the third is the node between them.
  static constexpr int kFaces[2][9] = {{1, 2, 3, 4, 5, 6, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
  static constexpr int kTriangleEdges[3][3] = {{1, 2, 4}, {2, 3, 5}, {3, 1, 6}};
  static constexpr int kQuadEdges[4][3] = {{1, 2, 5}, {2, 3, 6}, {3, 4, 7}, {4, 1, 8}};
  std::unique_ptr<ZKElementType> part_type;
  std::unique_ptr<zk_face_load::PrivateGroup> private_group;
  CString part_name;
  RCV result;
  // Collects the forces of all parts in the mixed layout. Just the translations are filled; the
  // rotation entries stay zero.
  result.resize(mixed_size(element, N));
  result.zero();
  bool computed = false;
  try {
    for (int position = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, position);) {
      const unsigned mask = zk_face_load::load_node_mask(model, load, element);
      if (mask == 0) continue;
      // An unset type counts as a face load, and every type other than 2 takes the edge branch
      // below.
      const int kind = load->boundary_type != 0 ? load->boundary_type : 2;
      const int edges = triangle ? 3 : 4;
      // Entry 0 serves the face, entries 0 to 3 the edges. The marks start afresh for each load,
      // so two loads may use the same edge.
      bool taken[5] = {};
      for (;;) {
        // The face, or the first edge not yet taken, whose corners are all loaded.
        int part = -1;
        const int* part_nodes = nullptr;
        int part_count = 0;
        if (kind == 2) {
          const unsigned corners = triangle ? 7u : 15u;
          if (!taken[0] && (mask & corners) == corners) {
            part = 0;
            part_nodes = kFaces[triangle ? 0 : 1];
            part_count = triangle ? 6 : 9;
          }
        } else {
          for (int k = 0; k < edges && part < 0; ++k) {
            const int* edge = triangle ? kTriangleEdges[k] : kQuadEdges[k];
            // The corners alone pick an edge. Its middle node is checked afterwards through
            // selected, once it is known whether the element has that node.
            if (taken[k] || ((mask >> (edge[0] - 1)) & 1u) == 0 || ((mask >> (edge[1] - 1)) & 1u) == 0) continue;
            part = k;
            part_nodes = edge;
            part_count = 3;
          }
        }
        if (part >= 0) taken[part] = true;
        int S[9], k = 0;
        unsigned selected = 0;
        // Nodes the element lacks are passed over. Edge 1, 2, 5 of a quadrilateral gives S = {1,
        // 2, 5} and selected = 19 when node 5 exists, and S = {1, 2} and selected = 3 when it does
        // not.
        for (int i = 0; i < part_count; ++i) {
          const int node = part_nodes[i];
          if (node < 1 || ((present >> (node - 1)) & 1u) == 0) continue;
          S[k++] = node;
          selected |= 1u << (node - 1);
        }
        // A part counts when all its nodes are loaded. If node 5 exists but the mask is 3, edge 1,
        // 2, 5 is passed over. Loaded nodes left outside the part are an error unless the load may
        // cover several parts: mask 23 leaves node 3 over after edge 1, 2, 5. With no part found,
        // selected is 0 and the same test reports every loaded node.
        if ((selected & ~mask) == 0) {
          if ((mask & ~selected) != 0 && load->multiple == 0)
            throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                     std::to_string(mask).c_str());
          if (k <= 1 || (kind == 2 && k <= 2)) break;
          // The class is found by its name, built from the shape and the number of nodes present:
          // ZKIsoQuad9_3D for a full face, ZKIsoTruss2_3D for an edge without a middle node.
          const CString name = CString(kind == 2 ? (triangle ? "ZKIsoTriangle" : "ZKIsoQuad") : "ZKIsoTruss") +
                               std::to_string(k).c_str() + "_3D";
          zk_face_load::part_type(part_type, part_name, name);
          // The group is copied when the first part needs it, and the copy then serves the later
          // parts and loads.
          if (private_group == nullptr) private_group = std::make_unique<zk_face_load::PrivateGroup>(*group);
          ZKElement part_element;
          zk_face_load::set_part_nodes(part_element, element, S, k, true);
          // Nodes of a collapsed element may coincide. A face with fewer than three distinct nodes
          // has no area and an edge with fewer than two no length, so neither is integrated.
          if (zk_face_load::distinct_nodes(element, S, k) >= (kind == 2 ? 3 : 2)) {
            // An edge numbers its nodes 1..k; a face keeps the places of the element's face.
            part_type->preset_finite_element(kind == 2 ? selected : (1u << k) - 1u);
            ZKElementBodyLoad* load_copy = zk_face_load::attach_body_load(part_element, load, this, &part_element);
            zk_face_load::add_part_load(model, group, &private_group->group, part_type.get(), element, part_element,
                                        load, factor, a, b, &computed);
            // The part's nodal loads: global, and those in its own axes turned back.
            const zk_face_load::PartLoads forces = {zk_scratch_object<RCVO>(heap, -1, "ElementLoad"),
                                                    zk_scratch_object<RCVO>(heap, -1, "LocalElemForces"),
                                                    zk_scratch_object<RMO>(heap, -1, "DofsTransf")};
            // The index j counts the part's nodes from 0 and S[j] is the node in this element. If
            // its block starts at 12, the three forces go to entries 12 to 14. Adding lets parts
            // that share a node sum their forces there.
            for (int j = 0; j < k; ++j) {
              const int o = block_start(element, S[j]);
              for (int d = 1; d <= 3; ++d) result(o + d - 1) += forces.at(j, d, load_copy->local != 0);
            }
          }
        }
        // Another round is made just for a load that may cover several parts and after a part was
        // found. Each round marks its part as taken, so the loop ends.
        if (!(k > 0 && load->multiple != 0 && part >= 0)) break;
      }
    }
  } catch (...) {
    // An exception from any part, including the error for uncovered nodes above, ends the loop
    // over the loads and is reported with the element's label.
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  if (!computed) return;
  // The part elements used this thread's scratch: the element's dofs map and this type's
  // scratch are set up again before the loads go in.
  ZKGlobalMatrix::set_up_element_dofs_mapping(static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                                              nullptr);
  set_finite_element(group, 0x200u, 1);
  assemble(model, rhs, group, element, result);
}

// The member templates are defined in this source file, so the shapes other files use must be
// instantiated here or the linker will not find them.
ZK_ISO_SHELL_2D_INSTANCES(ZK_ISO_SHELL_2D_INSTANTIATE)
