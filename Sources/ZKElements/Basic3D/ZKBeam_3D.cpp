// The 3D beam element: construction and archive, per-group set-up of the scratch
// objects, the local frame, the element displacements and the element computation
// (stiffness, internal forces with their reduction and commit, mass, delivery).
#include "ZKElements/ZKBeam_3D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <typeinfo>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKSharedNote.h"
#include "ZKElementTransform/ZKElementTransform.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation.h"
#include "ZKMaterial/ZKBeamDriftRule.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKColumnProduct.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKPrefetch.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

ZK_IMPLEMENT_OBJECT(ZKBeam_3D, ZKElementType, 2)

namespace {

typedef ZKElementTransform<3, 3, 6, 6> Transform;
constexpr double kTiny = 1e-10;
constexpr unsigned kPredictorBits = 0xC000u;
constexpr unsigned kTangentPredictor = 0x4000u;
constexpr unsigned kSecantPredictor = 0x8000u;
// The drift bits of the status word: the member has lost its shear and bending for good.
constexpr unsigned kDriftBits = 0xF000u;

bool lost_shear_and_bending(const ZKBeam_3DElemNLParams& p) { return ((p.udcor | p.mdcor) & kDriftBits) != 0; }

// A member that a try releases in parts follows its deformation elastically up to its
// unreleased share (see the force reduction). Its matrix is its secant: the elastic one
// scaled by the share of that continuation it carries, never below a tenth, so that one
// that unloads is not followed with a matrix far softer than it. 0 for any other member.
constexpr double kReleasedMemberFloor = 0.1;
double released_member_secant(ZKFEModel* model, const ZKElement* element) {
  ZKStructures* structures = ZKStructures::holding_failures(model);
  if (structures == nullptr || !(structures->drift_release > 0.0)) return 0.0;
  const std::lock_guard<std::mutex> lock(structures->failed_members_guard);
  const auto found = structures->released_members.find(element);
  if (found == structures->released_members.end() || found->second.from > structures->drift_release) return 0.0;
  return std::max(found->second.carried, kReleasedMemberFloor);
}

// A member whose drift bits came in this computation (not in the last one, nor committed)
// is named to the structural model, whose step solution takes a new matrix without it.
void report_new_failure(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, unsigned before,
                        const ZKBeam_3DElemNLParams& p) {
  if ((p.mdcor & kDriftBits & ~before & ~p.udcor) == 0) return;
  auto* structures = dynamic_cast<ZKStructures*>(model);
  if (structures == nullptr) return;
  const CString label = element->label(model, group);
  const std::lock_guard<std::mutex> lock(structures->failed_members_guard);
  structures->failed_members.emplace_back(label.GetString());
}

// A member whose state changed from the pass before is counted, so that a step that finds
// no equilibrium can name the members that kept the iterations from settling.
void count_state_change(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, unsigned before,
                        const ZKBeam_3DElemNLParams& p) {
  if (p.mdcor == before) return;
  auto* structures = dynamic_cast<ZKStructures*>(model);
  if (structures == nullptr) return;
  const int e = static_cast<int>(element->element_id);
  const int id = std::atoi(mapped_zkint_to_zkstring(e < 0 ? -e : e, group->elements_map, 0).GetString());
  const std::lock_guard<std::mutex> lock(structures->failed_members_guard);
  ++structures->unsettled_members[id];
}

// The look-up and registration of the two result items happen once per model.
std::mutex& output_guard() {
  static std::mutex guard;
  return guard;
}

// s = T v for the 6 x 6 matrix T stored by columns, each row summed from zero over the
// columns in their order (the plain loop's sums to the bit), in three registers of two.
void transform_six(const double* T, const double* v, double* s) {
#if defined(__SSE2__)
  __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd();
  for (int j = 0; j < 6; ++j) {
    const __m128d vj = _mm_set1_pd(v[j]);
    const double* c = T + 6 * j;
    s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(c), vj));
    s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(c + 2), vj));
    s2 = _mm_add_pd(s2, _mm_mul_pd(_mm_loadu_pd(c + 4), vj));
  }
  _mm_storeu_pd(s, s0), _mm_storeu_pd(s + 2, s1), _mm_storeu_pd(s + 4, s2);
#else
  for (int i = 0; i < 6; ++i) {
    double x = 0.0;
    for (int j = 0; j < 6; ++j) x += T[6 * j + i] * v[j];
    s[i] = x;
  }
#endif
}

