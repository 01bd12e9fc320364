// ZKLinkedDataAttr<T>: a result item of another (secondary) model shown in this model's
// register under a prefixed label. Every forwarded question runs T's code while the
// secondary model is the calling thread's current model and while the attribute carries
// the ids it has in the secondary register; the ids are exchanged back afterwards, so a
// call leaves the attribute and the current model as it found them.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKTLSPointer.h"

class ZKFEModel;

template <class T>
class ZKLinkedDataAttr : public T {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKLinkedDataAttr, T)

 public:
  int32_t linked_data_id = -1;
  int32_t linked_parent_data_id = -1;
  ZKFEModel* secondary_model = FE_Model_Ptr.get();  // not owned
  CString prefix = "LINK_";
  int32_t model_id = 0;

  ZKLinkedDataAttr() = default;
  // source must be a T.
  ZKLinkedDataAttr(ZKDataAttr* source, const char* prefix_text, ZKFEModel* secondary, int id) {
    T::operator=(dynamic_cast<const T&>(*source));
    prefix = prefix_text != nullptr ? prefix_text : "LINK_";
    secondary_model = secondary;
    model_id = id;
  }
  ZKLinkedDataAttr(const ZKLinkedDataAttr& src)
      : T(src),
        linked_data_id(src.linked_data_id),
        linked_parent_data_id(src.linked_parent_data_id),
        secondary_model(src.secondary_model),
        prefix(src.prefix),
        model_id(src.model_id) {}
  ~ZKLinkedDataAttr() override = default;
  ZKLinkedDataAttr& operator=(const ZKLinkedDataAttr& src) {
    if (&src == this) return *this;
    T::operator=(src);
    linked_data_id = src.linked_data_id;
    linked_parent_data_id = src.linked_parent_data_id;
    model_id = src.model_id;
    prefix = src.prefix;
    secondary_model = src.secondary_model;
    return *this;
  }

  // T's form, then both linked ids, the model id and the prefix; a read attribute has
  // no secondary model until its reader sets one.
  void Serialize(CArchive& ar) override {
    T::Serialize(ar);
    if (ar.IsStoring()) {
      ar << linked_data_id << linked_parent_data_id << model_id << prefix;
    } else {
      ar >> linked_data_id >> linked_parent_data_id >> model_id >> prefix;
      secondary_model = nullptr;
    }
  }

  // ---- model switching ----
  ZKFEModel* swap_to_original_model() const {
    ZKFEModel* current = FE_Model_Ptr.get();
    // Without a secondary model (just read from an archive) the item answers here.
    if (secondary_model == nullptr || current == secondary_model) return nullptr;
    FE_Model_Ptr.set(secondary_model);
    const_cast<ZKLinkedDataAttr*>(this)->exchange_ids();
    return current;
  }
  void swap_to_linked_model(ZKFEModel* model) const {
    if (model == nullptr) return;
    FE_Model_Ptr.set(model);
    const_cast<ZKLinkedDataAttr*>(this)->exchange_ids();
  }

  // ---- forwarded item questions ----
  CString description() const override { return forward([&] { return T::description(); }); }
  int type_of_items() const override { return forward([&] { return T::type_of_items(); }); }
  CString item_label(int item) const override { return forward([&] { return T::item_label(item); }); }
  int item_type(int item) const override { return forward([&] { return T::item_type(item); }); }
  unsigned int data_format() const override { return forward([&] { return T::data_format(); }); }
  CString item_units(int item) const override { return forward([&] { return T::item_units(item); }); }
  void* item_ptr(int item) const override { return forward([&] { return T::item_ptr(item); }); }
  int number_of_items() const override { return forward([&] { return T::number_of_items(); }); }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override {
    forward([&] {
      T::assemble_items_keys(keys, extra);
      return 0;
    });
  }

  // ---- forwarded data attribute operations ----
  int allocate_output_data(int mode, int count) override {
    return forward([&] { return T::allocate_output_data(mode, count); });
  }
  int new_items_mapping_needed(AB_UM<int, int>& ids) override {
    return forward([&] { return T::new_items_mapping_needed(ids); });
  }
  CString get_loc_label(int component) const override { return forward([&] { return T::get_loc_label(component); }); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    return forward([&] { return T::access_data(ids, status, depth); });
  }
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override {
    return forward([&] { return T::assess_data(ids, depth); });
  }
  void map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values) override {
    forward([&] {
      T::map_data_attr_values_from_parent(parent_values, values);
      return 0;
    });
  }
  CString label() const override { return forward([&] { return prefix + T::label(); }); }

  // The source item's database, copied here when its stamps moved on; in the secondary
  // model itself the attribute builds its own.
  int create_data_attr_database() override {
    ZKFEModel* previous = swap_to_original_model();
    if (previous == nullptr) return ZKDataAttr::create_data_attr_database();
    ZKDataAttr* source = nullptr;
    int result = 0;
    try {
      source = zk_current_output_register().data_attr(this->get_data_id());
      if (source != nullptr && source != this) result = source->create_data_attr_database();
    } catch (...) {
      swap_to_linked_model(previous);
      throw;
    }
    swap_to_linked_model(previous);
    if (source != nullptr && source != this &&
        (source->database_stamps[0] != this->database_stamps[0] ||
         source->database_stamps[1] != this->database_stamps[1])) {
      this->database_stamps[0] = source->database_stamps[0];
      this->database_stamps[1] = source->database_stamps[1];
      this->records = source->records;
      this->current_record = nullptr;
      this->global_values = source->global_values;
    }
    return result;
  }

  // ---- linked ids and the secondary model ----
  void set_linked_data_id(int id) override { linked_data_id = id; }
  int get_linked_data_id() const override { return linked_data_id; }
  void set_linked_parent_data_id(int id) override { linked_parent_data_id = id; }
  int get_linked_parent_data_id() const override { return linked_parent_data_id; }
  ZKFEModel* get_secondary_model_ptr() const override { return secondary_model; }
  void set_secondary_model_ptr(ZKFEModel* model) override { secondary_model = model; }
  const char* get_preffix_str() const override { return prefix.GetString(); }
  int get_model_id() const override { return model_id; }
  void set_model_id(int id) override { model_id = id; }

 private:
  void exchange_ids() {
    const int own = this->get_data_id();
    this->set_data_id(linked_data_id);
    linked_data_id = own;
    const int r = this->parent_data_type();
    if (r >= 1) {
      if (int* p = this->parent_data_id_ptr()) *p = linked_parent_data_id;
      linked_parent_data_id = r;
    }
  }

  // Runs f in the secondary model and switches back also when f throws.
  template <class F>
  auto forward(F f) const -> decltype(f()) {
    struct Back {
      const ZKLinkedDataAttr* self;
      ZKFEModel* previous;
      ~Back() { self->swap_to_linked_model(previous); }
    } back{this, swap_to_original_model()};
    return f();
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKLinkedDataAttr<T>), ZKLinkedDataAttr, T, 1,
                             "ZKLinkedDataAttr<T>::classZKLinkedDataAttr")
