// The nonlinear 1D beam and the beam-bars: construction and archive, the section point
// iterator, the element state, the per-group scratch set-up and the element computation
// (internal forces, stiffness, mass and the commit of the directors).
#include "ZKElements/ZKBeamNL_1D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <typeinfo>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKSharedNote.h"
#include "ZKBeamFrame.h"
#include "ZKBeamLinearKeep.h"
#include "ZKBeamPointDriver.h"
#include "ZKBeamSectionCell.h"
#include "ZKFEModel/ZKBeam1DGeometry.h"
#include "ZKRealMatrix/ZKColumnProduct.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKJacobianCheck.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKElementStateChanges.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKPrefetch.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

ZK_IMPLEMENT_OBJECT(ZKBeamNL_1D, ZKElementType, 2)
ZK_IMPLEMENT_OBJECT(ZKIsoBeamBar3_3D, ZKBeamNL_1D, 2)
ZK_IMPLEMENT_OBJECT(ZKIsoBeamBar2_3D, ZKBeamNL_1D, 2)

namespace {

constexpr double kRefTiny = 1e-10;
constexpr int kReversedMark = 0x10;  // outside the activity and prepared bits

using zk_iso::current_model;
using zk_iso::thread_heap;

template <class T>
T& scratch(ZKGroupTmpHeap& heap, int32_t& hint, const char* name, int rows, int columns) {
  return zk_beam_frame::scratch<T>(heap, hint, name, rows, columns, "@BeamNL_1D");
}

using zk_iso::group_result;

// The objects of a thread's element computations that nothing outside them reads, taken
// by hint from one thread-local record instead of by name from the group's heap. The
// coordinates and section sizes stay in the heap: the point size is read from there.
struct ThreadObjects {
  RMO matrices[ZKBeamNL_1D::HINT_COUNT];
  RCVO vectors[ZKBeamNL_1D::HINT_COUNT];
  RMO dhdr, dh_work, next_frame{3, 3};
  RRV point_work;
  zk_beam_keep::Key key;
  // The heap's objects of the hints read from there, kept while the element loop holds
  // the heap (it moves and removes none of its objects); another hold, another heap or
  // none finds them again.
  const ZKGroupTmpHeap* held_heap = nullptr;
  uint64_t hold = 0;
  ZKObject* from_heap[ZKBeamNL_1D::HINT_COUNT] = {};

  RMO& matrix(int h, int rows, int columns) {
    RMO& m = matrices[h];
    if (m.rows() != rows || m.columns() != columns) m.SetSize(rows, columns);
    return m;
  }
  RCVO& vector(int h, int rows) {
    RCVO& v = vectors[h];
    if (v.rows() != rows || v.columns() != 1) v.SetSize(rows, 1);
    return v;
  }
  // The kept objects of the heap, null outside a hold of it.
  ZKObject** kept_from(const ZKGroupTmpHeap& heap) {
    if (ZKGroupTmpHeapHold::held() != &heap) return nullptr;
    const uint64_t serial = ZKGroupTmpHeapHold::serial();
    if (held_heap != &heap || hold != serial) {
      held_heap = &heap;
      hold = serial;
      std::fill(std::begin(from_heap), std::end(from_heap), nullptr);
    }
    return from_heap;
  }
};

// The heap's scratch object of hint h, kept in kept (when not null) once found.
template <class T>
T& heap_scratch(ZKGroupTmpHeap& heap, ZKObject** kept, int h, int32_t& hint, const char* name, int rows, int columns) {
  T* object = kept != nullptr ? static_cast<T*>(kept[h]) : nullptr;
  if (object == nullptr) {
    object = &scratch<T>(heap, hint, name, rows, columns);
    if (kept != nullptr) kept[h] = object;
  } else if (object->rows() != rows || object->columns() != columns) {
    object->SetSize(rows, columns);
  }
  return *object;
}

// The calling thread's record, out of line: its address is then found once per
// computation, not again after every call the computation makes.
[[gnu::noinline]] ThreadObjects* thread_objects() {
  thread_local ThreadObjects objects;
  return &objects;
}

bool read_from_heap(int h) {
  return h == ZKBeamNL_1D::ELEMENT_COORDS || h == ZKBeamNL_1D::A_VERT_CS_SIZE || h == ZKBeamNL_1D::B_VERT_CS_SIZE;
}

// A director record of the element, not yet read: created tells whether it was made now
// (then it is sized). hint is the record's position in the last element that had it (the
// elements' lists mostly agree); the record's holder shares the note's text.
RMO* find_directors(ZKElement* element, const ZKSharedNote& name, int rows, bool& created, int& hint) {
  auto& list = element->internal_data_list();
  RMO* record = name.at_hint_or_shared<RMO>(list, hint);
  int at = hint;
  created = false;
  if (record == nullptr) {
    get_object_ptr(list, name.text(), at, record, hint, 0);
    created = record == nullptr;
    if (record == nullptr) allocate_object_ptr(list, name.text(), at, record, -1);
    name.share(list.GetAtF(at));
    if (created) record->SetSize(rows, 3);
  }
  hint = at;
  return record;
}

// The directors sized for rows nodes, as they are read.
RMO& sized_directors(RMO& record, int rows) {
  if (record.rows() != rows || record.columns() != 3) record.SetSize(rows, 3);
  return record;
}

RMO* element_directors(ZKElement* element, const ZKSharedNote& name, int rows, bool& created, int& hint) {
  return &sized_directors(*find_directors(element, name, rows, created, hint), rows);
}

// The notes of the director records, made once.
struct DirectorNotes {
  ZKSharedNote vs{"VS_T_Vector"}, vt{"VT_T_Vector"}, ref_vs{"REF_VS_T_Vector"}, ref_vt{"REF_VT_T_Vector"};
};
const DirectorNotes& director_notes() {
  static const DirectorNotes notes;
  return notes;
}

// p as a T: an object of exactly that class (the usual one) needs no cast through the
// hierarchy.
template <class T, class Base>
T* as_class(Base* p) {
  return p != nullptr && typeid(*p) == typeid(T) ? static_cast<T*>(p) : dynamic_cast<T*>(p);
}

// The positions of the four director records, each thread's own: a line shared by the
// threads would move between them whenever two elements keep a record at other places.
thread_local int vs_hint = -1, vt_hint = -1, ref_vs_hint = -1, ref_vt_hint = -1;

// A request a kept linear stiffness answers: the forces and the stiffness of an iteration.
bool answered_by_stiffness(unsigned request) {
  constexpr unsigned kAnswered = zk_request::INTERNAL_FORCES | zk_request::STIFFNESS;
  return request != 0 && (request & ~kAnswered) == 0;
}

// The isotropic elastic material, whose point stiffness is the same at every state; a
// class derived from it (plasticity, damage) is not. Known by its class record, so that
// this library needs none of the material library's type information.
const ZKMaterial* linear_elastic(const ZKMaterial* material) {
  if (material == nullptr) return nullptr;
  // The class record found by its name once, then known by its address.
  static std::atomic<const CRuntimeClass*> known{nullptr};
  const CRuntimeClass* c = material->GetRuntimeClass();
  if (c == nullptr) return nullptr;
  if (c != known.load(std::memory_order_relaxed)) {
    if (c->m_lpszClassName == nullptr || std::strcmp(c->m_lpszClassName, "ZK3DElastIsotropic") != 0) return nullptr;
    known.store(c, std::memory_order_relaxed);
  }
  return material;
}

// Young's modulus and Poisson's ratio of such a material (the same at every point).
struct ElasticConstants {
  double E = 0.0, nu = 0.0;
};

ElasticConstants elastic_constants(const ZKMaterial& material) {
  thread_local ZKMaterPoint any_point;
  return {material.get_young_modulus(any_point), material.get_mu(any_point)};
}

}  // namespace

