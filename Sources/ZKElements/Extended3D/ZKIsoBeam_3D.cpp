// The beam-bricks: construction and archive, the section point iterator, the element
// state, the per-thread scratch, the element computation (internal forces, stiffness,
// mass, integration-point coordinates) and the section forces "M_N_Q_BEAM" at the nodes.
#include "ZKElements/ZKIsoBeam_3D.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamFrame.h"
#include "ZKBeamSectionCell.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKFaceElementLoad.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKJacobianCheck.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKSolidPointScratch.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"
#include "ZKCrackBandDirection.h"

namespace {

using zk_iso::current_model;
using zk_iso::thread_heap;

using zk_iso::group_result;

// Null stands for three cases: no group, a geometry id below 1, and a geometry that is not a
// ZKBeam3DGeometry. checked_geometry and geometry_for turn it into their exceptions, while
// get_mater_ip_prop_id accepts it. The model itself must not be null once the id is 1 or more.
ZKBeam3DGeometry* group_geometry(ZKFEModel* model, const ZKElementGroup* group) {
  const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
  return id >= 1 ? dynamic_cast<ZKBeam3DGeometry*>(model->get_geometry_ptr(id)) : nullptr;
}

ZKBeam3DGeometry& checked_geometry(ZKFEModel* model, const ZKElementGroup* group) {
  ZKBeam3DGeometry* g = group_geometry(model, group);
  if (g == nullptr) throw_zk(ZKException, 303, "geometry_ptr");
  return *g;
}

// ZKFEModelExc 360 naming the geometry and the element or group.
ZKBeam3DGeometry& geometry_for(ZKFEModel* model, const ZKElementGroup* group, const CString& label) {
  ZKBeam3DGeometry* g = group_geometry(model, group);
  if (g == nullptr) {
    const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
    // The geometry is looked up again without the cast, so that one of the wrong class can still
    // be named in the message. Only when there is none at all does the plain word "geometry" stand
    // in.
    ZKGeometry* any = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
    throw_zk(ZKFEModelExc, 360, any != nullptr ? any->label(model) : CString("geometry"), label);
  }
  return *g;
}

// Clamps the axial point count to 2 .. 6: an input of 0 gives 2, one of 9 gives 6. gauss_rule has
// rules only for these counts and the callers' arrays hold seven entries, so the station loops and
// the point count must both take their number from here or the point numbering would drift apart.
int axial_count(const ZKBeam3DGeometry& g) { return g.ips_in_r < 2 ? 2 : g.ips_in_r > 6 ? 6 : g.ips_in_r; }

// Gauss points and weights of n points (2 .. 6), 1-based, from r = +1 down.
void gauss_rule(int n, double* r, double* w) {
  // Row n holds the n-point rule; rows 0 and 1 are placeholders that keep the row number equal to
  // n. For n = 3 the caller gets r[1] = 0.7746, r[2] = 0 and r[3] = -0.7746, and entry 0 of its
  // arrays stays unset.
  static const double p[7][6] = {{}, {}, {0.5773502691896258, -0.5773502691896258},
      {0.7745966692414834, 0.0, -0.7745966692414834},
      {0.8611363115940526, 0.3399810435848563, -0.3399810435848563, -0.8611363115940526},
      {0.9061798459386640, 0.5384693101056831, 0.0, -0.5384693101056831, -0.9061798459386640},
      {0.9324695142031521, 0.6612093864662645, 0.2386191860831969, -0.2386191860831969, -0.6612093864662645,
       -0.9324695142031521}};
  // The weights stand in the order of the points above and add up to 2, the length of the natural
  // axis: for n = 3 that is 0.5556 + 0.8889 + 0.5556. A change to one table needs the matching
  // change in the other.
  static const double q[7][6] = {{}, {}, {1.0, 1.0},
      {0.5555555555555556, 0.8888888888888888, 0.5555555555555556},
      {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538},
      {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665, 0.2369268850561891},
      {0.1713244923791704, 0.3607615730481386, 0.4679139345726910, 0.4679139345726910, 0.3607615730481386,
       0.1713244923791704}};
  for (int k = 1; k <= n; ++k) r[k] = p[n][k - 1], w[k] = q[n][k - 1];
}

using zk_beam_frame::cross;
using zk_beam_frame::normalise;

// The corners of the three sections (the middle one: positions 17-20, local 9-12 for 12 nodes).
template <int Nodes>
void section_corners(int k, int c[4]) {
  // Writes four consecutive element positions: section 1 gives 1 .. 4 and section 2 gives 5 .. 8.
  // The third section exists for 12 and 20 nodes only, since an 8-node element has nothing at 9 ..
  // 12.
  const int first = k == 1 ? 1 : k == 2 ? 5 : Nodes == 20 ? 17 : 9;
  for (int i = 0; i < 4; ++i) c[i] = first + i;
}

}  // namespace

