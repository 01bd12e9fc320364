// ZKElement: one finite element of an element group. Elements are kept by value in
// their group's element array; the group's element type gives them their meaning.
//
// Element incidence line:            id node_1 ... node_n
// Integration-point material line:   id m_1 m_2 ... (0 ends; -m repeats m to the last point)
//
// State word: bit 0x2 "prepared"; the bits of 0xD hold the activity (0 inactive,
// 1 active, 4 active from the construction time on, 8 computed always but not yet
// constructed before it). The element's construction time adds to its group's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKOnDemand.h"
#include "ZKFEModel/ZKOwnedObject.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKElementGroup;

// Activity values of elements and element groups (tested masked with 0xD).
enum ZKElementActivity : int {
  ZK_INACTIVE = 0,
  ZK_ACTIVE = 1,
  ZK_CONSTRUCT_TIME_DEPEND_ACTIVE = 4,
  ZK_CONSTRUCT_TIME_DEPEND_REDUCED = 8
};

// Tolerance of every comparison of a time with a construction time.
inline constexpr double ZK_CONSTRUCT_TIME_TOLERANCE = 1e-10;

// Most nodes one element can have (INCIDENCES NNODES): larger counts are refused.
constexpr int ZK_MAX_ELEMENT_NODES = 1024;

// What most elements leave empty or at its default (all of a generated mesh's) until an
// analysis or an input fills it: the arrays made on demand, the element's state, the
// construction time, the volume and the two output flags, in one block behind one pointer
// of the element. The block takes a slot of the shared pages.
struct ZKElementParts {
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p);

  ZKOnDemand<AB_UM<unsigned int, unsigned int>> local_dofs;  // per element node: LOCAL flags
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>> data_list;             // named objects of other subsystems
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>> internal_data_list;    // named objects of the element class
  ZKOnDemand<AO<SId<int, int, ZKMaterial>>> material_ids;  // per integration point; unset: the group's
  // Element loads accumulated over the analysis; archived last.
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>> total_data_list;
  ZKOwnedObject element_state;  // the element's ZKElementState, made by an analysis
  double construction_time = 0.0;
  double volume = 0.0;  // set by the element class when it integrates the element
  int32_t trace_flag = 1;            // trace of the material points (output requests)
  int32_t stress_recovery_flag = 1;  // stress recovery (output requests)

  // Nothing that a copy would carry: no array with items, every value at its default.
  bool holds_nothing() const {
    return !local_dofs.holds_items() && !data_list.holds_items() && !internal_data_list.holds_items() &&
           !material_ids.holds_items() && !total_data_list.holds_items() && element_state.empty() &&
           construction_time == 0.0 &&
           volume == 0.0 && trace_flag == 1 && stress_recovery_flag == 1;
  }
};

class ZKElement : public ZKObject {
  ZK_DECLARE_OBJECT(ZKElement, ZKObject)

 public:
  static constexpr int STATE_PREPARED = 0x2;
  static constexpr int STATE_ACTIVITY_MASK = 0xD;

  SId<int, int, ZKElement> element_id;        // own smart id, scoped by the group
  // Nodes in element order, 1-based. The state word takes the array's tail padding.
  [[no_unique_address]] AO<SId<int, int, ZKNode>> incidences;
  int32_t state_word = 1;

  ZKElement() = default;
  // An element whose own id's stored integers (its group's, then its own) were taken for it.
  ZKElement(zk_smart_id_detail::taken_data_id group, zk_smart_id_detail::taken_data_id own) noexcept
      : element_id(group, own) {}
  ZKElement(const ZKElement& src);
  ~ZKElement() override;
  ZKElement& operator=(const ZKElement& src);
  // Everything but the own id.
  void copy_all_but_element_id(const ZKElement& src);