// ---- construction and archive ----

ZKBeamNL_1D::ZKBeamNL_1D() : ZKBeamNL_1D(3) {}

ZKBeamNL_1D::ZKBeamNL_1D(int nodes) : kept(std::make_shared<zk_beam_keep::Store>()) {
  for (int32_t& h : hints) h = -1;
  nodes_n = nodes;
  element_dofs = element_dofs_u = 6 * nodes;
  number_of_nodes = nodes;
  node_dofs.SetSize(nodes, -1);
  node_local_dofs.SetSize(nodes, -1);
  for (int k = 1; k <= nodes; ++k) node_dofs(k) = node_local_dofs(k) = 63u;
  gamma_coeff = 1.2;
  element_shape = 1;
  element_flags |= 0x10;
  recovers_nothing = true;
}

ZKBeamNL_1D::ZKBeamNL_1D(const ZKBeamNL_1D& src)
    : ZKIsoIdealisation<BEAM_NL_1D>(src),
      ZKSpaceInterpolation<7>(src),
      ZKSpaceIntegration<1>(src),
      ZKElementType(src),
      kept(std::make_shared<zk_beam_keep::Store>()) {
  for (int32_t& h : hints) h = -1;
  copy_hints(src);
  nodes_n = src.nodes_n;
  element_dofs = element_dofs_u = 6 * nodes_n;
}

ZKBeamNL_1D& ZKBeamNL_1D::operator=(const ZKBeamNL_1D& src) {
  if (this == &src) return *this;
  ZKElementType::operator=(src);
  ZKIsoIdealisation<BEAM_NL_1D>::operator=(src);
  ZKSpaceInterpolation<7>::operator=(src);
  ZKSpaceIntegration<1>::operator=(src);
  copy_hints(src);
  kept->clear();
  return *this;
}

namespace {
// The hints that are neither copied nor archived.
bool transient_hint(int i) {
  return i == ZKBeamNL_1D::DEFORMATION_GRADIENT || i == ZKBeamNL_1D::LOCAL_ELEM_LOAD ||
         i == ZKBeamNL_1D::ELEMENT_LOAD || i == ZKBeamNL_1D::VS_T_VECTOR || i == ZKBeamNL_1D::VT_T_VECTOR;
}

// The archive order of the 38 archived hints.
constexpr ZKBeamNL_1D::Hint kArchiveOrder[] = {
    ZKBeamNL_1D::LOCAL_ELEM_STIFF_AT_IP, ZKBeamNL_1D::LOCAL_ELEM_STIFF, ZKBeamNL_1D::LOCAL_ELEM_MASS_AT_IP,
    ZKBeamNL_1D::LOCAL_ELEM_MASS, ZKBeamNL_1D::NODAL_VECTOR, ZKBeamNL_1D::LOCAL_ELEM_FORCES_AT_IP,
    ZKBeamNL_1D::LOCAL_ELEM_FORCES, ZKBeamNL_1D::ELEM_DISPLS, ZKBeamNL_1D::A_VERT_CS_SIZE,
    ZKBeamNL_1D::B_VERT_CS_SIZE, ZKBeamNL_1D::R_VALUE_AT_NODE, ZKBeamNL_1D::H_VALUE_AT_NODE,
    ZKBeamNL_1D::VS_TDT_VECTOR, ZKBeamNL_1D::VT_TDT_VECTOR, ZKBeamNL_1D::DU_DX, ZKBeamNL_1D::DU_TDT_DX,
    ZKBeamNL_1D::EPS_LOCAL_VECTOR, ZKBeamNL_1D::DEPS_LOCAL_INI_VECTOR, ZKBeamNL_1D::TAU_LOCAL_VECTOR,
    ZKBeamNL_1D::GLOBAL_TO_LOCAL_STRESS_M, ZKBeamNL_1D::GLOBAL_TO_LOCAL_STRAIN_M, ZKBeamNL_1D::JACOBIAN_MATRIX,
    ZKBeamNL_1D::INVERSE_JACOBIAN_MATRIX, ZKBeamNL_1D::U_MATRIX, ZKBeamNL_1D::MAT_STIFF,
    ZKBeamNL_1D::MAT_STIFF_LOCAL, ZKBeamNL_1D::MAT_STIFF_SEMI_LOCAL, ZKBeamNL_1D::EPS_VECTOR,
    ZKBeamNL_1D::DEPS_INI_VECTOR, ZKBeamNL_1D::INIT_DSIG_DEPS, ZKBeamNL_1D::TAU_VECTOR, ZKBeamNL_1D::TTAU_MATRIX,
    ZKBeamNL_1D::B_L_MATRIX, ZKBeamNL_1D::B_NL_MATRIX, ZKBeamNL_1D::MAT_STIFF_B_L, ZKBeamNL_1D::MAT_STIFF_B_NL,
    ZKBeamNL_1D::ELEMENT_COORDS, ZKBeamNL_1D::COORDS_TRANSF};
static_assert(sizeof(kArchiveOrder) / sizeof(kArchiveOrder[0]) == 38, "38 archived hints");
}  // namespace