// ---- construction and archive ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::ZKIsoBeam_3D() {
  // -1 means that the heap position of the scratch object is not known yet. scratch() then goes by
  // the name and stores the position it finds, so the loop has to cover the whole array before the
  // first use.
  for (int32_t& h : hints) h = -1;
  zk_solid_point::set_up_type(*this, Nodes, Shape, 1.2);
  preset_finite_element(0);
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::ZKIsoBeam_3D(const ZKIsoBeam_3D& src)
    : Idealisation(src), ZKElementType(src), Derivatives(src) {
  for (int i = 0; i < HINT_COUNT; ++i) hints[i] = src.hints[i];
  // These three hints start unknown in a copy, and they are also absent from the archive list. The
  // others are taken over, since the same name can be expected at the same position of a heap.
  hints[DEFORMATION_GRADIENT] = hints[LOCAL_ELEM_LOAD] = hints[ELEMENT_LOAD] = -1;
  axial_points = src.axial_points;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>& ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::operator=(
    const ZKIsoBeam_3D& src) {
  if (this == &src) return *this;
  Idealisation::operator=(src);
  ZKElementType::operator=(src);
  Derivatives::operator=(src);
  // Unlike the copy constructor, the assignment leaves the three excepted hints at this object's
  // own values instead of setting them to -1.
  for (int i = 0; i < HINT_COUNT; ++i)
    if (i != DEFORMATION_GRADIENT && i != LOCAL_ELEM_LOAD && i != ELEMENT_LOAD) hints[i] = src.hints[i];
  axial_points = src.axial_points;
  return *this;
}

namespace {
// The archive order of the 25 archived identifiers (schema 1 lacks the two of index 6 and 7).
template <class T>
constexpr int kBeamBrickArchive[25] = {
    T::LOCAL_ELEM_STIFF_AT_IP, T::NODAL_VECTOR,        T::LOCAL_ELEM_FORCES_AT_IP, T::LOCAL_ELEM_FORCES,
    T::ELEM_DISPLS,            T::MAT_STIFF,           T::MAT_STIFF_LOCAL,         T::MAT_STIFF_SEMI_LOCAL,
    T::EPS_VECTOR,             T::DEPS_INI_VECTOR,     T::INIT_DSIG_DEPS,          T::TAU_VECTOR,
    T::TTAU_MATRIX,            T::EPS_LOCAL_VECTOR,    T::DEPS_LOCAL_INI_VECTOR,   T::TAU_LOCAL_VECTOR,
    T::B_L_MATRIX,             T::B_NL_MATRIX,         T::MAT_STIFF_B_L,           T::MAT_STIFF_B_NL,
    T::ELEMENT_COORDS,         T::COORDS_TRANSF,       T::GLOBAL_TO_LOCAL_STRAIN_M, T::H0_VALUE,
    T::DH0_DR_VALUE};
}  // namespace

// The three bases are read and written in the same order, followed by the hints in the order of
// kBeamBrickArchive. Both directions run over that one table, so reordering or inserting an entry
// changes the file layout and needs a new schema number with a branch in the reading loop.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  Derivatives::Serialize(ar);
  Idealisation::Serialize(ar);
  if (ar.IsStoring()) {
    for (int i : kBeamBrickArchive<ZKIsoBeam_3D>) ar << hints[i];
    return;
  }
  const int schema = static_cast<int>(ar.GetObjectSchema());
  if (schema < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  for (int k = 0; k < 25; ++k) {
    const int i = kBeamBrickArchive<ZKIsoBeam_3D>[k];
    // A schema 1 archive holds 23 identifiers. At k = 6 and 7 nothing may be read, or the
    // remaining values would shift by two places; the two hints become unknown and are found by
    // name at their first use.
    if (schema < 2 && (i == MAT_STIFF_LOCAL || i == MAT_STIFF_SEMI_LOCAL)) {
      hints[i] = -1;
      continue;
    }
    ar >> hints[i];
  }
}

// ---- scratch ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
template <class T>
T& ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::scratch(ZKObjectHeap& heap, Hint h, int rows, int columns) {
  // Finds the object by hint and name in the given heap, or makes it there, and brings it to the
  // wanted size. An object that already has that size keeps the values of its last user, so
  // callers must zero what they accumulate into. Two uses of one hint with different sizes share
  // one object: MAT_STIFF_LOCAL, for instance, is sized 6 x 6 by the load computation.
  T* object = nullptr;
  int at = -1;
  get_object_ptr(heap, ZK_ISO_BEAM_3D_SCRATCH_NAMES[h], at, object, __atomic_load_n(&hints[h], __ATOMIC_RELAXED), 0);
  if (object == nullptr) allocate_object_ptr(heap, ZK_ISO_BEAM_3D_SCRATCH_NAMES[h], at, object, -1);
  if (object->rows() != rows || object->columns() != columns) object->SetSize(rows, columns);
  // The type object's hints can be read and written by several threads at once, hence the atomic
  // access. Relaxed order is enough because the integer guards no other data, and storing only on
  // a change spares needless writes to shared memory.
  if (__atomic_load_n(&hints[h], __ATOMIC_RELAXED) != at) __atomic_store_n(&hints[h], at, __ATOMIC_RELAXED);
  return *object;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::preset_finite_element(unsigned decorated_type) {
  // One bit stands for each position of the 20-node brick. 0xFF is the eight corners, 0xF00FF the
  // corners and positions 17 to 20, and 0xFFFFF all twenty. The number of set bits must equal
  // Nodes, because renumber and the boundary loads derive element positions by counting them.
  const unsigned t = decorated_type != 0 ? decorated_type : Nodes == 8 ? 0xFFu : Nodes == 12 ? 0xF00FFu : 0xFFFFFu;
  int32_t orders[4] = {0, 0, 0, 0};
  Interp::preset_finite_element(t, orders);
  int counts[4] = {orders[0], orders[1], orders[2], orders[3]};
  // The interpolation has to fill the orders first, since the integration takes its counts from
  // them. The number stored here holds only until get_total_number_of_integ_points replaces it
  // with the count of a group's section.
  ZKElementType::number_of_integ_points = Integ::preset_ZKSpaceIntegration(counts);
  Interp::preset_ZKSpaceInterpolation(t);
  Interp::set_number_of_interp_functions(Nodes);
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::set_finite_element(ZKElementGroup* group, unsigned request,
                                                                          int reset) {
  ZKGroupTmpHeap& heap = thread_heap();
  // Registration decides whether there is anything to do: on 0 the scratch stays as it stands. The
  // reset argument goes to it unchanged, which is how the boundary loads ask for a new set-up
  // after other element types have used the same heap.
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();
  {
    Derivatives sd(*this);
    sd.set_ZKSpaceDerivatives(heap);
    zk_solid_point::keep_derivative_indices(*this, sd, false);
  }
  constexpr int m = 3 * Nodes;
  auto M = [&](Hint h, int r, int c) { scratch<RMO>(heap, h, r, c); };
  auto V = [&](Hint h, int r) { scratch<RCVO>(heap, h, r, 1); };
  V(H0_VALUE, 3);
  M(DH0_DR_VALUE, 3, 1);
  M(ELEMENT_COORDS, 3, Nodes);
  // The set-up is staged, and each early return serves a request that needs nothing further. The
  // comparisons are for equality, not for a bit, so a request that combines the point coordinates
  // with other work runs on to the full set-up.
  if (request == zk_request::IP_COORDS) return;
  M(COORDS_TRANSF, 3, 3);
  if (request == zk_request::SMOOTHING) return;
  V(NODAL_VECTOR, 3);
  V(ELEM_DISPLS, m);
  if (request == zk_request::AVERAGE_TRANSFORMATION) return;
  zk_solid_point::make<ZKIsoBeam_3D>(heap, hints, ZK_ISO_BEAM_3D_SCRATCH_NAMES, ZKElementRequest(request),
                                     linearity != ZK_ELTYPE_LINEAR, m, M, V);
}

// ---- section and frame ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::next_section_point(const ZKBeam3DGeometry& g,
                                                                         int group_material, int axial, int& cursor,
                                                                         ZKIsoBeam_3DSectionPoint& p) {
  // Walks the points of one axial station, P of them, cells before bars. The caller must start the
  // cursor at P * (axial - 1); the cursor then is the integration point number. With 2 x 3 cells
  // and one bar P is 7: station 2 starts at 7 and yields points 8 to 14, the last of which is bar
  // 1.
  const int nW = g.solid_widths.GetSize(), nH = g.solid_heights.GetSize(), cells = nW * nH;
  const int P = cells + g.number_of_bars();
  if (cursor >= P * axial) {
    // At the end the cursor goes back to the station's start and the point is cleared, so the same
    // walk can be repeated. A section without cells and bars has P = 0 and ends here at once,
    // before the division by P below.
    cursor = P * (axial - 1);
    p = ZKIsoBeam_3DSectionPoint();
    return 0;
  }
  const int c = ++cursor;
  const int i = (c - 1) % P + 1;
  p = ZKIsoBeam_3DSectionPoint();
  p.ip = c;
  if (i <= cells) {
    const ZKBeamSectionCell cell = zk_beam_section_cell(g, i, group_material);
    p.e = cell.s;
    p.f = cell.t;
    p.weight = cell.weight;
    p.material = cell.material;
    // A void cell is still returned and still uses up a point number. Callers skip it themselves,
    // so the numbers of the points after it do not depend on where the voids lie.
    p.skip = cell.is_void ? 1 : 0;
    return 1;
  }
  // A bar also returns 1; only p.bar > 0 tells it from a cell. Its weight is the bar area as the
  // geometry gives it, which the integrating callers scale by reduction_factor before use.
  const int b = i - cells;
  p.bar = b;
  p.e = g.bar_coords(1)(b);
  p.f = g.bar_coords(2)(b);
  p.weight = g.bar_areas(b);
  p.material = static_cast<int>(g.bar_materials(b));
  return 1;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_beam_frame(const RM& X, const RCV* u, const RCV& h0,
                                                                            const RM& dhdr, RM& C, RM& G) {
  // Builds the triad of a station and the strain rotation that goes with it. x is a node's
  // coordinate, moved by the displacements when u is given; a null u gives the triad of the
  // coordinates in X alone. h0 and dhdr must have been formed at the section centre of that
  // station.
  auto x = [&](int c, int node) { return X(c + 1, node) + (u != nullptr ? (*u)(3 * (node - 1) + c + 1) : 0.0); };
  double R[3] = {0, 0, 0}, Z[3] = {0, 0, 0}, S[3], T[3];
  // R is the tangent of the element's axis: the node positions weighted with their derivatives
  // along the first natural coordinate. Its length does not matter, as the three vectors are
  // normalised after the cross products.
  for (int i = 1; i <= Nodes; ++i)
    for (int c = 0; c < 3; ++c) R[c] += x(c, i) * dhdr(i, 1);
  for (int k = 1; k <= sections; ++k) {
    int a[4];
    section_corners<Nodes>(k, a);
    // Z points from the corners 3 and 4 of a section to its corners 1 and 2, blended over the
    // sections by the axial functions. It only has to span a plane with R and need not be
    // perpendicular to it.
    for (int c = 0; c < 3; ++c) Z[c] += h0(k) * ((x(c, a[0]) + x(c, a[1])) - (x(c, a[3]) + x(c, a[2])));
  }
  // S is normal to the plane of Z and R, and T lies in that plane at right angles to R. With R =
  // (1, 0, 0) and a skewed Z = (0.2, 0, 1) the result is S = (0, 1, 0) and T = (0, 0, 1), so the
  // axis direction is kept and the skew is dropped from the height.
  cross(Z, R, S);
  cross(R, S, T);
  normalise(R), normalise(S), normalise(T);
  for (int c = 0; c < 3; ++c) C(1, c + 1) = R[c], C(2, c + 1) = S[c], C(3, c + 1) = T[c];
  const double* axes[3] = {R, S, T};
  // One row of the strain rotation for a normal strain along a. The global order is xx, yy, zz,
  // xy, yz, xz with engineering shear strains, which is why the mixed products carry no factor 2.
  auto normal = [&](int row, const double* a) {
    const double v[6] = {a[0] * a[0], a[1] * a[1], a[2] * a[2], a[0] * a[1], a[1] * a[2], a[0] * a[2]};
    for (int j = 0; j < 6; ++j) G(row, j + 1) = v[j];
  };
  // One row for the engineering shear strain between a and b; the normal strains enter with the
  // factor 2. For a = (1, 0, 0) and b = (0, 1, 0) the row is (0, 0, 0, 1, 0, 0), the global xy
  // shear unchanged.
  auto shear = [&](int row, const double* a, const double* b) {
    const double v[6] = {2 * a[0] * b[0],         2 * a[1] * b[1],         2 * a[2] * b[2],
                         a[0] * b[1] + a[1] * b[0], a[1] * b[2] + a[2] * b[1], a[0] * b[2] + a[2] * b[0]};
    for (int j = 0; j < 6; ++j) G(row, j + 1) = v[j];
  };
  // The local order is r, s, t, rs, st, rt. The section forces rely on it when they read component
  // 4 as the shear across the width and 6 as the shear across the height. The transpose of this
  // matrix takes local stresses to global ones.
  normal(1, axes[0]);
  normal(2, axes[1]);
  normal(3, axes[2]);
  shear(4, axes[0], axes[1]);
  shear(5, axes[1], axes[2]);
  shear(6, axes[0], axes[2]);
}

// ---- element type queries and state ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::get_total_number_of_integ_points(const ZKElementGroup* group,
                                                                                      const ZKElement*) {
  // Without a group the answer is the count left by the last call or by the preset. With one, the
  // count is formed and also stored in the type object, so it changes from group to group: 2 x 2
  // cells, one bar and 3 axial points give 15. Void cells are counted too.
  if (group == nullptr) return ZKElementType::number_of_integ_points;
  ZKFEModel* model = current_model();
  ZKBeam3DGeometry& g = checked_geometry(model, group);
  ZKElementType::number_of_integ_points =
      (g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars()) * axial_count(g);
  return ZKElementType::number_of_integ_points;
}

namespace {

// Renumbering rows in the 20-node pattern: node j of the renumbered element is old node
// P[j]. Axis rows 1-6 (t, r, s, reversed t, r, s), height rows 1-4 (turns of each four).
constexpr int kAxisRows[7][20] = {
    {},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
    {1, 4, 8, 5, 2, 3, 7, 6, 12, 20, 16, 17, 10, 19, 14, 18, 9, 11, 15, 13},
    {1, 5, 6, 2, 4, 8, 7, 3, 17, 13, 18, 9, 20, 15, 19, 11, 12, 16, 14, 10},
    {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17},
    {7, 3, 2, 6, 8, 4, 1, 5, 19, 10, 18, 14, 20, 12, 17, 16, 15, 11, 9, 13},
    {7, 8, 4, 3, 6, 5, 1, 2, 15, 20, 11, 19, 13, 17, 9, 18, 14, 16, 12, 10}};

// The element renumbered by row P (20 entries, brick numbers), over the brick positions
// that the element has (mask); a row that leads outside those positions leaves it as it is.
void renumber(ZKElement& element, unsigned mask, const int* P) {
  // local_of gives the element position of a brick position, 0 where the element has no node. In a
  // 12-node element brick position 17 is element position 9.
  int local_of[21] = {}, k = 0;
  for (int b = 1; b <= 20; ++b)
    if ((mask >> (b - 1)) & 1u) local_of[b] = ++k;
  const int n = element.incidences.GetSize();
  if (n != k) return;
  // Checked before anything is written, so a refused row changes no node. For 12 nodes axis row 2
  // is refused, because position 17 would take its node from position 9, which that element lacks;
  // row 4 passes, since it swaps 17 to 20 among themselves.
  for (int b = 1; b <= 20; ++b)
    if (local_of[b] != 0 && local_of[P[b - 1]] == 0) return;
  // The new order is read from a copy: writing in place would overwrite nodes that later positions
  // still have to fetch.
  std::vector<SId<int, int, ZKNode>> old;
  old.reserve(n);
  for (int j = 1; j <= n; ++j) old.push_back(element.incidences(j));
  for (int b = 1; b <= 20; ++b)
    if (local_of[b] != 0) element.incidences(local_of[b]) = old[local_of[P[b - 1]] - 1];
}

// Front rows: the section turned or mirrored so that the top-front and bottom-front edges
// become the axial edges 1-5 and 4-8; chosen by the pair (top edge, bottom edge).
constexpr int kFrontRows[8][20] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
    {5, 8, 7, 6, 1, 4, 3, 2, 16, 15, 14, 13, 12, 11, 10, 9, 17, 20, 19, 18},
    {2, 3, 4, 1, 6, 7, 8, 5, 10, 11, 12, 9, 14, 15, 16, 13, 18, 19, 20, 17},
    {6, 5, 8, 7, 2, 1, 4, 3, 13, 16, 15, 14, 9, 12, 11, 10, 18, 17, 20, 19},
    {3, 4, 1, 2, 7, 8, 5, 6, 11, 12, 9, 10, 15, 16, 13, 14, 19, 20, 17, 18},
    {7, 6, 5, 8, 3, 2, 1, 4, 14, 13, 16, 15, 10, 9, 12, 11, 19, 18, 17, 20},
    {4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15, 20, 17, 18, 19},
    {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17}};

// Height row u (1..4): each group of four turned by u - 1.
void height_row(int u, int P[20]) {
  // Turns each group of four within itself. For u = 2 the corners become 2, 3, 4, 1 and the second
  // section 6, 7, 8, 5; u = 1 gives the identity. The mid-side groups 9-12, 13-16 and 17-20 turn
  // by the same step, which keeps them on their edges.
  for (int j = 0; j < 20; ++j) P[j] = 4 * (j / 4) + (j % 4 + u - 1) % 4 + 1;
}

// A projection a little below zero still counts as positive, so rounding in a direction at right
// angles to the given vector does not reverse the element.
constexpr double kDetectionTolerance = 1e-10;

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The model's current coordinates of the element's eight corners (positions 1-8).
void corner_coords(ZKFEModel* model, const ZKElement& element, double X[8][3]) {
  // A corner without a valid node number, or a coordinate that the node does not have, counts as
  // zero. Only the corners are read, also for 12 and 20 nodes, because the detection works with
  // mean edges between corners.
  for (int k = 0; k < 8; ++k) {
    const int n = k < element.incidences.GetSize() ? static_cast<int>(element.incidences(k + 1)) : 0;
    const RCV* x = n >= 1 && n <= model->nodes.GetSize() ? &model->nodes(n).coords : nullptr;
    for (int c = 0; c < 3; ++c) X[k][c] = x != nullptr && c < x->rows() ? (*x)(c + 1) : 0.0;
  }
}

// The mean of four corner differences X[a] - X[b] (corner numbers from 1).
void mean_edge(const double X[8][3], const int (&pairs)[4][2], double out[3]) {
  for (int c = 0; c < 3; ++c) {
    out[c] = 0.0;
    for (const auto& p : pairs) out[c] += 0.25 * (X[p[0] - 1][c] - X[p[1] - 1][c]);
  }
}

// A named node list of the model as sorted input ids; false when there is none by that name.
bool sorted_selection(ZKFEModel* model, const CString& name, std::vector<int>& ids) {
  // The list is emptied first, so a failed search leaves no ids of an earlier one. A selection
  // that exists but is empty returns true. The sorting is needed by in_selection, which uses a
  // binary search.
  ids.clear();
  if (name.IsEmpty()) return false;
  AOp_UM<Op_UM<ZKObject*>>* lists = zk_named_selections(model);
  if (lists == nullptr) return false;
  int at = 0;
  auto* list = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*lists, name.GetString(), at, -1, 0));
  if (list == nullptr) return false;
  for (int k = 1; k <= list->GetSize(); ++k) ids.push_back((*list)(k));
  std::sort(ids.begin(), ids.end());
  return true;
}

