// The location bases of data attributes: each fixes the location kind of its attributes,
// keeps their label, names the location components in column headings and tells whether
// a location exists and holds data; the kinds whose data are objects of the model also
// find the data object of a location. The element-type, geometry and material bases are
// complete attributes (the model's input echo and output tables use them).
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModelAccess.h"

class RM;

// Location names of the bases.
inline constexpr const char* ZK_LOCATION_OUTPUT_DATA = "OUTPUT_DATA";
inline constexpr const char* ZK_LOCATION_NODES = "NODES";
inline constexpr const char* ZK_LOCATION_ELEMENTS = "ELEMENTS";
inline constexpr const char* ZK_LOCATION_ELEMENT_NODES = "ELEMENT_NODES";
inline constexpr const char* ZK_LOCATION_ELEMENT_IPS = "ELEMENT_IPS";
inline constexpr const char* ZK_LOCATION_LOAD_CASES = "LOAD_CASES";
inline constexpr const char* ZK_LOCATION_ELEMENT_TYPES = "ELEMENT_TYPES";
inline constexpr const char* ZK_LOCATION_GEOMETRIES = "GEOMETRIES";
inline constexpr const char* ZK_LOCATION_MATERIALS = "MATERIALS";

// Data attributes numbered by their position in the output register.
class ZKOutputDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKOutputDataAttr, ZKDataAttr)

 public:
  CString label_text;

  explicit ZKOutputDataAttr(int thread = 0);
  ZKOutputDataAttr(const char* label, unsigned int identification, unsigned int post_processing_flag,
                   int interpolateable, unsigned int data_format, const char* location_name, int thread);
  ZKOutputDataAttr(const ZKOutputDataAttr& src) = default;
  ~ZKOutputDataAttr() override = default;
  ZKOutputDataAttr& operator=(const ZKOutputDataAttr& src);
  void Serialize(CArchive& ar) override;

  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;
};

// Data attributes of nodes; a node's data are the objects it keeps under their labels.
class ZKNodalDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKNodalDataAttr, ZKDataAttr)

 public:
  CString label_text;

  ZKNodalDataAttr();
  ZKNodalDataAttr(CString label, unsigned int identification, unsigned int post_processing_flag,
                  int interpolateable, unsigned int data_format, int thread);
  ZKNodalDataAttr(const ZKNodalDataAttr& src) = default;
  ~ZKNodalDataAttr() override = default;
  ZKNodalDataAttr& operator=(const ZKNodalDataAttr& src);
  void Serialize(CArchive& ar) override;

  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;

  // The attribute's first `dimension` items at the element's nodes (ids: group,
  // element) and their values at the element's integration points.
  int calculate_IP_values_from_nodes(AB_UM<int, int>& ids, RM& nodal_values, RM& ip_values);
};

// Data attributes of elements (group, element).
class ZKElemDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKElemDataAttr, ZKDataAttr)

 public:
  CString label_text;

  ZKElemDataAttr();
  ZKElemDataAttr(CString label, unsigned int identification, unsigned int post_processing_flag, int interpolateable,
                 unsigned int data_format);
  ZKElemDataAttr(const ZKElemDataAttr& src) = default;
  ~ZKElemDataAttr() override = default;
  ZKElemDataAttr& operator=(const ZKElemDataAttr& src);
  void Serialize(CArchive& ar) override;

  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;
};

// Data attributes of element nodes (group, element, node of the element).
class ZKElemNodalDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKElemNodalDataAttr, ZKDataAttr)

 public:
  CString label_text;

  ZKElemNodalDataAttr();
  ZKElemNodalDataAttr(CString label, unsigned int identification, unsigned int post_processing_flag,
                      int interpolateable, unsigned int data_format);
  ZKElemNodalDataAttr(const ZKElemNodalDataAttr& src) = default;
  ~ZKElemNodalDataAttr() override = default;
  ZKElemNodalDataAttr& operator=(const ZKElemNodalDataAttr& src);
  void Serialize(CArchive& ar) override;

  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  // The element-node result classes compute their data themselves.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;
};

