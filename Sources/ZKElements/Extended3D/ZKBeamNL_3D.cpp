// The nonlinear 3D beam on circumferential nodes: construction and archive, the section
// point iterator, the beam nodes of 12-node elements, the element state, the per-group
// scratch set-up and the element computation (internal forces, stiffness, mass).
#include "ZKElements/ZKBeamNL_3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKBeamFrame.h"
#include "ZKBeamPointDriver.h"
#include "ZKBeamSectionCell.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Sets up a beam whose twelve outer nodes describe the shape while three further beam nodes carry
// the dofs. An element type object holds hints to named scratch records in a thread's heap;
// set_finite_element sizes those records, and copying and archiving carry the hints along. Section
// points are walked station by station, with bars rescaled from a reference section to the actual
// one. create_element_state uses the same walk to make a material point for each number. The
// integration point count is kept in the shared base type and follows the group asked about last.
ZK_IMPLEMENT_OBJECT(ZKBeamNL_3D, ZKElementType, 3)

namespace {

// Below this a reference size counts as not given, an actual size as zero, and a bar coordinate as
// lying on the section's middle line.
constexpr double kRefTiny = 1e-10;

using zk_iso::current_model;
using zk_iso::thread_heap;

template <class T>
T& scratch(ZKGroupTmpHeap& heap, int32_t& hint, const char* name, int rows, int columns) {
  return zk_beam_frame::scratch<T>(heap, hint, name, rows, columns, "@BeamNL_3D");
}

using zk_iso::group_result;

// The hints that are neither copied nor archived.
bool transient_hint(int i) {
  // After copy construction these hints are -1; after an assignment the target keeps the values it
  // had.
  return i == ZKBeamNL_3D::DEFORMATION_GRADIENT || i == ZKBeamNL_3D::LOCAL_ELEM_LOAD ||
         i == ZKBeamNL_3D::ELEMENT_LOAD;
}

typedef ZKBeamNL_3D B3;
// This order is the archive format. Storing and loading both run through it, so moving, adding or
// removing an entry changes what existing archives mean and needs a new schema with a branch in
// Serialize.
constexpr B3::Hint kArchiveOrder[] = {
    B3::LOCAL_ELEM_STIFF_AT_IP, B3::LOCAL_ELEM_STIFF, B3::LOCAL_ELEM_MASS_AT_IP, B3::LOCAL_ELEM_MASS,
    B3::NODAL_VECTOR, B3::LOCAL_ELEM_FORCES_AT_IP, B3::LOCAL_ELEM_FORCES, B3::ELEM_DISPLS, B3::A_VERT_CS_SIZE,
    B3::B_VERT_CS_SIZE, B3::VS_T_VECTOR, B3::VT_T_VECTOR, B3::VS_TDT_VECTOR, B3::VT_TDT_VECTOR, B3::DU_DX,
    B3::DU_TDT_DX, B3::EPS_LOCAL_VECTOR, B3::DEPS_LOCAL_INI_VECTOR, B3::TAU_LOCAL_VECTOR,
    B3::GLOBAL_TO_LOCAL_STRESS_M, B3::GLOBAL_TO_LOCAL_STRAIN_M, B3::JACOBIAN_MATRIX, B3::INVERSE_JACOBIAN_MATRIX,
    B3::U_MATRIX, B3::MAT_STIFF, B3::MAT_STIFF_LOCAL, B3::MAT_STIFF_SEMI_LOCAL, B3::EPS_VECTOR,
    B3::DEPS_INI_VECTOR, B3::INIT_DSIG_DEPS, B3::TAU_VECTOR, B3::TTAU_MATRIX, B3::B_L_MATRIX, B3::B_NL_MATRIX,
    B3::MAT_STIFF_B_L, B3::MAT_STIFF_B_NL, B3::ELEMENT_COORDS, B3::COORDS_TRANSF};
// Stops the build when an entry is added or dropped without a look at the format.
static_assert(sizeof(kArchiveOrder) / sizeof(kArchiveOrder[0]) == 38, "38 archived hints");

}  // namespace

// ---- construction and archive ----

