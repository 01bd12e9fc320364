// The solid shells: construction and archive, the in-plane rule, the per-thread scratch,
// the layered integration points and their materials, the node pairs, thicknesses and
// sizes, and the model preparation (orientation by the thickness direction, cutting the
// node lists to the shell numbering, the face centres of sixteen-node elements).
#include "ZKElements/ZKIsoShell_3D.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKIsoShell_3DSupport.h"
#include "ZKSolidPointScratch.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace zk_iso_shell_3d {

// Gives the element-local numbers of the top and bottom node of pair b. The numbers are packed:
// corners first, then the m mid-side nodes that exist on top, then those on the bottom, then the
// two face centres. With 12 brick nodes m is 2, so b = 5 gives 9 and 11; with 16 nodes m is 4 and
// b = 5 gives 9 and 13. b is not range-checked, and whatever lies past m + 4 yields the
// face-centre pair, so callers compare the result with the node list.
void node_pair(int shape, unsigned t, int b, int& top, int& bottom) {
  // Half the number of mid-side bits set in t, since such nodes come in top and bottom pairs; bit
  // i - 1 stands for node i.
  auto count = [t](int first, int last) {
    int n = 0;
    for (int i = first; i <= last; ++i) n += (t >> (i - 1)) & 1u;
    return n / 2;
  };
  if (shape == 8) {
    const int m = count(9, 16);
    if (b <= 4)
      top = b, bottom = b + 4;
    else if (b <= m + 4)
      top = b + 4, bottom = b + 4 + m;
    else
      top = 2 * m + 9, bottom = 2 * m + 10;
    return;
  }
  if (shape == 9) {
    const int m = count(7, 12);
    if (b <= 3)
      top = b, bottom = b + 3;
    else if (b <= m + 3)
      top = b + 3, bottom = b + 3 + m;
    else
      top = 2 * m + 7, bottom = 2 * m + 8;
    return;
  }
  throw_zk(ZKException, 303, "0");
}

// Entry i of a row is the old node that becomes new node i + 1. Rows 4 to 6 swap the top and
// bottom faces of rows 1 to 3, which is why detect_orientation can add 3 to turn a choice round.
// Each row permutes corners, edge nodes and face centres only among themselves, in the 27-node
// numbering.
const int kOrientations[6][27] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
    {1, 4, 8, 5, 2, 3, 7, 6, 12, 20, 16, 17, 10, 19, 14, 18, 9, 11, 15, 13, 26, 24, 21, 25, 22, 23, 27},
    {1, 5, 6, 2, 4, 8, 7, 3, 17, 13, 18, 9, 20, 15, 19, 11, 12, 16, 14, 10, 23, 25, 26, 22, 24, 21, 27},
    {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17, 22, 21, 25, 24, 23, 26, 27},
    {7, 3, 2, 6, 8, 4, 1, 5, 19, 10, 18, 14, 20, 12, 17, 16, 15, 11, 9, 13, 24, 26, 25, 21, 23, 22, 27},
    {7, 8, 4, 3, 6, 5, 1, 2, 15, 20, 11, 19, 13, 17, 9, 18, 14, 16, 12, 10, 25, 23, 22, 26, 21, 24, 27}};

// Returns a 1-based row of kOrientations. For the first three rows v is the mean of the top
// corners minus the mean of the bottom corners, so it points from bottom to top through the
// element.
int detect_orientation(const double x[8][3], const double* d) {
  double v[3][3], sq[3];
  for (int q = 0; q < 3; ++q) {
    sq[q] = 0.0;
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += x[kOrientations[q][k] - 1][c] - x[kOrientations[q][k + 4] - 1][c];
      v[q][c] = 0.25 * s;
      sq[q] += v[q][c] * v[q][c];
    }
  }
  // Without a direction the shortest of the three spans counts as the thickness. The result is
  // then 1 to 3, so top and bottom are never swapped.
  if (d == nullptr) {
    int best = 0;
    for (int q = 1; q < 3; ++q)
      if (sq[q] < sq[best]) best = q;
    return best + 1;
  }
  int best = 0;
  double p_best = 0.0;
  for (int q = 0; q < 3; ++q) {
    // Dividing by the length of v compares directions alone, so a long span has no advantage over
    // a thin one. A collapsed span keeps its near-zero square as its score, which avoids dividing
    // by zero.
    const double p =
        sq[q] > 2.2250738585072014e-303 ? (d[0] * v[q][0] + d[1] * v[q][1] + d[2] * v[q][2]) / std::sqrt(sq[q]) : sq[q];
    if (q == 0 || std::fabs(p) > std::fabs(p_best)) best = q, p_best = p;
  }
  // The sign decides which face becomes the top. With d = (0,0,1) and nodes 1 to 4 below nodes 5
  // to 8, p is -1 for the first row and the result is 4, the row that begins 8, 7, 6, 5. The small
  // tolerance keeps a projection of zero on the unswapped side.
  return p_best > -1e-10 ? best + 1 : best + 4;
}

