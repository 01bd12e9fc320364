// Small named records of the concrete states: vectors of cracking moduli, crack normals,
// fatigue damage factors, maximal fracturing strains, strengths, rate factors and the
// fatigue records, the crack-direction matrix and the cracking status word per crack
// direction. Each is a data item whose elements are its items, archived with its state.
#pragma once

#include <cstdint>

#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKTensorV/ZKSigV_Templates.h"
#include "ZKUtils/ZKData.h"

// A vector record: an RCVD with its own description and item labels. Assign names the
// class a ZKObject must be to be assigned (the class itself, or any RCVD).
#define ZK_FR_VECTOR_RECORD(Name, Base)                      \
  class Name : public Base {                                 \
    DECLARE_DYNCREATE(Name)                                  \
                                                             \
   public:                                                   \
    explicit Name(int n = 1);                                \
    Name(const RCVD& src) : Base(src) {}                     \
    Name(const Name& src) : Base(src) {}                     \
    explicit Name(const ZKObject& src);                      \
    ~Name() override = default;                              \
    Name& operator=(const Name& src) {                       \
      RCVD::operator=(src);                                  \
      return *this;                                          \
    }                                                        \
    ZKObject& operator=(const ZKObject& src) override;       \
    static ZKObject* copy_constructor(const ZKObject& src);  \
    ZKCopyConstructorPtr get_copy_constructor_ptr() const override; \
    CString description() const override;                    \
    CString item_label(int item) const override;             \
    unsigned int data_format() const override;               \
    CString item_units(int item) const override;

ZK_FR_VECTOR_RECORD(ZKCrackingModulus, RCVD)
};
ZK_FR_VECTOR_RECORD(ZKCrackNormal, RCVD)
};
ZK_FR_VECTOR_RECORD(ZKMaxFractStrain, RCVD)
};
ZK_FR_VECTOR_RECORD(ZKFatigueMaxFractStrain, ZKMaxFractStrain)
  void reset();
};
ZK_FR_VECTOR_RECORD(ZKFatigueBaseCOD, RCVD)
  void reset();
};
ZK_FR_VECTOR_RECORD(ZKFatigueCyclesToFailure, RCVD)
  void reset();
};
ZK_FR_VECTOR_RECORD(ZKRateFactors, RCVD)
};
ZK_FR_VECTOR_RECORD(ZKTensileStrength, RCVD)
};

// Fatigue damage factors, every factor 1 until damaged; the item labels are a table
// shared by all records, installed by the first labelled construction.
ZK_FR_VECTOR_RECORD(ZKDamageFactors, RCVD)
  ZKDamageFactors(int count, const CString* labels);
  void reset();
  static CString* label_formats;
  static int32_t label_count;
  static int32_t instance_count;

 private:
  // Counts the live records; the last one to go frees the label table.
  struct Counted {
    Counted();
    Counted(const Counted&);
    Counted& operator=(const Counted&) { return *this; }
    ~Counted();
  } counted_;
};

// The stress before a fatigue load: a 3D stress vector.
class ZKFatigueBaseStress : public Sig3D {
  DECLARE_DYNCREATE(ZKFatigueBaseStress)

 public:
  ZKFatigueBaseStress() = default;
  ZKFatigueBaseStress(const ZKFatigueBaseStress& src) = default;
  explicit ZKFatigueBaseStress(const ZKObject& src) : Sig3D(src) {}
  ~ZKFatigueBaseStress() override = default;
  ZKFatigueBaseStress& operator=(const ZKFatigueBaseStress& src) = default;
  ZKObject& operator=(const ZKObject& src) override;
  static ZKObject* copy_constructor(const ZKObject& src);
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override;
  CString description() const override;
  void Serialize(CArchive& ar) override { Sig3D::Serialize(ar); }
  void reset() { Sig3D::zero(); }
};

// "MATERIAL_TRANSFORMATION_MATRIX": the crack normals as the rows of a matrix.
class ZKTransfMatrix : public RMD {
  ZK_DECLARE_OBJECT(ZKTransfMatrix, RMD)

 public:
  ZKTransfMatrix() : RMD(1, 1) {}
  ZKTransfMatrix(int rows, int columns) : RMD(rows, columns) {}
  ZKTransfMatrix(const RMD& src) : RMD(src) {}
  ZKTransfMatrix(const ZKTransfMatrix& src) : RMD(src) {}
  ~ZKTransfMatrix() override = default;
  ZKTransfMatrix& operator=(const ZKTransfMatrix& src) {
    RM::operator=(src);
    return *this;
  }
  using RMD::operator=;
  CString description() const override { return "Transformation matrix"; }
};

// "CRACKING_STATUS": one status word per crack direction (bits 1 intact, 2 cracked,
// 4 opened beyond the law's maximal opening, 8 closing), shown as 4 N yes/no items.
template <int N>
class ZKFRDirInfo : public ZKData {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKFRDirInfo, ZKData)

 public:
  int32_t status[N];
  mutable int32_t item_value = 0;

  ZKFRDirInfo() {
    for (int32_t& s : status) s = 1;
  }
  ZKFRDirInfo(const ZKFRDirInfo& src) : ZKData(src) { copy(src); }
  ~ZKFRDirInfo() override = default;
  ZKFRDirInfo& operator=(const ZKFRDirInfo& src) {
    copy(src);
    return *this;
  }
  void Serialize(CArchive& ar) override {
    ZKData::Serialize(ar);
    for (int32_t& s : status) {
      if (ar.IsStoring())
        ar << s;
      else
        ar >> s;
    }
  }

  // Status word of direction d (1-based).
  int32_t& operator()(int d) { return status[d - 1]; }
  int32_t operator()(int d) const { return status[d - 1]; }
  int size() const { return N; }

  CString description() const override { return "Cracking status"; }
  int type_of_items() const override { return 3; }
  int item_type(int) const override { return 3; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return 4 * N; }
  CString item_label(int item) const override {
    if (item < 1 || item > 4 * N) return "Unknown";
    static const char* const texts[] = {"D%d elastic", "D%d cracked", "D%d full crack", "D%d closing"};
    CString label;
    label.Format(texts[(item - 1) % 4], (item - 1) / 4 + 1);
    return label;
  }
  void* item_ptr(int item) const override {
    if (item < 1 || item > 4 * N) return nullptr;
    item_value = (status[(item - 1) / 4] & (1 << ((item - 1) % 4))) != 0 ? 1 : 0;
    return &item_value;
  }

 private:
  void copy(const ZKFRDirInfo& src) {
    for (int i = 0; i < N; ++i) status[i] = src.status[i];
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int N>), (ZKFRDirInfo<N>), ZKFRDirInfo, (ZKData), 1,
                             "ZKFRDirInfo<INST_PARAMS_LIST_ZKFRDirInfo>::classZKFRDirInfo")

extern template class ZKFRDirInfo<1>;
extern template class ZKFRDirInfo<2>;
extern template class ZKFRDirInfo<3>;
