// The solid shells' loads: body loads, initial strains, temperatures and initial stresses
// integrated through the layers, the nodal body loads, and the boundary loads on faces and
// edges, each integrated by a plane or line element of its nodes made by class name for
// the call and working on a private copy of the group's settings.
#include <memory>
#include <string>

#include "ZKIsoShell_3DSupport.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKIsoElement/ZKFaceElementLoad.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"

using namespace zk_iso_shell_3d;

namespace {

// Faces (surface loads) and edges (line loads) of the families by the positions of the
// full node numbering: corners that must all be loaded, then the face element's nodes.
constexpr zk_iso::BoundaryPart kBrickFaces[] = {
    {{1, 2, 3, 4}, {1, 2, 3, 4, 9, 10, 11, 12, 17}}, {{5, 6, 7, 8}, {5, 8, 7, 6, 16, 15, 14, 13, 18}},
    {{1, 4, 5, 8}, {1, 4, 8, 5, 12, 0, 16, 0, 0}},   {{2, 3, 6, 7}, {2, 6, 7, 3, 0, 14, 0, 10, 0}},
    {{1, 2, 5, 6}, {1, 5, 6, 2, 0, 13, 0, 9, 0}},    {{3, 4, 7, 8}, {4, 3, 7, 8, 11, 0, 15, 0, 0}}};
// A 0 as fourth corner marks a triangular face, which later selects the triangle element. In the
// node lists a 0 is an unused place. The order is the face element's own: in the third row 13 lies
// between 1 and 4, 10 between 4 and 5, 14 between 5 and 2, and 7 between 2 and 1.
constexpr zk_iso::BoundaryPart kWedgeFaces[] = {
    {{1, 2, 3, 0}, {1, 2, 3, 7, 8, 9, 0, 0, 0}},     {{4, 5, 6, 0}, {4, 6, 5, 12, 11, 10, 0, 0, 0}},
    {{1, 2, 4, 5}, {1, 4, 5, 2, 13, 10, 14, 7, 0}},  {{2, 3, 5, 6}, {6, 3, 2, 5, 15, 8, 14, 11, 0}},
    {{1, 3, 4, 6}, {4, 1, 3, 6, 13, 9, 15, 12, 0}}};
// An edge is its two ends and the position between them; m = 0 means the family has no such
// position.
#define ZK_EDGE(a, b, m) {{a, b, 0, 0}, {a, b, m, 0, 0, 0, 0, 0, 0}}
// The last four edges run through the thickness and have no middle position, so they are loaded
// through two nodes.
constexpr zk_iso::BoundaryPart kBrickEdges[] = {ZK_EDGE(1, 2, 9),  ZK_EDGE(2, 3, 10), ZK_EDGE(3, 4, 11),
                                                ZK_EDGE(4, 1, 12), ZK_EDGE(5, 6, 13), ZK_EDGE(6, 7, 14),
                                                ZK_EDGE(7, 8, 15), ZK_EDGE(8, 5, 16), ZK_EDGE(1, 5, 0),
                                                ZK_EDGE(2, 6, 0),  ZK_EDGE(3, 7, 0),  ZK_EDGE(4, 8, 0)};
// Unlike the brick, the wedge numbering has middle positions 13 to 15 on the edges through the
// thickness.
constexpr zk_iso::BoundaryPart kWedgeEdges[] = {ZK_EDGE(1, 2, 7),  ZK_EDGE(2, 3, 8),  ZK_EDGE(3, 1, 9),
                                                ZK_EDGE(4, 5, 10), ZK_EDGE(5, 6, 11), ZK_EDGE(6, 4, 12),
                                                ZK_EDGE(1, 4, 13), ZK_EDGE(2, 5, 14), ZK_EDGE(3, 6, 15)};
#undef ZK_EDGE

// Position p is bit p - 1. The range check makes the 0 entries of the tables answer false and
// keeps the shift below the width of the mask.
bool has(unsigned mask, int position) { return position >= 1 && position <= 32 && ((mask >> (position - 1)) & 1u); }

// The element node at a position of the full numbering (0 when the element has none there).
int node_at(unsigned decorated_type, int position) {
  // Element nodes are numbered without gaps in the order of their positions. With positions 1 to 8
  // and 10 present, position 10 is element node 9 and position 9 gives 0.
  if (!has(decorated_type, position)) return 0;
  int k = 0;
  for (int p = 1; p <= position; ++p) k += has(decorated_type, p) ? 1 : 0;
  return k;
}

// A group that carries the element group's settings and no elements: what a face element
// computes on, so that the shared group stays as it is while other threads use it.
struct PrivateGroup {
  ZKElementGroup group;
  // Copies the settings one by one; a field not assigned here keeps its default in the face
  // element's group.
  explicit PrivateGroup(const ZKElementGroup& src) {
    group.group_id = src.group_id;
    group.name = src.name;
    group.geometry = src.geometry;
    group.material = src.material;
    group.element_type = src.element_type;
    group.construction_time = src.construction_time;
    group.activity = src.activity;
  }
};

}  // namespace