// Null stands for several cases alike: no group, no model, a geometry number outside the model's
// list, or a geometry of another class. Use checked_geometry where a layered geometry is required.
ZKLayeredShellGeometry* shell_geometry(ZKFEModel* model, const ZKElementGroup* group) {
  const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
  if (model == nullptr || id < 1 || id > model->geometries.GetSize()) return nullptr;
  return dynamic_cast<ZKLayeredShellGeometry*>(model->get_geometry_ptr(id));
}

ZKLayeredShellGeometry& checked_geometry(ZKFEModel* model, const ZKElementGroup* group) {
  ZKLayeredShellGeometry* g = shell_geometry(model, group);
  if (g == nullptr) throw_zk(ZKException, 303, "geometry_ptr");
  return *g;
}

// Layers are counted with the solid ones first and the rfc ones after them. With three solid
// layers, k = 4 reads rfc_materials(1). A k beyond both gives 0.
int layer_material(const ZKLayeredShellGeometry& g, int k) {
  const int ns = g.number_of_solid_layers();
  if (k >= 1 && k <= ns) return static_cast<int>(g.solid_materials(k));
  if (k > ns && k - ns <= g.rfc_materials.GetSize()) return static_cast<int>(g.rfc_materials(k - ns));
  return 0;
}

// Builds an orthonormal right-handed frame with e3 normal to a1 and a2, and stores the axes as the
// columns of T. Returns false, with T and G untouched, when an axis degenerates: a1 and a2
// parallel or zero, or a user direction that is zero or parallel to the normal.
bool shell_frame(const double a1[3], const double a2[3], int user_kind, const double q_user[3], RM& T, RM* G) {
  double b1[3] = {a1[0], a1[1], a1[2]}, b2[3] = {a2[0], a2[1], a2[2]};
  const double l1 = zk_ideal::norm3(b1), l2 = zk_ideal::norm3(b2);
  for (int c = 0; c < 3; ++c) {
    if (l1 > 0.0) b1[c] /= l1;
    if (l2 > 0.0) b2[c] /= l2;
  }
  double e1[3], e2[3], e3[3], q[3];
  zk_ideal::cross3(b1, b2, e3);
  if (user_kind != 0) {
    // The user direction need not lie in the plane: e2 = e3 x q and then e1 = e2 x e3 leave its
    // in-plane part as e1.
    for (int c = 0; c < 3; ++c) q[c] = q_user[c];
  } else if (std::fabs(e3[0]) + std::fabs(e3[2]) > 1e-5) {
    // This is the global y axis crossed with e3, so it is already perpendicular to the normal. A
    // normal along z gives e1 = x and e2 = y.
    q[0] = e3[2], q[1] = 0.0, q[2] = -e3[0];
  } else {
    // With the normal along y the cross product above vanishes, so the x axis is taken instead,
    // with its sign set by the normal. For e3 = (0,1,0) this gives e1 = (-1,0,0) and e2 = (0,0,1).
    q[0] = -e3[1], q[1] = 0.0, q[2] = 0.0;
  }
  zk_ideal::cross3(e3, q, e2);
  if (user_kind != 0)
    zk_ideal::cross3(e2, e3, e1);
  else
    for (int c = 0; c < 3; ++c) e1[c] = q[c];
  double* axes[3] = {e1, e2, e3};
  for (double* e : axes) {
    const double l = zk_ideal::norm3(e);
    if (!(l > 1e-10)) return false;
    for (int c = 0; c < 3; ++c) e[c] /= l;
  }
  T.zero();
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < 3; ++c) T(c + 1, a + 1) = axes[a][c];
  if (G == nullptr) return true;
  // G turns strains in the order 11, 22, 33, 12, 23, 13 into the new frame. Shears are engineering
  // strains, so the normal rows carry no factor 2 on the mixed products while the shear rows
  // double the squared terms.
  G->zero();
  auto normal = [&](int row, const double* a) {
    const double v[6] = {a[0] * a[0], a[1] * a[1], a[2] * a[2], a[0] * a[1], a[1] * a[2], a[0] * a[2]};
    for (int j = 0; j < 6; ++j) (*G)(row, j + 1) = v[j];
  };
  auto shear = [&](int row, const double* a, const double* b) {
    const double v[6] = {2 * a[0] * b[0],           2 * a[1] * b[1],           2 * a[2] * b[2],
                         a[0] * b[1] + a[1] * b[0], a[1] * b[2] + a[2] * b[1], a[0] * b[2] + a[2] * b[0]};
    for (int j = 0; j < 6; ++j) (*G)(row, j + 1) = v[j];
  };
  normal(1, e1);
  normal(2, e2);
  normal(3, e3);
  shear(4, e1, e2);
  shear(5, e2, e3);
  shear(6, e1, e3);
  return true;
}

