// The degenerated layered shell: construction and archive, layers and material points,
// the per-thread scratch set-up and the stiffness, mass and internal forces of an element.
#include "ZKAhmadElement/ZKAhmadElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKAhmadElement/ZKAhmadBrickLayout.h"
#include "ZKAhmadElement/ZKAhmadKernels.h"
#include "ZKAhmadElementScratch.h"
#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKCppAhmadElementIdeal.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

using namespace zk_ahmad_scratch;

// The order of the archived hints.
constexpr int kArchiveHead[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};  // DICOS .. BMATX
// The split into three lists follows the stream: Serialize puts BDUMY between head and middle, and
// LOCAL_MASS with the two version 5 positions between middle and tail. Moving a number within a
// list changes the meaning of stored archives.
constexpr int kArchiveMiddle[] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24};  // GMATX .. LOCAL_FORCES
// SubVectorN .. DeformationGradient
constexpr int kArchiveTail[] = {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};

}  // namespace

// Starts as a sixteen-node type: eight pairs of nodes, one node on each face of the shell. The
// nine-node variants get nodes 17 and 18 later, when add_centre_nodes widens the same arrays
// during prepare_calculation.
template <int Ideal, int A, int B, int V>
ZKAhmadElement<Ideal, A, B, V>::ZKAhmadElement() {
  // -1 marks a heap position as not yet known; set_finite_element and calculate_element pass these
  // entries along with the array name when they ask for scratch.
  for (int32_t& h : hints) h = -1;
  number_of_nodes = 16;
  node_dofs.SetSize(16, -1);
  node_local_dofs.SetSize(16, -1);
  for (int k = 1; k <= 16; ++k) {
    node_dofs(k) = 7u;
    // The masks have three bits for one node of a pair and two for the other, so a pair holds 3 +
    // 2 = 5 local unknowns, the five columns that each shell node takes in the matrices. Eight
    // pairs give 40, nine give 45, the width of BMATX.
    node_local_dofs(k) = node_pair_signs(k) > 0 ? 7u : 3u;
  }
  element_shape = 4;
  gamma_coeff = 1.35;
  element_flags |= 0x10;
}

// Every hint is set to -1 before copy_hints runs, because that method fills only the entries below
// STEEL_THICK_SAVE and leaves the later ones alone.
template <int Ideal, int A, int B, int V>
ZKAhmadElement<Ideal, A, B, V>::ZKAhmadElement(const ZKAhmadElement& src)
    : ZKIsoIdealisation<LAYERED_SHELL>(src), ZKElementType(src) {
  for (int32_t& h : hints) h = -1;
  copy_hints(src);
}

// Unlike the copy constructor, assignment does not reset the hints first: entries from
// STEEL_THICK_SAVE on keep the values that this object already had.
template <int Ideal, int A, int B, int V>
ZKAhmadElement<Ideal, A, B, V>& ZKAhmadElement<Ideal, A, B, V>::operator=(const ZKAhmadElement& src) {
  if (this == &src) return *this;
  ZKIsoIdealisation<LAYERED_SHELL>::operator=(src);
  ZKElementType::operator=(src);
  copy_hints(src);
  return *this;
}

template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::copy_hints(const ZKAhmadElement& src) {
  // The steel-layer save areas and the nodal thicknesses start unknown in every object.
  for (int i = 0; i < STEEL_THICK_SAVE; ++i) hints[i] = src.hints[i];
  reserved[0] = src.reserved[0], reserved[1] = src.reserved[1];
  constraint_load_case = src.constraint_load_case;
}

// One routine serves both directions, so the order of the io calls is the archive format. Storing
// writes the version 5 layout; loading takes the version from the archive and substitutes a value
// for each position that an older layout lacks. A new field needs a higher version and a guarded
// read.
template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::Serialize(CArchive& ar) {
  ZKIsoIdealisation<LAYERED_SHELL>::Serialize(ar);
  ZKElementType::Serialize(ar);
  // Hints travel as unsigned 32-bit values: -1 is stored as 4294967295 and becomes -1 again on
  // loading.
  auto io = [&](int32_t& v) {
    if (ar.IsStoring()) {
      ar << static_cast<uint32_t>(v);
    } else {
      uint32_t x = 0;
      ar >> x;
      v = static_cast<int32_t>(x);
    }
  };
  auto io_real = [&](double& v) {
    if (ar.IsStoring())
      ar << v;
    else
      ar >> v;
  };
  int version = 5;
  if (!ar.IsStoring()) {
    const int archive_version_id = ZKObject::get_archive_version_id(ZKAhmadElement::GetThisClass());
    if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
    version = archive_version_id;
  }
  io(hints[COORD]);
  // Archives before version 4 have one coordinate position, which then serves both the current and
  // the reference coordinates. COORD must therefore be read first.
  if (version >= 4)
    io(hints[REF_COORD]);
  else
    hints[REF_COORD] = hints[COORD];
  for (int h : kArchiveHead) io(hints[h]);
  io(hints[BDUMY]);
  for (int h : kArchiveMiddle) io(hints[h]);
  io(hints[LOCAL_MASS]);
  // A version 4 archive goes straight from LOCAL_MASS to the tail list; reading two extra values
  // here would shift every later field.
  if (version >= 5) {
    io(hints[LOCAL_MASS_AT_IP]);
    io(hints[U_MATRIX]);
  } else {
    hints[LOCAL_MASS_AT_IP] = hints[U_MATRIX] = -1;
  }
  for (int h : kArchiveTail) io(hints[h]);
  if (version >= 2)
    io(hints[IP_SHAPE]);
  else
    hints[IP_SHAPE] = -1;
  io_real(reserved[0]);
  io_real(reserved[1]);
  if (version >= 3)
    io(hints[ELEMENT_COORDS]);
  else
    hints[ELEMENT_COORDS] = -1;
  constraint_load_case.Serialize(ar);
}

// ---- layers and material points ----

template <int Ideal, int A, int B, int V>
int ZKAhmadElement<Ideal, A, B, V>::layer_count(const ZKLayeredShellGeometry& g) {
  return g.solid_materials.GetSize() + g.rfc_materials.GetSize();
}

// Throws error 360 unless the group's geometry is a layered shell. A group without a geometry id
// takes the same path, with the word geometry in place of a label, so callers can use the result
// without a null test.
template <int Ideal, int A, int B, int V>
ZKLayeredShellGeometry* ZKAhmadElement<Ideal, A, B, V>::shell_geometry(ZKFEModel* model, const ZKElementGroup* group) {
  const int id = static_cast<int>(group->geometry);
  ZKGeometry* geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  auto* shell = dynamic_cast<ZKLayeredShellGeometry*>(geometry);
  if (shell == nullptr)
    throw_zk(ZKFEModelExc, 360, geometry != nullptr ? geometry->label(model) : CString("geometry"),
             group->label(model));
  return shell;
}

// Returns A * A points in the plane times the layers, e.g. 3 * 3 * 10 = 90, and stores the number
// in the type. With no group, no model, an id out of range or another kind of geometry it returns
// the number stored last, which may stem from a different group.
template <int Ideal, int A, int B, int V>
int ZKAhmadElement<Ideal, A, B, V>::get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement*) {
  if (group == nullptr) return number_of_integ_points;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int id = static_cast<int>(group->geometry);
  if (model == nullptr || id < 1 || id > model->geometries.GetSize()) return number_of_integ_points;
  auto* g = dynamic_cast<ZKLayeredShellGeometry*>(model->get_geometry_ptr(id));
  if (g != nullptr) number_of_integ_points = A * A * layer_count(*g);
  return number_of_integ_points;
}

