// Result attributes of element loads. At "ELEMENT_IPS" an attribute hands out the
// element's load copy of one class (its current or its total copy) and the output reads
// the load's own data items; at "ELEMENT_NODES" the attribute
// ZKData_CURRENT_ELEM_TEMPERATURE_INCR$ gives the load components at the element nodes,
// cached per element until the model's time or iteration changes.
#pragma once

#include <cstdint>
#include <string>

#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

class ZKElement;
class ZKElementLoad;
class ZKOutputRegister;
class ZKFEModel;
class ZKObject;

// Registers (upper-cased) prefix + suffix at "ELEMENT_IPS" as ip_class and at
// "ELEMENT_NODES" as the element-node attribute, each unless the name is there already.
void zk_register_element_load_attributes(const char* prefix, const std::string& suffix, const char* ip_class);
void zk_register_element_load_attributes(ZKOutputRegister& reg, const char* prefix, const std::string& suffix,
                                         const char* ip_class);
// The same for one name and location; class_name must be a data attribute class (a
// class not in the build registers nothing).
void zk_register_load_attribute(const char* name, const char* location, const char* class_name);
void zk_register_load_attribute(ZKOutputRegister& reg, const char* name, const char* location,
                                const char* class_name);
// The total-load attributes that the structural model registers with itself.
void zk_register_total_element_load_attributes(ZKOutputRegister& reg);

// The common location check and load search of the integration-point attributes.
class ZKElemLoadIntPointAttr : public ZKElemIntPointDataAttr {
 public:
  enum Match { FIRST_OF_CLASS = 0, BODY_SUFFIX = 1, BOUNDARY_SUFFIX = 2 };

  ZKElemLoadIntPointAttr() = default;
  ZKElemLoadIntPointAttr(const char* label, unsigned identification, unsigned post_processing, unsigned format)
      : ZKElemIntPointDataAttr(label, static_cast<Identification>(identification),
                               static_cast<PostProcessingFlag>(post_processing), 0, format) {}
  ZKElemLoadIntPointAttr(const ZKElemLoadIntPointAttr& src) = default;
  ZKElemLoadIntPointAttr& operator=(const ZKElemLoadIntPointAttr& src) = default;

  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;

  // The load of this attribute in the element's list (null when none); no location check.
  ZKElementLoad* find_load(ZKElement* element) const;

 protected:
  virtual int total_list() const = 0;
  virtual CRuntimeClass* load_class() const = 0;
  virtual int heap_cell() const = 0;
  virtual Match match() const { return FIRST_OF_CLASS; }
  virtual int prefix_length() const { return 0; }
};

#define ZK_ELEM_LOAD_IP_ATTR(name, default_label, ident, post, format, total, cell, matching, prefix) \
  class name : public ZKElemLoadIntPointAttr {                                                      \
    ZK_DECLARE_OBJECT(name, ZKElemIntPointDataAttr)                                                 \
   public:                                                                                          \
    name() : ZKElemLoadIntPointAttr(default_label, ident, post, format) {}                          \
    explicit name(const char* label) : ZKElemLoadIntPointAttr(label, ident, post, format) {}        \
    name(const name& src) = default;                                                                \
    ~name() override = default;                                                                     \
    name& operator=(const name& src) = default;                                                     \
                                                                                                    \
   protected:                                                                                       \
    int total_list() const override { return total; }                                               \
    CRuntimeClass* load_class() const override;                                                     \
    int heap_cell() const override { return cell; }                                                 \
    Match match() const override { return matching; }                                               \
    int prefix_length() const override { return prefix; }                                           \
  };

ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_ELEM_BODY_LOAD_INCR, "ELEM_BODY_LOAD_INCR", 20, 2, 2, 0, 47, BODY_SUFFIX, 19)
ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_TOTAL_ELEM_BODY_LOAD, "TOTAL_ELEM_BODY_LOAD", 20, 1, 2, 1, 33, BODY_SUFFIX, 20)
ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_ELEM_BOUNDARY_LOAD_INCR, "ELEM_BOUNDARY_LOAD_INCR", 21, 2, 2, 0, 46,
                     BOUNDARY_SUFFIX, 27)
ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_TOTAL_ELEM_BOUNDARY_LOAD, "TOTAL_ELEM_BOUNDARY_LOAD", 21, 1, 2, 1, 31,
                     BOUNDARY_SUFFIX, 28)
ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_ELEM_INIT_STRAIN, "ELEM_INIT_STRAIN_INCR", 0, 2, 1, 0, 45, FIRST_OF_CLASS, 0)
ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_TOTAL_ELEM_INIT_STRAIN, "TOTAL_ELEM_INIT_STRAIN", 17, 1, 1, 1, 30, FIRST_OF_CLASS,
                     0)
ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_ELEM_INIT_STRESS, "ELEM_INIT_STRESS_INCR", 0, 2, 1, 0, 44, FIRST_OF_CLASS, 0)
ZK_ELEM_LOAD_IP_ATTR(ZKData_CURRENT_TOTAL_ELEM_INIT_STRESS, "TOTAL_ELEM_INIT_STRESS", 18, 1, 1, 1, 29, FIRST_OF_CLASS,
                     0)