// Works in place, so a second call on the same stress or matrix reduces it again. Either pointer
// may be null.
void reduce_shear(const ZKLayeredShellGeometry& g, RCV* stress, RM* D) {
  auto reduce = [&](int i) {
    if (stress != nullptr) (*stress)(i) *= 0.833;
    if (D != nullptr)
      for (int k = 1; k <= 6; ++k) {
        (*D)(i, k) *= 0.91287;
        (*D)(k, i) *= 0.91287;
      }
  };
  if (g.reduce_tau_xy != 0) reduce(4);
  if (g.reduce_tau_xz_yz != 0) {
    reduce(5);
    reduce(6);
  }
}

}  // namespace zk_iso_shell_3d

using namespace zk_iso_shell_3d;

// ---- construction and archive ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
unsigned ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::default_decorated_type() {
  // One bit per node position, where the bottom mid-side nodes start at a fixed bit however many
  // exist on top. Brick with 12 nodes: m = 2 sets bits 8, 9, 12 and 13 beside the corners, giving
  // 0x33FF. Wedge with 8 nodes: m = 1 gives 0x27F. node_pair closes the resulting gaps when it
  // numbers the nodes.
  unsigned t = 0;
  if constexpr (brick) {
    if (Nodes == 18) return 0x3FFFFu;
    t = 0xFFu;
    const int m = (Nodes - 8) / 2;
    for (int j = 0; j < m; ++j) t |= (1u << (8 + j)) | (1u << (12 + j));
  } else {
    t = 0x3Fu;
    const int m = (Nodes - 6) / 2;
    for (int j = 0; j < m; ++j) t |= (1u << (6 + j)) | (1u << (9 + j));
  }
  return t;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::ZKIsoShell_3D() {
  // -1 marks a hint that holds no scratch position yet. Passing 0 to the preset below selects
  // default_decorated_type.
  for (int32_t& h : hints) h = -1;
  zk_solid_point::set_up_type(*this, Nodes, Shape, 1.35);
  preset_finite_element(0);
}

// Only the first archived_hints positions are taken over; the later ones start at -1, just as they
// do after loading.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::ZKIsoShell_3D(const ZKIsoShell_3D& src)
    : Idealisation(src), ZKElementType(src), Derivatives(src), in_plane_points(src.in_plane_points) {
  for (int i = 0; i < HINT_COUNT; ++i) hints[i] = i < archived_hints ? src.hints[i] : -1;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>& ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::operator=(
    const ZKIsoShell_3D& src) {
  if (this == &src) return *this;
  Idealisation::operator=(src);
  ZKElementType::operator=(src);
  Derivatives::operator=(src);
  // Unlike the copy constructor, assignment leaves the hints past archived_hints at their present
  // values.
  for (int i = 0; i < archived_hints; ++i) hints[i] = src.hints[i];
  in_plane_points = src.in_plane_points;
  return *this;
}

// Reading and writing must keep the same base order and the same number of hints, since
// archived_hints fixes how many values the stream holds. Changing either makes existing archives
// unreadable.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  Derivatives::Serialize(ar);
  Idealisation::Serialize(ar);
  if (ar.IsStoring()) {
    for (int i = 0; i < archived_hints; ++i) ar << hints[i];
    return;
  }
  for (int i = 0; i < archived_hints; ++i) ar >> hints[i];
  for (int i = archived_hints; i < HINT_COUNT; ++i) hints[i] = -1;
  // Not stored in the archive, so it is taken from the rule's own count once the bases have been
  // read.
  in_plane_points = Integ::number_of_integ_points;
}

// ---- in-plane rule and scratch ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::preset_finite_element(unsigned decorated_type) {
  const unsigned t = decorated_type != 0 ? decorated_type : default_decorated_type();
  int32_t orders[4] = {0, 0, 0, 0};
  Interp::preset_finite_element(t, orders);
  // Only the two in-plane orders reach the integration rule. The thickness direction is left at
  // zero because the layers of the geometry supply the points there.
  int counts[4] = {orders[0], orders[1], 0, 0};
  in_plane_points = Integ::preset_ZKSpaceIntegration(counts);
  // This is the count for one layer; get_total_number_of_integ_points later replaces it by the
  // count over all layers. Integ's own number_of_integ_points stays in-plane, and that is why the
  // product there does not grow from call to call.
  ZKElementType::number_of_integ_points = in_plane_points;
  Interp::preset_ZKSpaceInterpolation(t);
  Interp::set_number_of_interp_functions(number_of_set_bits(t));
}