// Compares the node's input id, not its index in the model, because the selections hold input ids.
// The position counts within the element; it equals the brick position only for the corners, and
// the orientation code asks for nothing else.
bool in_selection(const std::vector<int>& ids, const ZKElement& element, int position) {
  return position <= element.incidences.GetSize() &&
         std::binary_search(ids.begin(), ids.end(), element.incidences(position).get_ref_id());
}

// The axis row (1..6) that detection chooses for the element: by the vector of the
// selection's first face edge (mode 2 on faces 1-3, 1 on faces 4-6), else by the given
// vector (mode 0), else by the longest mean edge (the r edges make r the axis).
int detected_axis_row(const double X[8][3], const ZKElement& element, const std::vector<int>* edge,
                      const AB_UM<double, double>& given) {
  static constexpr int kT[4][2] = {{1, 5}, {2, 6}, {3, 7}, {4, 8}};
  static constexpr int kR[4][2] = {{1, 2}, {4, 3}, {8, 7}, {5, 6}};
  static constexpr int kS[4][2] = {{1, 4}, {5, 8}, {6, 7}, {2, 3}};
  double a[3][3];
  mean_edge(X, kT, a[0]);
  mean_edge(X, kR, a[1]);
  mean_edge(X, kS, a[2]);
  double v[3] = {0.0, 0.0, 0.0};
  int mode = -1;
  // Entries 0 to 3 of an axis row are the corners of the end face that this axis would have. The
  // first face with two selected corners decides, and v runs from the first one found to the
  // second. Faces 4 to 6 are the opposite ends, which is what the mode keeps apart.
  if (edge != nullptr)
    for (int face = 1; face <= 6 && mode < 0; ++face) {
      int found[2], count = 0;
      for (int j = 0; j < 4 && count < 2; ++j)
        if (in_selection(*edge, element, kAxisRows[face][j])) found[count++] = kAxisRows[face][j];
      if (count < 2) continue;
      for (int c = 0; c < 3; ++c) v[c] = X[found[1] - 1][c] - X[found[0] - 1][c];
      mode = face <= 3 ? 2 : 1;
    }
  if (mode < 0 && given.GetSize() >= 3) {
    for (int c = 0; c < 3; ++c) v[c] = given(c + 1);
    mode = 0;
  }
  if (mode < 0) {
    // Squared lengths are compared, which gives the same order as the lengths. On a tie t wins
    // over both others and r wins over s, so a cube keeps its numbering with row 1.
    const double t = dot3(a[0], a[0]), r = dot3(a[1], a[1]), s = dot3(a[2], a[2]);
    if (t >= r && t >= s) return 1;
    return s > r ? 3 : 2;
  }
  double c[3];
  for (int i = 0; i < 3; ++i) {
    const double l = std::sqrt(dot3(a[i], a[i]));
    // The vector's component along each mean edge direction. The vector is not scaled to unit
    // length, which does not matter for choosing the largest one; an edge direction of zero length
    // gets 0 and cannot win over a real component.
    c[i] = l > 0.0 ? dot3(a[i], v) / l : 0.0;
  }
  const double t = std::fabs(c[0]), r = std::fabs(c[1]), s = std::fabs(c[2]);
  // Rows 1 to 3 make t, r or s the axis, and rows 4 to 6 do the same with the axis reversed. For a
  // given vector the sign decides: components (0.1, -0.9, 0.2) have r as the strongest and
  // negative, so row 5 results.
  if (t >= r && t >= s) return mode == 0 ? (c[0] > -kDetectionTolerance ? 1 : 4) : mode == 1 ? 1 : 4;
  if (r >= s) return mode == 0 ? (c[1] > -kDetectionTolerance ? 2 : 5) : mode == 2 ? 2 : 5;
  if (t >= r || mode == 0) return c[2] > -kDetectionTolerance ? 3 : 6;
  return mode == 2 ? 3 : 6;
}

// The height row (1..4) that detection chooses: the section direction closest to the given
// vector, else the longer one becomes the height f.
int detected_height_row(const double X[8][3], const AB_UM<double, double>& given) {
  static constexpr int kF[4][2] = {{1, 4}, {2, 3}, {5, 8}, {6, 7}};
  static constexpr int kE[4][2] = {{2, 1}, {3, 4}, {6, 5}, {7, 8}};
  double d1[3], d2[3];
  mean_edge(X, kF, d1);
  mean_edge(X, kE, d2);
  // Without a vector the longer section direction becomes the height. Mean edges of 0.2 from 4 to
  // 1 and 0.5 from 1 to 2 compare as 0.04 < 0.25 and give row 2: old node 2 becomes node 1 and old
  // node 1 becomes node 4, so the long edge is now the height. Equal lengths keep row 1.
  if (given.GetSize() < 3) return dot3(d1, d1) < dot3(d2, d2) ? 2 : 1;
  const double w[3] = {given(1), given(2), given(3)};
  const double l1 = std::sqrt(dot3(d1, d1)), l2 = std::sqrt(dot3(d2, d2));
  const double c1 = l1 > 0.0 ? dot3(d1, w) / l1 : 0.0, c2 = l2 > 0.0 ? dot3(d2, w) / l2 : 0.0;
  // Rows 1 and 3 keep the direction from 4 to 1 as the height, upright or turned by half a turn;
  // rows 2 and 4 do the same with the direction from 1 to 2. The row therefore makes the height
  // point along the given vector rather than against it.
  if (std::fabs(c1) >= std::fabs(c2)) return c1 > -kDetectionTolerance ? 1 : 3;
  return c2 > -kDetectionTolerance ? 2 : 4;
}

