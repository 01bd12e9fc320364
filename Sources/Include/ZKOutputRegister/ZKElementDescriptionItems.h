// Items that describe the mesh: element incidences, the material at each integration
// point, the output options and construction time of elements, and a running
// coordinate along the nodes of an output. Each holds the values of the location last
// accessed (never archived).
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKOutputRegister;

#define ZK_ELEMENT_DESCRIPTION_MEMBERS(CLASS, BASE)                                                \
 public:                                                                                         \
  CLASS();                                                                                       \
  CLASS(const CLASS& src);                                                                       \
  ~CLASS() override = default;                                                                   \
  CLASS& operator=(const CLASS& src);                                                            \
  void Serialize(CArchive& ar) override { BASE::Serialize(ar); }                                 \
  CString description() const override;                                                          \
  CString item_label(int item) const override;                                                   \
  int item_type(int item) const override;                                                        \
  CString item_units(int item) const override;                                                   \
  void* item_ptr(int item) const override;                                                       \
  int number_of_items() const override;                                                          \
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override; \
  int data_ptr_is_plain_storage() const override { return 1; }

// Type, geometry, material and group ids, then the element's nodes.
class ZKData_ELEMENT_INCIDENCES : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_INCIDENCES, ZKElemDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_ELEMENT_INCIDENCES, ZKElemDataAttr)
  int type_of_items() const override { return 3; }
  AB_UM<int, int> values;
};

// Activity, then the material id at each integration point.
class ZKData_ELEMENT_MATERIAL_TYPES : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_MATERIAL_TYPES, ZKElemDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_ELEMENT_MATERIAL_TYPES, ZKElemDataAttr)
  int type_of_items() const override { return 3; }
  AB_UM<int, int> values;
};

// State word, stress-recovery method and trace flag of the element.
class ZKData_ELEMENT_OUTPUT_OPTIONS : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_OUTPUT_OPTIONS, ZKElemDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_ELEMENT_OUTPUT_OPTIONS, ZKElemDataAttr)
  int type_of_items() const override { return 7; }
};

// The group's activation time plus the element's construction time.
class ZKData_ELEMENT_CONSTR_TIME : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_CONSTR_TIME, ZKElemDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_ELEMENT_CONSTR_TIME, ZKElemDataAttr)
  int type_of_items() const override { return 5; }
  double construction_time = 0.0;
};

// The element's averaged global-to-local transformation, n x n row by row (n the
// model's space dimension); only for active elements.
class ZKData_LOCAL_COORDS_SYSTEM : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LOCAL_COORDS_SYSTEM, ZKElemDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_LOCAL_COORDS_SYSTEM, ZKElemDataAttr)
  int type_of_items() const override { return 5; }
  RCV matrix;
  int32_t matrix_hint = -1;
};

// The element's own material at each integration point (its IP material list).
class ZKData_ELEMENT_IP_MATERIALS : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_IP_MATERIALS, ZKElemDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_ELEMENT_IP_MATERIALS, ZKElemDataAttr)
  int type_of_items() const override { return 3; }
  AB_UM<int, int> values;
};

// Depths, then heights of the cross section at the element's nodes.
class ZKData_ELEMENT_CS_DIMENSIONS : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_CS_DIMENSIONS, ZKElemDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_ELEMENT_CS_DIMENSIONS, ZKElemDataAttr)
  int type_of_items() const override { return 5; }
  AB_UM<double, double> depths;
  AB_UM<double, double> heights;
};

// The arc length along the nodes in the order they are accessed; restarts at 0 after a
// location without data.
class ZKData_REFERENCE_BORDER_COORDINATE : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_REFERENCE_BORDER_COORDINATE, ZKNodalDataAttr)
  ZK_ELEMENT_DESCRIPTION_MEMBERS(ZKData_REFERENCE_BORDER_COORDINATE, ZKNodalDataAttr)
  int type_of_items() const override { return 5; }
  unsigned int set_location(AB_UM<int, int>& ids, unsigned int& depth) override;
  AB_UM<int, int> previous_location;
  double running_coordinate = 0.0;
};

// The items the INCIDENCES command registers: incidences, material types, output options
// and the local coordinate system.
void zk_register_element_description_items(ZKOutputRegister& output_register);
// The border coordinate at "NODES" (registered with the nodes).
void zk_register_border_coordinate_item(ZKOutputRegister& output_register);