// Creates the scratch objects a request needs on this thread's heap. The early returns go from the
// smallest need to the largest, so an object used by a light request must be created above the
// return for that request.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::set_finite_element(ZKElementGroup* group, unsigned request,
                                                                           int reset) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  // A zero result means there is nothing to set up for this group and request, so the existing
  // scratch is kept.
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();
  {
    // The set-up runs on a local copy of the derivative base, and the scratch indices it finds are
    // then handed back to this object.
    Derivatives sd(*this);
    sd.set_ZKSpaceDerivatives(heap);
    zk_solid_point::keep_derivative_indices(*this, sd, true);
  }
  const int N = number_of_nodes, n = 3 * N;
  auto M = [&](Hint h, int r, int c) { scratch<RMO>(heap, h, r, c); };
  auto V = [&](Hint h, int r) { scratch<RCVO>(heap, h, r, 1); };
  // Nine entries cover the largest element: 18 nodes form nine top and bottom pairs, with one
  // mid-surface function for each pair.
  V(H0_VALUE, 9);
  M(DH0_DR_VALUE, 9, 2);
  M(ELEMENT_COORDS, 3, N);
  V(ELEM_DISPLS, n);
  V(NODAL_VECTOR, 3);
  if (request == zk_request::IP_COORDS) return;
  M(COORDS_TRANSF, 3, 3);
  if (request == zk_request::SMOOTHING || request == zk_request::AVERAGE_TRANSFORMATION) return;
  zk_solid_point::make<ZKIsoShell_3D>(heap, hints, ZK_ISO_SHELL_3D_SCRATCH_NAMES, ZKElementRequest(request),
                                      linearity != ZK_ELTYPE_LINEAR, n, M, V);
}

// ---- points, layers and materials ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::get_total_number_of_integ_points(const ZKElementGroup* group,
                                                                                       const ZKElement*) {
  // Without a group, a model or a valid geometry number the stored count is returned unchanged. A
  // valid number that names a geometry of another class throws instead.
  if (group == nullptr) return ZKElementType::number_of_integ_points;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int id = static_cast<int>(group->geometry);
  if (model == nullptr || id < 1 || id > model->geometries.GetSize()) return ZKElementType::number_of_integ_points;
  ZKLayeredShellGeometry& g = checked_geometry(model, group);
  // The result is also stored in the element type, so the member holds the count of the group
  // asked last. Four in-plane points with three solid layers and one rfc layer give 16.
  ZKElementType::number_of_integ_points =
      (g.number_of_solid_layers() + g.number_of_rfc_layers()) * Integ::number_of_integ_points;
  return ZKElementType::number_of_integ_points;
}

// The base class answers first, and a nonzero result is final. Otherwise the material comes from
// the layer the point lies in, and the return value is still 0, so callers have to read
// material_id.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::get_mater_ip_prop_id(int ip, ZKElementGroup* group,
                                                                            ZKElement* element, int& material_id) {
  const int own = ZKElementType::get_mater_ip_prop_id(ip, group, element, material_id);
  if (own != 0) return own;
  ZKLayeredShellGeometry& g = checked_geometry(FE_Model_Ptr.get(), group);
  const int layers = g.number_of_solid_layers() + g.number_of_rfc_layers();
  material_id = layer_material(g, layer_of_point(ip, layers));
  return own;
}

