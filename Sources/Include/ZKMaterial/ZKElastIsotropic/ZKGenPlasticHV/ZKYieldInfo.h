// The per-point records of the plasticity materials: the regime record "YIELD/CRUSH_INFO"
// (status bits and crush band size), the scalar history items
// (hardening parameter, equivalent plastic strain, performance index), the empty fatigue
// state of the concrete fatigue states, and the extended material library's exception.
#pragma once

#include <cstdint>

#include "ClassLib/ModuleState.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKException.h"

class ZKMaterialExtendedAExc : public ZKException {
  DECLARE_DYNAMIC(ZKMaterialExtendedAExc)

 public:
  static constexpr const char* zk_module = "ZKMaterials_Extended_A";

  ZKMaterialExtendedAExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKMaterialExtendedAExc(BOOL bAutoDelete = FALSE);
  ZKMaterialExtendedAExc(const ZKMaterialExtendedAExc& src) = default;
  ZKMaterialExtendedAExc& operator=(const ZKMaterialExtendedAExc& src) = default;
  ~ZKMaterialExtendedAExc() override;
  const char* get_exception_class_msg() const override;
};

extern "C" void ZKMaterials_Extended_A_register_module_state();
extern const AFX_STRING_RESOURCE ZKMaterials_Extended_A_string_table[];
extern const int ZKMaterials_Extended_A_string_count;

// Status bits of a yield information record.
enum ZKYieldStatus : int32_t {
  ZK_YIELD_ELASTIC = 0x01,
  ZK_YIELD_YIELDED = 0x02,
  ZK_YIELD_SOFTENING = 0x04,
  ZK_YIELD_PERFECT = 0x08,
  ZK_YIELD_HARDENING = 0x10,
  ZK_YIELD_UNLOADING = 0x20,
};

class ZKYieldInfo : public ZKData {
  ZK_DECLARE_OBJECT(ZKYieldInfo, ZKData)

 public:
  int32_t flags = ZK_YIELD_ELASTIC;
  double value = 0.0;  // crush band size of the last plastic return

  ZKYieldInfo() = default;
  ZKYieldInfo(const ZKYieldInfo& src) : ZKData(src), flags(src.flags), value(src.value) {}
  ~ZKYieldInfo() override = default;
  ZKYieldInfo& operator=(const ZKYieldInfo& src) {
    flags = src.flags;
    value = src.value;
    return *this;
  }
  void Serialize(CArchive& ar) override;

  bool softening() const { return (flags & ZK_YIELD_SOFTENING) != 0; }

  CString description() const override { return "Yielding status"; }
  int number_of_items() const override { return 7; }
  int type_of_items() const override { return ZK_ITEMS_MIXED; }
  int item_type(int item) const override;
  CString item_label(int item) const override;
  void* item_ptr(int item) const override;
  unsigned int data_format() const override { return 1; }

 private:
  mutable int32_t scratch = 0;  // the flag of the item last asked for
};

// One real of the point's history, with its description.
class ZKPlasticScalar : public ZKData {
  ZK_DECLARE_OBJECT(ZKPlasticScalar, ZKData)

 public:
  double value = 0.0;

  ZKPlasticScalar() = default;
  ZKPlasticScalar(const ZKPlasticScalar& src) : ZKData(src), value(src.value) {}
  ~ZKPlasticScalar() override = default;
  ZKPlasticScalar& operator=(const ZKPlasticScalar& src) {
    value = src.value;
    return *this;
  }
  void Serialize(CArchive& ar) override;

  int number_of_items() const override { return 1; }
  int type_of_items() const override { return ZK_ITEM_REAL; }
  int item_type(int) const override { return ZK_ITEM_REAL; }
  CString item_label(int) const override { return "Value"; }
  CString item_units(int) const override { return "None"; }
  void* item_ptr(int) const override { return const_cast<double*>(&value); }
  unsigned int data_format() const override { return 1; }
  void zero() override { value = 0.0; }
};

// A named scalar record: its description, item label and value when made by name.
#define ZK_PLASTIC_SCALAR_CLASS_LABELLED(Name, Text, Label, Initial)                \
  class Name : public ZKPlasticScalar {                                              \
    ZK_DECLARE_OBJECT(Name, ZKPlasticScalar)                                         \
                                                                                     \
   public:                                                                           \
    Name() { value = Initial; }                                                      \
    Name(const Name& src) = default;                                                 \
    ~Name() override = default;                                                      \
    Name& operator=(const Name& src) {                                               \
      ZKPlasticScalar::operator=(src);                                               \
      return *this;                                                                  \
    }                                                                                \
    CString description() const override { return Text; }                           \
    CString item_label(int) const override { return Label; }                        \
  };
#define ZK_PLASTIC_SCALAR_CLASS(Name, Text) ZK_PLASTIC_SCALAR_CLASS_LABELLED(Name, Text, "Value", 0.0)

ZK_PLASTIC_SCALAR_CLASS(ZKSoftHardParam, "Softening/hardening parameter")
ZK_PLASTIC_SCALAR_CLASS_LABELLED(ZKEqPlasticStrain, "Equivalent Plastic Strain", "Strain value", 0.0)
ZK_PLASTIC_SCALAR_CLASS_LABELLED(ZKPerformanceIndex, "Performance Index", "P.Index", 0.0)

// "YIELD/CRUSH_INFO" at the element nodes: the integration-point records smoothed by
// the element type to one real vector per node (averages of the 0/1 flags and of the
// crush band size), computed at most once per model time and step.
class ZKData_ElemNodes_YieldInfo : public ZKElemNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ElemNodes_YieldInfo, ZKElemNodalDataAttr)

 public:
  int32_t parent_id = -1;

  ZKData_ElemNodes_YieldInfo();
  ZKData_ElemNodes_YieldInfo(const ZKData_ElemNodes_YieldInfo& src)
      : ZKElemNodalDataAttr(src), parent_id(src.parent_id) {}
  ~ZKData_ElemNodes_YieldInfo() override = default;
  ZKData_ElemNodes_YieldInfo& operator=(const ZKData_ElemNodes_YieldInfo& src);
  void Serialize(CArchive& ar) override;

  int parent_data_type() const override;
  int* parent_data_id_ptr() const override { return const_cast<int32_t*>(&parent_id); }
  void map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values, ZKDataAttrValues& values) override;
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  void* item_ptr(int item) const override;
  int item_type(int item) const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  RCVD* current = nullptr;
};

// The empty fatigue part of the fracture-plastic fatigue states.
class ZKSimpleFatigueState : public ZKMaterState {
  ZK_DECLARE_OBJECT(ZKSimpleFatigueState, ZKMaterState)

 public:
  ZKSimpleFatigueState() : ZKMaterState(0, 0) {}
  ZKSimpleFatigueState(const ZKSimpleFatigueState& src) = default;
  ~ZKSimpleFatigueState() override;
  using ZKMaterState::operator=;
};
