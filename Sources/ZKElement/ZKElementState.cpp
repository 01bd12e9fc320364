// The element state: construction, copying, archiving, creation of the material points
// and the per-point entries (response, stress, data, stiffness, transformation, reset).
#include "ZKMaterial/ZKElementState.h"

#include <atomic>
#include <typeinfo>

#include "ClassLib/CArchive.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKElementStateChanges.h"
#include "ZKMaterial/ZKMaterialModel.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Keeps the material points of one element together with a heap of named data objects, and hands
// per-point requests on to the point itself. create_mater_points has to run before the stiffness
// and transformation entries, since these throw on an empty slot, whereas get_data answers null.
// One counter shared by all states is raised when a state is assigned, loaded, reset or destroyed,
// so code that remembers something about a state can compare counts and notice that it may be
// stale.
ZK_IMPLEMENT_OBJECT(ZKElementState, ZKObject, 1)

namespace {
std::atomic<uint64_t> state_changes{0};
}  // namespace

// The acquire load pairs with the acq_rel increment: a reader that sees a count also sees what the
// counting thread wrote before raising it. The number tells that some state changed, not which
// one.
uint64_t zk_element_state_changes() { return state_changes.load(std::memory_order_acquire); }
void zk_count_element_state_change() { state_changes.fetch_add(1, std::memory_order_acq_rel); }

ZKElementState::ZKElementState() = default;
// The counter stays as it is here, because making a copy alters no existing state.
ZKElementState::ZKElementState(const ZKElementState& src)
    : ZKObject(src), data_heap(src.data_heap), mater_points(src.mater_points) {}
// A state let go may leave its address to a new one.
ZKElementState::~ZKElementState() { zk_count_element_state_change(); }

ZKElementState& ZKElementState::operator=(const ZKElementState& src) {
  // Self-assignment leaves before the counter is raised, so it does not make remembered data look
  // stale.
  if (this == &src) return *this;
  zk_count_element_state_change();
  ZKObject::operator=(src);
  data_heap = src.data_heap;
  mater_points = src.mater_points;
  return *this;
}

void ZKElementState::Serialize(CArchive& ar) {
  // Only loading replaces the contents; storing leaves the state and therefore the count
  // untouched.
  if (!ar.IsStoring()) zk_count_element_state_change();
  ZKObject::Serialize(ar);
  data_heap.Serialize(ar);
  mater_points.Serialize(ar);
}

// Read at every point's response: the thread's model straight from its slot, as
// zk_current_fe_model reads it, without that call in between.
int ZKElementState::initial_strain_mode() {
  // A missing model throws instead of yielding 0, because 0 is a real mode on which callers
  // branch.
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model->strain_update_mode;
}

// ---------------------------------------------------------------------------------
// Material points.

void ZKElementState::create_mater_points(ZKInterval<int> interval, const ZKElementGroup* group, ZKElement* element,
                                         ZKMaterial& material, int mode) {
  if (group == nullptr || element == nullptr) throw_zk(ZKException, 303, "group != NULL && element != NULL");
  // A step of 0 would keep the loop below at interval.from for ever.
  if (interval.by < 1) throw_zk(ZKException, 303, "step > 0");
  ZKFEModel* model = zk_current_fe_model();
  SId<int, int, ZKElementGroup>& group_own_id = zk_own_smart_id(*const_cast<ZKElementGroup*>(group));
  SId<int, int, ZKElement>& element_own_id = zk_own_smart_id(*element);
  const int group_index = group_own_id;
  material.check_elem_and_mater_ideal_types(group_index, element_own_id,
                                            zk_material_model::element_ideal_type(model, group_index));

  // The array only grows, and up to interval.to even if the step does not land there: 1 to 8 by 3
  // fills slots 1, 4 and 7 of at least 8. The slots between keep what they held, so other loops
  // must expect null entries.
  if (mater_points.GetSize() < interval.to) mater_points.SetSize(interval.to, -1);
  for (int i = interval.from; i <= interval.to; i += interval.by) {
    // Slots count from 1, so an interval from 0 by 2 starts filling at slot 2.
    if (i < 1) continue;
    Op<ZKMaterPoint*>& entry = mater_points.GetAtF(i);
    ZKMaterPoint* point = entry;
    // A point is kept only if its own number, element and group reference id all still match;
    // otherwise the slot gets a new point and the old history is not carried over.
    const bool same = point != nullptr && point->integ_point == i && point->element_id == element_own_id &&
                      point->group_id.get_ref_id() == group_own_id.get_ref_id();
    // For a kept point, mode 0 sets update_mode to 0, while any other mode only lifts 0 to 1. With
    // mode 2, an update_mode of 0 becomes 1, but 3 stays 3.
    if (same) {
      // The state and the stored copies stay, even for another material.
      if (mode == 0)
        point->update_mode = 0;
      else if (point->update_mode == 0)
        point->update_mode = 1;
      continue;
    }
    // The slot is overwritten only after the new point exists, so a failed allocation leaves the
    // former entry in place.
    ZKMaterPoint* fresh = new (std::nothrow) ZKMaterPoint(material, group_own_id, element_own_id, i, mode);
    if (fresh == nullptr) throw_zk(ZKAllocExc, 401);
    entry = fresh;
  }
}