// Thickness at an in-plane point in the reference configuration, or 0.0 when the geometry's
// ref_thickness is zero within 1e-10. The top-minus-bottom vectors are interpolated first and the
// length is taken last, so pairs that lean in different directions give less than the mean of
// their distances.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
double ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::reference_thickness(ZKFEModel* model,
                                                                              const ZKLayeredShellGeometry& g,
                                                                              ZKElement* element, const RCV& h0) {
  if (!(std::fabs(g.ref_thickness) > 1e-10)) return 0.0;
  const unsigned t = Interp::get_decorated_type();
  double v[3] = {0.0, 0.0, 0.0};
  const int pairs = element->incidences.GetSize() / 2;
  auto reference = [&](int j, int c) {
    const int node = static_cast<int>(element->incidences(j));
    // Falls back to the current nodes when the reference list does not reach this node number. A
    // node in neither list counts as the origin.
    const AO<ZKNode>& nodes = model->reference_nodes.GetSize() >= node ? model->reference_nodes : model->nodes;
    if (node < 1 || node > nodes.GetSize()) return 0.0;
    const RCV& x = nodes(node).coords;
    return c <= x.rows() ? x(c) : 0.0;
  };
  for (int b = 1; b <= pairs && b <= h0.rows(); ++b) {
    int top = 0, bottom = 0;
    node_pair(Shape, t, b, top, bottom);
    if (bottom > element->incidences.GetSize()) continue;
    for (int c = 1; c <= 3; ++c) v[c - 1] += h0(b) * (reference(top, c) - reference(bottom, c));
  }
  return zk_ideal::norm3(v);
}

// ---- thickness and sizes ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_thickness_at_enode(int node, ZKElement* element,
                                                                                    double& thickness,
                                                                                    double& weight) {
  // Both outputs are cleared first, so a return of 0 leaves thickness and weight at zero. Top and
  // bottom node of a pair get the same value, the straight distance between them.
  thickness = weight = 0.0;
  ZKFEModel* model = zk_ideal::current_model();
  const int n = element->incidences.GetSize();
  for (int b = 1; b <= n / 2; ++b) {
    int top = 0, bottom = 0;
    node_pair(Shape, Interp::get_decorated_type(), b, top, bottom);
    if (node != top && node != bottom) continue;
    if (top > n || bottom > n) return 0;
    double s = 0.0;
    for (int c = 1; c <= 3; ++c) {
      const double d = zk_ideal::node_coord(model, element, top, c) - zk_ideal::node_coord(model, element, bottom, c);
      s += d * d;
    }
    thickness = std::sqrt(s);
    weight = 1.0;
    return 1;
  }
  return 0;
}

// Size of the element along a direction, scaled by a blend of gamma_coeff and gamma_ref. The
// element coordinates must already be in this thread's scratch, otherwise it throws; the frame is
// optional.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
double ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::integ_point_size_basic(ZKElement*, int,
                                                                                 const RCV& direction, double size) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  RMO* X = nullptr;
  int at = -1;
  // The heap belongs to the thread but the hint sits in the element type, so it is read
  // atomically. Relaxed order suffices to get a whole value and promises nothing about other data.
  get_object_ptr(heap, ZK_ISO_SHELL_3D_SCRATCH_NAMES[ELEMENT_COORDS], at, X,
                 __atomic_load_n(&hints[ELEMENT_COORDS], __ATOMIC_RELAXED), 0);
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  RMO* T = nullptr;
  at = -1;
  get_object_ptr(heap, ZK_ISO_SHELL_3D_SCRATCH_NAMES[COORDS_TRANSF], at, T,
                 __atomic_load_n(&hints[COORDS_TRANSF], __ATOMIC_RELAXED), 0);
  double d[3] = {0.0, 0.0, 0.0};
  for (int c = 1; c <= 3 && c <= direction.rows(); ++c) d[c - 1] = direction(c);
  const double l = zk_ideal::norm3(d);
  if (l > 2.220446049250313e-13)
    for (double& x : d) x /= l;
  double u[3] = {d[0], d[1], d[2]};
  // The direction is given in global axes. When a frame is present it is turned into that frame by
  // the transpose of T, to match the scratch coordinates it is projected on below.
  if (T != nullptr && T->rows() >= 3 && T->columns() >= 3)
    for (int a = 1; a <= 3; ++a) u[a - 1] = d[0] * (*T)(1, a) + d[1] * (*T)(2, a) + d[2] * (*T)(3, a);
  const double lu = zk_ideal::norm3(u);
  if (lu > 0.0)
    for (double& x : u) x /= lu;
  auto x = [&](int c, int k) { return k <= X->columns() ? (*X)(c, k) : 0.0; };
  // Axes of the element from its corners (the wedge's from its six).
  double axes[3][3] = {};
  for (int c = 1; c <= 3; ++c) {
    if constexpr (brick) {
      // Each axis is the mean of the four edges running that way. Only its direction matters,
      // since the cosines below are divided by its length.
      axes[0][c - 1] = 0.25 * ((x(c, 2) - x(c, 1)) + (x(c, 3) - x(c, 4)) + (x(c, 6) - x(c, 5)) + (x(c, 7) - x(c, 8)));
      axes[1][c - 1] = 0.25 * ((x(c, 3) - x(c, 2)) + (x(c, 4) - x(c, 1)) + (x(c, 7) - x(c, 6)) + (x(c, 8) - x(c, 5)));
      axes[2][c - 1] = 0.25 * ((x(c, 1) - x(c, 5)) + (x(c, 2) - x(c, 6)) + (x(c, 3) - x(c, 7)) + (x(c, 4) - x(c, 8)));
    } else {
      axes[0][c - 1] = 0.5 * ((x(c, 2) - x(c, 1)) + (x(c, 5) - x(c, 4)));
      axes[1][c - 1] = 0.5 * ((x(c, 3) - x(c, 1)) + (x(c, 6) - x(c, 4)));
      axes[2][c - 1] = ((x(c, 1) - x(c, 4)) + (x(c, 2) - x(c, 5)) + (x(c, 3) - x(c, 6))) / 3.0;
    }
  }
  double cs[3];
  for (int a = 0; a < 3; ++a) {
    const double la = zk_ideal::norm3(axes[a]);
    cs[a] = la > 0.0 ? std::fabs(u[0] * axes[a][0] + u[1] * axes[a][1] + u[2] * axes[a][2]) / la : 0.0;
  }
  std::sort(cs, cs + 3, [](double a, double b) { return a > b; });
  // w is 1 when the direction follows one axis of a rectangular element, and 0 when it lies midway
  // between two. Cosines 0.8, 0.6 and 0 give w = 0.2, so the factor is 0.8 gamma_coeff + 0.2
  // gamma_ref.
  const double w = std::fabs(cs[0] - cs[1]);
  double lo = 0.0, hi = 0.0;
  for (int k = 1; k <= X->columns(); ++k) {
    const double p = u[0] * x(1, k) + u[1] * x(2, k) + u[2] * x(3, k);
    if (k == 1 || p < lo) lo = p;
    if (k == 1 || p > hi) hi = p;
  }
  const double extent = hi - lo;
  // A given size is used only if it is positive and no larger than the element's extent along the
  // direction; otherwise the extent itself is used.
  const double s = size > 0.0 && size <= extent ? size : extent;
  return s * ((1.0 - w) * gamma_coeff + w * gamma_ref);
}