// Looks for the material in steps: an id set on the element wins and gives 1; otherwise the
// group's id is the default, a positive id of the layer replaces it, and 0 is returned. So 0 means
// that the element has no id of its own, not that material_id is empty.
template <int Ideal, int A, int B, int V>
int ZKAhmadElement<Ideal, A, B, V>::get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element,
                                                         int& material_id) {
  int own = 0;
  if (element != nullptr && ZKElementType::get_mater_ip_prop_id(ip, group, element, own) != 0 && own > 0) {
    material_id = own;
    return 1;
  }
  material_id = group != nullptr ? static_cast<int>(group->material) : 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
  auto* g = model != nullptr && id >= 1 ? dynamic_cast<ZKLayeredShellGeometry*>(model->get_geometry_ptr(id)) : nullptr;
  if (g == nullptr) return 0;
  const int L = layer_count(*g);
  if (L < 1) return 0;
  // Points are numbered with the layer running fastest, which makes the remainder the zero-based
  // layer. With three solid and two further layers, ip = 8 gives c = 7 % 5 = 2 and
  // solid_materials(3); ip = 9 gives c = 3 and rfc_materials(1).
  const int c = (ip - 1) % L, nc = g->solid_materials.GetSize();
  const int layer =
      c < nc ? static_cast<int>(g->solid_materials(c + 1)) : static_cast<int>(g->rfc_materials(c - nc + 1));
  if (layer > 0) material_id = layer;
  return 0;
}

// Builds the material points one by one, because neighbouring numbers belong to different layers
// and may have different materials. An existing state object is reused; calculate_element and
// add_element_load_to_rhs_bcs call this when the element has none.
template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) {
  ZKFEModel* model = current_model();
  if (element->element_state() == nullptr) {
    // The nothrow form returns null on failure, which is then turned into the library's own
    // allocation exception.
    ZKElementState* state = new (std::nothrow) ZKElementState;
    if (state == nullptr) throw_zk(ZKAllocExc, 401);
    element->set_element_state(state);
  }
  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  if (state == nullptr) throw_zk(ZKException, 303, "element_state is ZKElementState");
  ZKLayeredShellGeometry* g = shell_geometry(model, group);
  const int L = layer_count(*g);
  number_of_integ_points = A * A * L;
  auto* grp = const_cast<ZKElementGroup*>(group);
  for (int ip = 1; ip <= A * A * L; ++ip) {
    int m = 0;
    get_mater_ip_prop_id(ip, grp, element, m);
    ZKMaterial* material = m >= 1 ? model->get_material_ptr(m) : nullptr;
    if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
    ZKInterval<int> points;
    points.from = points.to = ip;
    points.by = 1;
    state->create_mater_points(points, group, element, *material, flag);
  }
}

// The thickness at a node is the distance between the two nodes of its pair, so nodes 9 and 13
// give the same value. Returns 1 with factor 1 when the node is in a pair that the element has,
// else 0 with both results zero.
template <int Ideal, int A, int B, int V>
int ZKAhmadElement<Ideal, A, B, V>::calculate_thickness_at_enode(int node, ZKElement* element, double& thickness,
                                                                 double& factor) {
  static const int kPairs[9][2] = {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {9, 13}, {10, 14}, {11, 15}, {12, 16}, {17, 18}};
  thickness = factor = 0.0;
  const int pairs = element->incidences.GetSize() / 2;
  for (int p = 0; p < pairs && p < 9; ++p) {
    if (kPairs[p][0] != node && kPairs[p][1] != node) continue;
    ZKFEModel* model = current_model();
    double s = 0.0;
    for (int c = 1; c <= 3; ++c) {
      const double d = zk_ideal::node_coord(model, element, kPairs[p][0], c) -
                       zk_ideal::node_coord(model, element, kPairs[p][1], c);
      s += d * d;
    }
    thickness = std::sqrt(s);
    factor = 1.0;
    return 1;
  }
  return 0;
}

// ---- scratch and the element computation ----

template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  // Reserves the scratch arrays that the request needs, on the heap of the calling thread.
  // calculate_element later asks for the same names with the same sizes, so a size changed here
  // must change there too. A zero from the registration ends the call before anything is reserved.
  ZKGroupTmpHeap& heap = thread_heap();
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();
  ZKElementGroup::get_number_of_element_dofs_heap(heap);
  const int d = kDofs;
  const ZKElementRequest req(request);
  auto M = [&](Hint h, int r, int c) { scratch<RMO>(heap, hints[h], ZK_AHMAD_SCRATCH_NAMES[h], r, c); };
  // Names that the other element classes of the heap use for vectors are vectors here too.
  auto Vc = [&](Hint h, int r) { scratch<RCVO>(heap, hints[h], ZK_AHMAD_SCRATCH_NAMES[h], r, 1); };
  M(ELEMENT_COORDS, 3, 8);
  M(IP_SHAPE, 3, 9);
  M(POSGP, 5, 1);
  M(WEIGP, 5, 1);
  // The test is for equality, so only a request for point coordinates alone stops here; combined
  // with anything else it goes on to the larger set.
  if (request == zk_request::IP_COORDS) return;
  M(COORD, 9, 8);
  M(REF_COORD, 9, 8);
  M(DICOS, 3, 27);
  M(WORMX, 3, kWork);
  M(THICK, 9, 1);
  M(COORDS_TRANSF_L2G, 3, 3);
  M(DOFS_N2L, 5, 5);
  M(DOFS_N2G, 6, 5);
  M(DOFS_L2N, 5, 5);
  M(DOFS_G2N, 5, 6);
  Vc(SUB_VECTOR_N, 5);
  Vc(SUB_VECTOR_L, 5);
  Vc(SUB_VECTOR_G, 6);
  M(ELEM_DISPLS, d, 1);
  M(NODAL_VECTOR, 6, 1);
  M(BMATX, 5, 45);
  M(GMATX, 2, 45);
  M(BDUMY, 8, d);
  if (request == zk_request::AVERAGE_TRANSFORMATION) return;
  if (req.stiffness) M(LOCAL_STIFF, d, d);
  if (req.mass) {
    M(LOCAL_MASS, d, d);
    M(LOCAL_MASS_AT_IP, d, d);
    M(U_MATRIX, 3, d);
  }
  if (req.any(zk_request::INTERNAL_FORCES | zk_request::ELEMENT_LOADS)) Vc(LOCAL_FORCES, d);
  if (req.any(zk_request::STIFFNESS | zk_request::MASS | zk_request::LOCAL_MATRICES)) {
    M(SUB_LL, 5, 5);
    M(SUB_GL, 6, 5);
    M(SUB_LG, 5, 6);
    M(SUB_GG, 6, 6);
    M(SUB_NN, 5, 5);
    M(SUB_NL, 5, 5);
    M(SUB_NG, 5, 6);
  }
  if (!req.any(zk_request::kKinematics | zk_request::ELEMENT_LOADS)) return;
  Vc(EPS, 5);
  Vc(DEPS_INI, 5);
  {
    // The initial stress derivative: the larger item count of the group material's kind.
    int items = 6;
    ZKFEModel* model = FE_Model_Ptr.get();
    ZKMaterial* material = model != nullptr && group != nullptr
                               ? model->get_material_ptr(static_cast<int>(group->material))
                               : nullptr;
    // Six rows are the default when no material is found; otherwise the larger of the stress and
    // strain item counts is taken, with at least one row so that the array is not empty.
    if (material != nullptr) {
      const int type = material->get_material_ideal_type();
      items = std::max(ZKStressIdealisationParams::number_of_generic_3D_relevant_items(type),
                       ZKStrainIdealisationParams::number_of_generic_3D_relevant_items(type));
      if (items < 1) items = 1;
    }
    AB_UM<double, double>* array = nullptr;
    // The hints belong to the type object, while the heap belongs to the thread. The position is
    // therefore worked on in a local copy with atomic access, and written back only when it
    // changed.
    int at = __atomic_load_n(&hints[INIT_DSIG_DEPS], __ATOMIC_RELAXED);
    allocate_resize_object_ptr(heap, ZK_AHMAD_SCRATCH_NAMES[INIT_DSIG_DEPS], at, items, 1, array, at);
    if (__atomic_load_n(&hints[INIT_DSIG_DEPS], __ATOMIC_RELAXED) != at)
      __atomic_store_n(&hints[INIT_DSIG_DEPS], at, __ATOMIC_RELAXED);
  }
  Vc(TAU, 5);
  M(MAT_STIFF, 5, 5);
  RMO& F = scratch<RMO>(heap, hints[DEFORMATION_GRADIENT], ZK_AHMAD_SCRATCH_NAMES[DEFORMATION_GRADIENT], 3, 3);
  F.zero();
  // The identity stands for no deformation, the starting value before displacements are applied.
  for (int i = 1; i <= 3; ++i) F(i, i) = 1.0;
}

