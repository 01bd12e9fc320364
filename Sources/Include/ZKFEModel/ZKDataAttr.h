// ZKDataAttr: a named, located quantity of the model (every result the engine reports,
// monitors or hands to the main program).
//
// An attribute names its quantity (`label`), says at which kind of location it lives
// (`loc_type`, an index of the location registry) and reaches the data of one concrete
// location, given as internal ids, one per location component. Positioning it
// (`set_location`) makes the item accessors describe that location's data. Access status
// of a location: 0 the location does not exist, 1 it exists without data of this
// attribute, 2 data found; the depth counts the leading components found valid.
//
// Fields whose names the class's own accessors carry (identification, post-processing
// flag, interpolation flag, data format) are kept with an m_ prefix.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKTLSPointer.h"

class ZKFEModel;
class RM;

// Status codes of data access.
enum ZKDataAccessStatus { ZK_NO_LOCATION = 0, ZK_NO_DATA = 1, ZK_DATA_FOUND = 2 };

class ZKDataAttr : public ZKData {
  DECLARE_DYNCREATE(ZKDataAttr)
  ZK_OBJECT_PROTOCOL_MEMBERS_(ZKDataAttr)

 public:
  // Kind codes of quantities and post-processing codes: the values the result classes pass.
  enum Identification : uint32_t { NO_IDENTIFICATION = 0 };
  enum PostProcessingFlag : uint32_t { NO_POST_PROCESSING = 0 };

  // ---- fields, in declaration order ----
  int32_t iterator_fix_flag = 0;
  int32_t iterator_fix_mode = 99999;
  int32_t signed_in_stamps[2] = {-1, -1};
  ZKArrayIntervalHeap<int> signed_in_domains;
  ZKObject* previous_data_ptr = nullptr;
  ZKObject* data_ptr = nullptr;
  unsigned char* owned_block = nullptr;  // owned, never copied
  int32_t loc_type = 0;                  // 0: no location
  AB_UM<int, int> location_id;           // internal ids of the current location
  uint32_t m_identification = 0;
  uint32_t m_post_processing_flag = 0;
  int32_t m_interpolateable = 0;
  uint32_t m_data_format = 0;
  int32_t data_id = -1;  // position in the output register
  ZKDataAttrRecord* current_record = nullptr;
  int32_t database_stamps[2] = {-1, -1};
  AO<ZKDataAttrRecord> records;
  ZKDataAttrValues global_values;
  Op<ZKObject*> current_record_ids;
  ZKOpenMPNestLock lock;
  uint32_t unchanged_location_components = 0;
  uint32_t output_data_allocation_count = 0;
  int32_t database_in_creation = 0;
  uint32_t data_kind = 0;  // kind of data_kind_object: 1 ZKData ... 7 dense matrix, 0 none
  ZKObject* data_kind_object = nullptr;
  AB_UM<int, int> signed_in_location;
  int32_t item_int_scratch = 0;
  double item_real_scratch = 0.0;
  CString item_text_scratch;
  int32_t shrunk_label_length = 0;

  // ---- class-wide state ----
  static ZKDataAttrLocations data_attr_locations;
  static int32_t data_attr_locations_usage_count;
  static ZKObject* current_fe_model_ptr;
  static ZKObject* current_fe_model_generate_ptr;
  static ZKDataAttrRecord::MergeContinuousDomainsStrategy merge_continuous_domains_strategy;

 protected:
  // The factory's attribute: at "GLOBAL" once the registry holds locations.
  ZKDataAttr();
  ZKDataAttr(unsigned int loc_type, unsigned int identification, unsigned int post_processing_flag,
             int interpolateable, unsigned int data_format);
  ZKDataAttr(const char* location_name, unsigned int identification, unsigned int post_processing_flag,
             int interpolateable, unsigned int data_format, int thread);

 public:
  ZKDataAttr(const ZKDataAttr& src);
  ~ZKDataAttr() override;
  ZKDataAttr& operator=(const ZKDataAttr& src);

  // ---- slots 2 to 16 ----
  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
  CString description() const override;
  int type_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return m_data_format; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;