// The temperature attributes at integration points: the load's own items, then its
// type, increment, listed nodes (at most 50) with their values and reference values, the
// history files and flags, and the thermal strains recorded at the location's point.
class ZKElemTemperatureIntPointAttr : public ZKElemLoadIntPointAttr {
 public:
  using ZKElemLoadIntPointAttr::ZKElemLoadIntPointAttr;
  ZKElemTemperatureIntPointAttr(const ZKElemTemperatureIntPointAttr& src) = default;
  ZKElemTemperatureIntPointAttr& operator=(const ZKElemTemperatureIntPointAttr& src) = default;

  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

 protected:
  // Scratch values of the node reference and file texts last asked for.
  mutable int32_t node_reference = 0;
  mutable CString text_value;

 private:
  // The extended item (1-based after the load's own) of the value last handed out:
  // 1 type, 2 increment, 3 node references, 4 node values, 5 reference value, 6 node
  // reference values, 7 geometry file, 8 history file, 9 automatic, 10 time units,
  // 11 thermal strains; k is the index within a group. 0 when there is none.
  int extended_item(int item, int& k) const;
};

#define ZK_ELEM_TEMPERATURE_IP_ATTR(name, default_label, ident, post, total, cell)               \
  class name : public ZKElemTemperatureIntPointAttr {                                          \
    ZK_DECLARE_OBJECT(name, ZKElemIntPointDataAttr)                                            \
   public:                                                                                     \
    name() : ZKElemTemperatureIntPointAttr(default_label, ident, post, 1) {}                   \
    explicit name(const char* label) : ZKElemTemperatureIntPointAttr(label, ident, post, 1) {} \
    name(const name& src) = default;                                                           \
    ~name() override = default;                                                                \
    name& operator=(const name& src) = default;                                                \
                                                                                               \
   protected:                                                                                  \
    int total_list() const override { return total; }                                          \
    CRuntimeClass* load_class() const override;                                                \
    int heap_cell() const override { return cell; }                                            \
  };

ZK_ELEM_TEMPERATURE_IP_ATTR(ZKData_CURRENT_ELEM_TEMPERATURE_INCR, "ELEM_TEMPERATURE_INCR", 0, 2, 0, 35)
ZK_ELEM_TEMPERATURE_IP_ATTR(ZKData_CURRENT_ELEM_TOTAL_TEMPERATURE, "ELEM_TOTAL_TEMPERATURE", 19, 1, 1, 34)