template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::calculate_element(ZKElementGroup* group, ZKElement* element,
                                                       ZKGlobalVector* displacements, unsigned request) {
  // Integrates the element in one pass over points and layers: geometry and transformations first,
  // then forces, stiffness and mass per layer, and last the change from shell to node unknowns.
  // Requests for recovery, or without point work, coordinates or average axes, leave at once.
  if ((request & zk_request::RECOVERY) != 0) return;
  const ZKElementRequest req(request);
  if (!req.any(zk_request::kPointWork | zk_request::IP_COORDS | zk_request::AVERAGE_TRANSFORMATION)) return;
  ZKFEModel* model = current_model();
  ZKLayeredShellGeometry* g = shell_geometry(model, group);
  const CString label = element->label(model, group);
  ZKGroupTmpHeap& heap = thread_heap();
  const int d = kDofs, n = kShellNodes;
  auto M = [&](Hint h, int r, int c) -> RMO& { return scratch<RMO>(heap, hints[h], ZK_AHMAD_SCRATCH_NAMES[h], r, c); };
  RMO& coords = M(ELEMENT_COORDS, 3, 8);
  RMO& shape = M(IP_SHAPE, 3, 9);
  RMO& pos = M(POSGP, 5, 1);
  RMO& weights = M(WEIGP, 5, 1);
  set_ahmad_gauss_points(A, &pos(1, 1), &weights(1, 1));
  const int L = layer_count(*g);
  // The layer description points into the arrays of the geometry and copies nothing, so resizing
  // those arrays during the loops would leave the pointers dangling. A count of zero gives a null
  // pointer, since an empty array has no element 1.
  zk_ahmad::AhmadLayers layers;
  layers.nl = g->solid_thicknesses.GetSize();
  layers.t = layers.nl > 0 ? &g->solid_thicknesses(1) : nullptr;
  layers.ns = g->rfc_thicknesses.GetSize();
  layers.further_t = layers.ns > 0 ? &g->rfc_thicknesses(1) : nullptr;
  layers.further_pos = layers.ns > 0 ? &g->rfc_positions(1) : nullptr;

  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    // The coordinates live in the element's own data list instead of the thread's heap, so they
    // outlast this call. An array from an earlier call is found by name, resized and cleared,
    // because the loops below add to it.
    int at = -1;
    get_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1, 0);
    if (ip_coords == nullptr) allocate_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1);
    ip_coords->SetSize(3, A * A * L);
    ip_coords->zero();
    for (int i = 1; i <= A; ++i)
      for (int j = 1; j <= A; ++j) {
        calculate_ahmad_shape_functions(&shape(1, 1), pos(i, 1), pos(j, 1));
        for (int h = 1; h <= L; ++h) {
          double zeta = 0.0, t = 0.0;
          layers.layer(h, zeta, t);
          // With A = 3 and L = 4, the point i = 2, j = 1, h = 2 gets (3 + 0) * 4 + 2 = 14.
          // get_mater_ip_prop_id undoes this numbering to find the layer, so the two must agree.
          const int ip = ((i - 1) * A + (j - 1)) * L + h;
          // zeta blends the two faces: 1 gives the first face, -1 the second and 0 the middle.
          // Eight nodes describe the geometry here even when the element has a centre pair.
          for (int k = 1; k <= 8; ++k)
            for (int c = 1; c <= 3; ++c)
              (*ip_coords)(c, ip) += 0.5 * shape(1, k) *
                                     ((1.0 + zeta) * zk_ideal::node_coord(model, element, first_face_nodes(k), c) +
                                      (1.0 - zeta) * zk_ideal::node_coord(model, element, second_face_nodes(k), c));
        }
      }
    if (request == zk_request::IP_COORDS) return;
  }

  RMO& X = M(COORD, 9, 8);
  RMO& R = M(REF_COORD, 9, 8);
  RMO& frames = M(DICOS, 3, 27);
  RMO& work = M(WORMX, 3, kWork);
  RMO& thick = M(THICK, 9, 1);
  RMO& axes = M(COORDS_TRANSF_L2G, 3, 3);
  thread_local RCV thickness;
  // The vector is kept between calls on the same thread; the size test avoids a new allocation,
  // and the contents are left over from the previous element until the next call fills them.
  if (thickness.rows() != 9) thickness.SetSize(9, 1);
  // The average axes need only the node geometry, so this request ends before displacements,
  // material points or integration.
  if (req.average_transformation) {
    calculate_aver_elem_G2L_node_transf_matrix(element, g, n, X, R, frames, work, thickness, axes, coords);
    return;
  }
  thread_local AO_RM<RM> local_to_global, global_to_local;
  calculate_elem_local_coords_and_transf_matrices(element, g, n, X, R, frames, work, thickness, axes,
                                                  M(DOFS_N2L, 5, 5), M(DOFS_N2G, 6, 5), M(DOFS_L2N, 5, 5),
                                                  M(DOFS_G2N, 5, 6), local_to_global, global_to_local, coords);
  for (int k = 1; k <= 9; ++k) thick(k, 1) = thickness(k);
  RMO& u = M(ELEM_DISPLS, d, 1);
  u.zero();
  thread_local RCV five, six, node_work, uv;
  if (five.rows() != 5) five.SetSize(5, 1);
  if (six.rows() != 6) six.SetSize(6, 1);
  if (uv.rows() != d) uv.SetSize(d, 1);
  // The node values are read without resizing: room for every translation of a node.
  if (node_work.rows() < 6) node_work.SetSize(6, 1);
  // Without a displacement vector, or with an empty one, the element is treated as undisplaced.
  uv.zero();
  if (displacements != nullptr && displacements->get_total_number_of_dofs() > 0)
    get_local_elem_variables(*displacements, element, global_to_local, five, six, node_work, uv);
  for (int i = 1; i <= d; ++i) u(i, 1) = uv(i);

  if (element->element_state() == nullptr) create_element_state(group, element, 0);
  // Stresses can be asked for without nodal forces: forces switches on the stress calculation,
  // while F and its flag in the call below follow req.forces.
  const bool stiffness = req.stiffness, mass = req.mass, forces = req.stress;
  RMO* K = stiffness ? &M(LOCAL_STIFF, d, d) : nullptr;
  RMO* Mm = mass ? &M(LOCAL_MASS, d, d) : nullptr;
  RMO* Mip = mass ? &M(LOCAL_MASS_AT_IP, d, d) : nullptr;
  RMO* U = mass ? &M(U_MATRIX, 3, d) : nullptr;
  RCVO* F =
      req.forces ? &scratch<RCVO>(heap, hints[LOCAL_FORCES], ZK_AHMAD_SCRATCH_NAMES[LOCAL_FORCES], d, 1) : nullptr;
  // These three collect sums over the points and are cleared once. The mass of a single point,
  // Mip, is cleared inside the loop instead.
  if (K != nullptr) K->zero();
  if (Mm != nullptr) Mm->zero();
  if (F != nullptr) F->zero();
  RMO& Bm = M(BMATX, 5, 45);
  RMO& Gm = M(GMATX, 2, 45);
  RMO& S = M(BDUMY, 8, d);
  thread_local RCV eps, deps, tau;
  if (eps.rows() != 5) eps.SetSize(5, 1), deps.SetSize(5, 1), tau.SetSize(5, 1);
  thread_local RM D;
  if (D.rows() != 5 || D.columns() != 5) D.SetSize(5, 5);
  // Only nonlinear types hand a deformation gradient to the internal forces; linear ones pass
  // null.
  RM* Fgrad = linearity != ZK_ELTYPE_LINEAR ? &M(DEFORMATION_GRADIENT, 3, 3) : nullptr;

  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *xe = nullptr, *ye = nullptr, *ze = nullptr;
  const int use_ref = static_cast<int>(g->use_user_ref_v1(head, tail, vector, xe, ye, ze));
  const double tiny = model->get_negligible_absolute_size_error(0.0);
  const double factor = model->element_load_factor;
  const unsigned kind = static_cast<unsigned>(model->arc_length.options) & 0xC000u;
  const int nonlinear = linearity != ZK_ELTYPE_LINEAR ? linearity : 0;
  double volume = 0.0;
  SteelLayers steel(*g);
  double nodal_thick[8];
  for (int k = 1; k <= 8; ++k) nodal_thick[k - 1] = thick(k, 1);
  for (int i = 1; i <= A; ++i)
    for (int j = 1; j <= A; ++j) {
      // Depends on the position in the plane but not on the layer, so it runs once before the
      // layer loop.
      steel.scale(pos(i, 1), pos(j, 1), nodal_thick);
      for (int h = 1; h <= L; ++h) {
        const int ip = ((i - 1) * A + (j - 1)) * L + h;
        double di = 0.0, det = 0.0, dV = 0.0;
        // Leaves the shape functions in shape, the strain rows in Bm and the volume share of the
        // point in dV; the steps below rely on all three, so this call has to come first.
        calculate_ahmad_b_matrix(&shape(1, 1), &X(1, 1), &R(1, 1), use_ref, &frames(1, 1), 9, d, A, B, n,
                                 &pos(1, 1), &weights(1, 1), layers, &thick(1, 1), &work(1, 1), di, det, &Bm(1, 1),
                                 &Gm(1, 1), dV, i, j, h, &S(1, 1), label.GetString());
        // det has the size of a volume, so it is compared with the cube of a length tolerance. A
        // smaller or negative value throws, unless ZK_IGNORE_NEGATIVE_JACOBIAN is set: then the
        // error is only reported, and the calculation goes on with the dV just obtained.
        if (det < tiny * tiny * tiny) {
          const CString value = zkreal_to_zkstring(det, 0, 0);
          if ((processing_flags & ZK_IGNORE_NEGATIVE_JACOBIAN) == 0) throw_zk(ZKFEModelExc, 311, value, label);
          ZKFEModelExc* x = new_zk(ZKFEModelExc, 311, value, label);
          x->ReportError();
          x->Delete();
        }
        volume += dV;
        zk_ahmad::AhmadLayerPoint p;
        p.type = this, p.element = element, p.group = group, p.model = model, p.ip = ip, p.layers = &layers;
        p.layer_selection = static_cast<unsigned>(processing_flags) &
                            (ZK_INITIAL_STRAIN_ONLY_INTO_SOLID | ZK_INITIAL_STRAIN_ONLY_INTO_REINF);
        // The material calls change B with the deflection terms; each contribution starts
        // from the strain rows of the point.
        double Bsave[5 * zk_ahmad::kMaxDofs];
        // The copy is needed only when both parts are computed, because the stiffness follows the
        // forces at the same point and would otherwise start from the changed rows.
        if (forces && stiffness) std::memcpy(Bsave, &Bm(1, 1), sizeof(Bsave));
        if (forces)
          add_ahmad_internal_forces_at_point(p, factor, &Bm(1, 1), &Gm(1, 1), eps, deps, tau, &u(1, 1), d, dV,
                                             nonlinear, req.commit ? 1 : 0, req.forces ? 1 : 0, Fgrad,
                                             F != nullptr ? &(*F)(1, 1) : nullptr);
        if (forces && stiffness) std::memcpy(&Bm(1, 1), Bsave, sizeof(Bsave));
        if (stiffness)
          add_ahmad_stiffness_at_point(p, -factor, &Bm(1, 1), &Gm(1, 1), D, eps, deps, tau, &u(1, 1), d, dV,
                                       nonlinear, kind, &(*K)(1, 1));
        if (mass) {
          int m = 0;
          get_mater_ip_prop_id(ip, group, element, m);
          ZKMaterial* material = m != 0 ? model->get_material_ptr(m) : nullptr;
          // Mass is the last step for a layer, so continue drops only the mass of this point and
          // keeps its forces and stiffness.
          if (material == nullptr) continue;
          auto* state = dynamic_cast<ZKElementState*>(element->element_state());
          thread_local ZKMaterPoint no_point;
          ZKMaterPoint* point = state != nullptr ? state->get_mater_point(ip) : nullptr;
          // Where the element has no material point with this number, the density is evaluated
          // with a default one.
          const double rho = material->get_weight_density(point != nullptr ? *point : no_point);
          double zeta = 0.0, t = 0.0;
          layers.layer(h, zeta, t);
          U->zero();
          for (int k = 1; k <= n; ++k) {
            // U gives the displacement at depth zeta from the five unknowns of each node: N for
            // the translations, and for the rotations N times the distance from the mid-surface,
            // along the first node axis and against the second. N = 0.25, thickness 0.2 and zeta =
            // 0.5 give c = 0.0125; node 2 fills columns 6 to 10.
            const double N = shape(1, k), c = N * thick(k, 1) * zeta * 0.5;
            for (int r = 1; r <= 3; ++r) {
              (*U)(r, 5 * (k - 1) + r) = N;
              (*U)(r, 5 * (k - 1) + 4) = c * frames(r, 3 * (k - 1) + 1);
              (*U)(r, 5 * (k - 1) + 5) = -c * frames(r, 3 * (k - 1) + 2);
            }
          }
          Mip->zero();
          calculate_elem_mass(*U, rho * dV, *Mip, *Mm);
        }
      }
    }
  if (req.point_work) element->set_volume(volume);
  const int nodes = number_of_nodes;
  if (req.deliver_stiffness) {
    // The upper triangle is copied to the lower one, so whatever the points left below the
    // diagonal is overwritten. This must come before the transformation, which is given the whole
    // matrix.
    for (int c = 1; c <= d; ++c)
      for (int r = c + 1; r <= d; ++r) (*K)(r, c) = (*K)(c, r);
    // Turns the five unknowns of each shell node into those of the two face nodes, using the node
    // lists and the pair signs. The group result slots are 1 for stiffness, 2 for mass and 3 for
    // forces.
    ZKElementTransform<3, 3, 5, 6>::matrix_at_node(nodes, element, group_result<RMO>(heap, 1), *K, M(SUB_NN, 5, 5),
                                                   M(SUB_NG, 5, 6), M(SUB_LG, 5, 6), M(SUB_GL, 6, 5),
                                                   M(SUB_GG, 6, 6), &global_to_local, first_face_nodes,
                                                   second_face_nodes, node_pair_signs);
  }
  if (req.deliver_mass)
    ZKElementTransform<3, 3, 5, 6>::matrix_at_node(nodes, element, group_result<RMO>(heap, 2), *Mm,
                                                   M(SUB_NN, 5, 5), M(SUB_NG, 5, 6), M(SUB_LG, 5, 6),
                                                   M(SUB_GL, 6, 5), M(SUB_GG, 6, 6), &global_to_local,
                                                   first_face_nodes, second_face_nodes, node_pair_signs);
  if (req.forces) {
    thread_local RCV b5, b6;
    if (b5.rows() != 5) b5.SetSize(5, 1), b6.SetSize(6, 1);
    thread_local RCV f;
    if (f.rows() != d) f.SetSize(d, 1);
    for (int i = 1; i <= d; ++i) f(i) = (*F)(i, 1);
    ZKElementTransform<3, 3, 5, 6>::vector_at_node(nodes, element, group_result<RCVO>(heap, 3), f, b5, b6,
                                                   M(SUB_LG, 5, 6), &global_to_local, first_face_nodes,
                                                   second_face_nodes, node_pair_signs);
  }
}