void ZKBeamNL_1D::copy_hints(const ZKBeamNL_1D& src) {
  for (int i = 0; i < HINT_COUNT; ++i)
    if (!transient_hint(i)) hints[i] = src.hints[i];
}

void ZKBeamNL_1D::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  ZKIsoIdealisation<BEAM_NL_1D>::Serialize(ar);
  ZKSpaceInterpolation<7>::Serialize(ar);
  ZKSpaceIntegration<1>::Serialize(ar);
  if (ar.IsStoring()) {
    for (Hint h : kArchiveOrder) ar << static_cast<uint32_t>(hints[h]);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(ZKBeamNL_1D::GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  for (Hint h : kArchiveOrder) {
    // Schema 1 kept neither the mass at a point nor the displacement interpolation.
    if (archive_version_id < 2 && (h == LOCAL_ELEM_MASS_AT_IP || h == U_MATRIX)) {
      hints[h] = -1;
      continue;
    }
    uint32_t v = 0;
    ar >> v;
    hints[h] = static_cast<int32_t>(v);
  }
}

// ---- section and rules ----

int ZKBeamNL_1D::section_points(const ZKBeam1DGeometry& g) {
  return g.solid_widths.GetSize() * g.solid_heights.GetSize() + g.number_of_bars();
}

void ZKBeamNL_1D::shape_values(int nodes, double r, RCV& h, RM& dhdr) {
  if (nodes == 2) {
    h(1) = 0.5 * (1.0 + r), h(2) = 0.5 * (1.0 - r);
    dhdr(1, 1) = 0.5, dhdr(2, 1) = -0.5;
    return;
  }
  h(1) = 0.5 * r * (1.0 + r), h(2) = -0.5 * r * (1.0 - r), h(3) = 1.0 - r * r;
  dhdr(1, 1) = r + 0.5, dhdr(2, 1) = r - 0.5, dhdr(3, 1) = -2.0 * r;
}

void ZKBeamNL_1D::gauss_rule(int n, double* r, double* w) {
  static const double p[6][6] = {{0.0},
                                 {-0.5773502691896257, 0.5773502691896257},
                                 {-0.7745966692414834, 0.0, 0.7745966692414834},
                                 {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526},
                                 {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                  0.9061798459386640},
                                 {-0.9324695142031521, -0.6612093864662645, -0.2386191860831969, 0.2386191860831969,
                                  0.6612093864662645, 0.9324695142031521}};
  static const double q[6][6] = {{2.0},
                                 {1.0, 1.0},
                                 {0.5555555555555556, 0.8888888888888888, 0.5555555555555556},
                                 {0.3478548451374538, 0.6521451548625461, 0.6521451548625461, 0.3478548451374538},
                                 {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                  0.2369268850561891},
                                 {0.1713244923791704, 0.3607615730481386, 0.4679139345726910, 0.4679139345726910,
                                  0.3607615730481386, 0.1713244923791704}};
  if (n < 1 || n > 6) throw_zk(ZKException, 303, "number_of_integ_points>=1 && number_of_integ_points<=6");
  for (int i = 0; i < n; ++i) r[i + 1] = p[n - 1][i], w[i + 1] = q[n - 1][i];
}

ZKBeam1DGeometry* ZKBeamNL_1D::beam_geometry(ZKFEModel* model, const ZKElementGroup* group, const CString& label) {
  const int id = static_cast<int>(group->geometry);
  ZKGeometry* geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  ZKBeam1DGeometry* beam = dynamic_cast<ZKBeam1DGeometry*>(geometry);
  if (beam == nullptr)
    throw_zk(ZKFEModelExc, 360, geometry != nullptr ? geometry->label(model) : CString("geometry"), label);
  return beam;
}

int ZKBeamNL_1D::next_section_point(ZKBeam1DGeometry& g, int group_material, int& cursor, int& ip, const RCV* h,
                                    const RM* X, ZKBeamNL_1DSectionPoint& p, ZKBeamSectionCells* kept) {
  const int kind = zk_next_beam_section_point(g, group_material, cursor, ip, p, kept);
  if (kind != 2) return kind;  // the end, or a grid cell
  const int b = p.bar;
  const unsigned options = b <= g.bar_options.GetSize() ? g.bar_options(b) : 0u;
  const bool keep_h = (options & ZK_BAR_IGNORE_REF_HEIGHT) != 0, keep_w = (options & ZK_BAR_IGNORE_REF_WIDTH) != 0;
  if (h != nullptr && X != nullptr && !(keep_h && keep_w) &&
      (std::fabs(g.ref_height) > kRefTiny || std::fabs(g.ref_width) > kRefTiny)) {
    double x[3] = {0.0, 0.0, 0.0};
    for (int i = 1; i <= h->rows() && i <= X->columns(); ++i)
      for (int c = 0; c < 3; ++c) x[c] += (*h)(i) * (*X)(c + 1, i);
    EvalParser& parser = thread_parser();
    auto rescale = [&](double ref, const CString& eqn, double& coord) {
      const double size = parser.evaluate(eqn.GetString(), 3, "x", x[0], "y", x[1], "z", x[2]);
      const double k = ref / size;
      p.weight *= k;
      if (coord > kRefTiny)
        coord = 1.0 - (1.0 - coord) * k;
      else if (coord < kRefTiny)
        coord = -1.0 + (1.0 + coord) * k;
    };
    if (std::fabs(g.ref_height) > kRefTiny && !keep_h) rescale(g.ref_height, g.cs_height_eqn, p.t);
    if (std::fabs(g.ref_width) > kRefTiny && !keep_w) rescale(g.ref_width, g.cs_width_eqn, p.s);
  }
  return 1;
}

// ---- element type queries and set-up ----

int ZKBeamNL_1D::get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement*) {
  if (group == nullptr) return ZKElementType::number_of_integ_points;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int id = static_cast<int>(group->geometry);
  ZKBeam1DGeometry* g =
      model != nullptr && id >= 1 ? dynamic_cast<ZKBeam1DGeometry*>(model->get_geometry_ptr(id)) : nullptr;
  if (g != nullptr) ZKElementType::number_of_integ_points = section_points(*g) * g->ips_in_r;
  return ZKElementType::number_of_integ_points;
}