// Renumbered so that the axial edge in both lists of the top front becomes 1-5 and the one
// in the bottom-front list 4-8; the element is left as it is when no axial edge lies in the
// top-front list or the two edges are not neighbours.
void orient_by_front_edges(ZKElement& element, unsigned mask, const std::vector<int>& top,
                           const std::vector<int>& bottom) {
  static constexpr int kPairs[8][2] = {{1, 4}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 4}, {4, 3}, {4, 1}};
  // Tries the three axis directions in the order t, r, s. Under an axis row its entries k and k +
  // 4 are the ends of one axial edge, so the first edge with both ends in the top list fixes the
  // axis. The function returns after it, and later matches are not considered.
  for (int row = 1; row <= 3; ++row)
    for (int k = 1; k <= 4; ++k) {
      if (!in_selection(top, element, kAxisRows[row][k - 1]) || !in_selection(top, element, kAxisRows[row][k + 3]))
        continue;
      renumber(element, mask, kAxisRows[row]);
      // U and S are found after the renumbering, so they count the axial edges 1-5 to 4-8 of the
      // new order. 0 means that no such edge lies in the list; when several do, the last one
      // counts.
      int U = 0, S = 0;
      for (int j = 1; j <= 4; ++j) {
        if (in_selection(top, element, j) && in_selection(top, element, j + 4)) U = j;
        if (in_selection(bottom, element, j) && in_selection(bottom, element, j + 4)) S = j;
      }
      // The pairs are all different, so at most one front row is applied. For U = 2 and S = 3 it
      // is the row that begins 6, 5, 8, 7: old edge 2-6 becomes 1-5 and old edge 3-7 becomes 4-8.
      // If no pair matches, the renumbering by the axis row above stands alone.
      for (int f = 0; f < 8; ++f)
        if (kPairs[f][0] == U && kPairs[f][1] == S) renumber(element, mask, kFrontRows[f]);
      return;
    }
}

}  // namespace

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::prepare_calculation(ZKFEModel* model, int id) {
  // With id 0 the groups are picked by the type object they resolve to, otherwise by their element
  // type number. Groups of other types are left untouched, and a matching group without a beam
  // geometry ends the whole preparation with an exception.
  for (int gi = 1; gi <= model->element_groups.GetSize(); ++gi) {
    ZKElementGroup& group = model->element_groups(gi);
    const bool mine = id == 0 ? group.get_element_type(model) == this : static_cast<int>(group.element_type) == id;
    if (!mine) continue;
    ZKBeam3DGeometry& g = geometry_for(model, &group, group.label(model));
    const unsigned mask = Interp::get_decorated_type() & 0xFFFFFu;
    // Front edges: both selections must exist, else the axis options orient nothing.
    std::vector<int> top, bottom;
    const bool has_top = sorted_selection(model, g.r_edge_top_front_selection, top);
    const bool by_front = !g.r_edge_bot_front_selection.IsEmpty();
    const bool fronts = by_front && has_top && sorted_selection(model, g.r_edge_bot_front_selection, bottom);
    // Height options -1 to -4 name the row directly, so -3 gives row 3. Other values give 0, which
    // leaves the height alone unless option 1 asks for detection further down.
    const int given_height = g.height_detection <= -1 && g.height_detection >= -4 ? -g.height_detection : 0;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      // An element already prepared must not pass again: the renumbering works on the current node
      // order, so a second quarter turn would be added to the first.
      if (element.is_unprepared() == 0) continue;
      if (element.incidences.GetSize() > 20) {
        // The nodes cut off (27-node input) are no longer the element's: flagged as dropped.
        for (int k = 21; k <= element.incidences.GetSize(); ++k) {
          const int node = static_cast<int>(element.incidences(k));
          if (node >= 1 && node <= model->nodes.GetSize()) model->nodes(node).status |= 2;
        }
        element.incidences.SetSize(20, -1);
      }
      double X[8][3];
      // Axis options -1 to -6 name the row without looking at the coordinates. Option 1 uses the
      // two front selections when both lists exist, and falls back to detection by coordinates
      // only when no bottom-front selection is named.
      if (g.axis_detection <= -1 && g.axis_detection >= -6) {
        renumber(element, mask, kAxisRows[-g.axis_detection]);
      } else if (g.axis_detection == 1 && fronts) {
        orient_by_front_edges(element, mask, top, bottom);
      } else if (g.axis_detection == 1 && !by_front) {
        corner_coords(model, element, X);
        const int row = detected_axis_row(X, element, has_top ? &top : nullptr, g.axis_vector);
        if (row > 1) renumber(element, mask, kAxisRows[row]);
      }
      int height = given_height;
      // The height is settled after the axis, because its rows turn the section around the axis
      // just chosen. The corner coordinates are read again for the same reason: the numbering may
      // have changed since the axis step.
      if (g.height_detection == 1) {
        corner_coords(model, element, X);
        height = detected_height_row(X, g.height_vector);
      }
      if (height > 1) {
        int P[20];
        height_row(height, P);
        renumber(element, mask, P);
      }
      const int n = element.incidences.GetSize();
      if (n != 20 && n != 12 && n != 8)
        throw_zk(ZKException, 303, "number_of_elem_nodes==20 || number_of_elem_nodes==12 || number_of_elem_nodes==8");
      element.set_is_prepared();
    }
  }
  return 0;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::get_mater_ip_prop_id(int ip, ZKElementGroup* group,
                                                                           ZKElement* element, int& material_id) {
  // The base type is asked first. Its nonzero answer is passed on as 1 and means that the id it
  // wrote takes precedence; on 0 the section decides. The computing methods follow the same
  // convention and use their own variable only when the return value is not 0.
  if (ZKElementType::get_mater_ip_prop_id(ip, group, element, material_id) != 0) return 1;
  ZKFEModel* model = FE_Model_Ptr.get();
  ZKBeam3DGeometry* g = model != nullptr ? group_geometry(model, group) : nullptr;
  if (g == nullptr) return 0;
  const int cells = g->solid_widths.GetSize() * g->solid_heights.GetSize();
  const int P = cells + g->number_of_bars();
  if (P < 1) return 0;
  // The section repeats at every station, so the point is folded back into the first one. With P =
  // 7 point 10 becomes i = 3; the cursor set to 2 then makes next_section_point deliver exactly
  // that point.
  const int i = (ip - 1) % P + 1;
  int cursor = i - 1;
  ZKIsoBeam_3DSectionPoint p;
  next_section_point(*g, static_cast<int>(group->material), 1, cursor, p);
  // A void cell and a negative material id both become 0. The integration loops skip points whose
  // id is not positive.
  material_id = p.skip != 0 || p.material < 0 ? 0 : p.material;
  return 0;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::create_element_state(const ZKElementGroup* group,
                                                                            ZKElement* element, int flag) {
  ZKFEModel* model = current_model();
  ZKBeam3DGeometry& g = geometry_for(model, group, element->label(model, group));
  // The axial count and the total are brought to this group's geometry before the base method
  // runs, as the type object may still hold the numbers of another group.
  axial_points = axial_count(g);
  get_total_number_of_integ_points(group, element);
  ZKElementType::create_element_state(group, element, flag);
}

// ---- the element computation ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element(ZKElementGroup* group, ZKElement* element,
                                                                         ZKGlobalVector* displacements,
                                                                         unsigned request) {
  if ((request & zk_request::RECOVERY) != 0) return;
  ZKFEModel* model = current_model();
  ZKBeam3DGeometry& g = checked_geometry(model, group);
  ZKGroupTmpHeap& heap = thread_heap();
  const ZKElementRequest req(request);
  constexpr int m = 3 * Nodes;
  // The derivative part is copied for this call. det_jacobian and the index members change from
  // point to point, and on the type object itself they would be shared by all of its users.
  Derivatives sd(*this);
  RMO& X = scratch<RMO>(heap, ELEMENT_COORDS, 3, Nodes);
  RMO& C = scratch<RMO>(heap, COORDS_TRANSF, 3, 3);
  RCVO& h0 = scratch<RCVO>(heap, H0_VALUE, 3, 1);
  RMO& dh0 = scratch<RMO>(heap, DH0_DR_VALUE, 3, 1);
  RCVO& nodal = scratch<RCVO>(heap, NODAL_VECTOR, 3, 1);
  RCVO& u = scratch<RCVO>(heap, ELEM_DISPLS, m, 1);
  RM none;
  // The scratch vector still holds the last element's displacements. Without a displacement vector
  // it must be zero, so that B u gives no strain.
  u.zero();
  const bool work = req.point_work;
  if (work || req.average_transformation)
    this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, none, none);
  if (req.average_transformation) {
    // The averaged frame of the element's corners.
    double x[3], w[3], z[3], y[3];
    for (int c = 0; c < 3; ++c) {
      // x runs along the axis from the section of nodes 5-8 to that of 1-4, and w runs across the
      // width. Sums of four corners are enough, since only the directions are used.
      x[c] = (X(c + 1, 1) + X(c + 1, 2) + X(c + 1, 3) + X(c + 1, 4)) - (X(c + 1, 5) + X(c + 1, 6) + X(c + 1, 7) + X(c + 1, 8));
      w[c] = (X(c + 1, 1) + X(c + 1, 4) + X(c + 1, 5) + X(c + 1, 8)) - (X(c + 1, 2) + X(c + 1, 3) + X(c + 1, 6) + X(c + 1, 7));
    }
    normalise(x);
    // z comes from x and w, then y from z and x, so the axis is kept exactly and y is w made
    // perpendicular to it. For x = (1, 0, 0) and w = (1, 1, 0) this gives z = (0, 0, 1) and y =
    // (0, 1, 0).
    cross(x, w, z);
    normalise(z);
    cross(z, x, y);
    normalise(y);
    RMO* record = nullptr;
    int at = -1;
    // The frame is kept with the element under a fixed name and found again on a repeat, so a
    // second request overwrites the record instead of adding another. Its rows are x, y and z.
    get_object_ptr(element->internal_data_list(), "AVER_G2L_TRANSF_MATRIX", at, record, -1, 0);
    if (record == nullptr) allocate_object_ptr(element->internal_data_list(), "AVER_G2L_TRANSF_MATRIX", at, record, -1);
    record->SetSize(3, 3);
    for (int c = 0; c < 3; ++c) (*record)(1, c + 1) = x[c], (*record)(2, c + 1) = y[c], (*record)(3, c + 1) = z[c];
    return;
  }
  const bool have_u = displacements != nullptr && displacements->get_total_number_of_dofs() > 0;
  if (work && have_u) this->get_local_elem_variables(*displacements, element, none, nodal, u, this);

  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
  const bool stiffness = req.stiffness, mass = req.mass, forces = req.forces;
  const bool kinematics = req.kinematics, response = req.stress || nonlinear;
  // The state is fetched only when there is work at the points. For a request of coordinates alone
  // it stays null, and the loop leaves each point before the state would be needed.
  ZKElementState* state = work ? zk_iso::element_state(this, group, element) : nullptr;
  const zk_solid_point::Results results = zk_solid_point::results(heap, stiffness, mass, forces, m);
  RMO *K = results.K, *Mm = results.M;
  RCVO* F = results.F;
  RMO* ip_coords = nullptr;
  const int total = get_total_number_of_integ_points(group, element);
  if (req.ip_coords) {
    int at = -1;
    allocate_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1);
    ip_coords->SetSize(3, total);
    // Zeroed because the loop adds into the columns. Points that the loop skips, such as void
    // cells, keep a column of zeros, so the column number always is the point number.
    ip_coords->zero();
    if (!work) this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, none, none);
  }
  auto matrix = [&](Hint h, int r, int c) -> RMO& { return scratch<RMO>(heap, h, r, c); };
  auto vector = [&](Hint h, int r) -> RCVO& { return scratch<RCVO>(heap, h, r, 1); };
  const zk_solid_point::Scratch s = zk_solid_point::find<std::remove_reference_t<decltype(*this)>>(
      heap, hints, ZK_ISO_BEAM_3D_SCRATCH_NAMES, kinematics, nonlinear, forces, stiffness, m, matrix, vector);
  RMO *B = s.B, *Bnl = s.Bnl, *G = s.G, *ttau = s.ttau, *Fgrad = s.Fgrad;
  RCVO *eps = s.eps, *deps_l = s.deps_l, *tau = s.tau;
  AB_UM<double, double>* dsig = s.dsig;
  const zk_point::Point pt = s.point();

  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  const ZKMaterial::UpdateFlag update = req.commit ? ZKMaterial::UPDATE_STATE : ZKMaterial::TRIAL_STATE;
  const unsigned flags = static_cast<unsigned>(model->arc_length.options);
  const int nR = axial_count(g);
  double r_k[7], w_k[7];
  gauss_rule(nR, r_k, w_k);
  RMO rc(1, 1);
  double volume = 0.0;
  for (int a = 1; a <= nR; ++a) {
    rc(1, 1) = r_k[a];
    // Axial weights and the shape functions at the section centre.
    sd.calculate_h(heap, rc, 1, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    RMO& dhdr = *zk_scratch_object<RMO>(heap, sd.dh_dr_value_index, "dh/drValue");
    // The frame has to be formed here, before the point loop: it needs dhdr at the section centre,
    // and calculate_deriv_h below fills the same scratch object with the values of the points. C
    // and G then serve all points of the station.
    if (kinematics) calculate_beam_frame(X, have_u ? &u : nullptr, h0, dhdr, C, *G);
    // The point stresses are formed in the triad of the moved section (C); a committed
    // step hands the material its deformation as it acts from the triad of the start.
    thread_local RMO start_frame(3, 3), start_rows(6, 6);
    // Only a committed step of a nonlinear type carries stresses on to the next one, so the second
    // triad is formed in that case alone. Passing null for the displacements gives the section as
    // it stood before the step.
    const bool turn = kinematics && response && nonlinear && req.commit;
    if (turn) calculate_beam_frame(X, nullptr, h0, dhdr, start_frame, start_rows);
    const int P = g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars();
    int cursor = P * (a - 1);
    ZKIsoBeam_3DSectionPoint p;
    while (next_section_point(g, static_cast<int>(group->material), a, cursor, p) != 0) {
      if (p.skip) continue;
      RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
      double c = p.weight;
      ZKMaterial* material = group_material;
      if (work) {
        int own = 0;
        const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
        // A point without a material adds nothing, not even to the volume stored at the end. The
        // check must come before get_material_ptr, whose null result is treated as an error.
        if (mid <= 0) continue;
        material = model->get_material_ptr(mid);
        if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      }
      // The height coordinate f goes before the width coordinate e, here and in the calls like it.
      // Swapping them would mirror the cells across the diagonal of the section, which goes
      // unnoticed only in a symmetric section.
      sd.calculate_h(heap, rc, 1, h0, &p.f, &p.e);
      if (p.bar > 0) c *= g.reduction_factor(p.bar, element, &h0);
      if (kinematics && response) {
        deps_l->zero();
        const bool each_iteration = (flags & 0x2000u) != 0;
        // The strain increment is cleared at every point, but the loads enter only with a nonzero
        // factor. When the model's flag 0x2000 is set they also enter in iteration 1 alone, so
        // that later iterations do not apply them again.
        if ((!each_iteration || model->current_iteration == 1) && model->element_load_factor != 0.0) {
          static constexpr int kMap[6] = {1, 2, 3, 4, 5, 6};
          const double f = -model->element_load_factor;
          zk_ideal::add_initial_values(element->data_list(), 0, f, p.ip, *dsig, *deps_l, kMap, 6);
          zk_ideal::add_temperature_strains(element->data_list(), element->total_data_list(), h,
                                            zk_point::expansion_coeff(state, *material, p.ip), f, p.ip, *deps_l, 3);
        }
      }
      if (ip_coords != nullptr) {
        for (int i = 1; i <= 3; ++i) {
          double s = 0.0;
          for (int j = 1; j <= Nodes; ++j) s += h(j) * X(i, j);
          (*ip_coords)(i, p.ip) += s;
        }
        // A request for the coordinates alone stops here and spares the Jacobian and the B matrix.
        // Combined with other work the same point goes on to the integration.
        if (request == zk_request::IP_COORDS) continue;
      }
      sd.calculate_deriv_h(heap, h0, dh0, &p.f, &p.e);
      sd.calculate_space_derivatives(heap, X);
      const double det = sd.det_jacobian;
      zk_jacobian::check_cube(model, this, group, element, det);
      // The volume that the point stands for: axial weight times determinant times section share.
      // The cell widths and heights are measured in the natural section from -1, so a cell of 1 x
      // 1 has share 1; with an axial weight of 1 and a determinant of 0.5 the point counts 0.5.
      const double w = w_k[a] * det * c;
      RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
      if (kinematics) {
        Idealisation::calculate_b(&h, nullptr, dhdx, *B, nonlinear ? Bnl : nullptr, Nodes, X, &u);
        if (response) {
          // The strain must be formed while B is still the linear matrix. add_nonlinear_strains
          // then completes it and supplies Fgrad, and only after that does add_b_l1 put the
          // displacement terms into B; in the opposite order B u would contain them as well.
          multiplication(*B, u, *eps);
          if (nonlinear) {
            Idealisation::add_nonlinear_strains(*B, u, *eps, *Fgrad);
            Idealisation::add_b_l1(&h, dhdx, *B, Nodes, X, u, *Fgrad);
          }
          zk_point::respond(*state, *material, p.ip, pt, *eps, *deps_l, update);
          Idealisation::calculate_ttau(*tau, *ttau);
          // Comes after the response, because the stresses just committed are what has to be
          // carried into the next step. The deformation gradient is passed together with the
          // triads of both ends of the step.
          if (turn) zk_point::turn_state(*state, *material, p.ip, *Fgrad, &start_frame, &C);
        } else {
          // No stress is computed in this branch, so the stress matrix in the scratch would still
          // be that of an earlier element. Zero keeps it out of whatever reads it next.
          ttau->zero();
        }
      }
      if (forces) zk_point::add_forces(pt, w, *F);
      if (stiffness) zk_point::add_material_stiffness(*state, *material, p.ip, flags & 0xC000u, pt, w, *K);
      if (mass) Idealisation::calculate_elem_mass(Nodes, h, zk_point::weight_density(state, *material, p.ip) * w, *Mm);
      volume += w;
    }
  }
  if (work) element->set_volume(volume);
}