// ---- preparation: node layout and the pair constraints ----

namespace {

// prepare_calculation finds the map under this name in the heap of the model, so the shell types
// that use the name share one map.
constexpr const char* kFixedMapName = "FIXED_AHMAD_6TH_DOF_NODE_MAP";

constexpr const char* kConstraintCaseName =
    "Ahmad shell nodal complex constraints: 6th global dofs (+ for Heterosis elem. u,v,w in the centre)";

// Prefers the reference coordinates when asked and when they exist for this node and component,
// and falls back to the current ones. A node or component out of range counts as 0 and raises no
// error.
double current_or_reference(ZKFEModel* model, int node, int c, bool reference) {
  if (reference && node >= 1 && node <= model->reference_nodes.GetSize() &&
      c <= model->reference_nodes(node).coords.rows())
    return model->reference_nodes(node).coords(c);
  if (node < 1 || node > model->nodes.GetSize()) return 0.0;
  const RCV& x = model->nodes(node).coords;
  return c <= x.rows() ? x(c) : 0.0;
}

}  // namespace

template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::preset_finite_element(unsigned) {
  // Sets aside one load case per type for the pair constraints. An id that is already there ends
  // the call, so repeated calls do not create more cases.
  if (static_cast<int>(constraint_load_case) != 0) return;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  const int next = constraint_load_case.generate_next_ref_id();
  constraint_load_case.set_ref_id(next, -1);
  const int p = std::abs(static_cast<int>(constraint_load_case));
  if (p < 1 || p > model->load_cases.GetSize()) return;
  ZKLoadCase& load_case = model->load_cases(p);
  // Clearing comes before the id and the name are assigned, so that it cannot remove them.
  load_case.delete_contents();
  load_case.load_case_id = constraint_load_case;
  load_case.load_case_id.data_available();
  load_case.name = kConstraintCaseName;
}