// The points stay in their slots and are reset one by one, but the named heap is emptied.
// Accumulated initial strains go with it, and point_vectors or add_initial_field_variable must
// create their vectors again at the next call.
void ZKElementState::reset() {
  zk_count_element_state_change();
  for (int k = 1; k <= mater_points.GetSize(); ++k) {
    ZKMaterPoint* point = mater_points.GetAtF(k);
    if (point != nullptr) point->reset();
  }
  data_heap.RemoveAll();
}

// ---------------------------------------------------------------------------------
// Per-point entries.

namespace {

// Index 0, an index past the end and an empty slot all end in the same exception, so callers can
// use the reference without a test.
ZKMaterPoint& point_at(AOp<Op<ZKMaterPoint*>>& points, int ip) {
  ZKMaterPoint* point = ip >= 1 && ip <= points.GetSize() ? static_cast<ZKMaterPoint*>(points.GetAtF(ip)) : nullptr;
  if (point == nullptr) throw_zk(ZKException, 303, "mater_point != NULL");
  return *point;
}

}  // namespace

// A missing point or a point without a state gives null here, not an exception.
ZKObject* ZKElementState::get_data(int ip, const char* name, int n) {
  ZKMaterPoint* point = get_mater_point(ip);
  if (point == nullptr) return nullptr;
  ZKMaterState* state = point->state;
  return state != nullptr ? state->get_data(name, n) : nullptr;
}

void ZKElementState::transform_state(int ip, ZKMaterial& material, const RM& transformation) {
  material.transform_state(transformation, point_at(mater_points, ip));
}

void ZKElementState::predictor_stiff(int ip, ZKMaterial& material, RM& D, unsigned int request) {
  point_at(mater_points, ip).predictor_stiff(material, D, request);
}

void ZKElementState::predictor_stiff(int ip, ZKMaterial& material, RM& D, unsigned int request,
                                     const ZKPointConstants& constants) {
  // Only an exact ZKElementState uses the prepared constants. A derived class is sent through the
  // form without them, so that its own version of that form, if it has one, is not bypassed.
  if (typeid(*this) != typeid(ZKElementState)) return predictor_stiff(ip, material, D, request);
  point_at(mater_points, ip).predictor_stiff(material, D, request, constants);
}

// The per-point vectors of a heap object, each made zero with rows rows when the object is
// created; a vector of no rows yet gets them too.
AO_RM<RCV, RCV&>& ZKElementState::point_vectors(const char* name, int rows, int& hint) {
  typedef AO_RM<RCV, RCV&> Vectors;
  int index = -1;
  Vectors* vectors = nullptr;
  // The hint is the index found last time; storing the new index afterwards lets the next lookup
  // start there.
  allocate_object_ptr(data_heap, name, index, vectors, hint);
  hint = index;
  const int n = mater_points.GetSize();
  if (vectors->GetSize() < n) vectors->SetSize(n, -1);
  for (int k = 1; k <= n; ++k) {
    RCV& v = (*vectors)(k);
    // Only vectors still without rows are sized and zeroed, so accumulated values survive repeated
    // calls. The first call with rows 6 gives six zeros; later calls leave that vector alone, even
    // with another row count. With rows 0 the vectors stay without rows until the caller assigns
    // them.
    if (v.rows() == 0 && rows > 0) {
      v.resize(rows);
      v.zero();
    }
  }
  return *vectors;
}