// ---- geometric queries ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_thickness_at_enode(int node, ZKElement* element,
                                                                                    double& height, double& width) {
  // Per node of the 20-node element: the node pairs across the height and the width.
  static constexpr int kPairs[21][4] = {
      {0, 0, 0, 0},     {1, 4, 1, 2},     {2, 3, 1, 2},     {2, 3, 4, 3},     {1, 4, 4, 3},     {5, 8, 5, 6},
      {6, 7, 5, 6},     {6, 7, 8, 7},     {5, 8, 8, 7},     {9, 11, 1, 2},    {2, 3, 12, 10},   {9, 11, 4, 3},
      {1, 4, 12, 10},   {13, 15, 5, 6},   {6, 7, 16, 14},   {13, 15, 8, 7},   {5, 8, 16, 14},   {17, 20, 17, 18},
      {18, 19, 17, 18}, {18, 19, 20, 19}, {17, 20, 20, 19}};
  height = width = 0.0;
  if (node < 1 || node > Nodes || element == nullptr) return 0;
  // The 12-node element's middle corners 9-12 take the rows of 17-20, read as 9-12.
  const int row = Nodes == 12 && node >= 9 ? node + 8 : node;
  auto local = [](int k) { return Nodes == 12 && k >= 17 ? k - 8 : k; };
  ZKFEModel* model = current_model();
  auto distance = [&](int a, int b) {
    a = local(a), b = local(b);
    // An edge whose nodes the element does not have counts as length 0, and the method still
    // returns 1. The lengths come from the model's nodal coordinates, so they need no element
    // computation beforehand.
    if (a > element->incidences.GetSize() || b > element->incidences.GetSize()) return 0.0;
    const RCV& x = model->nodes(static_cast<int>(element->incidences(a))).coords;
    const RCV& y = model->nodes(static_cast<int>(element->incidences(b))).coords;
    double d = 0.0;
    for (int c = 1; c <= std::min(x.rows(), y.rows()) && c <= 3; ++c) d += (x(c) - y(c)) * (x(c) - y(c));
    return std::sqrt(d);
  };
  height = distance(kPairs[row][0], kPairs[row][1]);
  width = distance(kPairs[row][2], kPairs[row][3]);
  return 1;
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
double ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::integ_point_size_basic(ZKElement*, int, const RCV& direction,
                                                                               double limit) {
  ZKGroupTmpHeap& heap = thread_heap();
  RMO* X = nullptr;
  RMO* C = nullptr;
  int at = -1;
  // The element is not passed by name here: the coordinates are those that the last computation on
  // this thread left in the heap. The method is therefore meaningful only while that element is
  // being computed, and it throws when the thread has no such object yet.
  get_object_ptr(heap, ZK_ISO_BEAM_3D_SCRATCH_NAMES[ELEMENT_COORDS], at, X, hints[ELEMENT_COORDS], 0);
  if (X == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  get_object_ptr(heap, ZK_ISO_BEAM_3D_SCRATCH_NAMES[COORDS_TRANSF], at, C, hints[COORDS_TRANSF], 0);
  double d[3] = {0.0, 0.0, 0.0};
  for (int c = 0; c < std::min(3, direction.rows()); ++c) d[c] = direction(c + 1);
  zk_crack_band::unit(d);
  // The direction comes in the axes of the section frame. The frame's rows are those axes in
  // global components, so its transpose turns the direction into global ones, where the
  // coordinates are.
  zk_crack_band::turn(C, true, d);
  // The mean edge directions of the corners: axial, across the width, across the height.
  const int rows = std::min(3, X->rows());
  auto x = [&](int c, int k) { return k <= X->columns() && c <= rows ? (*X)(c, k) : 0.0; };
  double axis[3], across_w[3], across_h[3];
  for (int c = 1; c <= 3; ++c) {
    axis[c - 1] = ((x(c, 1) + x(c, 2) + x(c, 3) + x(c, 4)) - (x(c, 5) + x(c, 6) + x(c, 7) + x(c, 8))) / 4.0;
    across_w[c - 1] = ((x(c, 2) + x(c, 3) + x(c, 6) + x(c, 7)) - (x(c, 1) + x(c, 4) + x(c, 5) + x(c, 8))) / 4.0;
    across_h[c - 1] = ((x(c, 3) + x(c, 4) + x(c, 7) + x(c, 8)) - (x(c, 1) + x(c, 2) + x(c, 5) + x(c, 6))) / 4.0;
  }
  zk_crack_band::unit(axis), zk_crack_band::unit(across_w), zk_crack_band::unit(across_h);
  double cosines[3] = {0.0, 0.0, 0.0};
  for (int c = 0; c < 3; ++c) {
    cosines[0] += axis[c] * d[c];
    cosines[1] += across_w[c] * d[c];
    cosines[2] += across_h[c] * d[c];
  }
  for (double& v : cosines) v = std::fabs(v);
  std::sort(cosines, cosines + 3, [](double a, double b) { return a > b; });
  // Measures how clearly the direction follows one element axis: largest minus second largest
  // cosine. Along an edge of a rectangular brick it is 1 - 0 = 1; at 45 degrees between two edges
  // it is 0.707 - 0.707 = 0.
  const double v = std::fabs(cosines[0] - cosines[1]);
  double lo = 1e300, hi = -1e300;
  for (int k = 1; k <= X->columns(); ++k) {
    double p = 0.0;
    for (int c = 1; c <= rows; ++c) p += (*X)(c, k) * d[c - 1];
    // lo and hi bound the element's shadow on the direction, so their difference is its extent
    // along it. All nodes take part, including those at mid-side.
    lo = std::min(lo, p), hi = std::max(hi, p);
  }
  const double L = X->columns() > 0 ? hi - lo : 0.0;
  // A positive limit replaces the extent when it is not larger: with L = 0.4 a limit of 0.1 gives
  // 0.1, while 0.5 or 0 leaves 0.4. The length is then scaled between gamma_coeff at v = 0 and
  // gamma_ref at v = 1; v = 0.2 takes 0.8 of the first and 0.2 of the second.
  return (limit > 0.0 && limit <= L ? limit : L) * ((1.0 - v) * gamma_coeff + v * gamma_ref);
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
double ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::integ_point_max_size(ZKElement* element, int, double limit) {
  // D becomes the largest distance between two nodes, found over all pairs (190 for 20 nodes), and
  // stays 0 without an element. The larger of the two gamma factors is used because the blend in
  // integ_point_size_basic lies between them.
  double D = 0.0;
  if (element != nullptr) {
    ZKFEModel* model = current_model();
    const int n = element->incidences.GetSize();
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        const RCV& x = model->nodes(static_cast<int>(element->incidences(i))).coords;
        const RCV& y = model->nodes(static_cast<int>(element->incidences(j))).coords;
        double d = 0.0;
        for (int c = 1; c <= std::min(x.rows(), y.rows()) && c <= 3; ++c) d += (x(c) - y(c)) * (x(c) - y(c));
        D = std::max(D, std::sqrt(d));
      }
  }
  return std::max(gamma_coeff, gamma_ref) * (limit > 0.0 && limit <= D ? limit : D);
}

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_integ_point_coords(const RM& nodal,
                                                                                   AOp_UM<Op_UM<ZKObject*>>&,
                                                                                   RM& coords, int,
                                                                                   ZKElement* element) {
  ZKFEModel* model = current_model();
  // Without an element there is neither a group nor a section to place the points by. The
  // exception object is only reported and deleted, not thrown, and the caller's coordinates stay
  // as they were.
  if (element == nullptr) {
    ZKFEModelExc* x = new_zk(ZKFEModelExc, 712, CString(GetRuntimeClass()->m_lpszClassName), eltype_name);
    x->ReportError();
    x->Delete();
    return;
  }
  const int gi = static_cast<int>(element->element_id.group_id);
  ZKElementGroup* group = gi >= 1 && gi <= model->element_groups.GetSize() ? &model->element_groups(gi) : nullptr;
  ZKBeam3DGeometry& g = checked_geometry(model, group);
  ZKGroupTmpHeap& heap = thread_heap();
  Derivatives sd(*this);
  sd.set_ZKSpaceDerivatives(heap);
  // The bars' reference-size correction reads the element's coordinates.
  RMO& X = scratch<RMO>(heap, ELEMENT_COORDS, 3, Nodes);
  RM none;
  this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, none, none);
  RCVO h0(3);
  coords.zero();
  // The nodal values and the result may have fewer than three rows, so only the rows they share
  // are filled. The columns are guarded in the same way in the loops below.
  const int rows = std::min({3, nodal.rows(), coords.rows()});
  const int nR = axial_count(g);
  double r_k[7], w_k[7];
  gauss_rule(nR, r_k, w_k);
  RMO rc(1, 1);
  const int P = g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars();
  for (int a = 1; a <= nR; ++a) {
    rc(1, 1) = r_k[a];
    sd.calculate_h(heap, rc, 1, h0, nullptr, nullptr);
    int cursor = P * (a - 1);
    ZKIsoBeam_3DSectionPoint p;
    while (next_section_point(g, static_cast<int>(group->material), a, cursor, p) != 0) {
      // Void cells and points beyond the caller's matrix are passed over; the void columns stay at
      // the zero set above. As the point number selects the column, the result lines up with the
      // element state.
      if (p.skip || p.ip < 1 || p.ip > coords.columns()) continue;
      sd.calculate_h(heap, rc, 1, h0, &p.f, &p.e);
      RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
      for (int i = 1; i <= rows; ++i) {
        double s = 0.0;
        for (int j = 1; j <= Nodes && j <= nodal.columns() && j <= h.rows(); ++j) s += h(j) * nodal(i, j);
        coords(i, p.ip) += s;
      }
    }
  }
}

// ---- section forces ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
int ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element_intergrate_smooth(int group_index,
                                                                                         int element_index,
                                                                                         ZKDataAttr*,
                                                                                         ZKDataAttr* target) {
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKBeam3DGeometry& g = checked_geometry(model, group);
  get_total_number_of_integ_points(group, element);
  ZKGroupTmpHeap& heap = thread_heap();
  Derivatives sd(*this);
  RMO& X = scratch<RMO>(heap, ELEMENT_COORDS, 3, Nodes);
  RCVO& h0 = scratch<RCVO>(heap, H0_VALUE, 3, 1);
  RMO& dh0 = scratch<RMO>(heap, DH0_DR_VALUE, 3, 1);
  RM none;
  this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, none, none);
  ZKElementState* state = dynamic_cast<ZKElementState*>(element->element_state());
  // Each section k collects its own weighted mean: lhs is the volume weighted with the axial
  // function h0(k), rhs the stress resultants with the same weight. No system of equations couples
  // the sections.
  double lhs[4] = {0, 0, 0, 0}, rhs[4][7] = {};
  // Height and width vectors of the sections.
  double H[4] = {0, 0, 0, 0}, W[4] = {0, 0, 0, 0};
  auto length = [&](const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  for (int k = 1; k <= sections; ++k) {
    double hv[3], wv[3];
    for (int c = 1; c <= 3; ++c) {
      // In the two end sections of the 20-node element the mid-side nodes share in the mean: for k
      // = 1 the height is the mean of 1, 2, 9 minus that of 4, 3, 11. The middle section has
      // corners only, so it goes through the other branch.
      if (Nodes == 20 && k <= 2) {
        const int o = k == 1 ? 0 : 4, mo = k == 1 ? 8 : 12;
        hv[c - 1] = (X(c, 1 + o) + X(c, 2 + o) + X(c, 1 + mo) - X(c, 4 + o) - X(c, 3 + o) - X(c, 3 + mo)) / 3.0;
        wv[c - 1] = (X(c, 1 + o) + X(c, 4 + o) + X(c, 4 + mo) - X(c, 2 + o) - X(c, 3 + o) - X(c, 2 + mo)) / 3.0;
      } else {
        int a[4];
        section_corners<Nodes>(k, a);
        hv[c - 1] = (X(c, a[0]) + X(c, a[1]) - X(c, a[3]) - X(c, a[2])) / 2.0;
        wv[c - 1] = (X(c, a[0]) + X(c, a[3]) - X(c, a[1]) - X(c, a[2])) / 2.0;
      }
    }
    H[k] = length(hv);
    W[k] = length(wv);
  }
  const int nR = axial_count(g);
  double r_k[7], w_k[7];
  gauss_rule(nR, r_k, w_k);
  RMO rc(1, 1);
  RCVO sigma(6);
  const int P = g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars();
  double volume = 0.0;
  for (int a = 1; a <= nR; ++a) {
    rc(1, 1) = r_k[a];
    sd.calculate_h(heap, rc, 1, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    double height = 0.0, width = 0.0;
    // The section may taper along the axis, so the height and width at the station are
    // interpolated from those of the nodal sections.
    for (int k = 1; k <= sections; ++k) height += h0(k) * H[k], width += h0(k) * W[k];
    int cursor = P * (a - 1);
    ZKIsoBeam_3DSectionPoint p;
    while (next_section_point(g, static_cast<int>(group->material), a, cursor, p) != 0) {
      if (p.skip) continue;
      double c = p.weight;
      if (p.bar > 0) c *= g.reduction_factor(p.bar, element, &h0);
      sd.calculate_h(heap, rc, 1, h0, &p.f, &p.e);
      sd.calculate_deriv_h(heap, h0, dh0, &p.f, &p.e);
      sd.calculate_space_derivatives(heap, X);
      zk_jacobian::check_cube(model, this, group, element, sd.det_jacobian);
      const double G = w_k[a] * sd.det_jacobian * c;
      // The volume is added before the checks for material, state and stress, so it also covers
      // points that give no section force. Those points enter neither lhs nor rhs, which keeps
      // them from pulling the mean towards zero.
      volume += G;
      int own = 0;
      const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
      if (mid <= 0 || state == nullptr) continue;
      ZKMaterial* material = model->get_material_ptr(mid);
      if (material == nullptr) continue;
      sigma.zero();
      if (state->get_element_sigma(*material, p.ip, sigma, ZKStressIdealisationParams::THREE_D) == 0) continue;
      // e and f run from -1 to 1, so half the actual size turns them into distances from the
      // section's centre: e = 0.5 in a width of 0.2 gives y = 0.05. They are the lever arms of the
      // moments below.
      const double y = p.e * width / 2.0, z = p.f * height / 2.0;
      for (int k = 1; k <= sections; ++k) {
        lhs[k] += G * h0(k);
        // The factor width * height turns a mean stress into a force. A uniform axial stress of 10
        // in a section of 0.2 x 0.5 gives rhs / lhs = 10 * 0.1 = 1 as the axial force.
        const double L = width * height * G * h0(k);
        // Item 1 is the axial force, 2 and 3 the shear forces across the width and the height.
        // Item 4 is the torsion, which collects both shear stresses with opposite signs, and 5 and
        // 6 are the bending moments from the axial stress. The signs must stay consistent with the
        // axes of calculate_beam_frame.
        rhs[k][1] += L * sigma(1);
        rhs[k][5] += L * sigma(1) * z;
        rhs[k][6] -= L * sigma(1) * y;
        rhs[k][2] += L * sigma(4);
        rhs[k][4] -= L * sigma(4) * z;
        rhs[k][3] += L * sigma(6);
        rhs[k][4] += L * sigma(6) * y;
      }
    }
  }
  element->set_volume(volume);
  static constexpr int kNodes20[3][8] = {{1, 2, 3, 4, 9, 10, 11, 12}, {5, 6, 7, 8, 13, 14, 15, 16}, {17, 18, 19, 20}};
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  for (int k = 1; k <= sections; ++k) {
    // All nodes of a section receive the same six values. Unused entries stay 0 and are skipped
    // below: section_corners fills four places, and so does the middle section of the 20-node
    // element.
    int nodes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (Nodes == 20) {
      for (int i = 0; i < 8; ++i) nodes[i] = kNodes20[k - 1][i];
    } else {
      section_corners<Nodes>(k, nodes);
    }
    for (int node : nodes) {
      if (node <= 0) continue;
      ids(3) = node;
      unsigned depth = 3;
      target->set_location(ids, depth);
      for (int j = 1; j <= 6; ++j) {
        double* item = static_cast<double*>(target->item_ptr(j));
        // A section that no point contributed to gets zeros instead of a division by zero.
        if (item != nullptr) *item = lhs[k] != 0.0 ? rhs[k][j] / lhs[k] : 0.0;
      }
    }
  }
  return 1;
}

// ---- smoothing ----

// Integration-point values to the nodes: least squares over the eight corner functions
// (linear along the axis, bilinear across), further nodes the means of their edge's
// corners; with fewer than six points holding data, the nearest point's values.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::calculate_element_smooth(int group_index, int element_index,
                                                                               ZKDataAttr* source,
                                                                               ZKDataAttr* target) {
  ZKFEModel* model = current_model();
  ZKElementGroup* group = &model->element_groups(group_index);
  ZKElement* element = &group->elements(element_index);
  ZKBeam3DGeometry& g = checked_geometry(model, group);
  const int total = get_total_number_of_integ_points(group, element);
  ZKGroupTmpHeap& heap = thread_heap();
  AB_UM<int, int> ids;
  ids.SetSize(3, -1);
  ids(1) = group_index, ids(2) = element_index;
  int first = 0;
  // Looks for the first point whose status is 2; status 1 moves on to the next one and other
  // values end in an exception. The source stays located at the point found, and the item count
  // that sizes the right-hand sides is read from there.
  for (int p = 1; p <= total && first == 0; ++p) {
    ids(3) = p;
    unsigned depth = 0;
    const unsigned status = source->set_location(ids, depth);
    if (status == 2) first = p;
    else if (status != 1) throw_zk(ZKException, 303, "0");
  }
  const int items = first > 0 ? source->number_of_items() : 0;
  if (first == 0 || items < 1) throw_zk(ZKException, 303, "0");

  const unsigned own = Interp::get_decorated_type();
  Derivatives sd(*this);
  // The fit uses the eight corner functions whatever the element's own pattern is. This resizes
  // the shared scratch of the thread, so the original pattern is set up again through restore() on
  // both ways out.
  sd.set_decorated_type(0xFFu);
  sd.set_ZKSpaceDerivatives(heap);
  auto restore = [&]() {
    sd.set_decorated_type(own);
    sd.set_ZKSpaceDerivatives(heap);
  };
  RMO X(3, Nodes), lhs(8, 8), rhs(8, items), dh0(3, 1);
  RCVO h0(3);
  RM none;
  lhs.zero();
  rhs.zero();
  this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, none, none);
  const int nR = axial_count(g);
  double r_k[7], w_k[7];
  gauss_rule(nR, r_k, w_k);
  RMO rc(1, 1);
  const int P = g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars();
  double volume = 0.0;
  int counted = 0;
  for (int a = 1; a <= nR; ++a) {
    rc(1, 1) = r_k[a];
    sd.calculate_h(heap, rc, 1, h0, nullptr, nullptr);
    sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
    int cursor = P * (a - 1);
    ZKIsoBeam_3DSectionPoint p;
    while (next_section_point(g, static_cast<int>(group->material), a, cursor, p) != 0) {
      if (p.skip) continue;
      double c = p.weight;
      if (p.bar > 0) c *= g.reduction_factor(p.bar, element, &h0);
      sd.calculate_h(heap, rc, 1, h0, &p.f, &p.e);
      sd.calculate_deriv_h(heap, h0, dh0, &p.f, &p.e);
      sd.calculate_space_derivatives(heap, X);
      zk_jacobian::check_cube(model, this, group, element, sd.det_jacobian);
      const double w = w_k[a] * sd.det_jacobian * c;
      volume += w;
      ids(3) = p.ip;
      unsigned depth = 0;
      // Status 2 marks a point with data. Others add to the volume but not to the equations, so
      // gaps in the data do not count as zero values.
      if (source->set_location(ids, depth) != 2) continue;
      ++counted;
      RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
      for (int l = 1; l <= 8; ++l) {
        // The normal equations of a least squares fit weighted by volume: lhs collects w h(l)
        // h(i), rhs collects w h(l) times the value. All items share one 8 x 8 matrix and differ
        // only in their column of rhs.
        const double I = w * h(l);
        for (int j = 1; j <= items; ++j) {
          const void* value = source->item_ptr(j);
          const int type = source->item_type(j);
          // Type 5 is read as a double and type 3 as an int. Items of other types, and null
          // values, leave the sum as it is.
          if (type == 5)
            rhs(l, j) += I * (value != nullptr ? *static_cast<const double*>(value) : 0.0);
          else if (type == 3)
            rhs(l, j) += I * (value != nullptr ? *static_cast<const int*>(value) : 0);
        }
        for (int i = 1; i <= 8; ++i) lhs(l, i) += I * h(i);
      }
    }
  }
  // Five points give 7.5 and fall short, six give 9 and pass. The scratch is restored before the
  // fallback runs, and the equations gathered so far are dropped.
  if (1.5 * counted < 8.0) {
    restore();
    calculate_element_smooth_nearest_ip(group_index, element_index, source, target);
    return;
  }
  // The solver leaves the solution in rhs: from here on rhs(l, j) is item j at corner l, and the
  // further nodes below are averaged from it.
  solve_symmetric_matrix_eqns(lhs, rhs);
  element->set_volume(volume);
  auto store = [&](int node, auto value_of) {
    ids(3) = node;
    unsigned depth = 0;
    target->set_location(ids, depth);
    for (int j = 1; j <= items; ++j) {
      void* item = target->item_ptr(j);
      if (item == nullptr) continue;
      const double x = value_of(j);
      if (target->item_type(j) == 5)
        *static_cast<double*>(item) = x;
      else if (target->item_type(j) == 3)
        *static_cast<int*>(item) = zkreal_to_zkint(x);
    }
  };
  for (int l = 1; l <= 8; ++l) store(l, [&](int j) { return rhs(l, j); });
  restore();
  // Further nodes, by brick position, from the corners of their edge.
  static constexpr int kEdge[21][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                       {0, 0}, {0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6},
                                       {6, 7}, {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  // local counts element positions while b runs over brick positions. In a 12-node element b = 17
  // is the first one present after the corners, so it becomes node 9 and gets the mean of corners
  // 1 and 5.
  int local = 8;
  for (int b = 9; b <= 20; ++b) {
    if (((own >> (b - 1)) & 1u) == 0) continue;
    ++local;
    const int c1 = kEdge[b][0], c2 = kEdge[b][1];
    store(local, [&](int j) { return 0.5 * (rhs(c1, j) + rhs(c2, j)); });
  }
}

// ---- loads ----

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::add_element_load_to_rhs_bcs(
    int no_assembly, ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, double multiplier,
    int initial_strains, int body_loads, int b, int c) {
  ZKFEModel* model = current_model();
  ZKBeam3DGeometry& g = checked_geometry(model, group);
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  // Elements without a load leave before any scratch is set up, so calling this for a whole group
  // costs little.
  if (list.GetSize() < 1 || list.FindKindOfClassF(ZKElementLoad::GetThisClass(), 1, 0, 1) < 1) return;
  set_finite_element(group, 0x200u, 0);
  ZKGroupTmpHeap& heap = thread_heap();
  Derivatives sd(*this);
  constexpr int m = 3 * Nodes;
  RMO& X = scratch<RMO>(heap, ELEMENT_COORDS, 3, Nodes);
  RCVO& h0 = scratch<RCVO>(heap, H0_VALUE, 3, 1);
  RMO& dh0 = scratch<RMO>(heap, DH0_DR_VALUE, 3, 1);
  RCVO& global = scratch<RCVO>(heap, ELEMENT_LOAD, m, 1);
  RCVO& local = scratch<RCVO>(heap, LOCAL_ELEM_FORCES, m, 1);
  // Two vectors are kept apart: local takes loads given in the element's axes, global those
  // already in global components. Only local is turned before the assembly, and both hold old
  // values until cleared here.
  global.zero();
  local.zero();
  RM none;
  this->calculate_elem_local_coords_and_transf_matrices(element, Nodes, X, none, none);
  const int nR = axial_count(g);
  double r_k[7], w_k[7];
  gauss_rule(nR, r_k, w_k);
  RMO rc(1, 1);
  const int P = g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars();
  int added = 0, local_flag = 0;
  bool stressed = false;
  ZKElementState* state = nullptr;
  if (initial_strains != 0 || body_loads != 0) {
    if (element->element_state() == nullptr) create_element_state(group, element, 0);
    state = dynamic_cast<ZKElementState*>(element->element_state());
  }
  RMO& C = scratch<RMO>(heap, COORDS_TRANSF, 3, 3);
  RMO& Gm = scratch<RMO>(heap, GLOBAL_TO_LOCAL_STRAIN_M, 6, 6);
  RMO& Dl = scratch<RMO>(heap, MAT_STIFF_LOCAL, 6, 6);
  RMO& B = scratch<RMO>(heap, B_L_MATRIX, 6, m);
  RCVO& eps0 = scratch<RCVO>(heap, EPS_VECTOR, 6, 1);
  RCVO& sig_l = scratch<RCVO>(heap, TAU_LOCAL_VECTOR, 6, 1);
  RCVO& tau = scratch<RCVO>(heap, TAU_VECTOR, 6, 1);
  RCVO& Fip = scratch<RCVO>(heap, LOCAL_ELEM_FORCES_AT_IP, m, 1);
  AB_UM<double, double> dsig;
  static constexpr int kMap[6] = {1, 2, 3, 4, 5, 6};
  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  // The frame averaged over the axial points turns the loads given in the element's axes.
  double frame[3][3] = {}, frame_weight = 0.0, volume = 0.0;
  if (body_loads != 0 || initial_strains != 0)
    for (int a = 1; a <= nR; ++a) {
      rc(1, 1) = r_k[a];
      sd.calculate_h(heap, rc, 1, h0, nullptr, nullptr);
      sd.calculate_deriv_h(heap, h0, dh0, nullptr, nullptr);
      calculate_beam_frame(X, nullptr, h0, *zk_scratch_object<RMO>(heap, sd.dh_dr_value_index, "dh/drValue"), C, Gm);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) frame[i][j] += w_k[a] * C(i + 1, j + 1);
      frame_weight += w_k[a];
      int cursor = P * (a - 1);
      ZKIsoBeam_3DSectionPoint p;
      while (next_section_point(g, static_cast<int>(group->material), a, cursor, p) != 0) {
        if (p.skip) continue;
        int own = 0;
        const int mid = get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
        if (mid <= 0) continue;
        double weight = p.weight;
        if (p.bar > 0) weight *= g.reduction_factor(p.bar, element, &h0);
        sd.calculate_h(heap, rc, 1, h0, &p.f, &p.e);
        sd.calculate_deriv_h(heap, h0, dh0, &p.f, &p.e);
        sd.calculate_space_derivatives(heap, X);
        zk_jacobian::check_cube(model, this, group, element, sd.det_jacobian);
        RCVO& h = *zk_scratch_object<RCVO>(heap, sd.h_value_index, "hValue");
        const double N = w_k[a] * sd.det_jacobian * weight;
        volume += N;
        if (body_loads != 0)
          added |= Idealisation::add_elem_body_load(element, Nodes, h, N, list, multiplier, global, local,
                                                   local_flag, this);
        sig_l.zero();
        ZKMaterial* material = mid == static_cast<int>(group->material) ? group_material : model->get_material_ptr(mid);
        if (initial_strains != 0 && material != nullptr && state != nullptr) {
          // The stress D eps0 that the initial strain and the temperature would release; the
          // strain goes to the material as it stands, as in the element calculation.
          thread_local ZKMaterPoint no_point;
          ZKMaterPoint* point = state->get_mater_point(p.ip);
          const double alpha = material->get_expansion_coeff(point != nullptr ? *point : no_point);
          eps0.zero();
          const int initial = zk_ideal::add_initial_values(element->data_list(), 0, multiplier, p.ip, dsig, eps0, kMap, 6);
          const int thermal = zk_ideal::add_temperature_strains(element->data_list(), element->total_data_list(), h,
                                                                alpha, multiplier, p.ip, eps0, 3);
          if (initial != 0 || thermal != 0) {
            // The stiffness is asked for only at points where a load actually gave a strain. The
            // product is in the local axes, as eps0 is, and goes to global components through the
            // transpose of Gm further down.
            state->predictor_stiff(p.ip, *material, Dl, 0u);
            for (int r = 1; r <= 6; ++r)
              for (int q = 1; q <= 6; ++q) sig_l(r) += Dl(r, q) * eps0(q);
            stressed = true;
          }
        }
        // Initial stresses are added directly to the same local stress, with the opposite sign of
        // the multiplier. They need no stiffness and therefore also work at points without an
        // initial strain.
        if (body_loads != 0 && zk_ideal::add_initial_values(list, 1, -multiplier, p.ip, dsig, sig_l, kMap, 6) != 0)
          stressed = true;
        // The flag is not reset between points, so once one point was stressed the later ones pass
        // through here too. This does no harm to the sum: sig_l is cleared at each point, and a
        // zero stress gives zero forces.
        if (stressed) {
          RMO& dhdx = *zk_scratch_object<RMO>(heap, sd.dh_dx_index, "dh/dxValue");
          Idealisation::calculate_b(&h, nullptr, dhdx, B, nullptr, Nodes, X, nullptr);
          transp_multiplication(Gm, sig_l, tau);
          transp_multiplication(B, tau, Fip);
          // B works on the global translations: these forces need no turning.
          for (int i = 1; i <= m; ++i) global(i) += N * Fip(i);
          added = 1;
        }
      }
    }
  if (body_loads != 0 || initial_strains != 0) element->set_volume(volume);
  if (body_loads != 0)
    for (int i = 1; i <= list.GetSize(); ++i) {
      auto* body = dynamic_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list.GetAtF(i)));
      if (body != nullptr &&
          body->add_element_mnode_body_load_to_rhs_bcs(this, element, local, global, multiplier, b, c) != 0)
        added = 1;
    }
  // With no_assembly set, the forces stay in the two scratch vectors, each in its own axes, and
  // nothing reaches the right-hand side from here.
  if (no_assembly == 0 && added != 0) {
    if (frame_weight > 0.0) {
      // The rows of the frame are the element's axes in global components: the loads
      // along them go to the global axes by its transpose.
      RM T(3, 3);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) T(i, j) = frame[j - 1][i - 1] / frame_weight;
      ZKElementLoad::transform_and_assemble_element_load_3D(group, element, &T, 1, 1, &local, &global, 0);
    }
    zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                           global);
  }
  // Comes last because the parts of the boundary set up other element types on the same thread
  // heap, where global and local live. By now both have been used.
  if (body_loads != 0) add_element_boundary_load_to_rhs_bcs(group, element, rhs, multiplier, 0, 1);
}