// The two face centres of a nine-node element: new nodes at the means of the eight nodes
// of each face, kept out of the nodal results like the cut mid-thickness nodes.
template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::add_centre_nodes(ZKFEModel* model, ZKElement& element) {
  // The arrays belong to the type, so the first element widens them for all others. The centre
  // pair follows the pattern of the other pairs: three local unknowns on one node and two on the
  // other.
  if (number_of_nodes != 18) {
    number_of_nodes = 18;
    node_dofs.SetSize(18, -1);
    node_local_dofs.SetSize(18, -1);
    node_dofs(17) = node_dofs(18) = 7u;
    node_local_dofs(17) = 7u;
    node_local_dofs(18) = 3u;
  }
  static const int kFaces[2][8] = {{1, 2, 3, 4, 9, 10, 11, 12}, {5, 6, 7, 8, 13, 14, 15, 16}};
  int created[2] = {0, 0};
  for (int f = 0; f < 2; ++f) {
    double x[3] = {0.0, 0.0, 0.0};
    for (int k : kFaces[f])
      for (int c = 1; c <= 3; ++c) x[c - 1] += zk_ideal::node_coord(model, &element, k, c) / 8.0;
    const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
    ZKNode work;
    // get_id may give a value below 1 for the new reference id; its sign is then turned before it
    // is stored with the node.
    const int found = work.node_id.get_id(ref, -1);
    work.node_id.set_ref_id(ref, found < 1 ? -found : found);
    const int d = std::max(3, work.coords.rows());
    work.coords.resize(d);
    work.coords.zero();
    for (int c = 1; c <= 3; ++c) work.coords(c) = x[c - 1];
    // The same status bit that prepare_calculation sets on the mid-thickness nodes it drops.
    work.status = 2;
    work.node_id.data_available();
    const int p = std::abs(static_cast<int>(work.node_id));
    // The node is written to the current and the reference array at the same index, because
    // prepare_calculation reads either one. Growing the arrays may move them, so do not hold
    // references to nodes across this call.
    if (p > model->nodes.GetSize()) model->nodes.SetSize(p, -1);
    model->nodes(p) = work;
    if (p > model->reference_nodes.GetSize()) model->reference_nodes.SetSize(p, -1);
    model->reference_nodes(p) = work;
    created[f] = p;
  }
  // The length 18 also marks the element as done: a later preparation skips it and makes no second
  // pair of centres.
  element.incidences.SetSize(18, -1);
  element.incidences(17).attach_id(created[0]);
  element.incidences(18).attach_id(created[1]);
}

// The heterosis centre carries rotations only: its mean translation P (u_F + u_G) / 2 = 0
// (P = V1 V1^T + V2 V2^T + V3 V3^T) and no stretch, (u_F - u_G) . V3 / V3_d = 0, solved
// for x = (u_F,d, u_G,1, u_G,2, u_G,3) in terms of the two other dofs of F.
template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::add_heterosis_centre_supports(ZKLoadCase& load_case, int lc, int F, int G, int d,
                                                                   const double* VN) {
  const double* v[3] = {VN, VN + 3, VN + 6};
  double P[3][3];
  // For orthonormal axes P is the identity, and the first three equations then say that the
  // translations of the two nodes are opposite.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) P[i][j] = v[0][i] * v[0][j] + v[1][i] * v[1][j] + v[2][i] * v[2][j];
  // Rows: the four equations; columns: u_F,1..3, u_G,1..3.
  double E[4][6] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) E[i][j] = E[i][j + 3] = 0.5 * P[i][j];
  // The divisor is the dominant component of V3. The caller has already refused d = 0, so it is
  // not zero here.
  for (int j = 0; j < 3; ++j) E[3][j] = v[2][j] / v[2][d - 1], E[3][j + 3] = -v[2][j] / v[2][d - 1];
  // Column numbers of the four unknowns to solve for; with d = 3 they are 2, 3, 4, 5, and the
  // remaining columns 0 and 1 become the masters.
  const int xcol[4] = {d - 1, 3, 4, 5};
  int ycol[2], m = 0;
  for (int j = 0; j < 3; ++j)
    if (j != d - 1) ycol[m++] = j;
  // [M | R] reduced to [I | M^-1 R] by elimination with partial pivoting.
  double W[4][6];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) W[r][c] = E[r][xcol[c]];
    W[r][4] = E[r][ycol[0]], W[r][5] = E[r][ycol[1]];
  }
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(W[r][c]) > std::fabs(W[p][c])) p = r;
    // Written as a negated comparison so that a NaN pivot is rejected as well as a tiny one.
    if (!(std::fabs(W[p][c]) > 1e-12)) throw_zk(ZKException, 303, "0");
    for (int q = 0; q < 6; ++q) std::swap(W[c][q], W[p][q]);
    // The pivot, and f further down, are copied first, because the loops overwrite the very
    // entries they are taken from.
    const double pivot = W[c][c];
    for (int q = 0; q < 6; ++q) W[c][q] /= pivot;
    for (int r = 0; r < 4; ++r) {
      if (r == c || W[r][c] == 0.0) continue;
      const double f = W[r][c];
      for (int q = 0; q < 6; ++q) W[r][q] -= f * W[c][q];
    }
  }
  // After the elimination, row r reads x_r + W[r][4] y_0 + W[r][5] y_1 = 0, hence the minus in the
  // coefficients. For V3 = (0,0,1) and d = 3 the second row gives u_G,1 = -u_F,1, while u_F,3 and
  // u_G,3 get zero coefficients and are held at 0.
  const int slave_node[4] = {F, G, G, G}, slave_dof[4] = {d, 1, 2, 3};
  for (int r = 0; r < 4; ++r) {
    auto* support = new ZKComplexNodeSupport();
    ZKLhsBC& bc = support->constraint;
    bc.load_case = lc;
    bc.value = 0.0;
    bc.slave_nodes.SetSize(1, -1);
    bc.slave_nodes(1).attach_id(slave_node[r]);
    bc.slave_dofs.SetSize(1, -1);
    bc.slave_dofs(1) = slave_dof[r];
    bc.master_nodes.SetSize(2, -1);
    bc.master_dofs.SetSize(2, -1);
    bc.master_coefficients.SetSize(2, -1);
    for (int q = 0; q < 2; ++q) {
      bc.master_nodes(q + 1).attach_id(F);
      bc.master_dofs(q + 1) = ycol[q] + 1;
      bc.master_coefficients(q + 1) = -W[r][4 + q];
    }
    load_case.append_support(support);
    bc.id = support->id;
  }
}