int ZKBeamNL_1D::prepare_calculation(ZKFEModel* model, int id) {
  for (int gi = 1; gi <= model->element_groups.GetSize(); ++gi) {
    ZKElementGroup& group = model->element_groups(gi);
    const bool mine = id == 0 ? group.get_element_type(model) == this : static_cast<int>(group.element_type) == id;
    if (!mine) continue;
    ZKBeam1DGeometry* g = beam_geometry(model, &group, group.label(model));
    if (g->reverse_r == 0) continue;
    // The reversal mark keeps a repeated preparation from turning the element back; bit 2
    // of the element's state word is its prepared mark here, so the mark takes a free bit.
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      if ((element.state_word & kReversedMark) != 0) continue;
      const SId<int, int, ZKNode> first = element.incidences(1);
      element.incidences(1) = element.incidences(2);
      element.incidences(2) = first;
      element.state_word |= kReversedMark;
    }
  }
  return 0;
}

void ZKBeamNL_1D::preset_finite_element(unsigned) {
  int counts[1] = {2};
  ZKElementType::number_of_integ_points = preset_ZKSpaceIntegration(counts);
}

void ZKBeamNL_1D::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  ZKGroupTmpHeap& heap = thread_heap();
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();
  ZKElementGroup::get_number_of_element_dofs_heap(heap);
  const int n = nodes_n, m = element_dofs;
  const ZKElementRequest req(request);
  auto matrix = [&](Hint h, int rows, int columns) {
    scratch<RMO>(heap, hints[h], ZK_BEAM_NL_1D_SCRATCH_NAMES[h], rows, columns);
  };
  auto vector = [&](Hint h, int rows) { scratch<RCVO>(heap, hints[h], ZK_BEAM_NL_1D_SCRATCH_NAMES[h], rows, 1); };
  matrix(COORDS_TRANSF, 3, 3);
  matrix(ELEMENT_COORDS, 3, n);
  vector(NODAL_VECTOR, 6);
  vector(ELEM_DISPLS, m);
  if (req.any(zk_request::kKinematics | zk_request::IP_COORDS | zk_request::SMOOTHING | zk_request::ELEMENT_LOADS |
              zk_request::AVERAGE_TRANSFORMATION)) {
    vector(A_VERT_CS_SIZE, n);
    vector(B_VERT_CS_SIZE, n);
    matrix(VS_TDT_VECTOR, n, 3);
    matrix(VT_TDT_VECTOR, n, 3);
    matrix(JACOBIAN_MATRIX, 3, 3);
    matrix(INVERSE_JACOBIAN_MATRIX, 3, 3);
    matrix(DU_DX, 9, element_dofs_u);
    vector(DU_TDT_DX, 9);
    matrix(GLOBAL_TO_LOCAL_STRESS_M, 3, 6);
    matrix(GLOBAL_TO_LOCAL_STRAIN_M, 3, 6);
    matrix(R_VALUE_AT_NODE, 1, 1);
    vector(H_VALUE_AT_NODE, n);
  }
  zk_beam_point::set_up_point_scratch<ZKBeamNL_1D>(req, linearity != ZK_ELTYPE_LINEAR, m, matrix, vector, heap, hints,
                                                   ZK_BEAM_NL_1D_SCRATCH_NAMES);
}

// ---- element state ----

int ZKBeamNL_1D::get_mater_ip_prop_id(int ip, ZKElementGroup* group, ZKElement* element, int& material_id) {
  if (ZKElementType::get_mater_ip_prop_id(ip, group, element, material_id) != 0) return material_id;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int id = group != nullptr ? static_cast<int>(group->geometry) : 0;
  ZKBeam1DGeometry* g =
      model != nullptr && id >= 1 ? dynamic_cast<ZKBeam1DGeometry*>(model->get_geometry_ptr(id)) : nullptr;
  if (g == nullptr) return 0;
  zk_beam_point_material(*g, ip, static_cast<int>(group->material), material_id);
  return 0;
}

void ZKBeamNL_1D::create_element_state(const ZKElementGroup* group, ZKElement* element, int flag) {
  ZKFEModel* model = current_model();
  ZKElementState& state = zk_beam_point::element_state_of(*element);
  // The element's label, which names it in a message only, is put together only for one.
  const int geometry_id = static_cast<int>(group->geometry);
  ZKBeam1DGeometry* g = dynamic_cast<ZKBeam1DGeometry*>(geometry_id >= 1 ? model->get_geometry_ptr(geometry_id)
                                                                          : nullptr);
  if (g == nullptr) g = beam_geometry(model, group, element->label(model, group));
  ZKElementGroup* grp = const_cast<ZKElementGroup*>(group);
  // The points come in order and mostly take one material: a run of consecutive points of
  // one material is made by one call, which checks the material once (every step asks).
  ZKInterval<int> run;
  run.by = 1;
  ZKMaterial* run_material = nullptr;
  int run_id = 0;
  auto make_run = [&] {
    if (run_material != nullptr) state.create_mater_points(run, group, element, *run_material, flag);
    run_material = nullptr;
  };
  int ip = 0;
  for (int k = 1; k <= g->ips_in_r; ++k) {
    int cursor = 0;
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, nullptr, nullptr, p) != 0) {
      // The element's own material of the point, else the section's: what this type's
      // get_mater_ip_prop_id answers, without its look-up of the geometry at every point.
      int own = 0;
      const int m = ZKElementType::get_mater_ip_prop_id(p.ip, grp, element, own) != 0 && own != 0 ? own : p.material;
      if (m <= 0) continue;
      if (run_material != nullptr && m == run_id && p.ip == run.to + 1) {
        run.to = p.ip;
        continue;
      }
      make_run();
      ZKMaterial* material = model->get_material_ptr(m);
      if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
      run_material = material, run_id = m;
      run.from = run.to = p.ip;
    }
  }
  make_run();
  get_total_number_of_integ_points(group, element);
}

// ---- the element computation ----