  // ---- the parts most elements leave empty ----
  // The non-const accessors make the block (not the array; any thread may ask for the
  // same element's block at once); the const ones read an empty block when there is none.
  ZKOnDemand<AB_UM<unsigned int, unsigned int>>& local_dofs() { return parts().local_dofs; }
  const ZKOnDemand<AB_UM<unsigned int, unsigned int>>& local_dofs() const { return parts_view().local_dofs; }
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>>& data_list() { return parts().data_list; }
  const ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>>& data_list() const { return parts_view().data_list; }
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>>& internal_data_list() { return parts().internal_data_list; }
  const ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>>& internal_data_list() const { return parts_view().internal_data_list; }
  ZKOnDemand<AO<SId<int, int, ZKMaterial>>>& material_ids() { return parts().material_ids; }
  const ZKOnDemand<AO<SId<int, int, ZKMaterial>>>& material_ids() const { return parts_view().material_ids; }
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>>& total_data_list() { return parts().total_data_list; }
  const ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>>& total_data_list() const { return parts_view().total_data_list; }
  // The element's ZKElementState (null until an analysis makes it); the element owns
  // what it is given, and an object of the held one's class is assigned in place.
  ZKObject* element_state() const { return parts_view().element_state; }
  void set_element_state(ZKObject* state) {
    if (state != nullptr || loaded_parts() != nullptr) parts().element_state = state;
  }
  // The element's construction time, added to its group's.
  double construction_time() const { return parts_view().construction_time; }
  void set_construction_time(double t) {
    if (t != 0.0 || loaded_parts() != nullptr) parts().construction_time = t;
  }
  // The element's volume, 0 until its class integrates it.
  double volume() const { return parts_view().volume; }
  void set_volume(double v) {
    if (v != 0.0 || loaded_parts() != nullptr) parts().volume = v;
  }
  // The output requests' options of the element, 1 by default.
  int32_t trace_flag() const { return parts_view().trace_flag; }
  void set_trace_flag(int32_t f) {
    if (f != 1 || loaded_parts() != nullptr) parts().trace_flag = f;
  }
  // The flag's own place in the element's parts (made for it), for a data item written
  // through its address.
  int32_t* trace_flag_place() { return &parts().trace_flag; }
  int32_t stress_recovery_flag() const { return parts_view().stress_recovery_flag; }
  void set_stress_recovery_flag(int32_t f) {
    if (f != 1 || loaded_parts() != nullptr) parts().stress_recovery_flag = f;
  }

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- input ----
  // One incidence line from zkinp into the element id (registered in group) and the
  // node ids (sized by the caller to the type's node count).
  static void read(int group, SId<int, int, ZKElement>& id, AO<SId<int, int, ZKNode>>& nodes);
  // One integration-point material line; element receives the element's internal index
  // in the group (0 when no id could be read, negative when the group has no such id).
  static void read_mater_ids(int group, int number_of_points, int& element, AO<SId<int, int, ZKMaterial>>& ids);
  // Search hint of read: the internal index of the element found last by any call.
  static int last_read_internal_id;

  // ---- output, check, label ----
  void write() const;
  void check(ZKFEModel* model, ZKElementGroup* group);
  CString label(ZKFEModel* model, const ZKElementGroup* group) const;
  void delete_contents();

  // ---- activity ----
  // mode 0 (driver and checks): activity 4 waits for the construction time, 1 and 8
  // are active; mode > 0: 1 and 8 wait for it, 4 is active.
  int is_active_element(double time, double group_construction_time, int mode) const;
  int is_not_yet_constructed_element(double time, double group_construction_time) const;
  void set_is_prepared() { state_word |= STATE_PREPARED; }
  // p 0 marks the element unprepared again.
  void set_is_prepared(int p) { state_word = p != 0 ? (state_word | STATE_PREPARED) : (state_word & ~STATE_PREPARED); }
  int is_unprepared() const { return (state_word & STATE_PREPARED) == 0 ? 1 : 0; }

  // ---- material points and local dofs ----
  int get_num_mpoints() const;
  unsigned get_local_dofs(int node) const { return local_dof_flags(node) & 0xFFFFFFu; }
  unsigned get_local_displs_dofs(int node) const { return local_dof_flags(node) & 0x7u; }
  unsigned get_local_rots_dofs(int node) const { return local_dof_flags(node) & 0x38u; }

 private:
  // Made at the first non-const access; read and set atomically, so that threads that
  // reach one element together make one block.
  ZKElementParts* parts_ = nullptr;

  ZKElementParts* loaded_parts() const {
    return std::atomic_ref<ZKElementParts*>(const_cast<ZKElementParts*&>(parts_)).load(std::memory_order_acquire);
  }
  ZKElementParts& parts() {
    ZKElementParts* p = loaded_parts();
    return p != nullptr ? *p : make_parts();
  }
  const ZKElementParts& parts_view() const {
    const ZKElementParts* p = loaded_parts();
    return p != nullptr ? *p : no_parts();
  }
  ZKElementParts& make_parts();
  static const ZKElementParts& no_parts();
  // The block goes when it holds nothing (after a load).
  void drop_parts_if_empty();
  unsigned local_dof_flags(int node) const {
    const auto& flags = local_dofs();
    return node >= 1 && node <= flags.GetSize() ? flags(node) : 0u;
  }
  void copy_fields(const ZKElement& src);
};

// Its id, volume and trace flag and the counts of its materials, incidences and dof flags.
constexpr unsigned long long zk_archive_least_bytes(const ZKElement*) { return 22; }

static_assert(sizeof(ZKElementParts) == 72);
// A mesh holds millions of elements: what most leave at its default lives in the parts.
static_assert(sizeof(ZKElement) == 80);

inline SId<int, int, ZKElement>& zk_own_smart_id(ZKElement& element) { return element.element_id; }

// The elements an array makes take the stored integers of their own ids under one hold of
// the pages' lock.
template <>
struct zk_array_construction<ZKElement> {
  static constexpr bool batched = true;
  static void construct(ZKElement* at, int n) {
    static_assert(std::is_nothrow_constructible_v<ZKElement, zk_smart_id_detail::taken_data_id,
                                                  zk_smart_id_detail::taken_data_id>);
    zk_smart_id_detail::construct_on_taken_ids<ZKElement, 2>(
        at, n, zk_smart_id_detail::kElementSource, [](int** ids, void* place) noexcept {
          ::new (place) ZKElement(zk_smart_id_detail::taken_data_id{ids[0]}, zk_smart_id_detail::taken_data_id{ids[1]});
        });
  }
};

// The element smart id reaches its group's element array and map.
#include "ZKFEModel/ZKElementGroup.h"