// s = K du for the stiffness of a linear beam, which couples only the axial (1, 7), the
// torsional (4, 10) and the two bending blocks (2, 6, 8, 12 and 3, 5, 9, 11): each row
// summed from zero over its block's columns in their order. For finite du this is the sum
// over all twelve columns to the bit: a sum that starts at +0 is never -0, and the
// zero products of the other columns leave it as it is. False (s untouched) otherwise.
bool block_product(const double* K, const double* du, double* s) {
  for (int j = 0; j < 12; ++j)
    if (!std::isfinite(du[j])) return false;
  // Written out, so that every index is a constant.
  auto row2 = [K, du, s](int i, int a, int b) {
    double x = 0.0;
    x += K[12 * a + i] * du[a];
    x += K[12 * b + i] * du[b];
    s[i] = x;
  };
  auto row4 = [K, du, s](int i, int a, int b, int c, int d) {
    double x = 0.0;
    x += K[12 * a + i] * du[a];
    x += K[12 * b + i] * du[b];
    x += K[12 * c + i] * du[c];
    x += K[12 * d + i] * du[d];
    s[i] = x;
  };
  row2(0, 0, 6), row2(6, 0, 6);
  row2(3, 3, 9), row2(9, 3, 9);
  for (const int i : {1, 5, 7, 11}) row4(i, 1, 5, 7, 11);
  for (const int i : {2, 4, 8, 10}) row4(i, 2, 4, 8, 10);
  return true;
}

ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// Whether the attribute carries the name: the beam's own items are asked without a copy
// of their label.
bool named(const ZKDataAttr& a, const char* name) {
  if (typeid(a) == typeid(ZKData_BEAM_ELEMENT_FORCES))
    return static_cast<const ZKData_BEAM_ELEMENT_FORCES&>(a).label_text == name;
  return a.label() == name;
}

// A result item of the beam in the register, registered when missing (under the output
// guard). The entry found last is looked at first: the same item at the same place of
// the same register needs no search by name.
void register_result_item(ZKOutputRegister& output, const char* name, int which) {
  struct Found {
    const ZKOutputRegister* output = nullptr;
    int id = 0;
    const ZKDataAttr* attr = nullptr;
    int loc_type = 0;
  };
  static Found found[2];
  Found& last = found[which];
  if (last.output == &output && last.id >= 1 && last.id <= output.GetSize()) {
    const ZKDataAttr* a = output.data_attr(last.id);
    if (a != nullptr && a == last.attr && a->get_loc_type() == last.loc_type && named(*a, name)) return;
  }
  int id = output.find_data_attr(name, ZK_LOCATION_ELEMENT_NODES, -1, 0);
  if (id < 1) {
    id = -1;
    if (which == 0) output.register_data(new ZKData_BEAM_ELEMENT_FORCES(), id, nullptr, nullptr, 1);
    else output.register_data(new ZKData_BEAM_ELEMENT_FORCES(ZK_ULTIMATE_BEAM_FORCES, 0), id, nullptr, nullptr, 1);
    id = output.find_data_attr(name, ZK_LOCATION_ELEMENT_NODES, -1, 0);
  }
  const ZKDataAttr* a = id >= 1 ? output.data_attr(id) : nullptr;
  last = {a != nullptr ? &output : nullptr, id, a, a != nullptr ? a->get_loc_type() : 0};
}

ZKGroupTmpHeap& thread_heap() {
  return ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
}

// The calling thread's scratch of the beam and the group's element arrays. An object is
// found at its slot's position or by name (created and sized when missing; the position
// is shared by every thread's heap). While the element loop holds the heap, the objects
// found are kept for the hold (the loop moves and removes none of the heap's objects);
// another hold, another heap or none finds them again.
class BeamScratch {
 public:
  BeamScratch(ZKBeam_3D& type, ZKGroupTmpHeap& heap) : type_(type), heap_(heap) {
    thread_local Kept kept;
    if (ZKGroupTmpHeapHold::held() != &heap) return;
    const uint64_t hold = ZKGroupTmpHeapHold::serial();
    if (kept.heap != &heap || kept.hold != hold) kept = Kept{&heap, hold, {}};
    kept_ = kept.objects;
  }
  ZKGroupTmpHeap& heap() { return heap_; }

  template <class T>
  T& get(ZKBeam_3D::Slot s, int rows, int columns) {
    T* object = kept_ != nullptr ? static_cast<T*>(kept_[s]) : nullptr;
    if (object == nullptr) {
      object = &find<T>(s);
      if (kept_ != nullptr) kept_[s] = object;
    }
    if (object->rows() != rows || object->columns() != columns) object->SetSize(rows, columns);
    return *object;
  }
  // which: 1 stiffness, 2 mass, 3 forces.
  template <class T>
  T& group(int which) {
    ZKObject** kept = kept_ != nullptr ? &kept_[ZKBeam_3D::SLOT_COUNT + which - 1] : nullptr;
    if (kept != nullptr && *kept != nullptr) return *static_cast<T*>(*kept);
    AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap_);
    if (indices == nullptr) throw_zk(ZKAllocExc, 401);
    T* object = nullptr;
    get_object_ptr(heap_, (*indices)(which), object);
    if (object == nullptr) throw_zk(ZKAllocExc, 401);
    if (kept != nullptr) *kept = object;
    return *object;
  }

 private:
  struct Kept {
    const ZKGroupTmpHeap* heap = nullptr;
    uint64_t hold = 0;
    ZKObject* objects[ZKBeam_3D::SLOT_COUNT + 3] = {};
  };

  template <class T>
  T& find(ZKBeam_3D::Slot s) {
    int32_t& slot = type_.scratch_slots[s];
    const char* name = ZK_BEAM_3D_SCRATCH_NAMES[s];
    T* object = nullptr;
    int at = -1;
    get_object_ptr(heap_, name, at, object, __atomic_load_n(&slot, __ATOMIC_RELAXED), 0);
    if (object == nullptr) allocate_object_ptr(heap_, name, at, object, -1);
    if (__atomic_load_n(&slot, __ATOMIC_RELAXED) != at) __atomic_store_n(&slot, at, __ATOMIC_RELAXED);
    return *object;
  }

  ZKBeam_3D& type_;
  ZKGroupTmpHeap& heap_;
  ZKObject** kept_ = nullptr;
};