ZKBeamNL_3D::ZKBeamNL_3D() {
  // -1 marks a record whose place in the heap is not known yet.
  for (int32_t& h : hints) h = -1;
  number_of_nodes = 12;
  // Fifteen entries although number_of_nodes is 12: the twelve outer nodes get no dofs, and the
  // last three get 63, six bits set.
  node_dofs.SetSize(15, -1);
  node_local_dofs.SetSize(15, -1);
  for (int k = 1; k <= 15; ++k) node_dofs(k) = node_local_dofs(k) = k <= 12 ? 0u : 63u;
  gamma_coeff = 1.2;
  element_shape = 4;
  element_flags |= 0x10;
}

ZKBeamNL_3D::ZKBeamNL_3D(const ZKBeamNL_3D& src)
    : ZKIsoIdealisation<BEAM_NL_3D>(src),
      ZKSpaceInterpolation<7>(src),
      ZKSpaceIntegration<1>(src),
      ZKElementType(src),
      constraints_load_case(src.constraints_load_case) {
  // Needed before copy_hints, which skips the transient hints and would leave them uninitialised.
  for (int32_t& h : hints) h = -1;
  copy_hints(src);
}

ZKBeamNL_3D& ZKBeamNL_3D::operator=(const ZKBeamNL_3D& src) {
  if (this == &src) return *this;
  ZKElementType::operator=(src);
  ZKIsoIdealisation<BEAM_NL_3D>::operator=(src);
  ZKSpaceInterpolation<7>::operator=(src);
  ZKSpaceIntegration<1>::operator=(src);
  copy_hints(src);
  constraints_load_case = src.constraints_load_case;
  return *this;
}

void ZKBeamNL_3D::copy_hints(const ZKBeamNL_3D& src) {
  for (int i = 0; i < HINT_COUNT; ++i)
    if (!transient_hint(i)) hints[i] = src.hints[i];
}