namespace {

// Whether the points' material is still the linear elastic one of the kept stiffness, by
// its parameters: each thread may compute with its own copy of it.
bool kept_material_holds(ZKFEModel& model, const zk_beam_keep::Record::Stiffness& kept_K) {
  const ZKMaterial* elastic = linear_elastic(model.get_material_ptr(kept_K.material_id));
  if (elastic == nullptr) return false;
  const ElasticConstants c = elastic_constants(*elastic);
  return c.E == kept_K.E && c.nu == kept_K.nu;
}

// Whether the element's displacements are all zero (no sign either): a stiffness formed
// there has the triad of the inputs, whichever step it is formed in.
bool at_rest(const RCV& u, int m) {
  const double* x = u.get_data();
  for (int i = 0; i < m; ++i)
    if (x[i] != 0.0 || std::signbit(x[i])) return false;
  return true;
}

// The trial the kept stiffness answers: the stiffness as kept, the forces F1 + K (u - u1)
// into F.
void answer_kept(ZKElement& element, const zk_beam_keep::Record::Stiffness& kept_K, const ZKElementRequest& req,
                 const RCV& u, RCVO& F, ZKGroupTmpHeap& heap) {
  element.set_volume(kept_K.volume);
  if (req.deliver_stiffness) kept_K.give_K(group_result<RMO>(heap, 1));
  if (!req.forces) return;
  const int m = kept_K.rows;
  double* f = F.get_data();
  const double* accepted = kept_K.accepted();
  for (int i = 0; i < m; ++i) f[i] = accepted[i];
  add_column_product(kept_K.K(), u.get_data(), f, m);
  group_result<RCVO>(heap, 3) = static_cast<const RCV&>(F);
}

// The element's displacements, at the global numbers the gathering found for them under
// the element loop's kept numbers (numbers, 0: none): a trial the kept stiffness answers
// reads nothing of its nodes. Found again whenever the loop's numbers are others.
void gather_kept(ZKBeamNL_1D& type, ZKElement& element, ZKGlobalVector& displacements, uint64_t numbers,
                 zk_beam_keep::Record::Stiffness& kept_K, RCVO& nodal, RCVO& u) {
  const int m = u.rows();
  const int* g = kept_K.gathered(numbers);
  if (g == nullptr || static_cast<int>(kept_K.gather.size()) != m) {
    kept_K.gather.resize(static_cast<std::size_t>(m));
    kept_K.gathered_under = 0;
    if (numbers == 0 || !zk_ideal::gather_numbers(&element, &type, kept_K.gather.data(), m)) {
      RM none;
      type.get_local_elem_variables(displacements, &element, none, &type, nodal, u);
      return;
    }
    kept_K.gathered_under = numbers;
    g = kept_K.gather.data();
  }
  double* x = u.get_data();
  for (int i = 0; i < m; ++i) x[i] = g[i] > 0 ? displacements(g[i]) : 0.0;
}

// The kept stiffness of the group's next element is fetched into the cache while this
// one is summed up: the linear beams of a floor take most of a long building's elements,
// and each one's stiffness, read once a pass, lies apart from the others.
void fetch_next_kept(const zk_beam_keep::Store& store, const ZKElementGroup& group, const ZKElement* element,
                     const ZKElementDofsMapCache* maps, uint64_t numbers) {
  const ZKElement* first = group.elements.GetData();
  if (first == nullptr || element < first || element + 1 >= first + group.elements.GetSize()) return;
  const zk_beam_keep::Record* next = store.held(element + 1);
  if (next == nullptr) return;
  zk_prefetch_bytes(next->stiffness.accepted(), next->stiffness.accepted_forces.size() * sizeof(double));
  // And where its displacements are read: the numbers it found, or its nodes with their
  // equation numbers.
  if (const int* gathered = next->stiffness.gathered(numbers)) {
    zk_prefetch_bytes(gathered, next->stiffness.gather.size() * sizeof(int));
    return;
  }
  ZKFEModel& model = *current_model();
  const AO<SId<int, int, ZKNode>>& nodes = element[1].incidences;
  for (int k = 1; k <= nodes.GetSize(); ++k) {
    const int n = static_cast<int>(nodes(k));
    if (n < 1 || n > model.nodes.GetSize()) continue;
    __builtin_prefetch(&model.nodes(n));
    int count = 0;
    if (const int* numbers = maps != nullptr ? maps->node_numbers(n, count) : nullptr) __builtin_prefetch(numbers);
  }
}

}  // namespace

bool ZKBeamNL_1D::answer_from_kept(ZKElementGroup* group, ZKElement* element, ZKGlobalVector& displacements,
                                   unsigned request) {
  if (linearity != ZK_ELTYPE_LINEAR || !answered_by_stiffness(request)) return false;
  const ZKElementRequest req(request);
  if (!req.kinematics || !req.point_work || displacements.get_total_number_of_dofs() <= 0) return false;
  const void* state = element->element_state();
  if (state == nullptr) return false;
  zk_beam_keep::Record* const record = kept->of(element);
  zk_beam_keep::Record::Stiffness& kept_K = record->stiffness;
  // The checks of the full computation below that were made in this step already: the
  // inputs and the directors stay as they are through a step's trials.
  ZKFEModel& model = *current_model();
  const int m = element_dofs, step = model.current_step_id;
  if (!kept_K.kept || !kept_K.accepted_kept || step < 0 || kept_K.checked_step != step || kept_K.state != state ||
      kept_K.changes != zk_element_state_changes() || kept_K.group_material != static_cast<int>(group->material) ||
      kept_K.rows != m || kept_K.columns != m)
    return false;
  // The material is asked at every trial: its parameters may be changed between them.
  if (!kept_material_holds(model, kept_K)) return false;
  ThreadObjects* const mine = thread_objects();
  RCVO& nodal = mine->vector(NODAL_VECTOR, 6);
  RCVO& u = mine->vector(ELEM_DISPLS, m);
  const ZKElementDofsMapCache* maps = zk_element_dofs_maps(&model, false);
  const uint64_t numbers = maps != nullptr ? maps->numbers_in_use() : 0;
  gather_kept(*this, *element, displacements, numbers, kept_K, nodal, u);
  answer_kept(*element, kept_K, req, u, mine->vector(LOCAL_ELEM_FORCES, m), thread_heap());
  fetch_next_kept(*kept, *group, element, maps, numbers);
  return true;
}

