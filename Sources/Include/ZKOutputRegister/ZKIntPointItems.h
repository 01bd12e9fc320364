// The integration-point items besides the point coordinates: reference coordinates,
// displacements, and value vectors that element or material code publishes per point.
#pragma once

#include <cstdint>

#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"

// Cache name of ZKData_REFERENCE_IP_COORDS.
inline constexpr const char* ZK_REFERENCE_IP_COORDS_CACHE = "REFERENCE_IP_COORDS";

// Reference coordinates of element integration points, interpolated from the reference
// coordinates of the element's nodes.
class ZKData_REFERENCE_IP_COORDS : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_REFERENCE_IP_COORDS, ZKElemIntPointDataAttr)

 public:
  ZKData_REFERENCE_IP_COORDS();  // "REFERENCE_IP_COORDINATES", codes 0, 1, 0, 2
  ZKData_REFERENCE_IP_COORDS(const ZKData_REFERENCE_IP_COORDS& src) = default;
  ~ZKData_REFERENCE_IP_COORDS() override = default;
  ZKData_REFERENCE_IP_COORDS& operator=(const ZKData_REFERENCE_IP_COORDS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  int allocate_output_data(int delta, int set) override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
  // The data are plain numbers: the records follow the class and the item count.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
};

// Displacements of element integration points: displaced minus reference point
// coordinates, both interpolated from the element's nodes.
class ZKData_DISPLACEMENTS_AT_IPS : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_DISPLACEMENTS_AT_IPS, ZKElemIntPointDataAttr)

 public:
  RM reference_points;  // rows: items, one column per point of the element last computed
  RM displaced_points;
  int32_t signature[4] = {-1, -1, -1, -1};  // step id, iteration, group, element
  int32_t point = 0;                        // the current location's point
  int32_t items = 0;                        // the largest dof index of the element's nodes

  ZKData_DISPLACEMENTS_AT_IPS();  // "DISPLACEMENTS_AT_IPS", codes 1, 1, 0, 2
  ZKData_DISPLACEMENTS_AT_IPS(const ZKData_DISPLACEMENTS_AT_IPS& src) = default;
  ~ZKData_DISPLACEMENTS_AT_IPS() override = default;
  ZKData_DISPLACEMENTS_AT_IPS& operator=(const ZKData_DISPLACEMENTS_AT_IPS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return items; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  // The values are computed per point: the records follow the class and the item count.
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
};

// Per-point value vectors that element or material code stores in an element's list
// under the item's label (set_values).
class ZKData_IPS_VALUES : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_IPS_VALUES, ZKElemIntPointDataAttr)

 public:
  int32_t list_selector = 1;  // not 0: the element's first list of named objects, 0: the second

  ZKData_IPS_VALUES() : ZKData_IPS_VALUES(nullptr, 1) {}
  ZKData_IPS_VALUES(const char* name, int selector);  // label name, default "NONE"
  ZKData_IPS_VALUES(const ZKData_IPS_VALUES& src) = default;
  ~ZKData_IPS_VALUES() override = default;
  ZKData_IPS_VALUES& operator=(const ZKData_IPS_VALUES& src);
  // The selector first, then the base.
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  CString item_units(int) const override { return CString("N/A"); }
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  // The data pointer designates the stored real vector.
  int data_ptr_is_plain_storage() const override { return 1; }

  // Publishes the values of point `point` in an element's list under `name`, registering
  // the item at "ELEMENT_IPS" when it is not there yet.
  static void set_values(int point, ZKNamedObjectList& list, const char* name, const RCV& values, int selector);
};
