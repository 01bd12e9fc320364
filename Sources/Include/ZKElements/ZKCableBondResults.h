// The result items of external cables and bars with bond, shared by the 2D and 3D
// element libraries: the slips of the cable nodes ("EXTERNAL_CABLE_SLIPS", "BOND_SLIP"),
// the cable's axial force ("CABLE_FORCE") and the bond force and stress ("BOND_STRESS")
// at element nodes, at global nodes and at the element's integration point. They hold
// no result arrays: each access computes or looks up the values of one location and
// keeps them until the next access. Registered under their class names, schema 1.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKElementGroup;
class RMO;

// Name of a cable or bar group's slip matrix (row k: cable node k).
inline constexpr const char* ZK_EXTERNAL_CABLE_DATA = "ExternalCableData";

class ZKData_EXTERNAL_CABLE_SLIPS : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_EXTERNAL_CABLE_SLIPS, ZKElemNodalDataAttr)

 public:
  int32_t cable_data_position = -1;  // hint of "ExternalCableData" in the group's objects
  int32_t element_index = -1;        // of the last access
  int32_t node_index = -1;           // element node (1 or 2) of the last access

  ZKData_EXTERNAL_CABLE_SLIPS();
  ZKData_EXTERNAL_CABLE_SLIPS(const ZKData_EXTERNAL_CABLE_SLIPS& src) = default;
  ~ZKData_EXTERNAL_CABLE_SLIPS() override = default;
  ZKData_EXTERNAL_CABLE_SLIPS& operator=(const ZKData_EXTERNAL_CABLE_SLIPS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 protected:
  RMO* cable_data() const;
};

class ZKData_BAR_WITH_BOND_SLIPS : public ZKData_EXTERNAL_CABLE_SLIPS {
  ZK_DECLARE_OBJECT(ZKData_BAR_WITH_BOND_SLIPS, ZKData_EXTERNAL_CABLE_SLIPS)

 public:
  ZKData_BAR_WITH_BOND_SLIPS();
  ZKData_BAR_WITH_BOND_SLIPS(const ZKData_BAR_WITH_BOND_SLIPS& src) = default;
  ~ZKData_BAR_WITH_BOND_SLIPS() override = default;
  ZKData_BAR_WITH_BOND_SLIPS& operator=(const ZKData_BAR_WITH_BOND_SLIPS& src);
  void Serialize(CArchive& ar) override;
  CString description() const override;
};

class ZKData_CABLE_FORCE : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_CABLE_FORCE, ZKElemIntPointDataAttr)

 public:
  double force = 0.0;  // of the last access, not archived

  ZKData_CABLE_FORCE();
  ZKData_CABLE_FORCE(const ZKData_CABLE_FORCE& src) = default;
  ~ZKData_CABLE_FORCE() override = default;
  ZKData_CABLE_FORCE& operator=(const ZKData_CABLE_FORCE& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 1; }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// Shared item protocol of the three bond-stress classes (force, stress).
struct ZKBondValues {
  static CString item_label(int item);
  static int item_type(int item);
  static CString item_units(int item);
};

class ZKData_COHESION_AT_ELEMENT_NODES : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_COHESION_AT_ELEMENT_NODES, ZKElemNodalDataAttr)

 public:
  double force = 0.0, stress = 0.0;

  ZKData_COHESION_AT_ELEMENT_NODES();
  ZKData_COHESION_AT_ELEMENT_NODES(const ZKData_COHESION_AT_ELEMENT_NODES& src) = default;
  ~ZKData_COHESION_AT_ELEMENT_NODES() override = default;
  ZKData_COHESION_AT_ELEMENT_NODES& operator=(const ZKData_COHESION_AT_ELEMENT_NODES& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override { return ZKBondValues::item_label(item); }
  int item_type(int item) const override { return ZKBondValues::item_type(item); }
  CString item_units(int item) const override { return ZKBondValues::item_units(item); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 2; }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

  // The bond force and stress of a bar segment from the axial stresses of its
  // neighbours; mode 0 at the key's element node, else one value for the element.
  // 1 when values were computed.
  static int calculate_bond(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth, double& force,
                            double& stress, int mode);
};

class ZKData_COHESION_AT_GLOBAL_NODES : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_COHESION_AT_GLOBAL_NODES, ZKNodalDataAttr)

 public:
  double force = 0.0, stress = 0.0;

  ZKData_COHESION_AT_GLOBAL_NODES();
  ZKData_COHESION_AT_GLOBAL_NODES(const ZKData_COHESION_AT_GLOBAL_NODES& src) = default;
  ~ZKData_COHESION_AT_GLOBAL_NODES() override = default;
  ZKData_COHESION_AT_GLOBAL_NODES& operator=(const ZKData_COHESION_AT_GLOBAL_NODES& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override { return ZKBondValues::item_label(item); }
  int item_type(int item) const override { return ZKBondValues::item_type(item); }
  CString item_units(int item) const override { return ZKBondValues::item_units(item); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 2; }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

class ZKData_COHESION_AT_IPS : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_COHESION_AT_IPS, ZKElemIntPointDataAttr)

 public:
  double force = 0.0, stress = 0.0;  // not archived

  ZKData_COHESION_AT_IPS();
  ZKData_COHESION_AT_IPS(const ZKData_COHESION_AT_IPS& src) = default;
  ~ZKData_COHESION_AT_IPS() override = default;
  ZKData_COHESION_AT_IPS& operator=(const ZKData_COHESION_AT_IPS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override { return ZKBondValues::item_label(item); }
  int item_type(int item) const override { return ZKBondValues::item_type(item); }
  CString item_units(int item) const override { return ZKBondValues::item_units(item); }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 2; }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