// A record of the element's object container, created (zero) on first use. hint is the
// record's position in the last element (one per record: the records of one class lie
// at different positions); the record's holder shares the note's text.
template <class T>
T* element_record(ZKElement* element, const ZKSharedNote& name, int& hint) {
  return name.found_or_made<T>(element->internal_data_list(), hint);
}

// The values of the beam's records, asked for at once: the computation reads them one
// after another, far apart, and each of a long building's beams lies apart from the
// others.
void fetch_values(const RCV& v) {
  if (const double* const* table = const_cast<RCV&>(v).get_column_table()) zk_prefetch_bytes(table, 128);
}
void fetch_records(const ZKBeam_3DElementData* forces, const ZKBeam_3DElemNLParams* params,
                   const ZKBeam_3DElementData* ultimate) {
  for (const ZKBeam_3DElementData* r : {forces, ultimate}) {
    if (r == nullptr) continue;
    fetch_values(r->end_1);
    fetch_values(r->end_2);
    fetch_values(r->mid_section);
  }
  if (params != nullptr) zk_prefetch_bytes(params, sizeof(*params));
}

// The notes of the beam's records, made once.
struct RecordNotes {
  ZKSharedNote forces{ZK_BEAM_FORCES}, params{ZK_BEAM_NL_PARAMS}, ultimate{ZK_ULTIMATE_BEAM_FORCES};
};
const RecordNotes& record_notes() {
  static const RecordNotes notes;
  return notes;
}

template <class T>
T* find_element_record(ZKElement* element, const char* name) {
  thread_local int hint = -1;
  T* record = nullptr;
  int at = -1;
  get_object_ptr(element->internal_data_list(), name, at, record, hint, 0);
  if (at > 0) hint = at;
  return record;
}

// Whether the material is a beam section material, by its class records: the section
// materials live in a material library that this one does not link.
bool is_beam_section_material(const ZKMaterial* material) {
  // The classes found to be such by their names, known by their addresses afterwards.
  static std::atomic<const CRuntimeClass*> known[4] = {};
  const CRuntimeClass* c = material->GetRuntimeClass();
  for (const auto& k : known)
    if (k.load(std::memory_order_relaxed) == c) return true;
  for (CRuntimeClass* r = material->GetRuntimeClass(); r != nullptr;
       r = r->m_pfnGetBaseClass != nullptr ? r->m_pfnGetBaseClass() : nullptr) {
    if (std::strcmp(r->m_lpszClassName, "ZKBeamBaseMaterial") != 0) continue;
    for (auto& k : known) {
      const CRuntimeClass* none = nullptr;
      if (k.compare_exchange_strong(none, c, std::memory_order_relaxed) || none == c) break;
    }
    return true;
  }
  return false;
}

int node_index(const ZKElement* element, int k) { return static_cast<int>(element->incidences(k)); }

double clamp_ratio(double r) {
  if (r >= 1.0) return 1.0;
  if (r <= 0.1) return 0.1;
  return r;
}

}  // namespace

// ---- construction and archive ----

ZKBeam_3D::ZKBeam_3D() {
  number_of_nodes = 2;
  node_dofs.SetSize(2, -1);
  node_local_dofs.SetSize(2, -1);
  for (int k = 1; k <= 2; ++k) node_dofs(k) = node_local_dofs(k) = 63u;
  element_shape = 1;
  recovers_nothing = true;
  for (int32_t& s : scratch_slots) s = -1;
}

ZKBeam_3D::ZKBeam_3D(const ZKBeam_3D& src) : ZKElementType(src), ZKIsoIdealisationParams<9>(src) { copy_slots(src); }

ZKBeam_3D& ZKBeam_3D::operator=(const ZKBeam_3D& src) {
  if (this == &src) return *this;
  ZKElementType::operator=(src);
  copy_slots(src);
  return *this;
}

void ZKBeam_3D::copy_slots(const ZKBeam_3D& src) {
  for (int i = 0; i < SLOT_COUNT; ++i) scratch_slots[i] = src.scratch_slots[i];
}