void ZKBeamNL_1D::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                    unsigned request) {
  if ((request & zk_request::RECOVERY) != 0) return;
  if (displacements != nullptr && answer_from_kept(group, element, *displacements, request)) return;
  ZKFEModel* model = current_model();
  const int n = nodes_n, m = element_dofs;
  // The label only for a message: formatting it for every element and iteration costs.
  auto label = [model, group, element] { return element->label(model, group); };
  bool vs_new = false, vt_new = false;
  // The directors are sized where they are read: a step's trials that the kept stiffness
  // answers read none of them.
  RMO& Vs = *find_directors(element, director_notes().vs, n, vs_new, vs_hint);
  RMO& Vt = *find_directors(element, director_notes().vt, n, vt_new, vt_hint);
  auto size_directors = [&Vs, &Vt, n] {
    sized_directors(Vs, n);
    sized_directors(Vt, n);
  };
  if (vt_new && !vs_new) throw_zk(ZKException, 303, "calc_vs_vt_a_b_from_scratch");
  if (vs_new && !vt_new) throw_zk(ZKException, 303, "!calc_vs_vt_a_b_from_scratch");
  const int build = vs_new ? 1 : 0;
  const int geometry_id = static_cast<int>(group->geometry);
  ZKBeam1DGeometry* g = as_class<ZKBeam1DGeometry>(geometry_id >= 1 ? model->get_geometry_ptr(geometry_id) : nullptr);
  if (g == nullptr) g = beam_geometry(model, group, label());
  if (g->cs_height_eqn.IsEmpty() || g->cs_width_eqn.IsEmpty()) throw_zk(ZKFEModelExc, 361, label());

  ZKGroupTmpHeap& heap = thread_heap();
  const ZKElementRequest req(request);
  ThreadObjects* const mine = thread_objects();
  ThreadObjects& own = *mine;
  ZKObject** const kept_heap = mine->kept_from(heap);
  auto M3 = [&heap, this, mine, kept_heap](Hint h, int r, int c) -> RMO& {
    return read_from_heap(h) ? heap_scratch<RMO>(heap, kept_heap, h, hints[h], ZK_BEAM_NL_1D_SCRATCH_NAMES[h], r, c)
                             : mine->matrix(h, r, c);
  };
  auto V3 = [&heap, this, mine, kept_heap](Hint h, int r) -> RCVO& {
    return read_from_heap(h) ? heap_scratch<RCVO>(heap, kept_heap, h, hints[h], ZK_BEAM_NL_1D_SCRATCH_NAMES[h], r, 1)
                             : mine->vector(h, r);
  };
  RMO& X = M3(ELEMENT_COORDS, 3, n);
  RCVO& a = V3(A_VERT_CS_SIZE, n);
  RCVO& b = V3(B_VERT_CS_SIZE, n);
  RCVO& h = V3(H_VALUE_AT_NODE, n);
  RMO& dhdr = own.dhdr;
  if (dhdr.rows() != n || dhdr.columns() != 1) dhdr.SetSize(n, 1);
  RMO& dh_work = own.dh_work;
  RRV& point_work = own.point_work;
  RM none;

  const int total = section_points(*g) * g->ips_in_r;
  RMO* ip_coords = nullptr;
  if (req.ip_coords) {
    int at = -1;
    allocate_object_ptr(element->internal_data_list(), "IP_COORDS", at, ip_coords, -1);
    ip_coords->SetSize(3, total);
    ip_coords->zero();
  }
  // The coordinates, which a request the kept stiffness answers reads only to check the
  // point inputs: formed when first needed.
  bool have_coords = false;
  auto form_coords = [&] {
    if (have_coords) return;
    calculate_elem_local_coords_and_transf_matrices(element, n, X, none, none);
    have_coords = true;
  };
  if (!answered_by_stiffness(request)) form_coords();
  if (req.average_transformation) {
    size_directors();
    calculate_aver_elem_G2L_node_transf_matrix(build, nullptr, X, g, dh_work, point_work, element, n, Vt, Vs, a, b);
    return;
  }

  const bool nonlinear = linearity != ZK_ELTYPE_LINEAR;
  const bool strains = req.kinematics, response = req.stress || nonlinear;
  const bool work = req.point_work;
  RCVO& nodal = V3(NODAL_VECTOR, 6);
  RCVO& u = V3(ELEM_DISPLS, m);
  const bool have_u = displacements != nullptr && displacements->get_total_number_of_dofs() > 0;
  // The gather below starts from zero itself; without one the displacements are zero.
  if (!(work && have_u)) u.zero();
  // A LINEAR beam keeps the matrices of its points, which take the input geometry and the
  // committed directors only; the key checks those inputs as the points come.
  const bool keeping = !nonlinear && strains;
  zk_beam_keep::Record* const record = keeping ? kept->of(element) : nullptr;
  // The gather reads each node once: its rotations turn the directors below. A request
  // that the kept stiffness is set to answer reads none (they are read when it does not).
  const bool kept_likely = record != nullptr && build == 0 && answered_by_stiffness(request) &&
                           record->stiffness.kept && record->stiffness.accepted_kept;
  double rotations[3][3];
  const bool rotations_wanted = work && have_u && n <= 3 && element->incidences.GetSize() == n;
  bool rotations_read = rotations_wanted && !kept_likely;
  if (rotations_read)
    get_local_elem_variables(*displacements, element, this, nodal, u, rotations);
  else if (work && have_u)
    get_local_elem_variables(*displacements, element, none, this, nodal, u);
  ZKElementState* state = nullptr;
  if (work) {
    if (element->element_state() == nullptr) create_element_state(group, element, 0);
    state = as_class<ZKElementState>(element->element_state());
    if (state == nullptr) throw_zk(ZKException, 303, "element_state != NULL");
  }

  zk_beam_point::Settings settings = zk_beam_point::settings(req, m, nonlinear, *g, *model);
  const ZKPointConstants constants = work ? zk_beam_point::point_constants(*group, *element) : ZKPointConstants{};
  if (work) settings.constants = &constants;
  bool jacobians_fine = true;
  int ip = 0;
  double volume = 0.0;
  // Nothing in the point loop adds or removes loads of the element: looked at once.
  int loads_seen = -1;
  auto has_initial_loads = [&] {
    if (loads_seen < 0) loads_seen = zk_beam_point::has_initial_strain_loads(*element) ? 1 : 0;
    return loads_seen == 1;
  };
  const bool initial_loads = strains && response && has_initial_loads();
  zk_beam_keep::Key& key = own.key;
  const bool own_materials = element->material_ids().GetSize() > 0;
  // A LINEAR beam of one linear elastic material: its stiffness, as formed at the first
  // computation after a commit, and the forces of that computation answer the step's
  // later iterations as F1 + K (u - u1). Its triad turns only with the rotations of the
  // step's iterations, which are small against the step's own.
  const bool plain_elastic = keeping && work && !own_materials && constants.asr == nullptr && !has_initial_loads();
  // A stiffness alone at zero displacements is the kept one formed there from the same
  // inputs and material, in any step and whatever became of the element's state (the
  // elastic points' stiffness does not read it): its inputs are compared in full.
  const bool kept_at_rest = !req.forces && record != nullptr && record->stiffness.at_rest && at_rest(u, m);
  if (plain_elastic && build == 0 && record->stiffness.kept && answered_by_stiffness(request) &&
      record->stiffness.group_material == static_cast<int>(group->material) &&
      (kept_at_rest || (record->stiffness.accepted_kept && record->stiffness.state == static_cast<const void*>(state) &&
                        record->stiffness.changes == zk_element_state_changes()))) {
    const zk_beam_keep::Record::Stiffness& kept_K = record->stiffness;
    if (kept_material_holds(*model, kept_K)) {
      // The inputs are compared in full once in a step: its iterations read no input, and
      // the step's first computation formed or checked them.
      const int step = model->current_step_id;
      bool same = !kept_at_rest && step >= 0 && kept_K.checked_step == step;
      if (!same) {
        form_coords();
        size_directors();
        // The section depths, without the turn of the directors, which nothing here reads.
        calculate_vs_vt(0, nullptr, X, g, dh_work, point_work, n, element, nullptr, Vt, Vs, nullptr, nullptr, a, b);
        key.start(&record->key);
        points_key(element, *g, static_cast<int>(group->material), X, Vt, Vs, a, b, h, dhdr, key);
        const double e = model->get_negligible_absolute_size_error(0.0);
        same = key.same() && !(record->least_det < e * e * e);
        if (same && !kept_at_rest) record->stiffness.checked_step = step;
      }
      if (same) {
        answer_kept(*element, kept_K, req, u, V3(LOCAL_ELEM_FORCES, m), heap);
        return;
      }
    }
  }
  // The points' scratch: what the kept stiffness above answers needs none of it.
  size_directors();
  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group->material));
  // The group's material is known already: the points of most sections take it.
  int point_material_id = static_cast<int>(group->material);
  ZKMaterial* point_material = group_material;
  RMO& C = M3(COORDS_TRANSF, 3, 3);
  RMO& Vs_cur = M3(VS_TDT_VECTOR, n, 3);
  RMO& Vt_cur = M3(VT_TDT_VECTOR, n, 3);
  form_coords();
  if (rotations_wanted && !rotations_read) {
    // The same gather again, now with the rotations.
    get_local_elem_variables(*displacements, element, this, nodal, u, rotations);
    rotations_read = true;
  }
  const double e = model->get_negligible_absolute_size_error(0.0);
  double r_k[7], w_k[7];
  gauss_rule(g->ips_in_r, r_k, w_k);
  RMO& J = M3(JACOBIAN_MATRIX, 3, 3);
  zk_beam_point::Scratch scratch = zk_beam_point::point_scratch<ZKBeamNL_1D>(req, nonlinear, m, M3, V3);
  scratch.share_D = true;
  zk_beam_point::Station station{a, b, Vt, Vs, Vt_cur, Vs_cur, h, dhdr, u};
  // A committed step turns the point stresses from the station's triad into the one of
  // the moved beam.
  RMO& next_frame = own.next_frame;
  const bool turn = req.commit && nonlinear && work;
  if (turn) station.frame = &C, station.next_frame = &next_frame;

  if (rotations_read)
    calculate_vs_vt(build, X, g, dh_work, point_work, n, element, rotations, Vt, Vs, Vt_cur, Vs_cur, a, b);
  else
    calculate_vs_vt(build, nullptr, X, g, dh_work, point_work, n, element, have_u ? displacements : nullptr, Vt, Vs,
                    &Vt_cur, &Vs_cur, a, b);
  // Whether every point took one linear elastic material, the one below.
  bool one_elastic = plain_elastic;
  ZKMaterial* points_material = nullptr;
  int points_material_id = 0;
  if (keeping) {
    key.start(record->key.empty() ? nullptr : &record->key);
    points_key_start(*g, X, Vt, Vs, a, b, key);
    if (static_cast<int>(record->B.size()) != total + 1) {
      record->B.assign(static_cast<std::size_t>(total) + 1, nullptr);
      record->weight.assign(static_cast<std::size_t>(total) + 1, 0.0);
      record->det.assign(static_cast<std::size_t>(total) + 1, HUGE_VAL);
    }
  }
  ZKBeamSectionCells cells;
  for (int k = 1; k <= g->ips_in_r; ++k) {
    shape_values(n, r_k[k], h, dhdr);
    // The local triad from the axis tangent and the current height directors.
    if (work) zk_beam_frame::local_strain_rows(n, X, dhdr, h, Vt_cur, scratch.Teps, &C);
    scratch.station_D = false;  // a new Teps: the station's points form D again
    if (turn) zk_beam_frame::moved_station_frame(n, X, 0, u, dhdr, h, Vt_cur, next_frame);
    int cursor = 0;
    ZKBeamNL_1DSectionPoint p;
    while (next_section_point(*g, static_cast<int>(group->material), cursor, ip, &h, &X, p, &cells) != 0) {
      if (keeping) key.add(p.is_void);
      if (p.is_void) continue;
      double weight = p.weight;
      if (p.bar > 0) weight *= g->reduction_factor(p.bar, element, &h);
      if (keeping) {
        key.add(p.s);
        key.add(p.t);
        key.add(weight);
      }
      // The point's inputs so far are those its kept matrices were formed from, and its
      // Jacobian passes the check it would take if formed again.
      const bool from_kept = keeping && key.so_far() && p.ip <= total && record->B[p.ip] != nullptr &&
                             record->B[p.ip]->rows() == 6 && !(record->det[p.ip] < e * e * e);
      ZKMaterial* material = group_material;
      if (work) {
        // The element's own material of the point, else the section's: what this type's
        // get_mater_ip_prop_id answers, without its look-up of the geometry again; an
        // element without own materials (the usual one) names none at any point.
        int own = 0;
        const int mid =
            own_materials && ZKElementType::get_mater_ip_prop_id(p.ip, group, element, own) != 0 ? own : p.material;
        if (mid <= 0) continue;
        // The points of a section mostly share one material: looked up when it changes.
        if (mid != point_material_id) point_material = model->get_material_ptr(mid), point_material_id = mid;
        material = point_material;
        if (material == nullptr) throw_zk(ZKException, 303, "material != NULL");
        if (one_elastic) {
          if (points_material == nullptr && linear_elastic(material) != nullptr)
            points_material = material, points_material_id = mid;
          else if (material != points_material)
            one_elastic = false;
        }
      }
      if (strains && response)
        zk_beam_point::initial_strains(*model, *state, *material, p.ip, scratch.deps_loc, initial_loads,
                                       [&](double alpha, double f, AB_UM<double, double>& work, RCV& strain) {
                                         add_initial_strains(element->data_list(), element->total_data_list(), h,
                                                             alpha, f, p.ip, work, strain);
                                       });
      if (ip_coords != nullptr) {
        for (int c = 1; c <= 3; ++c) {
          double x = 0.0;
          for (int i = 1; i <= n; ++i)
            x += h(i) * (X(c, i) + 0.5 * p.s * b(i) * Vs(i, c) + 0.5 * p.t * a(i) * Vt(i, c));
          (*ip_coords)(c, p.ip) += x;
        }
        if (request == zk_request::IP_COORDS) continue;
      }
      double gw = 0.0, det = 0.0;
      if (from_kept) {
        gw = record->weight[p.ip];
      } else {
        calculate_dxdr(n, X, p.s, p.t, a, b, h, dhdr, Vt, Vs, J, scratch.Jinv, det);
        if (det < e * e * e) {
          jacobians_fine = false;
          zk_jacobian::check_cube(det, e, processing_flags, label());
        }
        gw = det * w_k[k] * weight;
      }
      volume += gw;
      zk_beam_point::add_point(*this, n, settings, scratch, station, state, *material, p.ip, p.s, p.t, gw,
                               from_kept ? record->B[p.ip].get() : nullptr);
      if (keeping && !from_kept && p.ip <= total) {
        // The kept key no longer tells what the points hold, should this computation
        // not reach its end.
        if (!record->key.empty()) record->forget();
        record->B[p.ip] = kept->shared().share(scratch.B);
        record->weight[p.ip] = gw;
        record->det[p.ip] = det;
      }
    }
  }
  if (keeping && !key.same()) {
    // New inputs: their key, when every point could be formed without a message.
    const bool checked = key.checking();
    record->forget();
    if (jacobians_fine) {
      if (checked) {
        key.start();
        points_key(element, *g, static_cast<int>(group->material), X, Vt, Vs, a, b, h, dhdr, key);
      }
      record->key.assign(key);
      record->least_det = *std::min_element(record->det.begin(), record->det.end());
    }
  }
  if (keeping && one_elastic && points_material != nullptr && !record->key.empty()) {
    zk_beam_keep::Record::Stiffness& kept_K = record->stiffness;
    // The points' material was taken only when it is the linear elastic one.
    const ElasticConstants c = elastic_constants(*points_material);
    if (req.stiffness) {
      kept_K.take_K(*scratch.K, kept->shared());
      kept_K.volume = volume;
      kept_K.group_material = static_cast<int>(group->material);
      kept_K.material_id = points_material_id;
      kept_K.E = c.E;
      kept_K.nu = c.nu;
      kept_K.kept = true;
      kept_K.accepted_kept = false;
      kept_K.at_rest = at_rest(u, m);
    }
    // The forces of the accepted state, from a computation of trial stresses; a commit
    // accepts new ones.
    const bool same_material = kept_K.material_id == points_material_id && c.E == kept_K.E && c.nu == kept_K.nu;
    if (kept_K.kept && kept_K.rows == m && kept_K.columns == m && same_material && req.forces && !req.commit &&
        state != nullptr) {
      const double* x = u.get_data();
      const double* f = scratch.F->get_data();
      double* accepted = kept_K.accepted();
      std::fill(accepted, accepted + m, 0.0);
      add_column_product(kept_K.K(), x, accepted, m);
      for (int i = 0; i < m; ++i) accepted[i] = f[i] - accepted[i];
      kept_K.state = state;
      kept_K.changes = zk_element_state_changes();
      kept_K.accepted_kept = true;
      // The key was formed or checked against the inputs of this computation.
      kept_K.checked_step = model->current_step_id;
    }
  }
  if (keeping && req.commit) record->stiffness.accepted_kept = false;
  if (req.point_work) element->set_volume(volume);
  if (req.commit) {
    bool ref_s_new = false, ref_t_new = false;
    RMO* ref_s = element_directors(element, director_notes().ref_vs, n, ref_s_new, ref_vs_hint);
    RMO* ref_t = element_directors(element, director_notes().ref_vt, n, ref_t_new, ref_vt_hint);
    if (ref_s_new) *ref_s = static_cast<const RM&>(Vs);
    if (ref_t_new) *ref_t = static_cast<const RM&>(Vt);
    // A LINEAR beam keeps its reference sections: its later steps are worked out on the
    // geometry of the input, as its coordinates are.
    if (nonlinear) {
      Vt = static_cast<const RM&>(Vt_cur);
      Vs = static_cast<const RM&>(Vs_cur);
    }
  }
  if (req.deliver_stiffness) group_result<RMO>(heap, 1) = static_cast<const RM&>(*scratch.K);
  if (req.deliver_mass) group_result<RMO>(heap, 2) = static_cast<const RM&>(*scratch.Mm);
  if (req.forces) group_result<RCVO>(heap, 3) = static_cast<const RCV&>(*scratch.F);  // no temporary
}