// Loads given in the element's axes gather in local and those in global axes in global. After the
// loops local is turned by the averaged frame and the sum is assembled once. initial_strains and
// body_loads select the contributions, and boundary loads go with body_loads.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::add_element_load_to_rhs_bcs(
    int no_assembly, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, double multiplier,
    int initial_strains, int body_loads, int a8, int a9) {
  ZKFEModel* model = zk_iso::current_model();
  ZKLayeredShellGeometry& g = checked_geometry(model, group);
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  // Without an object of the element load kind the method ends here, before the boundary loads are
  // looked at as well.
  if (list.GetSize() < 1 || list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, 1) < 1) return;
  set_finite_element(group, 0x200u, 0);
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  Derivatives sd(*this);
  const int N = number_of_nodes, m = 3 * N;
  RMO& X = scratch<RMO>(heap, ELEMENT_COORDS, 3, N);
  RCVO& h0 = scratch<RCVO>(heap, H0_VALUE, 9, 1);
  RMO& dh0 = scratch<RMO>(heap, DH0_DR_VALUE, 9, 2);
  RMO& T = scratch<RMO>(heap, COORDS_TRANSF, 3, 3);
  RMO& G = scratch<RMO>(heap, GLOBAL_TO_LOCAL_STRAIN_M, 6, 6);
  RMO& D = scratch<RMO>(heap, MAT_STIFF, 6, 6);
  RMO& B = scratch<RMO>(heap, B_L_MATRIX, 6, m);
  RCVO& eps = scratch<RCVO>(heap, EPS_VECTOR, 6, 1);
  RCVO& tau = scratch<RCVO>(heap, TAU_VECTOR, 6, 1);
  RCVO& tau_l = scratch<RCVO>(heap, TAU_LOCAL_VECTOR, 6, 1);
  RCVO& Fip = scratch<RCVO>(heap, LOCAL_ELEM_FORCES_AT_IP, m, 1);
  RCVO& local = scratch<RCVO>(heap, LOCAL_ELEM_FORCES, m, 1);
  RCVO& global = scratch<RCVO>(heap, ELEMENT_LOAD, m, 1);
  AB_UM<double, double> dsig;
  dsig.SetSize(6, -1);
  // Scratch vectors keep their old contents, and both of these are summed into over the points.
  local.zero();
  global.zero();
  RM none;
  this->calculate_elem_local_coords_and_transf_matrices(element, N, X, none, none);
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& weights = *zk_scratch_object<RCVO>(heap, sd.weight_factor_index, "WeightFactor");
  const double g_size = model->get_negligible_absolute_size_error(0.0);
  const int layers = g.number_of_solid_layers() + g.number_of_rfc_layers();
  // A collects the frames of the in-plane points times their weights, and wsum the weights, for
  // the average taken after the loops.
  double A[3][3] = {}, wsum = 0.0;
  // The marks tell which vector received something, so an element without a contribution is not
  // assembled.
  bool marked_local = false, marked_global = false;
  ZKElementState* state = initial_strains != 0 ? zk_iso::element_state(this, group, element) : nullptr;
  int j = 0;
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    sd.calculate_h(heap, rcoord, i, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    RMO& dhdr = *zk_scratch_object<RMO>(heap, sd.dh_dr_value_index, "dh/drValue");
    // A null u gives the frame of the undisplaced element. G is asked for here because it carries
    // the layer stresses back to global axes.
    calculate_elem_dofs_transf_matrices(element, X, nullptr, dhdr, T, &G);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) A[r][c] += weights(i) * T(r + 1, c + 1);
    wsum += weights(i);
    const double c = reference_thickness(model, g, element, h0);
    for (int k = 1; k <= layers; ++k) {
      // The numbering must run as in calculate_element, since j picks both the material and the
      // stored state of the point.
      ++j;
      double t = 0.0, w = 0.0;
      g.get_layer_thick_and_pos(c, k, t, w);
      if (k > g.number_of_solid_layers()) w *= g.reduction_factor(k - g.number_of_solid_layers(), element, &h0);
      // Two sources may add to tau_l below, so it starts from zero for each layer.
      tau_l.zero();
      int id = 0;
      get_mater_ip_prop_id(j, group, element, id);
      if (id <= 0) continue;
      ZKMaterial* material = model->get_material_ptr(id);
      if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      sd.calculate_h(heap, rcoord, i, h0, &t, nullptr);
      sd.calculate_deriv_h(heap, h0, dh0, &t, nullptr);
      sd.calculate_space_derivatives(heap, X);
      zk_jacobian::check_cube(model, this, group, element, sd.det_jacobian, g_size);
      const double f = weights(i) * sd.det_jacobian * w;
      RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
      if (body_loads != 0) {
        int in_local = 0;
        // in_local reports in which of the two vectors the load was put, and the matching mark is
        // set.
        if (Idealisation::add_elem_body_load(element, N, h, f, list, multiplier, global, local, in_local, this) != 0)
          (in_local != 0 ? marked_local : marked_global) = true;
      }
      bool stressed = false;
      if (initial_strains != 0 && state != nullptr) {
        thread_local ZKMaterPoint no_point;
        ZKMaterPoint* own = state->get_mater_point(j);
        // When the state has no point for j, an empty one is used in its place. It is
        // thread_local, so threads do not share it.
        ZKMaterPoint& point = own != nullptr ? *own : no_point;
        if (Idealisation::add_stresses_from_initial_strains_and_temperature_load(
                *material, point, element->data_list(), element->total_data_list(), h, material->get_expansion_coeff(point),
                D, eps, multiplier, j, dsig, tau_l) != 0)
          stressed = true;
      }
      // The sign is opposite to that of the strain and temperature term: a stress already present
      // loads the nodes with minus its internal force, while a restrained expansion pushes
      // outwards.
      if (body_loads != 0 && Idealisation::add_initial_stresses(list, -multiplier, j, dsig, tau_l) != 0) stressed = true;
      if (stressed) {
        RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
        Idealisation::calculate_b(&h, nullptr, dhdx, B, nullptr, N, X, nullptr);
        // If G takes global strains to local ones, its transpose takes local stresses to global
        // ones with the same work. The transpose of B then turns them into nodal forces, which f
        // weights by the point's volume.
        transp_multiplication(G, tau_l, tau);
        transp_multiplication(B, tau, Fip);
        for (int a = 1; a <= m; ++a) global(a) += f * Fip(a);
        marked_global = true;
      }
    }
  }
  // Nodal loads need no integration, so they are added once per element, after the point loops.
  if (body_loads != 0)
    zk_face_load::add_mnode_body_loads(this, element, local, global, multiplier, a8, a9, marked_local,
                                       marked_global);
  if (no_assembly == 0 && (marked_local || marked_global)) {
    // Loads in the element's averaged frame (columns e1, e2, e3) into global components.
    if (marked_local && wsum > 0.0) {
      // Divides by the summed weights: four points of weight 1 whose first entries are 1, 1, 0.8
      // and 0.8 give 3.6 / 4 = 0.9. The check on wsum above keeps the division from a zero sum.
      for (auto& row : A)
        for (double& x : row) x /= wsum;
      // Node k counts from 0 here and the vectors from 1, so k = 1 covers entries 4 to 6.
      for (int k = 0; k < N; ++k)
        for (int r = 0; r < 3; ++r) {
          double s = 0.0;
          for (int c = 0; c < 3; ++c) s += A[r][c] * local(3 * k + c + 1);
          global(3 * k + r + 1) += s;
        }
    }
    zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                           global);
  }
  // Boundary loads are assembled by that method itself, part by part, and do not depend on
  // no_assembly.
  if (body_loads != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, multiplier, a8, a9);
}