void ZKBeam_3D::Serialize(CArchive& ar) {
  ZKElementType::Serialize(ar);
  if (ar.IsStoring()) {
    for (int32_t s : scratch_slots) ar << s;
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  for (int i = 0; i < SLOT_COUNT; ++i) {
    // Schema 1 kept no total displacements.
    if (i == TOTAL_ELEM_DISPLS && archive_version_id < 2) {
      scratch_slots[i] = -1;
      continue;
    }
    ar >> scratch_slots[i];
  }
}

// ---- set-up ----

void ZKBeam_3D::preset_finite_element(unsigned) { number_of_integ_points = 0; }

void ZKBeam_3D::set_finite_element(ZKElementGroup* group, unsigned request, int reset) {
  if (request == IP_COORDS || request == SMOOTHING) return;
  ZKGroupTmpHeap& heap = thread_heap();
  if (register_fe_group_and_request(group, request, heap, reset) == 0) return;
  ZKElementGroup::set_ZKElementGroup();

  // The scratch objects are made and sized where they are used (the element computation
  // and the element loads look each one up anyway), not here a second time for every
  // group and request.
  ZKFEModel* model = current_model();
  ZKOutputRegister& output = model->output_register;
  // While the element loop holds the thread's heap the register loses no item: the
  // items found in it once in a hold stand for the thread's later groups of that hold
  // (every wall is a group of its own, and the guard would be taken for each).
  thread_local const ZKOutputRegister* found_in = nullptr;
  thread_local uint64_t found_hold = 0;
  const bool held = ZKGroupTmpHeapHold::held() != nullptr;
  if (held && found_in == &output && found_hold == ZKGroupTmpHeapHold::serial()) return;
  {
    std::lock_guard<std::mutex> lock(output_guard());
    register_result_item(output, ZK_BEAM_FORCES, 0);
    register_result_item(output, ZK_ULTIMATE_BEAM_FORCES, 1);
  }
  found_in = held ? &output : nullptr;
  found_hold = ZKGroupTmpHeapHold::serial();
}

// ---- local frame ----

ZKBeamGeometry* ZKBeam_3D::beam_geometry(ZKFEModel* model, ZKElementGroup* group, ZKElement* element) {
  ZKGeometry* geometry = model->get_geometry_ptr(static_cast<int>(group->geometry));
  // A geometry of exactly that class (the usual one) needs no cast through the hierarchy.
  auto* beam = geometry != nullptr && typeid(*geometry) == typeid(ZKBeamGeometry) ? static_cast<ZKBeamGeometry*>(geometry)
                                                                                   : dynamic_cast<ZKBeamGeometry*>(geometry);
  if (beam == nullptr) {
    const CString what = geometry != nullptr ? geometry->label(model) : CString("geometry");
    throw_zk(ZKFEModelExc, 348, what, element->label(model, group));
  }
  return beam;
}

namespace {

// Rows 1 and 3 of T hold the axis and the local z direction: the frame, with the
// element size; a direction that is zero or parallel to the axis leaves no frame.
double beam_frame(ZKFEModel* model, ZKElementGroup* group, ZKElement* element, ZKBeamGeometry* geometry, RM& T,
                  const double* axis) {
  const double n[3] = {geometry->local_z_dir(1), geometry->local_z_dir(2), geometry->local_z_dir(3)};
  const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double an = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double c[3] = {n[1] * axis[2] - n[2] * axis[1], n[2] * axis[0] - n[0] * axis[2],
                       n[0] * axis[1] - n[1] * axis[0]};
  const double cn = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (!(nn > kTiny) || !(an > kTiny) || !(cn > 1e-8 * nn * an)) {
    const CString what = CString("LOCAL Z AXIS (") + zkreal_to_zkstring(n[0], 0, 0) + ", " +
                         zkreal_to_zkstring(n[1], 0, 0) + ", " + zkreal_to_zkstring(n[2], 0, 0) + ") of " +
                         geometry->label(model);
    throw_zk(ZKFEModelExc, 360, what, element->label(model, group));
  }
  T.zero();
  for (int j = 1; j <= 3; ++j) {
    T(1, j) = axis[j - 1];
    T(3, j) = n[j - 1];
  }
  return Transform::calculate_coords_beam_transf_matrix(T);
}

// The position of the element's node k; a geometrically linear beam keeps to the reference
// shape, which the steps do not move.
void node_position(ZKFEModel* model, const ZKElement* element, int k, double* X, bool reference) {
  if (reference) {
    const ZKRealColumnVectorArray* imperfections = zk_ideal::nodal_imperfections(model);
    for (int j = 1; j <= 3; ++j)
      X[j - 1] = zk_ideal::node_ref_coord(model, const_cast<ZKElement*>(element), k, j, imperfections);
    return;
  }
  const RCV& x = model->nodes(node_index(element, k)).coords;
  for (int j = 1; j <= 3; ++j) X[j - 1] = j <= x.rows() ? x(j) : 0.0;
}

// From the positions of the two nodes (node_position's, found by the caller).
double local_coords_and_dofs_transf(const double* X1, const double* X2, const RM& T, RM& dofs_transf,
                                    RM& element_coords) {
  for (int k = 1; k <= 2; ++k) {
    const double* X = k == 1 ? X1 : X2;
    for (int i = 1; i <= 3; ++i) {
      double s = 0.0;
      for (int j = 1; j <= 3; ++j) s += T(i, j) * X[j - 1];
      element_coords(i, k) = s;
    }
  }
  dofs_transf.zero();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) dofs_transf(i, j) = dofs_transf(i + 3, j + 3) = T(i, j);
  return std::fabs(element_coords(1, 2) - element_coords(1, 1));
}

}  // namespace