// The element-node attribute of the element-load results; the kind follows the label.
class ZKData_CURRENT_ELEM_TEMPERATURE_INCR$ : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_CURRENT_ELEM_TEMPERATURE_INCR$, ZKElemNodalDataAttr)

 public:
  RCVD node_value;
  int32_t kind = 1;
  int32_t uniform_count = 0;
  int32_t item_count = 0;
  RCVD record_value;  // the node's components last handed out

  ZKData_CURRENT_ELEM_TEMPERATURE_INCR$();
  explicit ZKData_CURRENT_ELEM_TEMPERATURE_INCR$(const char* name);
  ZKData_CURRENT_ELEM_TEMPERATURE_INCR$(const ZKData_CURRENT_ELEM_TEMPERATURE_INCR$& src) = default;
  ~ZKData_CURRENT_ELEM_TEMPERATURE_INCR$() override = default;
  ZKData_CURRENT_ELEM_TEMPERATURE_INCR$& operator=(const ZKData_CURRENT_ELEM_TEMPERATURE_INCR$& src) = default;

  void Serialize(CArchive& ar) override;
  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  int item_type(int item) const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

  // Element means and nodal totals of temperature and humidity (group and element
  // positions, node number); the temperature and humidity loads add to the base values.
  virtual double get_mean_temp_incr(int g, int e);
  virtual double get_mean_tot_temp(int g, int e);
  virtual double get_tot_temp_at_node(int g, int e, int j);
  virtual double get_mean_humid_incr(int g, int e);
  virtual double get_mean_tot_humid(int g, int e);
  virtual double get_tot_humid_at_node(int g, int e, int j);

  // Kind of a name: 1 to 14, 0 for none.
  static int kind_of(const char* name);
  static unsigned identification_of(int kind);
};

// The element temperature and humidity of the climate: the attribute registered under
// name at the element nodes (null without one), and the element mean of one of the four
// attributes (what as in ZKClimateModelHooks: 0 total temperature, 1 its increment, 2
// total humidity, 3 its increment); 1 when attribute is of the class above (value set).
// Every reader of the element climate goes through these; the structural library hands
// the mean to the model library's climate table when it loads.
ZKData_CURRENT_ELEM_TEMPERATURE_INCR$* zk_element_climate_attribute(ZKFEModel* model, const char* name);
int zk_element_mean_climate(ZKObject* attribute, int what, int group, int element, double& value);
void zk_fill_climate_hooks();
void zk_clear_climate_hooks();

// Presents another attribute with its item numbers shifted: item k is item k + shift of
// the presented one. Made on the stack for one smoothing run; not registered.
class ZKShiftedDataAttr : public ZKDataAttr {
 public:
  ZKShiftedDataAttr(ZKDataAttr* presented, int shift) : presented(presented), shift(shift) {}
  CString description() const override { return presented->description(); }
  int type_of_items() const override { return presented->type_of_items(); }
  unsigned int data_format() const override { return presented->data_format(); }
  CString label() const override { return presented->label(); }
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override;
  void set_unchanged_location_id(AB_UM<int, int>* ids) override { presented->set_unchanged_location_id(ids); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  CString item_label(int item) const override { return presented->item_label(item + shift); }
  int item_type(int item) const override { return presented->item_type(item + shift); }
  CString item_units(int item) const override { return presented->item_units(item + shift); }
  void* item_ptr(int item) const override { return presented->item_ptr(item + shift); }
  int number_of_items() const override { return presented->number_of_items() - shift; }

 private:
  ZKDataAttr* presented;
  int32_t shift;
  ZKObject* last = nullptr;
};

// "ELEMENT_ORIENTATION" at "ELEMENT_NODES": the relative depth and width of an element
// node in the section of shell, beam and beam-brick elements.
class ZKData_ELEMENT_ORIENTATION : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_ORIENTATION, ZKElemNodalDataAttr)

 public:
  double relative_depth = 0.0, relative_width = 0.0;  // of the node last asked for; not archived

  ZKData_ELEMENT_ORIENTATION() : ZKElemNodalDataAttr("ELEMENT_ORIENTATION", 0, 1, 0, 1) {}
  ZKData_ELEMENT_ORIENTATION(const ZKData_ELEMENT_ORIENTATION& src) = default;
  ~ZKData_ELEMENT_ORIENTATION() override = default;
  ZKData_ELEMENT_ORIENTATION& operator=(const ZKData_ELEMENT_ORIENTATION& src) = default;

  CString description() const override { return "Element 3D orientation"; }
  int type_of_items() const override { return 5; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return 2; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  int item_type(int item) const override { return item == 1 || item == 2 ? 5 : 0; }
  void* item_ptr(int item) const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

  // (D, W) of node n of an element of idealisation ideal; i is the node's number in the
  // type's full numbering (bricks), beam_brick whether the group's geometry is a 3D beam.
  static void depth_and_width(int ideal, int n, int i, bool beam_brick, int shape, double& D, double& W);
};
