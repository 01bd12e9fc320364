// SId<int,int,ZKElement>: the element smart id. Elements are kept per element group:
// each group holds its element array and the smart-ids map of its elements' reference
// ids. The element smart id therefore holds the smart id of its group (`group_id`) and
// the element's stored id within that group, with every rule of the model smart id
// applied inside the group. The group reaches its elements through
// zk_group_elements(G&) and zk_group_elements_map(G&), which the group's header provides.
#pragma once

#include "ZKFEModel/ZKSmartId.h"

namespace zk_smart_id_detail {
// The class record of an element smart id instance: the placeholder name until the
// instance is named.
template <class C>
struct ElementSIdRecord {
  static CRuntimeClass record;
};
template <class C>
CRuntimeClass ElementSIdRecord<C>::record = {"SId<TYPE, ARG_TYPE, ZKElement>::classSId",
                                             (int)sizeof(C),
                                             1,
                                             &C::CreateObject,
                                             &C::_GetBaseClass,
                                             nullptr,
                                             nullptr};
}  // namespace zk_smart_id_detail

template <class TYPE, class ARG_TYPE, class X>
  requires ZKGroupedSmartIdKind<X>
class SId<TYPE, ARG_TYPE, X> : public ZKSmartIdBase<TYPE, ARG_TYPE> {
  typedef ZKSmartIdBase<TYPE, ARG_TYPE> base_id;
  // The record lives outside the class: the members of this constrained specialization
  // are all defined in its body, which every compiler matches to it.
  template <class C>
  friend struct zk_smart_id_detail::ElementSIdRecord;

 protected:
  static CRuntimeClass* _GetBaseClass() { return base_id::GetThisClass(); }