double ZKBeam_3D::calculate_elem_local_coords_and_transf_matrices(ZKFEModel* model, ZKElementGroup* group,
                                                                  ZKElement* element, ZKBeamGeometry* geometry,
                                                                  RM& coords_transf, RM& dofs_transf,
                                                                  RM& element_coords) {
  const bool reference = linearity == ZK_ELTYPE_LINEAR;
  double X1[3], X2[3], a[3];
  node_position(model, element, 1, X1, reference);
  node_position(model, element, 2, X2, reference);
  for (int j = 0; j < 3; ++j) a[j] = X2[j] - X1[j];
  const double size = beam_frame(model, group, element, geometry, coords_transf, a);
  const double L = local_coords_and_dofs_transf(X1, X2, coords_transf, dofs_transf, element_coords);
  if (!(std::fabs(element_coords(3, 1) - element_coords(3, 2)) < size / 1000.0))
    throw_zk(ZKException, 303, "fabs(element_coords(DIR_Z,1) - element_coords(DIR_Z,2)) < element_size/1000");
  return L;
}

double ZKBeam_3D::calculate_elem_local_coords_and_transf_matrices1(ZKFEModel* model, ZKElementGroup* group,
                                                                   ZKElement* element, ZKBeamGeometry* geometry,
                                                                   ZKGlobalVector* displacements,
                                                                   RM& coords_transf, RM& dofs_transf,
                                                                   RM& element_coords, const RCV* read) {
  // The direction follows the deformed beam, which the current coordinates carry.
  const bool reference = false;
  double X1[3], X2[3], a[3];
  node_position(model, element, 1, X1, reference);
  node_position(model, element, 2, X2, reference);
  // The thread's two vectors, not two allocations per element and call.
  thread_local RCV d1(6), d2(6);
  for (RCV* d : {&d1, &d2}) {
    if (d->rows() != 6) d->resize(6);
    d->zero();
  }
  if (displacements != nullptr && displacements->get_total_number_of_dofs() > 0) {
    RCV* d[2] = {&d1, &d2};
    for (int k = 1; k <= 2; ++k) {
      // A read under dofs that hold the translations holds their values.
      if (read != nullptr && (node_dofs(k) & 7u) == 7u && read[k - 1].rows() >= 3) {
        for (int j = 1; j <= 3; ++j) (*d[k - 1])(j) = read[k - 1](j);
      } else {
        displacements->get_values_at_node(node_index(element, k), *d[k - 1], 0, 0, 7u);
      }
    }
  }
  for (int j = 0; j < 3; ++j) a[j] = (X2[j] + d2(j + 1)) - (X1[j] + d1(j + 1));
  beam_frame(model, group, element, geometry, coords_transf, a);
  return local_coords_and_dofs_transf(X1, X2, coords_transf, dofs_transf, element_coords);
}

// ---- element displacements ----

void ZKBeam_3D::read_node_values(ZKElement* element, ZKGlobalVector& displacements, RCV* read) {
  ZKFEModel* model = current_model();
  const ZKElementDofsMapCache* kept = zk_element_dofs_maps(model, false);
  for (int k = 1; k <= 2; ++k) {
    read[k - 1].resize(6);
    read[k - 1].zero();
    displacements.get_values_at_node(*model, kept, node_index(element, k), read[k - 1], 0, 0, node_dofs(k));
  }
}

void ZKBeam_3D::get_local_elem_displacements(ZKElement* element, ZKGlobalVector* displacements,
                                             const RM& dofs_transf, RCV& nodal, RCV& local, const RCV* read) {
  local.zero();
  if (displacements == nullptr || displacements->get_total_number_of_dofs() == 0) return;
  for (int k = 1; k <= 2; ++k) {
    nodal.resize(6);
    if (read != nullptr) {
      for (int i = 1; i <= 6; ++i) nodal(i) = read[k - 1](i);
    } else {
      nodal.zero();
      displacements->get_values_at_node(node_index(element, k), nodal, 0, 0, node_dofs(k));
    }
    const bool own_frame = (element->get_local_dofs(k) & 0xFFFFFFu) != 0;
    const double* v = nodal.get_data();
    double* to = &local(6 * (k - 1) + 1);  // the six values lie in a row
    if (own_frame) {
      for (int i = 0; i < 6; ++i) to[i] = v[i];
    } else {
      transform_six(dofs_transf.get_data(), v, to);  // 6 x 6 by columns
    }
  }
}