// Direction-free counterpart of integ_point_size_basic: the largest distance between two nodes
// replaces the projected extent, and the factor depends on the shape alone.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
double ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::integ_point_max_size(ZKElement*, int, double size) {
  ZKGroupTmpHeap& heap = zk_iso::thread_heap();
  RMO* X = nullptr;
  int at = -1;
  get_object_ptr(heap, ZK_ISO_SHELL_3D_SCRATCH_NAMES[ELEMENT_COORDS], at, X,
                 __atomic_load_n(&hints[ELEMENT_COORDS], __ATOMIC_RELAXED), 0);
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  double D = 0.0;
  for (int a = 1; a <= X->columns(); ++a)
    for (int b = a + 1; b <= X->columns(); ++b) {
      double s = 0.0;
      for (int c = 1; c <= 3 && c <= X->rows(); ++c) s += ((*X)(c, a) - (*X)(c, b)) * ((*X)(c, a) - (*X)(c, b));
      D = std::max(D, std::sqrt(s));
    }
  const double s = size > 0.0 && size <= D ? size : D;
  const int shape = element_shape;
  if (shape == 3 || shape == 4 || shape == 8 || shape == 11) return s * std::max(gamma_coeff, gamma_ref);
  return s * gamma_ref;
}

// Fills one column of coords per point. The layer runs fastest: with four layers, column 6 is
// layer 2 at in-plane point 2. Without an element belonging to a group with a layered geometry it
// throws. With set_up zero, the heap must already hold the objects of the derivative base.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_integ_point_coords(const RM& nodal,
                                                                                    AOp_UM<Op_UM<ZKObject*>>& heap,
                                                                                    RM& coords, int set_up,
                                                                                    ZKElement* element) {
  Derivatives sd(*this);
  if (set_up != 0) {
    sd.set_ZKSpaceIntegration(heap);
    sd.set_ZKSpaceInterpolation(heap);
  }
  ZKFEModel* model = zk_ideal::current_model();
  const int gi = element != nullptr ? static_cast<int>(element->element_id.group_id) : 0;
  ZKElementGroup* group = gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
  ZKLayeredShellGeometry& g = checked_geometry(model, group);
  const int layers = g.number_of_solid_layers() + g.number_of_rfc_layers();
  coords.zero();
  RMO& rcoord = *zk_scratch_object<RMO>(heap, sd.rcoord_index, "RCoord");
  RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
  RCVO h0(9);
  int j = 0;
  for (int i = 1; i <= sd.number_of_integ_points; ++i) {
    // The first call has no thickness position and serves to obtain h0 for the reference
    // thickness. The layer position depends on that thickness, so the full functions h can only be
    // evaluated by the second call inside the layer loop.
    sd.calculate_h(heap, rcoord, i, h0, nullptr, nullptr);
    const double c = reference_thickness(model, g, element, h0);
    for (int k = 1; k <= layers; ++k) {
      ++j;
      double t = 0.0, w = 0.0;
      g.get_layer_thick_and_pos(c, k, t, w);
      sd.calculate_h(heap, rcoord, i, h0, &t, nullptr);
      // Points beyond the columns supplied are dropped, while j still counts them.
      if (j > coords.columns()) continue;
      for (int r = 1; r <= 3 && r <= coords.rows() && r <= nodal.rows(); ++r) {
        double s = 0.0;
        for (int a = 1; a <= h.rows() && a <= nodal.columns(); ++a) s += h(a) * nodal(r, a);
        coords(r, j) = s;
      }
    }
  }
}