// For each load the loaded nodes become a mask over the full numbering, and the face or edge
// tables are searched for parts whose nodes are in it. Each part found is integrated by a
// temporary element, and its nodal forces are assembled at this element's nodes.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::add_element_boundary_load_to_rhs_bcs(
    ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, double multiplier, int i1, int i2) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  ZKFEModel* model = zk_iso::current_model();
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  // One bit per position of the full numbering that this element type has; node_at turns positions
  // into element nodes with it.
  const unsigned present = Interp::get_decorated_type();
  // Type and name live outside the loops, so part_type is handed those of the previous part along
  // with the new name.
  std::unique_ptr<ZKElementType> face_type;
  CString face_name;
  bool applied = false;
  try {
    for (int at = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, at);) {
      if (load->nodes_name.IsEmpty()) continue;
      AB_UM<int, int>* ids = zk_face_load::node_list(model, load);
      if (ids == nullptr) continue;
      const int nodes = element->incidences.GetSize();
      // The masks are 32 bits wide, so the node count must be checked before any shift by a node
      // number.
      if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      // The loaded nodes by element node (the load's own decoration when it has one).
      unsigned loaded_nodes = load->boundary_node_key;
      if (loaded_nodes == 0) loaded_nodes = zk_face_load::loaded_nodes(*ids, element, nodes);
      // The same by position of the full numbering.
      unsigned mask = 0;
      // With positions 1 to 8 and 10 present, a loaded element node 9 sets bit 9, the bit of
      // position 10. The tables can then be compared without regard to which middle nodes exist.
      for (int p = 1; p <= 18; ++p) {
        const int e = node_at(present, p);
        if (e >= 1 && e <= nodes && ((loaded_nodes >> (e - 1)) & 1u)) mask |= 1u << (p - 1);
      }
      if (mask == 0) continue;
      const bool surface = load->boundary_type != 1;
      if constexpr (brick) {
        // A face centre is a node the preparation may have made, which no node list of the
        // input can name: it goes with its face when the face's other nodes are loaded.
        if (surface)
          for (int f = 0; f < 2; ++f) {
            // Centres 17 and 18 belong to the first two rows of the face table, in that order.
            const int centre = 17 + f;
            if (!has(present, centre) || has(mask, centre)) continue;
            bool face = true;
            // Stops before the ninth place, which is the centre itself. Positions the element does
            // not have are passed over.
            for (int q = 0; q < 8; ++q) {
              const int p = kBrickFaces[f].nodes[q];
              if (has(present, p) && !has(mask, p)) face = false;
            }
            if (face) mask |= 1u << (centre - 1);
          }
      }
      const zk_iso::BoundaryPart* rows = nullptr;
      int count = 0;
      if (surface) {
        rows = brick ? kBrickFaces : kWedgeFaces;
        count = brick ? 6 : 5;
      } else {
        rows = brick ? kBrickEdges : kWedgeEdges;
        count = brick ? 12 : 9;
      }
      const char* base = surface ? nullptr : "ZKIsoTruss";
      // Reset for each load, so several loads may act on the same face. Twelve entries fit the
      // longest table, the edges of the brick.
      bool used[12] = {};
      for (;;) {
        const int row = zk_face_load::next_loaded_part(rows, count, used, mask);
        if (row < 0) break;
        // Marking the row before it is examined keeps the search from returning it again, which
        // also ends the loop when nodes are missing.
        used[row] = true;
        // The row's positions the element has, their places in the row, and the loaded
        // positions outside them.
        int F[9], places[9], n = 0;
        unsigned in_face = 0;
        bool unloaded = false;
        for (int q = 0; q < 9; ++q) {
          const int p = rows[row].nodes[q];
          if (p == 0 || !has(present, p)) continue;
          // places keeps where in the row a node stood, since the gaps are lost in F. For the
          // third brick face with all its positions present, F is 1, 4, 8, 5, 12, 16 and places is
          // 1, 2, 3, 4, 5, 7.
          F[n] = p, places[n] = q + 1, ++n;
          in_face |= 1u << (p - 1);
          // Loaded corners alone are not enough: a middle node that exists but is not loaded rules
          // the part out.
          if (!has(mask, p)) unloaded = true;
        }
        if (n > 0 && !unloaded) {
          // A load not marked as multiple must fit on one part. Loaded nodes outside it are
          // reported as an input error, with the mask in the message.
          if ((mask & ~in_face) != 0 && load->multiple == 0)
            throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                     std::to_string(mask).c_str());
          if (n <= 1 || (surface && n <= 2)) break;
          // The class name is built from shape and node count: a face with three corners and 6
          // nodes gives ZKIsoTriangle6_3D, an edge with a middle node ZKIsoTruss3_3D.
          const char* prefix = base != nullptr ? base : rows[row].corners[3] > 0 ? "ZKIsoQuad" : "ZKIsoTriangle";
          const CString name = CString(prefix) + std::to_string(n).c_str() + "_3D";
          zk_face_load::part_type(face_type, face_name, name);
          // The face's element nodes.
          int E[9];
          for (int a = 0; a < n; ++a) E[a] = node_at(present, F[a]);
          // In a collapsed element several places may share a node. A face left with fewer than
          // three different nodes has no area and an edge with fewer than two no length, so
          // neither is integrated.
          if (zk_face_load::distinct_nodes(element, E, n) >= (surface ? 3 : 2)) {
            PrivateGroup own(*group);
            ZKElement face;
            zk_face_load::set_part_nodes(face, element, E, n, true);
            unsigned face_mask = 0;
            // The face type must know which of its own positions are filled: places 1, 2, 3, 4, 5,
            // 7 give the mask 0x5F. Edge nodes are numbered on without gaps.
            for (int a = 0; a < n; ++a) face_mask |= 1u << ((surface ? places[a] : a + 1) - 1);
            face_type->preset_finite_element(face_mask);
            ZKElementBodyLoad* body = zk_face_load::attach_body_load(face, load, this, element);
            zk_face_load::add_part_load(model, group, &own.group, face_type.get(), element, face, load, multiplier, i1,
                                        i2);
            // The face element's nodal loads (global, and those in its axes turned back)
            // at this element's nodes.
            const zk_face_load::PartLoads forces = zk_face_load::find_part_loads(heap);
            // Sized for the whole element, so it can be assembled under this element's index;
            // nodes off the part keep zero.
            RCVO part(3 * number_of_nodes);
            part.zero();
            // Face node a goes to element node E[a]: for E[a] = 5 the three components land in
            // entries 13 to 15.
            for (int a = 0; a < n; ++a)
              for (int d = 1; d <= 3; ++d) part(3 * (E[a] - 1) + d) += forces.at(a, d, body->local != 0);
            zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id),
                                   zk_iso::element_index(group, element), part);
            applied = true;
          }
        }
        // A single load is done after its first matching part; a multiple one goes on to the next
        // row whose corners are loaded.
        if (n == 0 || load->multiple == 0) break;
      }
    }
  } catch (...) {
    // An exception from any of the loads is reported with the element's label. Parts assembled
    // before it stay in rhs.
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  // Repeats the call made at the start of the load integration, with 1 as last argument, once at
  // least one part was integrated by another element type.
  if (applied) set_finite_element(group, 0x200u, 1);
}

// Both load methods are defined in this source file, so they are instantiated here for the same
// list of combinations as the element computation.
#define ZK_ISO_SHELL_3D_LOADS(K, M, N, S)                                                                            \
  template void                                                                                                       \
  ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>::add_element_load_to_rhs_bcs(            \
      int, ZKElementGroup*, ZKElement*, ZKGlobalVector*, double, int, int, int, int);                                 \
  template void                                                                                                       \
  ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>::add_element_boundary_load_to_rhs_bcs(   \
      ZKElementGroup*, ZKElement*, ZKGlobalVector*, double, int, int);
ZK_ISO_SHELL_3D_INSTANCES(ZK_ISO_SHELL_3D_LOADS)
#undef ZK_ISO_SHELL_3D_LOADS