// Each loaded face or edge becomes a body load of a quadrilateral or truss of its nodes,
// created by class name, whose nodal loads go to this element's nodes of that face or edge.
template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
void ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>::add_element_boundary_load_to_rhs_bcs(
    ZKElementGroup* group, ZKElement* element, ZKGlobalVector* rhs, double multiplier, int i1, int i2) {
  AOp_UM<Op_UM<ZKObject*>>& list = element->data_list();
  ZKFEModel* model = current_model();
  ZKGroupTmpHeap& heap = thread_heap();
  std::unique_ptr<ZKElementType> boundary_type;
  CString boundary_name;
  bool applied = false;
  // Element position of a brick node (0 when the element has none there).
  const unsigned present = Interp::get_decorated_type() & 0xFFFFFu;
  // Counts the present brick positions up to the given one: in a 12-node element brick 17 gives 9,
  // and brick 9 gives 0. Loads and parts speak in brick numbers, the element's node list in
  // positions, so the two must be converted here.
  auto position = [present](int brick) {
    if (brick < 1 || brick > 20 || ((present >> (brick - 1)) & 1u) == 0) return 0;
    int k = 0;
    for (int b = 1; b <= brick; ++b) k += (present >> (b - 1)) & 1u;
    return k;
  };
  try {
    for (int at = 0; ZKElementBoundaryLoad* load = zk_face_load::next_boundary_load(list, at);) {
      if (load->nodes_name.IsEmpty()) continue;
      const int nodes = element->incidences.GetSize();
      if (nodes > 32) throw_zk(ZKException, 303, "number_of_element_nodes<=8*sizeof(ZKInt)");
      // The mask of loaded brick nodes is kept in the load itself. 0 means not known yet, and only
      // then is the named node list searched and the result stored for the next call.
      unsigned mask = load->boundary_node_key;
      if (mask == 0) {
        AB_UM<int, int>* ids = zk_face_load::node_list(model, load);
        if (ids == nullptr) continue;
        for (int b = 1; b <= 20; ++b) {
          const int j = position(b);
          if (j < 1 || j > nodes) continue;
          const int ref = element->incidences(j).get_ref_id();
          for (int k = 1; k <= ids->GetSize(); ++k)
            if ((*ids)(k) == ref) mask |= 1u << (b - 1);
        }
        load->boundary_node_key = mask;
      }
      if (mask == 0) continue;
      const int kind = load->boundary_type != 0 ? load->boundary_type : 2;
      const zk_iso::BoundaryPart* parts = nullptr;
      const char* base = "";
      const int count = zk_iso::solid_boundary_parts(4, 4, kind, parts, base);
      bool marks[32] = {};
      for (;;) {
        const int part = zk_face_load::next_loaded_part(parts, count, marks, mask);
        if (part < 0) break;
        marks[part] = true;
        // The part's nodes present in the element, by brick number; loaded nodes outside it.
        int B[9], n = 0;
        unsigned in_part = 0;
        bool unloaded = false;
        for (int b : parts[part].nodes) {
          if (position(b) == 0) continue;
          B[n++] = b;
          in_part |= 1u << (b - 1);
          if (((mask >> (b - 1)) & 1u) == 0) unloaded = true;
        }
        // A part with a node missing from the mask is not loaded as a whole. A load that may cover
        // several parts goes on to the next one, a single load ends here.
        if (n == 0 || unloaded) {
          if (load->multiple != 0) continue;
          break;
        }
        // A load for one part only must not have loaded nodes beyond it: they would silently carry
        // nothing, so the mismatch is reported with the mask in the message.
        if ((mask & ~in_part) != 0 && load->multiple == 0)
          throw_zk(ZKFEModelExc, 342, element->label(model, group), load->label(model, nullptr),
                   std::to_string(mask).c_str());
        if (n == 1 || (kind == 2 && n == 2)) break;
        // The class name follows from the number of nodes that the element really has on the part.
        // A face of the 8-node brick has n = 4, one of the 20-node brick n = 8.
        const CString name = CString(base) + std::to_string(n).c_str() + "_3D";
        zk_face_load::part_type(boundary_type, boundary_name, name);
        int E[9];
        for (int k = 0; k < n; ++k) E[k] = position(B[k]);
        ZKElement part_element;
        zk_face_load::set_part_nodes(part_element, element, E, n, true);
        // Sets the lowest n bits, so all n nodes of the part count as present: 4 nodes give 0xF, 8
        // nodes give 0xFF.
        boundary_type->preset_finite_element((1u << n) - 1u);
        ZKElementBodyLoad* body =
            zk_face_load::attach_body_load(part_element, load, boundary_type.get(), &part_element);
        zk_face_load::add_part_load(model, group, group, boundary_type.get(), element, part_element, load, multiplier,
                                    i1, i2);
        const zk_face_load::PartLoads forces = zk_face_load::find_part_loads(heap);
        RCVO part_load(3 * Nodes);
        part_load.zero();
        for (int k = 0; k < n; ++k)
          for (int j = 1; j <= 3; ++j) part_load(3 * (E[k] - 1) + j) += forces.at(k, j, body->local != 0);
        zk_face_load::assemble(model, rhs, static_cast<int>(group->group_id), zk_iso::element_index(group, element),
                               part_load);
        applied = true;
        if (load->multiple == 0) break;
      }
    }
  } catch (...) {
    // The exception ends the loop over the loads but does not leave the method. Parts assembled
    // before it stay in the right-hand side.
    zk_face_load::report_current_exception(this, element->label(model, group));
  }
  // The parts have used the thread's heap for their own set-up, so this type's scratch is set up
  // anew, with reset 1 handed to the registration. Without an applied part this is left out.
  if (applied) set_finite_element(group, 0x200u, 1);
}

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Interp, class Integ, int Ideal, int Nodes, int Shape>),
                             (ZKIsoBeam_3D<Interp, Integ, Ideal, Nodes, Shape>), ZKIsoBeam_3D, ZKElementType, 2,
                             "ZKIsoBeam_3D< INST_PARAMS_LIST_ZKIsoBeam_3D  >::classZKIsoBeam_3D")

template class ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 8, 4>;
// The member functions are defined in this source file, so other units can link only the node
// counts instantiated here. A new count needs a line here and also a look at the branches on
// Nodes, such as section_corners and the default mask in preset_finite_element.
template class ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 12, 4>;
template class ZKIsoBeam_3D<ZKSpaceInterpolation<9>, ZKSpaceIntegration<1>, BRICK, 20, 4>;

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBeamBrick12_3D", ZKIsoBeamBrick12_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBeamBrick20_3D", ZKIsoBeamBrick20_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBeamBrick8_3D", ZKIsoBeamBrick8_3D)