// Brings the elements of this type into their final node layout and ties each pair of face nodes
// along the director. Within a group the order is fixed: reorient 20-node bricks, cut them to 16
// nodes, add centre nodes, then constrain the pairs, which relies on the face node lists fitting
// the incidences.
template <int Ideal, int A, int B, int V>
int ZKAhmadElement<Ideal, A, B, V>::prepare_calculation(ZKFEModel* model, int id) {
  const int lc = std::abs(static_cast<int>(constraint_load_case));
  ZKLoadCase* load_case = lc >= 1 && lc <= model->load_cases.GetSize() ? &model->load_cases(lc) : nullptr;
  // Pairs already tied by the shell types of the model, one bit per node (internal index
  // of the face-B node), kept with the model; it only ever grows.
  AB_UM<int, int>* map = nullptr;
  int map_at = -1;
  get_object_ptr(model->global_data_heap, kFixedMapName, map_at, map, -1, 0);
  if (map == nullptr) allocate_object_ptr(model->global_data_heap, kFixedMapName, map_at, map, -1);
  auto fit_map = [&]() {
    // Node numbers run from 1 to the node count, so the highest word is count / 32 + 1. New words
    // are cleared because a stray bit would leave a pair untied. The lambda runs again before each
    // access, as centre nodes may have enlarged the model.
    const int words = model->nodes.GetSize() / 32 + 1, old = map->GetSize();
    if (old >= words) return;
    map->SetSize(words, -1);
    for (int w = old + 1; w <= words; ++w) (*map)(w) = 0;
  };
  fit_map();
  // Returns the earlier state of the mark and sets it only on demand. Node 70 lies in word 70 / 32
  // + 1 = 3 at bit 6. Numbers outside the model count as unmarked.
  auto bit = [&](int node, bool set) {
    if (node < 1 || node > model->nodes.GetSize()) return false;
    fit_map();
    int& word = (*map)(node / 32 + 1);
    const unsigned mask = 1u << (node % 32);
    const bool was = (static_cast<unsigned>(word) & mask) != 0;
    if (set) word = static_cast<int>(static_cast<unsigned>(word) | mask);
    return was;
  };
  if (load_case != nullptr) {
    // A new preparation ties this type's pairs again: their marks go with their supports.
    for (int k = 1; k <= load_case->supports.GetSize(); ++k) {
      auto* support = dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(load_case->supports(k)));
      if (support == nullptr || support->constraint.slave_nodes.GetSize() < 1) continue;
      // The mark is found through the slave node, which for an ordinary pair is the face-B node
      // marked when its support was made. This has to run before the supports are removed.
      const int node = static_cast<int>(support->constraint.slave_nodes(1));
      if (node < 1 || node > model->nodes.GetSize()) continue;
      fit_map();
      int& word = (*map)(node / 32 + 1);
      word = static_cast<int>(static_cast<unsigned>(word) & ~(1u << (node % 32)));
    }
    // Only the supports and loads go: the name and the id of the case stay.
    load_case->supports.RemoveAll();
    load_case->loads.RemoveAll();
  }
  // Linear types take the directors from the reference coordinates, the others from the current
  // ones.
  const bool reference = linearity == ZK_ELTYPE_LINEAR;
  for (int gi = 1; gi <= model->element_groups.GetSize(); ++gi) {
    ZKElementGroup& group = model->element_groups(gi);
    // With id 0 the groups are found by the type object itself, otherwise by their element type
    // number.
    const bool mine = id == 0 ? group.get_element_type(model) == this : static_cast<int>(group.element_type) == id;
    if (!mine) continue;
    ZKLayeredShellGeometry* g = shell_geometry(model, &group);
    // The nodes of the geometry's INTERFACE list: their pairs are tied by others.
    std::vector<int> interface_nodes;
    if (!g->interface_nodes.IsEmpty()) {
      int index = 0;
      auto* ids = dynamic_cast<AB_UM<int, int>*>(
          get_object_ptr(model->constraint_heap, g->interface_nodes.GetString(), index, -1, 0));
      for (int k = 1; ids != nullptr && k <= ids->GetSize(); ++k) {
        // The listed ids are turned into internal indices, to be compared with G below; entries
        // without a positive index are dropped.
        const int p = model->nodes_smart_ids_map.get_id((*ids)(k), -1, 1);
        if (p > 0) interface_nodes.push_back(p);
      }
    }
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      // Only elements with 20 nodes are converted. After the cut to 16 the test fails, so a
      // repeated preparation neither turns nor cuts an element again.
      if (element.incidences.GetSize() != 20) continue;
      if (g->depth_detection != 0) {
        AB_UM<double, double> v;
        g->get_detect_depth_vector(model, &element, v);
        int h = 1;
        // A negative setting is the orientation itself, -3 meaning h = 3; a positive one asks for
        // detection from the eight corners and, when it has three components, the direction v.
        if (g->depth_detection < 1) {
          h = -g->depth_detection;
        } else {
          double x[8][3];
          for (int k = 1; k <= 8; ++k)
            for (int c = 1; c <= 3; ++c) x[k - 1][c - 1] = zk_ideal::node_coord(model, &element, k, c);
          h = zk_ahmad::detect_brick_orientation(x, v.GetSize() >= 3 ? &v(1) : nullptr);
        }
        // Orientation 1 needs no change, so just 2 to 6 lead to a new node order. The old ids are
        // copied out first, because the new order is written back into the same incidences.
        if (h >= 2 && h <= 6) {
          SId<int, int, ZKNode> old_nodes[20], new_nodes[20];
          for (int k = 0; k < 20; ++k) old_nodes[k] = element.incidences(k + 1);
          zk_ahmad::reorient_brick_nodes(h, old_nodes, new_nodes, 20);
          for (int k = 0; k < 20; ++k) element.incidences(k + 1) = new_nodes[k];
        }
      }
      // The mid-thickness nodes leave the element.
      for (int k = 17; k <= 20; ++k) {
        const int node = static_cast<int>(element.incidences(k));
        // This has to happen before SetSize cuts the list, which would lose the four node numbers.
        // The nodes stay in the model and only get the status bit.
        if (node >= 1 && node <= model->nodes.GetSize()) model->nodes(node).status |= 2;
      }
      element.incidences.SetSize(16, -1);
    }
    if (kShellNodes == 9)
      for (int e = 1; e <= group.elements.GetSize(); ++e) {
        ZKElement& element = group.elements(e);
        if (element.incidences.GetSize() == 18) continue;
        // A length other than 16 or 18 is an error while the type still has 16 nodes; once the
        // type has 18, such an element is passed over.
        if (element.incidences.GetSize() != 16) {
          if (number_of_nodes != 18) throw_zk(ZKException, 303, "0");
          continue;
        }
        add_centre_nodes(model, element);
      }
    int head = 0, tail = 0;
    AB_UM<double, double>* vector = nullptr;
    CString *xe = nullptr, *ye = nullptr, *ze = nullptr;
    const int mode = static_cast<int>(g->use_user_ref_v1(head, tail, vector, xe, ye, ze));
    const int head_index = head, tail_index = tail;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      const CString label = element.label(model, &group);
      const int pairs = std::min(kShellNodes, element.incidences.GetSize() / 2);
      // The reference formulas, at the mean of the element's reference coordinates.
      double formulas[3] = {0.0, 0.0, 0.0};
      if (mode == 3) {
        double at[3] = {0.0, 0.0, 0.0};
        const int count = std::min(number_of_nodes, element.incidences.GetSize());
        // Dividing each term by count gives the mean directly. The formulas are evaluated once per
        // element, so all its pairs share the result.
        for (int i = 1; i <= count; ++i)
          for (int c = 1; c <= 3; ++c)
            at[c - 1] += current_or_reference(model, static_cast<int>(element.incidences(i)), c, true) / count;
        zk_ideal::user_reference(model, &element, at, formulas);
      }
      for (int k = 1; k <= pairs; ++k) {
        const int F = static_cast<int>(element.incidences(first_face_nodes(k)));
        const int G = static_cast<int>(element.incidences(second_face_nodes(k)));
        if (G < 1 || G > model->nodes.GetSize()) continue;
        // Neighbouring elements share face nodes, so the same pair can turn up several times; a
        // second support would tie it twice.
        if (bit(G, false)) continue;
        if (std::find(interface_nodes.begin(), interface_nodes.end(), G) != interface_nodes.end()) continue;
        // The constraint is written in the global components of u_G, so a face-B node with any of
        // the low 24 local_dofs bits set is refused.
        if ((model->nodes(G).local_dofs & 0xFFFFFFu) != 0) throw_zk(ZKException, 303, "0");
        // Both arrays have four entries per node and use three: F at 0 to 2, G at 4 to 6. The
        // others stay zero.
        double X[8] = {}, R[8] = {};
        for (int c = 1; c <= 3; ++c) {
          X[c - 1] = current_or_reference(model, F, c, reference);
          X[c + 3] = current_or_reference(model, G, c, reference);
          // The reference comes from two nodes in mode 1, a vector in mode 2 and the formulas in
          // mode 3; the last two leave the second half of R zero. Other modes use the pair's own
          // reference coordinates.
          switch (mode) {
            case 1:
              R[c - 1] = current_or_reference(model, head_index, c, true);
              R[c + 3] = current_or_reference(model, tail_index, c, true);
              break;
            case 2:
              R[c - 1] = vector != nullptr && vector->GetSize() >= c ? (*vector)(c) : 0.0;
              break;
            case 3:
              R[c - 1] = formulas[c - 1];
              break;
            default:
              R[c - 1] = current_or_reference(model, F, c, true);
              R[c + 3] = current_or_reference(model, G, c, true);
              break;
          }
        }
        // A user reference counts only when it is complete: both nodes given, or a vector of
        // exactly three components, or formulas. Otherwise WORKS is told 0.
        const int user = (mode == 1 && head_index > 0 && tail_index > 0) ||
                                 (mode == 2 && vector != nullptr && vector->GetSize() == 3) || mode == 3
                             ? 1
                             : 0;
        double VN[9] = {}, T[1] = {}, WK[3 * 8] = {}, s1 = 0.0, s2 = 0.0;
        ZKCppAhmadElementIdeal::WORKS(X, R, user, VN, T, 1, 1, 3, WK, s1, s2, label.GetString(),
                                      static_cast<uint64_t>(label.GetLength()));
        // V3 is divided by its component d below, so the largest one is chosen. 0 means that none
        // is large enough, and the element is reported by its number.
        const int d = zk_ahmad::dominant_director_axis(VN, VN + 3);
        if (d == 0)
          throw_zk(ZKFEModelExc, 301, "orientation in shell element ",
                   zkint_to_zkstring(element.element_id.get_ref_id(), 0), label);
        const double* V3 = VN + 6;
        // Stands after the orientation test, so that a bad pair is reported even when the type has
        // no load case.
        if (load_case == nullptr) continue;
        if (V == 2 && k == 9) {
          add_heterosis_centre_supports(*load_case, lc, F, G, d, VN);
          bit(G, true);
          continue;
        }
        // V3 . (u_G - u_F) = 0 solved for the dominant component of u_G.
        auto* support = new ZKComplexNodeSupport();
        ZKLhsBC& bc = support->constraint;
        bc.load_case = lc;
        bc.value = 0.0;
        bc.slave_nodes.SetSize(1, -1);
        bc.slave_nodes(1).attach_id(G);
        bc.slave_dofs.SetSize(1, -1);
        bc.slave_dofs(1) = d;
        // Five masters: three dofs of F and the two other dofs of G. For V3 = (0.6, 0, 0.8) the
        // slave is d = 3, and u_G,3 = 0.75 u_F,1 + 0 u_F,2 + u_F,3 - 0.75 u_G,1 - 0 u_G,2.
        bc.master_nodes.SetSize(5, -1);
        bc.master_dofs.SetSize(5, -1);
        bc.master_coefficients.SetSize(5, -1);
        int m = 0;
        for (int c = 1; c <= 3; ++c) {
          ++m;
          bc.master_nodes(m).attach_id(F);
          bc.master_dofs(m) = c;
          bc.master_coefficients(m) = V3[c - 1] / V3[d - 1];
        }
        for (int c = 1; c <= 3; ++c) {
          if (c == d) continue;
          ++m;
          bc.master_nodes(m).attach_id(G);
          bc.master_dofs(m) = c;
          bc.master_coefficients(m) = -V3[c - 1] / V3[d - 1];
        }
        load_case->append_support(support);
        bc.id = support->id;
        // The mark makes later elements, and other shell types that share the map, skip this pair.
        bit(G, true);
      }
    }
  }
  return static_cast<int>(constraint_load_case);
}