void ZKBeamNL_3D::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  ZKIsoIdealisation<BEAM_NL_3D>::Serialize(ar);
  ZKSpaceInterpolation<7>::Serialize(ar);
  ZKSpaceIntegration<1>::Serialize(ar);
  if (ar.IsStoring()) {
    // A hint of -1 is written as the largest 32-bit unsigned value, and the cast on loading brings
    // it back to -1.
    for (Hint h : kArchiveOrder) ar << static_cast<uint32_t>(hints[h]);
    constraints_load_case.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(ZKBeamNL_3D::GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  for (Hint h : kArchiveOrder) {
    // Schema 1 kept neither the mass at a point nor the displacement interpolation;
    // schemas 1 and 2 not the local frame.
    if ((archive_version_id < 2 && (h == LOCAL_ELEM_MASS_AT_IP || h == U_MATRIX)) ||
        (archive_version_id < 3 && h == COORDS_TRANSF)) {
      // A hint an old schema did not have must be skipped without reading, or all later values
      // would shift by one. A schema 1 archive thus yields 35 values, schema 2 yields 37 and
      // schema 3 all 38.
      hints[h] = -1;
      continue;
    }
    uint32_t v = 0;
    ar >> v;
    hints[h] = static_cast<int32_t>(v);
  }
  constraints_load_case.Serialize(ar);
}

// ---- section and rules ----

int ZKBeamNL_3D::section_points(const ZKBeam3DGeometry& g) {
  // Grid cells plus bars, for one station. Four widths, six heights and eight bars give 4 * 6 + 8
  // = 32; void cells are included.
  return g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars();
}

// Node 1 lies at r = +1, node 2 at r = -1 and node 3 in the middle. At r = 0.5 the quadratic
// values are 0.375, -0.125 and 0.75, which sum to 1, and the derivatives 1, 0 and -1 sum to 0. For
// two nodes the third entries are set to 0, so sums over three nodes remain valid.
void ZKBeamNL_3D::shape_values(int nodes, double r, RCV& h, RM& dhdr) {
  if (nodes == 2) {
    h(1) = 0.5 * (1.0 + r), h(2) = 0.5 * (1.0 - r), h(3) = 0.0;
    dhdr(1, 1) = 0.5, dhdr(2, 1) = -0.5, dhdr(3, 1) = 0.0;
    return;
  }
  h(1) = 0.5 * r * (1.0 + r), h(2) = -0.5 * r * (1.0 - r), h(3) = 1.0 - r * r;
  dhdr(1, 1) = r + 0.5, dhdr(2, 1) = r - 0.5, dhdr(3, 1) = -2.0 * r;
}

namespace {
// Gauss points along the axis: the geometry's count, kept within 2 .. 6.
int axial_points(const ZKBeam3DGeometry& g) { return g.ips_in_r < 2 ? 2 : g.ips_in_r > 6 ? 6 : g.ips_in_r; }
}  // namespace

// For callers that cannot work without a section: a missing id or a geometry of another class
// throws with the element's label.
ZKBeam3DGeometry* ZKBeamNL_3D::beam_geometry(ZKFEModel* model, const ZKElementGroup* group, const CString& label) {
  const int id = static_cast<int>(group->geometry);
  ZKGeometry* geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  ZKBeam3DGeometry* beam = dynamic_cast<ZKBeam3DGeometry*>(geometry);
  if (beam == nullptr)
    throw_zk(ZKFEModelExc, 360, geometry != nullptr ? geometry->label(model) : CString("geometry"), label);
  return beam;
}

// Steps to the next grid cell or bar and returns 0 at the end. Bars are then adjusted to the
// actual section: from corner coordinates if `h` and `X` are given, else from nodal sizes `a` and
// `b`. With neither, a bar keeps the weight and position stored for the reference section.
int ZKBeamNL_3D::next_section_point(const ZKBeam3DGeometry& g, int group_material, int& cursor, int& ip,
                                    const RCV* h, const RCV* a, const RCV* b, ZKBeamNL_3DSectionPoint& p,
                                    const RM* X) const {
  const int kind = zk_next_beam_section_point(g, group_material, cursor, ip, p);
  if (kind != 2) return kind;  // the end, or a grid cell
  const int k = p.bar;
  // Bars beyond the end of the options list have no options set, so both reference sizes apply to
  // them.
  const unsigned options = k <= g.bar_options.GetSize() ? g.bar_options(k) : 0u;
  const bool keep_h = (options & ZK_BAR_IGNORE_REF_HEIGHT) != 0, keep_w = (options & ZK_BAR_IGNORE_REF_WIDTH) != 0;
  if (keep_h && keep_w) return 1;
  if (!(std::fabs(g.ref_height) > kRefTiny) && !(std::fabs(g.ref_width) > kRefTiny)) return 1;
  // The section's actual size at the bar scales a bar given for the reference size.
  auto rescale = [&](double ref, double size, double& coord) {
    if (std::fabs(size) <= kRefTiny) return;
    // Keeps a bar's distance from the nearer face and its area. With reference 0.5 and actual size
    // 1, f = 0.5 and a coordinate of 0.8 becomes 1 - 0.2 * 0.5 = 0.9; the cover is 0.2 * 0.25 =
    // 0.05 before and 0.1 * 0.5 = 0.05 after. The weight halves because the section it is relative
    // to has doubled. A bar on the middle line does not move.
    const double f = ref / size;
    p.weight *= f;
    if (coord > kRefTiny)
      coord = 1.0 - (1.0 - coord) * f;
    else if (coord < kRefTiny)
      coord = -1.0 + (1.0 + coord) * f;
  };
  if (h != nullptr && X != nullptr && X->columns() >= 8) {
    // The corners C1 (s, t = +1, +1), C2 (-1, +1), C3 (-1, -1), C4 (+1, -1) at the
    // station, and the height and width through the bar's own s and t.
    double C[4][3] = {};
    for (int m = 0; m < 4; ++m)
      for (int c = 1; c <= std::min(3, X->rows()); ++c) {
        // Corner m + 1 of the station blends nodes m + 1 and m + 5, plus node m + 9 when the
        // middle nodes exist.
        C[m][c - 1] = (*h)(1) * (*X)(c, m + 1) + (*h)(2) * (*X)(c, m + 5);
        if (X->columns() > 8) C[m][c - 1] += (*h)(3) * (*X)(c, m + 9);
      }
    // Height and width are both measured at the bar's original position, before the first rescale
    // changes p.t.
    const double s = p.s, t = p.t;
    double H = 0.0, W = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double dh = 0.5 * ((1 + s) * C[0][c] + (1 - s) * C[1][c]) - 0.5 * ((1 + s) * C[3][c] + (1 - s) * C[2][c]);
      const double dw = 0.5 * ((1 + t) * C[0][c] + (1 - t) * C[3][c]) - 0.5 * ((1 + t) * C[1][c] + (1 - t) * C[2][c]);
      H += dh * dh, W += dw * dw;
    }
    // Both calls may act on the same weight, so factors of 0.5 in height and 0.8 in width leave
    // 0.4 of it.
    if (std::fabs(g.ref_height) > kRefTiny && !keep_h) rescale(g.ref_height, std::sqrt(H), p.t);
    if (std::fabs(g.ref_width) > kRefTiny && !keep_w) rescale(g.ref_width, std::sqrt(W), p.s);
    return 1;
  }
  if (h != nullptr && a != nullptr && b != nullptr) {
    auto station_size = [&](const RCV& sizes) {
      double size = 0.0;
      // Three terms also serve a two-node axis, because shape_values sets h(3) to 0 there.
      for (int i = 1; i <= 3; ++i) size += (*h)(i) * sizes(i);
      return size;
    };
    if (std::fabs(g.ref_height) > kRefTiny && !keep_h) rescale(g.ref_height, station_size(*a), p.t);
    if (std::fabs(g.ref_width) > kRefTiny && !keep_w) rescale(g.ref_width, station_size(*b), p.s);
  }
  return 1;
}