void ZKBeam_3D::get_total_local_elem_displacements(ZKFEModel* model, ZKElement* element, const RM& dofs_transf,
                                                   RCV& nodal, RCV& total) {
  total.zero();
  for (int k = 1; k <= 2; ++k) {
    const int node = node_index(element, k);
    const unsigned mask = node_dofs(k);
    nodal.resize(number_of_set_bits(mask));
    nodal.zero();
    const bool has_reference = node >= 1 && node <= model->reference_nodes.GetSize();
    const RCV& X = model->nodes(node).coords;
    if (has_reference) {
      const RCV& R = model->reference_nodes(node).coords;
      const int m = std::min(key_length(mask), nodal.rows());
      for (int i = 1; i <= m; ++i) nodal(i) = (i <= X.rows() ? X(i) : 0.0) - (i <= R.rows() ? R(i) : 0.0);
    }
    const bool own_frame = (element->get_local_dofs(k) & 0xFFFFFFu) != 0;
    const double* T = dofs_transf.get_data();  // 6 x 6 by columns
    const double* v = nodal.get_data();
    const int n = std::min(nodal.rows(), 6);
    if (!own_frame && n == 6) {
      transform_six(T, v, &total(6 * (k - 1) + 1));  // the six values lie in a row
      continue;
    }
    for (int i = 1; i <= 6; ++i) {
      double s = i <= n ? v[i - 1] : 0.0;
      if (!own_frame) {
        s = 0.0;
        for (int j = 1; j <= n; ++j) s += T[(j - 1) * 6 + (i - 1)] * v[j - 1];
      }
      total(6 * (k - 1) + i) = s;
    }
  }
}

// ---- section constants ----

void ZKBeam_3D::complete_section_constants(ZKFEModel* model, ZKBeamGeometry* geometry, double E) {
  const double* given[] = {&geometry->area, &geometry->inertia_y, &geometry->inertia_z, &geometry->polar_moment,
                           &geometry->torsion_moment};
  bool missing = false;
  for (const double* v : given) missing = missing || *v < kTiny;
  if (!missing) return;
  const int bars = geometry->number_of_bars();
  std::vector<double> ratios(static_cast<size_t>(bars), 0.0);
  const int materials = model->materials.GetSize();
  thread_local ZKMaterPoint no_point;
  for (int k = 1; k <= bars; ++k) {
    const int m = static_cast<int>(geometry->bar_materials(k));
    if (m < 1 || m > materials || std::fabs(E) <= 0.0) continue;
    ZKMaterial* bar = model->get_material_ptr(m);
    if (bar != nullptr) ratios[static_cast<size_t>(k) - 1] = bar->get_young_modulus(no_point) / E;
  }
  geometry->complete_section_properties(bars > 0 ? ratios.data() : nullptr);
}

// ---- the element computation ----

void ZKBeam_3D::calculate_stiffness_coefficients(double r1, double r2, double r3, double L, double E, double G,
                                                 const ZKBeamGeometry* geometry, double& k1, double& k2, double& k3) {
  const double A = geometry->area, Iy = geometry->inertia_y, Iz = geometry->inertia_z;
  // Both bending coefficients take the SHEAR_Y coefficient.
  const double ky = geometry->shear_coeff_y;
  const double c1 = r1;
  const double c2 = ky * r3 * G * c1 * A * L * L / (12.0 * E * c1 * Iy + ky * G * c1 * A * L * L - 12.0 * E * r3 * Iy);
  const double c3 = ky * r2 * G * c1 * A * L * L / (12.0 * E * c1 * Iz + ky * G * c1 * A * L * L - 12.0 * E * r2 * Iz);
  k1 = clamp_ratio(c1);
  k2 = clamp_ratio(c2);
  k3 = clamp_ratio(c3);
}