// ---- element loads ----


template <int Ideal, int A, int B, int V>
void ZKAhmadElement<Ideal, A, B, V>::add_element_load_to_rhs_bcs(int no_assembly, ZKElementGroup* group,
                                                                 ZKElement* element, ZKGlobalVector* rhs,
                                                                 double factor, int initial_strains, int body_loads,
                                                                 int a8, int a9) {
  // Collects body loads, initial strains, temperature and initial stresses over the same points as
  // calculate_element, changes the sum to node unknowns and adds it to the right-hand side. An
  // element without load data ends the call here.
  if (element->data_list().GetSize() < 1) return;
  ZKFEModel* model = current_model();
  ZKLayeredShellGeometry* g = shell_geometry(model, group);
  const CString label = element->label(model, group);
  const int d = kDofs, n = kShellNodes, L = layer_count(*g);
  // The material points must exist before the loop, because the expansion coefficient is evaluated
  // at them and initial strains are passed over where there is none.
  if (element->element_state() == nullptr) create_element_state(group, element, 0);
  auto* state = dynamic_cast<ZKElementState*>(element->element_state());
  thread_local RMO X, R, frames, work, coords, axes, n2l, n2g, l2n, g2n, shape, Bm, Gm, S, D;
  thread_local RCV thickness, tau, eps, local, global, b5, b6;
  thread_local RM G56;
  thread_local AB_UM<double, double> dsig;
  thread_local AO_RM<RM> local_to_global, global_to_local;
  // Resizes only on a mismatch, so the thread's arrays are reused from element to element and may
  // hold old values; local and tau are therefore cleared explicitly.
  auto size = [](RM& m, int r, int c) {
    if (m.rows() != r || m.columns() != c) m.SetSize(r, c);
  };
  size(X, 9, 8), size(R, 9, 8), size(frames, 3, 27), size(work, 3, kWork), size(coords, 3, 8), size(axes, 3, 3);
  size(shape, 3, 9), size(Bm, 5, 45), size(Gm, 2, 45), size(S, 8, d), size(D, 5, 5), size(G56, 5, 6);
  size(thickness, 9, 1), size(tau, 5, 1), size(eps, 5, 1), size(local, d, 1), size(b5, 5, 1), size(b6, 6, 1);
  double pos[5], w[5];
  set_ahmad_gauss_points(A, pos, w);
  calculate_elem_local_coords_and_transf_matrices(element, g, n, X, R, frames, work, thickness, axes, n2l, n2g, l2n,
                                                  g2n, local_to_global, global_to_local, coords);
  double thick[9];
  for (int k = 1; k <= 9; ++k) thick[k - 1] = thickness(k);
  zk_ahmad::AhmadLayers layers;
  layers.nl = g->solid_thicknesses.GetSize();
  layers.t = layers.nl > 0 ? &g->solid_thicknesses(1) : nullptr;
  layers.ns = g->rfc_thicknesses.GetSize();
  layers.further_t = layers.ns > 0 ? &g->rfc_thicknesses(1) : nullptr;
  layers.further_pos = layers.ns > 0 ? &g->rfc_positions(1) : nullptr;
  int head = 0, tail = 0;
  AB_UM<double, double>* vector = nullptr;
  CString *xe = nullptr, *ye = nullptr, *ze = nullptr;
  const int use_ref = static_cast<int>(g->use_user_ref_v1(head, tail, vector, xe, ye, ze));
  local.zero();
  // A layer takes initial strains (stresses) unless only the other kind of layer is flagged.
  auto admitted = [&](int h, unsigned solid_flag, unsigned reinf_flag) {
    // With neither flag, or with both, every layer is admitted; with one flag, just its own kind.
    // Solid layers have the numbers 1 to layers.nl and the further ones follow.
    const bool solid_only = (processing_flags & solid_flag) != 0, reinf_only = (processing_flags & reinf_flag) != 0;
    if (!solid_only && !reinf_only) return true;
    return h <= layers.nl ? solid_only : reinf_only;
  };
  // added decides whether there is anything to transform. stresses stays true once set; since tau
  // is cleared for each layer, later layers without initial stresses then add zero.
  bool added = false, stresses = false;
  SteelLayers steel(*g);
  for (int i = 1; i <= A; ++i)
    for (int j = 1; j <= A; ++j) {
      steel.scale(pos[i - 1], pos[j - 1], thick);
      for (int h = 1; h <= L; ++h) {
        const int ip = ((i - 1) * A + (j - 1)) * L + h;
        tau.zero();
        int m = 0;
        get_mater_ip_prop_id(ip, group, element, m);
        ZKMaterial* material = m != 0 ? model->get_material_ptr(m) : nullptr;
        if (material == nullptr) continue;
        double di = 0.0, det = 0.0, dV = 0.0;
        calculate_ahmad_b_matrix(&shape(1, 1), &X(1, 1), &R(1, 1), use_ref, &frames(1, 1), 9, d, A, B, n, pos, w,
                                 layers, thick, &work(1, 1), di, det, &Bm(1, 1), &Gm(1, 1), dV, i, j, h, &S(1, 1),
                                 label.GetString());
        double zeta = 0.0, t = 0.0;
        layers.layer(h, zeta, t);
        if (body_loads != 0) {
          double f[3] = {0.0, 0.0, 0.0};
          if (add_elem_body_load(element, element->data_list(), factor, f) != 0) {
            add_ahmad_body_load_at_point(&local(1), f, &frames(1, 1), thick, n, pos, layers, i, j, h, dV);
            added = true;
          }
        }
        thread_local ZKMaterPoint no_point;
        ZKMaterPoint* point = state != nullptr ? state->get_mater_point(ip) : nullptr;
        if (initial_strains != 0 && point != nullptr &&
            admitted(h, ZK_INITIAL_STRAIN_ONLY_INTO_SOLID, ZK_INITIAL_STRAIN_ONLY_INTO_REINF)) {
          // The first row of shape is passed on as a 1 by 8 matrix: the values of the eight outer
          // nodes, without the centre.
          RM H(1, 8);
          for (int k = 1; k <= 8; ++k) H(1, k) = shape(1, k);
          if (add_stresses_from_initial_strains_and_temperature_load(
                  *material, *point, element->data_list(), element->total_data_list(), &H, zeta,
                  material->get_expansion_coeff(*point), D, eps, factor, ip, dsig, tau) != 0)
            stresses = true;
        }
        // Initial stresses go into the same tau as the initial strains, with the factor negated,
        // so both reach the forces in one step.
        if (body_loads != 0 && admitted(h, ZK_INITIAL_STRESS_ONLY_INTO_SOLID, ZK_INITIAL_STRESS_ONLY_INTO_REINF) &&
            add_initial_stresses(element->data_list(), -factor, ip, dsig, tau) != 0)
          stresses = true;
        if (stresses) {
          double sigma[5];
          for (int c = 1; c <= 5; ++c) sigma[c - 1] = tau(c);
          add_ahmad_initial_stress_forces(&local(1), 5, d, sigma, dV, &Bm(1, 1));
          added = true;
        }
      }
    }
  if (added) {
    ZKElementTransform<3, 3, 5, 6>::vector_at_node(number_of_nodes, element, global, local, b5, b6, G56,
                                                   &global_to_local, first_face_nodes, second_face_nodes,
                                                   node_pair_signs);
    if (body_loads != 0)
      for (int k = 1; k <= element->data_list().GetSize(); ++k) {
        auto* load = dynamic_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(element->data_list().GetAtF(k)));
        if (load != nullptr)
          load->add_element_mnode_body_load_to_rhs_bcs(this, element, local, global, factor, a8, a9);
      }
    // A nonzero no_assembly leaves the result in the thread's vector only. Otherwise, when no
    // right-hand side is given, the forces go to the external loads of the model.
    if (no_assembly == 0) {
      if (rhs != nullptr)
        rhs->add_element_vector(static_cast<int>(group->group_id), element_index_of(group, element), global);
      else
        ZKGlobalVector().add_element_vector(model->global_external_loads, static_cast<int>(group->group_id),
                                            element_index_of(group, element), global);
    }
  } else {
    global.zero();
  }
  // Boundary loads do not depend on the layer loop, so they are handled even when no layer
  // contributed.
  if (body_loads != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, factor, 0, 1);
}