// ---- model preparation ----

namespace {

// A new node of the model at x, also as the same record among the reference nodes.
int add_generated_node(ZKFEModel* model, const double x[3]) {
  const int ref = model->nodes_smart_ids_map.generate_next_ref_id(0, 1);
  ZKNode work;
  const int found = work.node_id.get_id(ref, -1);
  // The lookup can yield a number below 1, so its sign is turned before it is stored with the
  // reference number. The absolute value then serves as the position in both node lists.
  work.node_id.set_ref_id(ref, found < 1 ? -found : found);
  const int d = std::max(3, work.coords.rows());
  work.coords.resize(d);
  work.coords.zero();
  for (int c = 1; c <= 3; ++c) work.coords(c) = x[c - 1];
  work.node_id.data_available();
  const int p = std::abs(static_cast<int>(work.node_id));
  if (p > model->nodes.GetSize()) model->nodes.SetSize(p, -1);
  model->nodes(p) = work;
  if (p > model->reference_nodes.GetSize()) model->reference_nodes.SetSize(p, -1);
  model->reference_nodes(p) = work;
  return p;
}

// New node i = old node row[i] for every node of the element; a row that would reach
// beyond the node list leaves the element as it is.
void reorient(ZKElement& element, const int* row) {
  const int n = element.incidences.GetSize();
  for (int i = 0; i < n && i < 27; ++i)
    if (row[i] > n) return;
  // The old list is copied because writing in place would overwrite nodes that later entries still
  // need.
  std::vector<SId<int, int, ZKNode>> old;
  old.reserve(static_cast<size_t>(n));
  for (int j = 1; j <= n; ++j) old.push_back(element.incidences(j));
  for (int i = 1; i <= n && i <= 27; ++i) element.incidences(i) = old[static_cast<size_t>(row[i - 1] - 1)];
}

}  // namespace