void ZKBeam_3D::calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector* displacements,
                                  unsigned request) {
  if ((request & NOTHING) != 0) return;
  // The thread's hints and scratch of the computation, found once: in a plug-in every
  // thread-local variable is a look-up through the loader.
  struct ThreadLocals {
    int forces_hint = -1, params_hint = -1, ultimate_hint = -1;
    ZKMaterPoint no_point;
    RCV node_values[2];
  };
  thread_local ThreadLocals locals;
  ThreadLocals& mine = locals;
  const RecordNotes& notes = record_notes();
  ZKBeam_3DElementData* forces = element_record<ZKBeam_3DElementData>(element, notes.forces, mine.forces_hint);
  if ((request & zk_request::kPointWork) == 0 || request == IP_COORDS) return;

  ZKFEModel* model = current_model();
  BeamScratch scratch(*this, thread_heap());
  RMO& T = scratch.get<RMO>(COORDS_TRANSF, 3, 3);
  RMO& D = scratch.get<RMO>(DOFS_TRANSF, 6, 6);
  RMO& coords = scratch.get<RMO>(ELEMENT_COORDS, 3, 2);
  RCVO& nodal = scratch.get<RCVO>(NODAL_VECTOR, 6, 1);
  RCVO& du = scratch.get<RCVO>(ELEM_DISPLS, 12, 1);
  RCVO& u = scratch.get<RCVO>(TOTAL_ELEM_DISPLS, 12, 1);
  RMO& K = scratch.get<RMO>(LOCAL_ELEM_STIFF, 12, 12);  // zeroed by the stiffness below
  const bool with_mass = (request & (MASS | LOCAL_MATRICES)) != 0;
  const bool with_forces = (request & (INTERNAL_FORCES | END_OF_STEP)) != 0;
  RMO* M = nullptr;
  if (with_mass) {
    M = &scratch.get<RMO>(LOCAL_ELEM_MASS, 12, 12);
    M->zero();
  }
  RCVO* F = nullptr;
  if (with_forces) {
    F = &scratch.get<RCVO>(LOCAL_ELEM_FORCES, 12, 1);
    F->zero();
  }

  // Material, records, geometry, frame, displacements, section constants.
  ZKMaterial* material = model->get_material_ptr(static_cast<int>(group->material));
  if (material == nullptr) throw_zk(ZKException, 303, "material");
  ZKMaterPoint& no_point = mine.no_point;
  const double E = material->get_young_modulus(no_point);
  const double nu = material->get_mu(no_point);
  const double G = E / (2.0 + 2.0 * nu);
  const bool section_material = is_beam_section_material(material);
  ZKBeam_3DElemNLParams* params = nullptr;
  ZKBeam_3DElementData* ultimate = nullptr;
  if (section_material) {
    params = element_record<ZKBeam_3DElemNLParams>(element, notes.params, mine.params_hint);
    ultimate = element_record<ZKBeam_3DElementData>(element, notes.ultimate, mine.ultimate_hint);
  }
  ZKBeamGeometry* geometry = beam_geometry(model, group, element);
  fetch_records(forces, params, ultimate);
  // Each node's values read once, for the beam's direction and its displacements.
  RCV* node_values = mine.node_values;
  const bool read = displacements != nullptr && displacements->get_total_number_of_dofs() > 0;
  if (read) read_node_values(element, *displacements, node_values);
  if (geometry->update_beam_dir != 0)
    calculate_elem_local_coords_and_transf_matrices1(model, group, element, geometry, displacements, T, D, coords,
                                                     read ? node_values : nullptr);
  else
    calculate_elem_local_coords_and_transf_matrices(model, group, element, geometry, T, D, coords);
  get_local_elem_displacements(element, displacements, D, nodal, du, read ? node_values : nullptr);
  const double L = std::fabs(coords(1, 2) - coords(1, 1));
  complete_section_constants(model, geometry, E);
  const double N = (forces->end_2(1) - forces->end_1(1)) / 2.0;
  if (!section_material) throw_zk(ZKFEModelExc, 349, material->label(model), element->label(model, group));

  // Stiffness: the stored coefficients only for the eigenvalue analysis.
  double k1 = 1.0, k2 = 1.0, k3 = 1.0;
  if (request == (STIFFNESS | MASS) && params != nullptr) {
    k1 = params->coeff_nx;
    k2 = params->coeff_my;
    k3 = params->coeff_mz;
  }
  const bool nonlinear_geometry = linearity != ZK_ELTYPE_LINEAR;
  calculate_linear_stiffness(L, G, E, geometry, N, K, request, k1, k2, k3);
  if (nonlinear_geometry) calculate_geometric_stiffness(L, G, E, geometry, N, K, request, k1, k2, k3);

  if (with_forces) {
    RCVO& f = *F;
    for (int j = 1; j <= 6; ++j) {
      f(j) = forces->end_1(j);
      f(j + 6) = forces->end_2(j);
    }
    const unsigned predictor = static_cast<unsigned>(model->arc_length.options) & kPredictorBits;
    double B[3] = {0.0, 0.0, 0.0};
    if (predictor == kTangentPredictor)
      for (int j = 0; j < 3; ++j) B[j] = f(j + 1);
    // s = K du, each row summed from zero in the order of the columns.
    double s[12] = {};
    if (nonlinear_geometry || !block_product(K.get_data(), du.get_data(), s))
      add_column_product(K.get_data(), du.get_data(), s, 12);
    for (int i = 1; i <= 12; ++i) f(i) += s[i - 1];
    const double V[3] = {f(1), f(2), f(3)};
    const bool committing = (request & (END_OF_STEP | COMMIT_FORCES)) != 0;
    double e[6] = {0, 0, 0, 0, 0, 0};
    if (committing && params != nullptr)
      for (int j = 1; j <= 6; ++j)
        e[j - 1] = std::max(std::fabs(f(j) - forces->end_1(j)), std::fabs(f(j + 6) - forces->end_2(j)));
    int n = 0;
    if (params != nullptr) {
      const unsigned before = params->mdcor;
      // The total displacements are formed there, for the drift limits that read them.
      n = reduce_element_forces(element, L, f, material, geometry, u, du, params, forces->mid_section, &D, &nodal,
                                ultimate);
      params->niter = n;
      report_new_failure(model, group, element, before, *params);
      if ((request & END_OF_STEP) == 0) count_state_change(model, group, element, before, *params);
      // A member that lost its shear and bending keeps it lost for the rest of the try: a
      // failure that came and went between iterations would never let the step settle. A
      // try that holds the failures keeps its released members itself, and takes a part of
      // their release again from a state in which some had not met their limits.
      if ((request & END_OF_STEP) == 0 && ZKStructures::holding_failures(model) == nullptr)
        params->udcor |= params->mdcor & kDriftBits;
      if ((request & END_OF_STEP) != 0) params->udcor |= params->mdcor;
    }
    if (n > 1 && params != nullptr && (predictor == kTangentPredictor || predictor == kSecantPredictor)) {
      double r[3];
      for (int j = 0; j < 3; ++j) {
        const double den = V[j] - B[j];
        r[j] = std::fabs(den) > kTiny ? clamp_ratio((f(j + 1) - B[j]) / den) : 1.0;
      }
      calculate_stiffness_coefficients(r[0], r[1], r[2], L, E, G, geometry, params->coeff_nx, params->coeff_my,
                                       params->coeff_mz);
      K.zero();
      calculate_linear_stiffness(L, G, E, geometry, N, K, request, params->coeff_nx, params->coeff_my,
                                 params->coeff_mz);
      if (nonlinear_geometry) calculate_geometric_stiffness(L, G, E, geometry, N, K, request, 1.0, 1.0, 1.0);
    }
    if (committing) {
      if (params != nullptr) {
        double rho = 1.0, at_min = 0.0;
        for (int j = 1; j <= 6; ++j) {
          const double rj = std::max(std::fabs(f(j) - forces->end_1(j)), std::fabs(f(j + 6) - forces->end_2(j)));
          const double ratio = e[j - 1] > 1e-4 ? rj / e[j - 1] : 1.0;
          if (ratio < 1.0 && ratio < rho) {
            rho = ratio;
            at_min = e[j - 1];
          }
        }
        if (rho < params->min_ratio) {
          params->min_ratio = rho;
          params->increment_at_min_ratio = at_min;
        }
      }
      for (int j = 1; j <= 6; ++j) {
        forces->end_1(j) = f(j);
        forces->end_2(j) = f(j + 6);
      }
    }
  }

  // The forces above came from the elastic matrix; the matrix the solution gets follows
  // the member's state: one that lost its shear and bending stiffens nothing in them, one
  // being released in parts stiffens them by its secant.
  if ((request & STIFFNESS) != 0 && request != (STIFFNESS | MASS) && params != nullptr &&
      lost_shear_and_bending(*params)) {
    const double secant = released_member_secant(model, element);
    const double kept = secant > 0.0 ? secant : zk_beam_drift::kFailedMemberStiffness;
    if (kept < 1.0) {
      K.zero();
      calculate_linear_stiffness(L, G, E, geometry, N, K, request, 1.0, kept, kept);
      if (nonlinear_geometry) calculate_geometric_stiffness(L, G, E, geometry, N, K, request, 1.0, 1.0, 1.0);
    }
  }

  if (with_mass) {
    thread_local ZKMaterPoint mass_point;
    calculate_mass_matrix(L, G, E, material->get_weight_density(mass_point), geometry, *M);
  }

  // Delivery in global components.
  if ((request & (STIFFNESS | MASS)) != 0) {
    RMO& LL = scratch.get<RMO>(SUB_MATRIX_LL, 6, 6);
    RMO& GL = scratch.get<RMO>(SUB_MATRIX_GL, 6, 6);
    RMO& LG = scratch.get<RMO>(SUB_MATRIX_LG, 6, 6);
    RMO& GG = scratch.get<RMO>(SUB_MATRIX_GG, 6, 6);
    if ((request & STIFFNESS) != 0) {
      RMO& target = scratch.group<RMO>(1);
      if (target.rows() != 12 || target.columns() != 12) target.resize(12, 12);
      Transform::matrix_at_node(2, element, target, K, LL, LG, GL, GG, &D);
    }
    if ((request & MASS) != 0) {
      RMO& target = scratch.group<RMO>(2);
      if (target.rows() != 12 || target.columns() != 12) target.resize(12, 12);
      Transform::matrix_at_node(2, element, target, *M, LL, LG, GL, GG, &D);
    }
  }
  if ((request & INTERNAL_FORCES) != 0) {
    RCVO& L6 = scratch.get<RCVO>(SUB_VECTOR_L, 6, 1);
    RCVO& G6 = scratch.get<RCVO>(SUB_VECTOR_G, 6, 1);
    RCVO& target = scratch.group<RCVO>(3);
    if (target.rows() != 12) target.resize(12);
    Transform::vector_at_node(2, element, target, *F, L6, G6, &D, 0);
  }
}