 public:
  static CRuntimeClass* GetThisClass() { return &zk_smart_id_detail::ElementSIdRecord<SId>::record; }
  CRuntimeClass* GetRuntimeClass() const override { return GetThisClass(); }
  static CObject* CreateObject() { return new (std::nothrow) SId; }
  explicit SId(const ZKObject& src) : SId(static_cast<const SId&>(src)) {}
  ZKObject& operator=(const ZKObject& src) override { return *this = dynamic_cast<const SId&>(src); }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) SId(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &SId::copy_constructor; }

 public:
  typedef X object_type;
  typedef typename ZKSmartIdGroupTraits<X>::group_type group_type;
  typedef SId<TYPE, ARG_TYPE, group_type> group_id_type;
  typedef ZKObject* (*data_heap_accessor)(ZKFEModel* model);
  typedef SIdM<int, int>* (*smart_ids_map_accessor)(ZKFEModel* model);
  typedef void (*extra_data_setup_fn)(ZKFEModel* model, int a);

  group_id_type group_id;  // the group of the element

  SId() : data_id_ptr(zk_smart_id_detail::new_data_id(__LINE__, zk_smart_id_detail::kElementSource)) {}
  // A null element smart id on stored integers already taken (and set to 0) for it.
  SId(zk_smart_id_detail::taken_data_id group, zk_smart_id_detail::taken_data_id own)
      : group_id(group), data_id_ptr(own.id) {}
  SId(const SId& src)
      : base_id(src), group_id(src.group_id),
        data_id_ptr(zk_smart_id_detail::new_data_id(__LINE__, zk_smart_id_detail::kElementSource)) {
    *data_id_ptr = *src.data_id_ptr;
    if (*data_id_ptr != 0) join_cell(std::abs(*data_id_ptr));
  }
  ~SId() override {
    const int v = std::abs(*data_id_ptr);
    if (destructing_zelto == 0 && v != 0) {
      try {
        SIdM<int, int>* map = group_map();
        if (map != nullptr && v <= map->GetSize()) {
          const bool own = is_from_data_heap();
          const int r = leave_cell();
          if (own && r <= 0) {
            zk_smart_id_detail::drop_cell(*map, v);
            data_setup(-v);
          }
        }
      } catch (ZKException* e) {
        e->Delete();  // a destructor cannot report: the map's own checks failed
      } catch (...) {
      }
    }
    zk_smart_id_detail::delete_data_id(data_id_ptr);
  }

  // ---- the slots of ZKSmartIdBase ----
  using base_id::operator=;
  operator TYPE() const override { return *data_id_ptr; }
  void set_ref_id(const TYPE& ref_id_arg, int id) override {
    const int ref_id = ref_id_arg;
    if (static_cast<int>(group_id) <= 0) raise(__LINE__, "group_id>0");
    if (ref_id == 0) {
      attach_id(0, static_cast<int>(group_id));
      return;
    }
    if (id < 0) id = ref_id;
    SIdM<int, int>* map = group_map();
    if (map == nullptr) raise(__LINE__, "group_id>0");
    if (is_from_data_heap()) {
      const int v = std::abs(*data_id_ptr);
      if (v > map->GetSize() || map->get_ref_id(v, 1) != ref_id) raise(__LINE__, zk_smart_id_detail::kRenameOwnId);
      return;
    }
    if (*data_id_ptr != 0) leave_cell();
    map = group_map();
    const int r = map->allocate_id_ptr(ref_id, data_id_ptr, id, 1);
    *data_id_ptr = std::abs(r);
    if (r > 0) {
      data_setup(r);
      insert_placeholder(r);
    }
  }
  void data_available() override { *data_id_ptr = std::abs(*data_id_ptr); }
  void data_not_available() override { *data_id_ptr = -std::abs(*data_id_ptr); }
  TYPE get_ref_id() const override {
    SIdM<int, int>* map = group_map();
    const int v = *data_id_ptr;
    return (map == nullptr || v < 1 || v > map->GetSize()) ? 0 : map->get_ref_id(v, 1);
  }
  TYPE get_ref_id(int id) const override {
    SIdM<int, int>* map = group_map();
    return (map == nullptr || id < 1 || id > map->GetSize()) ? 0 : map->get_ref_id(id, 1);
  }
  int is_referenced() override {
    SIdM<int, int>* map = group_map();
    const int v = std::abs(*data_id_ptr);
    if (map == nullptr || v == 0 || v > map->GetSize()) return 0;
    return (*map)(v).number_of_id_ptrs() > 1 ? 1 : 0;
  }
  void attach_id(int id, int group_position) override {
    if (is_from_data_heap()) {
      const int v = std::abs(*data_id_ptr);
      if (id == 0) {
        leave_cell();
        *data_id_ptr = 0;
        if (group_position == 0) group_id.attach_id(0);
        return;
      }
      if (id == v) return;
      raise(__LINE__, "0");
    }
    if (id == *data_id_ptr && group_position == static_cast<int>(group_id)) return;
    if (*data_id_ptr != 0) {
      leave_cell();
      *data_id_ptr = 0;
    }
    if (group_position == 0) {
      group_id.attach_id(0);
      return;
    }
    group_id.attach_id(group_position);
    if (id != 0) {
      if (group_map() == nullptr) raise(__LINE__, "group_id>0");
      join_cell(id);
      *data_id_ptr = id;
    }
  }
  void attach_id(int id) override {
    if (id == *data_id_ptr) return;
    if (is_from_data_heap()) {
      const int v = std::abs(*data_id_ptr);
      if (id == v) return;
      if (id != 0) raise(__LINE__, "0");
      leave_cell();
      *data_id_ptr = 0;
      return;
    }
    if (*data_id_ptr != 0) {
      leave_cell();
      *data_id_ptr = 0;
    }
    if (id != 0) {
      if (group_map() == nullptr) raise(__LINE__, "group_id>0");
      join_cell(id);
      *data_id_ptr = id;
    }
  }
  int get_id_ptr(TYPE ref_id, int hint) override {
    SIdM<int, int>* map = group_map();
    return map == nullptr ? -1 : map->get_id_ptr(ref_id, data_id_ptr, hint, 1);
  }
  int get_id(TYPE ref_id, int hint) override {
    SIdM<int, int>* map = group_map();
    return map == nullptr ? -1 : map->get_id(ref_id, hint, 1);
  }
  SIdM<int, int>* smart_ids_map_ptr() const override { return group_map(); }
  ZKObject* data_heap_ptr() const override { return group_elements(); }
  virtual SId& operator=(const SId& src) {
    if (&src == this) return *this;
    base_id::operator=(src);
    if (is_from_data_heap()) {
      const int o = *src.data_id_ptr;
      if (o < 0)
        data_not_available();
      else if (o > 0)
        data_available();
      return *this;
    }
    if (*data_id_ptr != 0) leave_cell();
    group_id = src.group_id;
    *data_id_ptr = *src.data_id_ptr;
    if (*data_id_ptr != 0) join_cell(std::abs(*data_id_ptr));
    return *this;
  }
  // The slot the element smart id adds: the element ref_id of that group.
  virtual void set_ref_id(const TYPE& ref_id, group_id_type& g, int id) {
    if (!is_from_data_heap()) {
      if (*data_id_ptr != 0) {
        leave_cell();
        *data_id_ptr = 0;
      }
      group_id = g;
    }
    set_ref_id(ref_id, id);
  }

  // A fill in ascending order (a mesh hand-over): element ref_id of group g, above every
  // reference id there, gets its cell and its element at the ends of the group's map and
  // elements at once, its own id naming it and available. The element's position, or 0
  // (nothing changed) when ref_id does not ascend: set_ref_id takes it then.
  static int append_element(group_id_type& g, const TYPE& ref_id_arg) {
    const int ref_id = ref_id_arg;
    AO_UM<group_type, group_type&>* all = groups();
    const int p = static_cast<int>(g);
    if (ref_id == 0 || all == nullptr || p < 1 || p > all->GetSize()) return 0;
    group_type& group = (*all)(p);
    SIdM<int, int>& map = zk_group_elements_map(group);
    AO_UM<X, X&>& elements = zk_group_elements(group);
    const int n = map.GetSize();
    if (elements.GetSize() != n || (n > 0 && !(map.get_ref_id(n, 1) < ref_id))) return 0;
    SId& own = zk_own_smart_id(elements.GetAtGrowF(n + 1));
    const int r = map.append_id_ptr(ref_id, own.data_id_ptr, 1);
    if (r == 0) {
      elements.SetSize(n, -1);
      return 0;
    }
    *own.data_id_ptr = r;
    data_setup(r);
    own.group_id.join(g);
    return r;
  }

  // append_element for count reference ids of group g that ascend above every one there,
  // outside a parallel loop: the group's map and elements grow once for all of them. The
  // position of the first, or 0 (nothing changed) when the ids do not ascend so.
  static int append_elements(group_id_type& g, const TYPE* ref_ids, int count) {
    AO_UM<group_type, group_type&>* all = groups();
    const int p = static_cast<int>(g);
    if (count <= 0 || is_running_parallel != 0 || all == nullptr || p < 1 || p > all->GetSize()) return 0;
    group_type& group = (*all)(p);
    SIdM<int, int>& map = zk_group_elements_map(group);
    AO_UM<X, X&>& elements = zk_group_elements(group);
    const int n = map.GetSize();
    if (elements.GetSize() != n) return 0;
    // The checks of append_id_ptr: a map whose last cell lies below its first is a descending one.
    if (n > 1 && !(map.get_ref_id(1, 1) < map.get_ref_id(n, 1))) return 0;
    for (int k = 0; k < count; ++k) {
      if (ref_ids[k] == 0) return 0;
      if (k > 0 ? !(ref_ids[k - 1] < ref_ids[k]) : n > 0 && !(map.get_ref_id(n, 1) < ref_ids[0])) return 0;
    }
    elements.SetSize(n + count, -1);
    try {
      map.SetSize(n + count, -1);
    } catch (...) {
      elements.SetSize(n, -1);
      throw;
    }
    // The group's cell takes their group ids a run at a time.
    constexpr int kRun = 64;
    group_id_type* joining[kRun];
    for (int k = 0; k < count; ++k) {
      const int r = n + 1 + k;
      SId& own = zk_own_smart_id(elements(r));
      typename SIdM<int, int>::cell_type& cell = map(r);
      cell.ref_id = ref_ids[k];
      cell.allocate_id_ptr(own.data_id_ptr, -1);
      *own.data_id_ptr = r;
      data_setup(r);
      joining[k % kRun] = &own.group_id;
      if (k % kRun == kRun - 1 || k == count - 1) g.join_all(joining, k % kRun + 1);
    }
    return n + 1;
  }

  int get_data_id_value() const { return *data_id_ptr; }
  int* get_data_id_ptr() const { return data_id_ptr; }
  int generate_next_ref_id(int reset = 0) {
    SIdM<int, int>* map = group_map();
    return map == nullptr ? 0 : map->generate_next_ref_id(reset, 1);
  }

  // ---- comparison: group reference ids first, then element reference ids ----
  bool operator==(const SId& o) const {
    return group_id.get_ref_id() == o.group_id.get_ref_id() && get_ref_id() == o.get_ref_id();
  }
  bool operator!=(const SId& o) const { return !(*this == o); }
  bool operator<(const SId& o) const {
    const int g = group_id.get_ref_id(), og = o.group_id.get_ref_id();
    return g < og || (g == og && get_ref_id() < o.get_ref_id());
  }
  bool operator>(const SId& o) const { return o < *this; }

  static void setup(data_heap_accessor heap, smart_ids_map_accessor map, extra_data_setup_fn extra) {
    heap_accessor = heap;
    map_accessor = map;
    extra_data_setup = extra;
  }
  static void data_setup(int a) {
    ZKFEModel* model = FE_Model_Ptr.get();
    if (extra_data_setup != nullptr && model != nullptr) extra_data_setup(model, a);
  }

  void Serialize(CArchive& ar) override {
    base_id::Serialize(ar);
    ZKFEModel* model = FE_Model_Ptr.get();
    SIdM<int, int>* groups_map = (model != nullptr && map_accessor != nullptr) ? map_accessor(model) : nullptr;
    if (groups_map != nullptr && groups_map->ref_id_serialization != 0) {
      if (ar.IsStoring()) {
        ar << static_cast<int32_t>(group_id.get_ref_id()) << static_cast<int32_t>(get_ref_id());
        return;
      }
      int32_t g = 0, e = 0;
      ar >> g >> e;
      const int n = groups_map->get_id(g, -1, 1);
      if (n > 0) {
        group_id.set_ref_id(g, n);
        SIdM<int, int>* map = group_map();
        const int m = map != nullptr ? map->get_id(e, -1, 1) : -1;
        if (m > 0)
          set_ref_id(e, m);
        else
          attach_id(0);
      } else {
        attach_id(0, 0);
      }
      return;
    }
    if (ar.IsStoring()) {
      group_id.Serialize(ar);
      ar << static_cast<int32_t>(*data_id_ptr);
      return;
    }
    group_id.Serialize(ar);
    int32_t v = 0;
    ar >> v;
    *data_id_ptr = v;
    if (v == 0) return;
    AO_UM<group_type, group_type&>* all = groups();
    const int p = std::abs(static_cast<int>(group_id));
    if (all == nullptr || p < 1) return;
    if (all->GetSize() < p) {
      // The group must exist to hold the element map; while groups are read, growing the
      // array would move the group being read.
      if (zk_smart_id_detail::element_groups_being_read() > 0)
        zk_smart_id_detail::raise_assertion(__LINE__, zk_smart_id_detail::kImplSource, "group_id <= element_groups_size");
      all->SetSize(p, -1);
    }
    SIdM<int, int>* map = group_map();
    if (map == nullptr) return;
    zk_smart_id_detail::check_archived_id(ar, *map, v);
    zk_smart_id_detail::register_in_grown_cell(*map, std::abs(v), data_id_ptr);
  }

 protected:
  bool is_from_data_heap() const {
    const int v = std::abs(*data_id_ptr);
    AO_UM<X, X&>* elements = group_elements();
    if (v == 0 || elements == nullptr || v > elements->GetSize()) return false;
    return &zk_own_smart_id((*elements)(v)) == this;
  }

 private:
  int* data_id_ptr;

  static inline data_heap_accessor heap_accessor = nullptr;
  static inline smart_ids_map_accessor map_accessor = nullptr;
  static inline extra_data_setup_fn extra_data_setup = nullptr;

  static AO_UM<group_type, group_type&>* groups() {
    ZKFEModel* model = FE_Model_Ptr.get();
    if (model == nullptr || heap_accessor == nullptr) return nullptr;
    return static_cast<AO_UM<group_type, group_type&>*>(heap_accessor(model));
  }
  group_type* group() const {
    AO_UM<group_type, group_type&>* all = groups();
    const int p = std::abs(static_cast<int>(group_id));
    if (all == nullptr || p < 1 || p > all->GetSize()) return nullptr;
    return &(*all)(p);
  }
  SIdM<int, int>* group_map() const {
    group_type* g = group();
    return g != nullptr ? &zk_group_elements_map(*g) : nullptr;
  }
  AO_UM<X, X&>* group_elements() const {
    group_type* g = group();
    return g != nullptr ? &zk_group_elements(*g) : nullptr;
  }
  [[noreturn]] static void raise(int line, const char* expression) {
    zk_smart_id_detail::raise_assertion(line, zk_smart_id_detail::kElementSource, expression);
  }
  void join_cell(int id) {
    SIdM<int, int>* map = group_map();
    if (map != nullptr) map->allocate_id_ptr_from_cell(id, data_id_ptr, 1);
  }
  // Leaves the cell of the stored value in the current group (the value is kept).
  int leave_cell() {
    SIdM<int, int>* map = group_map();
    const int v = std::abs(*data_id_ptr);
    if (map == nullptr || v == 0) return 0;
    const int r = map->remove_id_ptr_from_cell(v, data_id_ptr, 1);
    if (r > 0) data_setup(-r);
    return r;
  }
  void insert_placeholder(int id) {
    AO_UM<X, X&>* elements = group_elements();
    if (elements == nullptr) return;
    elements->InsertDefaultAtF(id, 1);
    SId& own = zk_own_smart_id((*elements)(id));
    own = *this;  // still null: takes the group and the value and joins the same cell
    own.data_not_available();
  }
};