  // ---- slots 17 to 65 ----
  virtual unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth);
  virtual unsigned int soft_set_location(AB_UM<int, int>& ids, unsigned int& depth);
  virtual int allocate_output_data(int delta, int set);
  virtual int new_items_mapping_needed(AB_UM<int, int>& ids);
  virtual int get_loc_type() const { return loc_type; }
  virtual int get_loc_dim() const { return get_loc_dim(loc_type); }
  virtual void get_location(AB_UM<int, int>& ids) const { ids = location_id; }
  virtual int get_location_id(int i) const { return location_id(i); }
  virtual int get_location_id_dim() const { return location_id.GetSize(); }
  virtual CString get_loc_label(int component) const;
  virtual unsigned int identification() const { return m_identification; }
  virtual unsigned int post_processing_flag() const { return m_post_processing_flag; }
  virtual CString label() const;
  virtual int interpolateable() const { return m_interpolateable; }
  virtual CString global_description() const { return global_values.description; }
  virtual int global_type_of_items() const { return global_values.type_of_items; }
  virtual unsigned int global_data_format() const { return static_cast<unsigned int>(global_values.data_format); }
  virtual int global_number_of_items() const { return global_values.number_of_items; }
  virtual CString global_item_label(int item) const;
  virtual int global_item_type(int item) const;
  virtual CString global_item_units(int item) const;
  // The same texts as kept (no copy): a monitor compares them at every step.
  const CString& global_item_label_text(int item) const;
  const CString& global_item_units_text(int item) const;
  virtual void* global_item_ptr(int item) const;
  virtual ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth);
  virtual unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth);
  virtual void transform_data(RM& values, void* from, void* to);
  virtual int parent_data_type() const { return -1; }
  virtual int* parent_data_id_ptr() const { return nullptr; }
  virtual int get_data_id() const { return data_id; }
  virtual void set_data_id(int id) { data_id = id; }
  virtual void set_linked_data_id(int) {}
  virtual int get_linked_data_id() const { return -1; }
  virtual void set_linked_parent_data_id(int) {}
  virtual int get_linked_parent_data_id() const { return -1; }
  virtual void map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values);
  virtual CRuntimeClass* map_data_attr_values_from_parent_rtclass() const { return ZKDataAttr::GetThisClass(); }
  virtual int map_location_id_from_child(const ZKDataAttr* child, unsigned int& depth);
  virtual int update_current_data_attr_record(unsigned int status, AB_UM<int, int>& ids);
  virtual int create_data_attr_database();
  virtual int is_created_data_attr_database() const;
  virtual void set_unchanged_location_id(AB_UM<int, int>* ids);
  virtual ZKObject* get_data_ptr() const { return data_ptr; }
  virtual void clear_data_stamps_for_cached_data();
  virtual ZKFEModel* get_secondary_model_ptr() const { return nullptr; }
  virtual void set_secondary_model_ptr(ZKFEModel*) {}
  virtual const char* get_preffix_str() const { return nullptr; }
  virtual int get_model_id() const { return -1; }
  virtual void set_model_id(int) {}
  virtual void setup_location(const char* name);
  virtual int request_component_id() const { return 0; }
  // 1 when data_ptr designates plain item storage (reals, ints) rather than an object:
  // the default item accessors then never classify it.
  virtual int data_ptr_is_plain_storage() const { return 0; }
  // The labels of items 1 to n into labels(1..n), each as item_label gives it: a kind
  // whose labels count the equal ones before them makes them all in one pass.
  virtual void item_labels_in_order(int n, AO_UM<CString, CString&>& labels) const;

  // ---- non-virtual members ----
  void set_iterator_fix_info(int flag, int mode) {
    iterator_fix_flag = flag;
    iterator_fix_mode = mode;
  }
  int get_shrunk_label_length() const;
  void set_shrunk_label_length(int n);
  void revert_shrunk_label_length() { shrunk_label_length = 0; }
  // Dimension of registered location loc_type (0 when there is none).
  static int get_loc_dim(int loc_type);
  // Signs the attribute in at a location (modes 1 to 3): unless mode 3 or strategy 5 the
  // location joins the signed-in domains.
  void sign_in_data_attr_at_location(AB_UM<int, int>& ids, int mode);

 private:
  // The data kind of data_ptr, determined once per data object.
  uint32_t current_data_kind() const;
  void size_location_to_loc_type();
};