// Builds the r, s, t axes at a station and the matrices that take global strain, and on request
// stress, to the components rr, rs and rt. The axes become the rows of `C`, so `C` times a global
// vector gives its local components.
void ZKBeamNL_3D::calculate_ip_local_frame(const RCV& h, const RM& dhdr, const RM& X, const RM& Vt, RM& C, RM& Teps,
                                           RM* Tsig) {
  // The beam nodes are the last three of the fifteen.
  double R[3], S[3], T[3];
  zk_beam_frame::station_triad(3, X, 12, dhdr, h, Vt, R, S, T);
  for (int c = 0; c < 3; ++c) C(1, c + 1) = R[c], C(2, c + 1) = S[c], C(3, c + 1) = T[c];
  zk_beam_frame::strain_rows(R, S, T, Teps);
  if (Tsig == nullptr) return;
  // Global stress order is xx, yy, zz, xy, yz, xz. Each shear stands for two equal tensor entries,
  // hence the 2 in the first row. With R = (0.6, 0.8, 0) that row is 0.36, 0.64, 0, 0.96, 0, 0;
  // with S = (-0.8, 0.6, 0) the second is -0.48, 0.48, 0, -0.28, 0, 0.
  const double stress[3][6] = {
      {R[0] * R[0], R[1] * R[1], R[2] * R[2], 2 * R[0] * R[1], 2 * R[1] * R[2], 2 * R[0] * R[2]},
      {R[0] * S[0], R[1] * S[1], R[2] * S[2], R[0] * S[1] + R[1] * S[0], R[1] * S[2] + R[2] * S[1],
       R[0] * S[2] + R[2] * S[0]},
      {R[0] * T[0], R[1] * T[1], R[2] * T[2], R[0] * T[1] + R[1] * T[0], R[1] * T[2] + R[2] * T[1],
       R[0] * T[2] + R[2] * T[0]}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 6; ++j) (*Tsig)(i + 1, j + 1) = stress[i][j];
}

// ---- element type queries and set-up ----

int ZKBeamNL_3D::get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement*) {
  // Without a group the count stored by the last successful query is returned. With one, the
  // stored count is refreshed as section points times stations, so 32 points at 2 stations give
  // 64.
  if (group == nullptr) return ZKElementType::number_of_integ_points;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int id = static_cast<int>(group->geometry);
  ZKBeam3DGeometry* g =
      model != nullptr && id >= 1 ? dynamic_cast<ZKBeam3DGeometry*>(model->get_geometry_ptr(id)) : nullptr;
  if (g != nullptr) ZKElementType::number_of_integ_points = section_points(*g) * axial_points(*g);
  return ZKElementType::number_of_integ_points;
}