// Order matters here. Orientation comes before the node lists are cut, because kOrientations uses
// the 27-node numbering; face centres are added to the cut lists; the prepared mark comes last,
// because the earlier steps test it. That mark also keeps a second run from turning an element
// again.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::prepare_calculation(ZKFEModel* model, int id) {
  for (int gi = 1; gi <= model->element_groups.GetSize(); ++gi) {
    ZKElementGroup& group = model->element_groups(gi);
    // With id 0 the groups are found by this very type object, otherwise by the number of their
    // element type.
    const bool mine = id == 0 ? group.get_element_type(model) == this : static_cast<int>(group.element_type) == id;
    if (!mine) continue;
    ZKLayeredShellGeometry* g = shell_geometry(model, &group);
    if (g == nullptr) {
      const int gid = static_cast<int>(group.geometry);
      ZKGeometry* any = gid >= 1 && gid <= model->geometries.GetSize() ? model->get_geometry_ptr(gid) : nullptr;
      throw_zk(ZKFEModelExc, 360, any != nullptr ? any->label(model) : CString("geometry"), group.label(model));
    }
    const int elements = group.elements.GetSize();
    if constexpr (!brick) {
      for (int e = 1; e <= elements; ++e) {
        ZKElement& element = group.elements(e);
        if (element.is_unprepared() != 0 && element.incidences.GetSize() > 12) element.incidences.SetSize(12, -1);
      }
    } else {
      if (g->depth_detection != 0)
        for (int e = 1; e <= elements; ++e) {
          ZKElement& element = group.elements(e);
          if (element.is_unprepared() == 0 || element.incidences.GetSize() < 8) continue;
          AB_UM<double, double> d;
          g->get_detect_depth_vector(model, &element, d);
          int o = 1;
          // A negative depth_detection names the row directly, for example -3 picks row 3 for each
          // element. A positive one lets the corner coordinates decide. Row 1 and numbers above 6
          // leave the element as it is.
          if (g->depth_detection < 0) {
            o = -g->depth_detection;
          } else {
            double x[8][3];
            for (int k = 1; k <= 8; ++k)
              for (int c = 1; c <= 3; ++c) x[k - 1][c - 1] = zk_ideal::node_coord(model, &element, k, c);
            o = detect_orientation(x, d.GetSize() >= 3 ? &d(1) : nullptr);
          }
          if (o >= 2 && o <= 6) reorient(element, kOrientations[o - 1]);
        }
      for (int e = 1; e <= elements; ++e) {
        ZKElement& element = group.elements(e);
        if (element.is_unprepared() == 0) continue;
        const int n = element.incidences.GetSize();
        if (n > 22) {
          // The 27-node numbering: the four mid-thickness edge nodes 17-20 leave.
          std::vector<SId<int, int, ZKNode>> keep;
          // Positions 21 and 22 are the centres of the top and bottom faces. Keeping them behind
          // the first 16 gives 18 entries, with the centres at 17 and 18 where node_pair expects
          // them.
          for (int j = 1; j <= 22; ++j)
            if (j < 17 || j > 20) keep.push_back(element.incidences(j));
          element.incidences.SetSize(static_cast<int>(keep.size()), -1);
          for (size_t j = 0; j < keep.size(); ++j) element.incidences(static_cast<int>(j) + 1) = keep[j];
        } else if (n >= 17) {
          // Lists of 17 to 22 nodes keep just the corners and the mid-side nodes of the two faces.
          element.incidences.SetSize(16, -1);
        }
      }
      if (Nodes == 18)
        for (int e = 1; e <= elements; ++e) {
          ZKElement& element = group.elements(e);
          // Testing for exactly 16 nodes also prevents a repeat, since the list has 18 entries
          // afterwards.
          if (element.incidences.GetSize() != 16) continue;
          static const int kFaces[2][8] = {{1, 2, 3, 4, 9, 10, 11, 12}, {5, 6, 7, 8, 13, 14, 15, 16}};
          int created[2] = {0, 0};
          for (int f = 0; f < 2; ++f) {
            double x[3] = {0.0, 0.0, 0.0};
            for (int k : kFaces[f])
              for (int c = 1; c <= 3; ++c) x[c - 1] += 0.125 * zk_ideal::node_coord(model, &element, k, c);
            created[f] = add_generated_node(model, x);
          }
          element.incidences.SetSize(18, -1);
          element.incidences(17).attach_id(created[0]);
          element.incidences(18).attach_id(created[1]);
          // The type's own node count and masks must grow with the element. The mask 7 has three
          // bits set, matching the three unknowns per node assumed in set_finite_element.
          number_of_nodes = 18;
          node_dofs.SetSize(18, -1);
          node_local_dofs.SetSize(18, -1);
          node_dofs(17) = node_dofs(18) = node_local_dofs(17) = node_local_dofs(18) = 7u;
        }
    }
    for (int e = 1; e <= elements; ++e) group.elements(e).set_is_prepared();
  }
  return 0;
}

// The member templates are defined in this source file, so each combination in use must be
// instantiated explicitly or other sources fail to link. The idealisation is BRICK throughout;
// interpolation, rule, node count and shape vary.
#define ZK_ISO_SHELL_3D_EXPLICIT(K, M, N, S) \
  template class ZKIsoShell_3D<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, BRICK, N, S>;

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Interp, class Integ, int Ideal, int Nodes, int Shape>),
                             (ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>), ZKIsoShell_3D, ZKElementType, 1,
                             "ZKIsoShell_3D< INST_PARAMS_LIST_ZKIsoShell_3D  >::classZKIsoShell_3D")

ZK_ISO_SHELL_3D_INSTANCES(ZK_ISO_SHELL_3D_EXPLICIT)
#undef ZK_ISO_SHELL_3D_EXPLICIT

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellBrick10_3D", ZKIsoShellBrick10_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellBrick12_3D", ZKIsoShellBrick12_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellBrick14_3D", ZKIsoShellBrick14_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellBrick16_3D", ZKIsoShellBrick16_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellBrick18_3D", ZKIsoShellBrick18_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellBrick8_3D", ZKIsoShellBrick8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellWedge10_3D", ZKIsoShellWedge10_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellWedge12_3D", ZKIsoShellWedge12_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellWedge6_3D", ZKIsoShellWedge6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoShellWedge8_3D", ZKIsoShellWedge8_3D)
