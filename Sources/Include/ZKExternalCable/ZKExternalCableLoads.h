// Prestressing loads of external (unbonded) cables. PRESTRESSING gives a prestress that
// acts at one or both cable ends through the last element of each cable group;
// FIXED_PRESTRESSING and FIXED_PRESTRAINING give a distribution along the cable, as
// (position, value) pairs or a function of the arc length, that each step turns into an
// initial stress or strain of every cable element.
//
//   LOAD PRESTRESSING <element-load keywords> [VALUE] [START_NODE|END_NODE|
//        START_AND_END_NODE|UNDEFINED] prestress
//   LOAD FIXED_PRESTRESSING|FIXED_PRESTRAINING <element-load keywords> [VALUE|VALUES|
//        DIRECTION|START_TO_END|END_TO_START] s1 v1 s2 v2 ... | VALUE_FNC f
#pragma once

#include <cstdint>

#include "ZKFunction/ZKFunction.h"
#include "ZKLoad/ZKElementLoad.h"

class ZKFEModel;

inline constexpr const char* ZK_PRESTRESS_KEYWORDS[] = {"VALUE", "START_NODE", "END_NODE", "START_AND_END_NODE",
                                                        "UNDEFINED"};
inline constexpr const char* ZK_FIXED_PRESTRESS_KEYWORDS[] = {"VALUE",        "VALUES",       "DIRECTION",
                                                              "START_TO_END", "END_TO_START", "VALUE_FNC"};

class ZKExternalCablePrestress : public ZKElementLoad {
  ZK_DECLARE_OBJECT(ZKExternalCablePrestress, ZKElementLoad)

 public:
  double prestress = 0.0;
  double total_prestress = 0.0;
  int32_t commit = 1;
  int32_t ends = 0;  // bit 1 end node, bit 2 start node

  ZKExternalCablePrestress() = default;
  ZKExternalCablePrestress(const ZKExternalCablePrestress& src) = default;
  ~ZKExternalCablePrestress() override = default;
  ZKExternalCablePrestress& operator=(const ZKExternalCablePrestress& src) = default;

  void Serialize(CArchive& ar) override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 19; }
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;
};

// The shared layout of the two fixed loads.
class ZKExternalCableFixedLoad : public ZKElementLoad {
 public:
  AB_UM<double, double> values;
  AB_UM<double, double> positions;
  int32_t direction = 1;  // 1 from the cable's start, 2 from its end
  SId<int, int, ZKFunction> value_fnc_id;

  ZKExternalCableFixedLoad() = default;
  ZKExternalCableFixedLoad(const ZKExternalCableFixedLoad& src) = default;
  ZKExternalCableFixedLoad& operator=(const ZKExternalCableFixedLoad& src) = default;

  void Serialize(CArchive& ar) override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 18 + positions.GetSize() + values.GetSize(); }
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;

  // Length of element e of group g (e = 0: of the whole group).
  static double cable_length(int g, int e, ZKFEModel* model);
  // Arc length of the element's centre, s + half its length; s advances by its length.
  static double elem_centre_coord(int g, int e, ZKFEModel* model, double& s);
  // The value at the element's centre on a cable of length L; s advances.
  double calculate_value(int g, int e, ZKFEModel* model, double L, double& s) const;

 protected:
  virtual const char* load_type_text() const = 0;
  virtual CString values_unit() const = 0;
};

class ZKExternalCableFixedPrestress : public ZKExternalCableFixedLoad {
  ZK_DECLARE_OBJECT(ZKExternalCableFixedPrestress, ZKElementLoad)

 public:
  ZKExternalCableFixedPrestress() = default;
  ZKExternalCableFixedPrestress(const ZKExternalCableFixedPrestress& src) = default;
  ~ZKExternalCableFixedPrestress() override = default;
  ZKExternalCableFixedPrestress& operator=(const ZKExternalCableFixedPrestress& src) = default;
  double calculate_prestress_value(int g, int e, ZKFEModel* model, double L, double& s) const {
    return calculate_value(g, e, model, L, s);
  }

 protected:
  const char* load_type_text() const override { return "Fixed Pre-stress"; }
  CString values_unit() const override;
};

class ZKExternalCableFixedPrestrain : public ZKExternalCableFixedLoad {
  ZK_DECLARE_OBJECT(ZKExternalCableFixedPrestrain, ZKElementLoad)

 public:
  ZKExternalCableFixedPrestrain() = default;
  ZKExternalCableFixedPrestrain(const ZKExternalCableFixedPrestrain& src) = default;
  ~ZKExternalCableFixedPrestrain() override = default;
  ZKExternalCableFixedPrestrain& operator=(const ZKExternalCableFixedPrestrain& src) = default;
  double calculate_prestrain_value(int g, int e, ZKFEModel* model, double L, double& s) const {
    return calculate_value(g, e, model, L, s);
  }

 protected:
  const char* load_type_text() const override { return "Fixed Pre-strain"; }
  CString values_unit() const override { return "None"; }
};