void ZKBeamNL_3D::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = thread_heap();
  // A return of 0 means there is nothing to set up, and the records and hints stay as they are.
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();
  ZKElementGroup::get_number_of_element_dofs_heap(heap);
  const int m = kDofs;
  const ZKElementRequest req(request);
  auto matrix = [&](Hint h, int rows, int columns) {
    // The hint goes in by reference, so scratch can update it and later lookups by the same hint
    // start from the right place.
    scratch<RMO>(heap, hints[h], ZK_BEAM_NL_3D_SCRATCH_NAMES[h], rows, columns);
  };
  auto vector = [&](Hint h, int rows) { scratch<RCVO>(heap, hints[h], ZK_BEAM_NL_3D_SCRATCH_NAMES[h], rows, 1); };
  matrix(COORDS_TRANSF, 3, 3);
  // One column for each of the twelve outer and three beam nodes. The directors below need only
  // three columns, one per beam node.
  matrix(ELEMENT_COORDS, 3, 15);
  vector(NODAL_VECTOR, 6);
  vector(ELEM_DISPLS, m);
  vector(A_VERT_CS_SIZE, 3);
  vector(B_VERT_CS_SIZE, 3);
  matrix(VS_T_VECTOR, 3, 3);
  matrix(VT_T_VECTOR, 3, 3);
  matrix(VS_TDT_VECTOR, 3, 3);
  matrix(VT_TDT_VECTOR, 3, 3);
  matrix(JACOBIAN_MATRIX, 3, 3);
  matrix(INVERSE_JACOBIAN_MATRIX, 3, 3);
  matrix(DU_DX, 9, m);
  vector(DU_TDT_DX, 9);
  matrix(GLOBAL_TO_LOCAL_STRESS_M, 3, 6);
  matrix(GLOBAL_TO_LOCAL_STRAIN_M, 3, 6);
  // The records for strains, stresses and stiffness depend on the request and on whether the type
  // is linear, so they are sized apart from the fixed ones above.
  zk_beam_point::set_up_point_scratch<ZKBeamNL_3D>(req, linearity != ZK_ELTYPE_LINEAR, m, matrix, vector, heap, hints,
                                                   ZK_BEAM_NL_3D_SCRATCH_NAMES);
}

// ---- element state ----

int ZKBeamNL_3D::get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) {
  // A non-zero return means the element has its own material at this point. Otherwise the id is
  // looked up from the section, but 0 is still returned, so a caller can tell the two cases apart.
  const int own = ZKElementType::get_mater_ip_prop_id(ip, group, element, material_id);
  if (own != 0) return own;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
  ZKBeam3DGeometry* g =
      model != nullptr && id >= 1 ? dynamic_cast<ZKBeam3DGeometry*>(model->get_geometry_ptr(id)) : nullptr;
  if (g == nullptr) return 0;
  zk_beam_point_material(*g, ip, static_cast<int>(group->material), material_id);
  return 0;
}

void ZKBeamNL_3D::create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) {
  ZKFEModel* model = current_model();
  ZKElementState& state = zk_beam_point::element_state_of(*element);
  ZKBeam3DGeometry* g = beam_geometry(model, group, element->label(model, group));
  // The cast is needed because get_mater_ip_prop_id takes a group that is not const.
  ZKElementGroup* grp = const_cast<ZKElementGroup*>(group);
  // Runs on over all stations while `cursor` restarts, so that points of different stations keep
  // different numbers.
  int ip = 0;
  for (int k = 1; k <= axial_points(*g); ++k) {
    int cursor = 0;
    ZKBeamNL_3DSectionPoint p;
    // No shape values or sizes are passed, so bars come back unscaled; only the point number and
    // the material are used here.
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, nullptr, nullptr, nullptr, p) !=
           0) {
      int own = 0;
      const int m = get_mater_ip_prop_id(p.ip, grp, element, own) != 0 ? own : p.material;
      // A void cell keeps the group's material in the walk and gets its point.
      if (m <= 0) continue;
      ZKMaterial* material = model->get_material_ptr(m);
      if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      zk_beam_point::add_material_point(state, p.ip, group, element, *material, flag);
    }
  }
  // Called for its side effect: it brings the stored integration point count in line with this
  // group.
  get_total_number_of_integ_points(group, element);
}