// Data attributes of integration points (group, element, point).
class ZKElemIntPointDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKElemIntPointDataAttr, ZKDataAttr)

 public:
  CString label_text;
  int32_t ip_extra = -1;  // not archived

  ZKElemIntPointDataAttr();
  ZKElemIntPointDataAttr(CString label, Identification identification, PostProcessingFlag post_processing_flag,
                         int interpolateable, unsigned int data_format);
  ZKElemIntPointDataAttr(const ZKElemIntPointDataAttr& src) = default;
  ~ZKElemIntPointDataAttr() override = default;
  ZKElemIntPointDataAttr& operator=(const ZKElemIntPointDataAttr& src);
  void Serialize(CArchive& ar) override;

  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  unsigned int assess_data(AB_UM<int, int>& ids, unsigned int& depth) override;
};

// Data attributes of load cases (load case, boundary condition, item).
class ZKLoadCaseDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKLoadCaseDataAttr, ZKDataAttr)

 public:
  CString label_text;

  ZKLoadCaseDataAttr();
  ZKLoadCaseDataAttr(CString label, Identification identification, PostProcessingFlag post_processing_flag,
                     int interpolateable, unsigned int data_format);
  ZKLoadCaseDataAttr(const ZKLoadCaseDataAttr& src) = default;
  ~ZKLoadCaseDataAttr() override = default;
  ZKLoadCaseDataAttr& operator=(const ZKLoadCaseDataAttr& src);
  void Serialize(CArchive& ar) override;

  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
};

// The element type definitions of the model, five items each.
class ZKElementTypeDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKElementTypeDataAttr, ZKDataAttr)

 public:
  CString label_text;

  ZKElementTypeDataAttr();
  ZKElementTypeDataAttr(CString label, Identification identification, PostProcessingFlag post_processing_flag,
                        int interpolateable, unsigned int data_format);
  ZKElementTypeDataAttr(const ZKElementTypeDataAttr& src) = default;
  ~ZKElementTypeDataAttr() override = default;
  ZKElementTypeDataAttr& operator=(const ZKElementTypeDataAttr& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return ZK_ITEMS_MIXED; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  int new_items_mapping_needed(AB_UM<int, int>& ids) override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  ZKElementTypeDefItems current_items() const;
};

// The geometries of the model, optionally only those of one class.
class ZKGeometryDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKGeometryDataAttr, ZKDataAttr)

 public:
  CString label_text;
  CRuntimeClass* class_filter = nullptr;

  ZKGeometryDataAttr();
  ZKGeometryDataAttr(CString label, Identification identification, PostProcessingFlag post_processing_flag,
                     int interpolateable, unsigned int data_format, CRuntimeClass* class_filter);
  ZKGeometryDataAttr(const ZKGeometryDataAttr& src) = default;
  ~ZKGeometryDataAttr() override = default;
  ZKGeometryDataAttr& operator=(const ZKGeometryDataAttr& src);
  void Serialize(CArchive& ar) override;

  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// The materials of the model, optionally only those of one class; a placeholder
// material (class exactly ZKMaterial) holds no data.
class ZKMaterialDataAttr : public ZKDataAttr {
  ZK_DECLARE_OBJECT(ZKMaterialDataAttr, ZKDataAttr)

 public:
  CString label_text;
  CRuntimeClass* class_filter = nullptr;

  ZKMaterialDataAttr();
  ZKMaterialDataAttr(CString label, Identification identification, PostProcessingFlag post_processing_flag,
                     int interpolateable, unsigned int data_format, CRuntimeClass* class_filter);
  ZKMaterialDataAttr(const ZKMaterialDataAttr& src) = default;
  ~ZKMaterialDataAttr() override = default;
  ZKMaterialDataAttr& operator=(const ZKMaterialDataAttr& src);
  void Serialize(CArchive& ar) override;

  CString get_loc_label(int component) const override;
  CString label() const override { return label_text; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