// The 5 agrees with the newest layout in Serialize; raise both together.
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int Ideal, int A, int B, int V>), (ZKAhmadElement<Ideal, A, B, V>),
                             ZKAhmadElement, ZKElementType, 5, "ZKAhmadElement<>::classZKAhmadElement")

template class ZKAhmadElement<12, 2, 2, 1>;
// The member definitions are in this source, so a new combination of A, B and V needs an instance
// here to be linkable, and a name below.
template class ZKAhmadElement<12, 2, 2, 2>;
template class ZKAhmadElement<12, 2, 2, 3>;
template class ZKAhmadElement<12, 3, 2, 1>;
template class ZKAhmadElement<12, 3, 2, 2>;
template class ZKAhmadElement<12, 3, 2, 3>;
template class ZKAhmadElement<12, 3, 3, 1>;
template class ZKAhmadElement<12, 3, 3, 2>;
template class ZKAhmadElement<12, 3, 3, 3>;

// The two digits in a name are A and B, and S8, H9 and L9 go with V = 1, 2 and 3:
// ZKAhmadElement32H9_3D is <12, 3, 2, 2>. A string paired with the wrong instance would register
// the type under another element's name.
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement22S8_3D", ZKAhmadElement<12, 2, 2, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement22H9_3D", ZKAhmadElement<12, 2, 2, 2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement22L9_3D", ZKAhmadElement<12, 2, 2, 3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement32S8_3D", ZKAhmadElement<12, 3, 2, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement32H9_3D", ZKAhmadElement<12, 3, 2, 2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement32L9_3D", ZKAhmadElement<12, 3, 2, 3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement33S8_3D", ZKAhmadElement<12, 3, 3, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement33H9_3D", ZKAhmadElement<12, 3, 3, 2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKAhmadElement33L9_3D", ZKAhmadElement<12, 3, 3, 3>)
