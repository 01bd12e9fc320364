// ZKDataAttrLocation: a kind of location at which data attributes live ("NODES",
// "ELEMENT_IPS" ...): its number of id components, the smart-id class of each component
// and the smart-ids map through which the ids of a component are translated between
// the user's reference ids and the engine's internal ids. ZKElementDataAttrLocation
// serves the element kinds, whose element ids are counted within their element group
// (component 1 the group, component 2 the element, component 3 a point or node of it).
//
// The kinds live in one process-wide registry (ZKDataAttr::data_attr_locations), filled
// by the current model. Output requests read location ranges with read_location:
//
//   SELECTION "name"          the ids of a named selection
//   first [TO last] [BY step] a range of reference ids
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKUtils/ZKObject.h"

class ZKDataAttrLocation;
typedef AO<Op<ZKDataAttrLocation*>> ZKDataAttrLocations;

// The keyword that names a selection in a location list.
inline constexpr const char* ZK_LOCATION_SELECTION_KEYWORD[] = {"SELECTION"};

class ZKDataAttrLocation : public ZKObject {
  ZK_DECLARE_OBJECT(ZKDataAttrLocation, ZKObject)

 public:
  int32_t index = 0;  // own 1-based position in the registry
  CString name;
  int32_t dimension = 0;  // number of id components
  AB_UM<CRuntimeClass*, CRuntimeClass*> component_classes;  // smart-id class per component
  // Smart-ids map per component (null: plain ids); the element kinds keep the model's
  // element-group array for component 2.
  AB_UM<void*, void*> component_maps;

  ZKDataAttrLocation() = default;
  ZKDataAttrLocation(const ZKDataAttrLocation& src);
  ~ZKDataAttrLocation() override = default;
  ZKDataAttrLocation& operator=(const ZKDataAttrLocation& src);
  void Serialize(CArchive& ar) override;

  // Index of the location of that name (exact comparison), or -(n+1) for a registry of n.
  // The lookup starts at the hint of OpenMP thread `thread` (below 1: the calling one).
  static int find_location(ZKDataAttrLocations& registry, const char* name, int thread);
  // Registers a new location (+index) or updates the classes and maps of an existing
  // one (-index).
  static int register_location(ZKDataAttrLocations& registry, const char* name,
                               const AB_UM<CRuntimeClass*, CRuntimeClass*>& classes,
                               const AB_UM<void*, void*>& maps, int thread);

  // Slots after those of ZKObject.
  // Reference id of component c of internal ids.
  virtual int get_ref_id(AB_UM<int, int>& ids, int component);
  // Internal id of component c of reference ids; c = 0 converts every component in place.
  virtual int get_id(AB_UM<int, int>& ids, int component);
  // A new smart id of the component's class (the generic smart id beyond the classes).
  virtual ZKSmartIdBase<int, int>* create_default_smart_id(int component);
  // Reads (use_name 0) or builds (use_name 1, from `name`) ranges of one component
  // (negative: -k components at once, from a selection).
  virtual void read_location(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts, int component,
                             int use_name, const char* name);
  virtual void synchronize_location(int component, ZKSmartIdIntervalHeap<int>& row);

 protected:
  // Row number of a new range of component c (counts(c) + 1), with fresh default bounds.
  int add_range(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts, int component);
  // The id list of a named selection of the current model, or null.
  static AB_UM<int, int>* find_selection(const char* name);
  // The selection name: the quoted string of the input (use_name 0) or `name`; null
  // when none (syntax error 501 with use_name 0).
  static AB_UM<int, int>* selection_list(int use_name, const char* name);
  // The whole map of the range's first bound: 1..size, 0..0 for an empty map,
  // 1..9999999 without a map.
  static void set_whole_range(ZKSmartIdInterval<int>& range);
  // Raises error 303 "0" for impossible components.
  [[noreturn]] static void raise_component_error(int line);

  template <class LOCATION>
  static int register_location_as(ZKDataAttrLocations& registry, const char* name,
                                  const AB_UM<CRuntimeClass*, CRuntimeClass*>& classes,
                                  const AB_UM<void*, void*>& maps, int thread);
};

class ZKElementDataAttrLocation : public ZKDataAttrLocation {
  ZK_DECLARE_OBJECT(ZKElementDataAttrLocation, ZKDataAttrLocation)

 public:
  ZKElementDataAttrLocation() = default;
  ZKElementDataAttrLocation(const ZKElementDataAttrLocation& src) = default;
  ~ZKElementDataAttrLocation() override = default;
  ZKElementDataAttrLocation& operator=(const ZKElementDataAttrLocation& src) {
    ZKDataAttrLocation::operator=(src);
    return *this;
  }

  static int register_location(ZKDataAttrLocations& registry, const char* name,
                               const AB_UM<CRuntimeClass*, CRuntimeClass*>& classes,
                               const AB_UM<void*, void*>& maps, int thread);

  int get_ref_id(AB_UM<int, int>& ids, int component) override;
  int get_id(AB_UM<int, int>& ids, int component) override;
  void read_location(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts, int component,
                     int use_name, const char* name) override;
  void synchronize_location(int component, ZKSmartIdIntervalHeap<int>& row) override;

 private:
  // Ties an element bound to group position g with a null element part.
  static void tie_to_group(ZKSmartIdInterval<int>& element_range, int group);
  static int row_group(ZKSmartIdIntervalHeap<int>& row);
  // Copies components i != 2 whose count is below that of the elements from row r-1.
  void fill_from_previous_row(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts, int r,
                              int use_name, bool count_copies);
  void read_selected_elements(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts,
                              const AB_UM<int, int>& list, int use_name);
  void read_element_intervals(ZKArraySmartIdIntervalHeap<int>& rows, AB_UM<int, int>& counts, int use_name);
};
