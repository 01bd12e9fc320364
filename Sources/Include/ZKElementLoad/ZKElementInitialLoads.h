// Element loads that act through the integration points rather than as forces: an
// initial strain or stress, uniform or per integration point, in the element's local
// system (components 1 X, 2 Y, 3 Z, 4 XY, 5 YZ, 6 XZ), and the step at which gap
// elements take their current opening as their initial gap.
//
//   LOAD [INITIAL] STRAIN|STRESS <element-load keywords> [VALUE] X v Y v Z v XY|YX v
//        YZ|ZY v XZ|ZX v IP n ...           (IP 0: the uniform values; GLOBAL: error 513)
//   LOAD GAP <element-load keywords> INIT_STEP_ID s
#pragma once

#include <cstdint>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKStep/ZKStep.h"
#include "ZKLoad/ZKElementLoad.h"

inline constexpr const char* ZK_INITIAL_LOAD_KEYWORDS[] = {"VALUE", "X",  "Y",  "Z",  "XY", "YX",
                                                           "YZ",    "ZY", "XZ", "ZX", "IP"};
inline constexpr const char* ZK_GAP_LOAD_KEYWORDS[] = {"INIT_STEP_ID"};

// The shared layout of the initial strain and stress loads.
class ZKElementInitialValuesLoad : public ZKElementLoad {
 public:
  AO_UM<AB_UM<double, double>, AB_UM<double, double>&> ip_values;  // by integration point
  AB_UM<double, double> uniform_values;
  int32_t output_ip = -1;  // row shown by the data items; copied, not archived

  ZKElementInitialValuesLoad() { local = 1; }
  ZKElementInitialValuesLoad(const ZKElementInitialValuesLoad& src) = default;
  ZKElementInitialValuesLoad& operator=(const ZKElementInitialValuesLoad& src) = default;

  void Serialize(CArchive& ar) override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;

  // ip 0: the uniform values grow to n; ip > 0: rows grow to ip and row ip to n; 303 below 0.
  void allocate_values_in_IP(int ip, int n);
  // out (its length chosen by the caller) = the uniform values plus row ip.
  void assem_values(AB_UM<double, double>& out, int ip) const;
  // this += x other.
  void add(const ZKElementInitialValuesLoad& other, double x);
  void multiply(double x);
  int longest_row() const;

 protected:
  virtual const char* load_type_text() const = 0;
  virtual CString values_unit() const = 0;
};

class ZKElementInitialStrainLoad : public ZKElementInitialValuesLoad {
  ZK_DECLARE_OBJECT(ZKElementInitialStrainLoad, ZKElementLoad)

 public:
  ZKElementInitialStrainLoad() = default;
  ZKElementInitialStrainLoad(const ZKElementInitialStrainLoad& src) = default;
  ~ZKElementInitialStrainLoad() override = default;
  ZKElementInitialStrainLoad& operator=(const ZKElementInitialStrainLoad& src) = default;

  void allocate_init_strain_in_IP(int ip, int n) { allocate_values_in_IP(ip, n); }
  void assem_init_strain(AB_UM<double, double>& out, int ip) const { assem_values(out, ip); }

 protected:
  const char* load_type_text() const override { return "Init strain"; }
  CString values_unit() const override { return "None"; }
};

class ZKElementInitialStressLoad : public ZKElementInitialValuesLoad {
  ZK_DECLARE_OBJECT(ZKElementInitialStressLoad, ZKElementLoad)

 public:
  ZKElementInitialStressLoad() = default;
  ZKElementInitialStressLoad(const ZKElementInitialStressLoad& src) = default;
  ~ZKElementInitialStressLoad() override = default;
  ZKElementInitialStressLoad& operator=(const ZKElementInitialStressLoad& src) = default;

  void allocate_init_stress_in_IP(int ip, int n) { allocate_values_in_IP(ip, n); }
  void assem_init_stress(AB_UM<double, double>& out, int ip) const { assem_values(out, ip); }

 protected:
  const char* load_type_text() const override { return "Init stress"; }
  CString values_unit() const override;
};

class ZKElementInitialGapLoad : public ZKElementLoad {
  ZK_DECLARE_OBJECT(ZKElementInitialGapLoad, ZKElementLoad)

 public:
  SId<int, int, ZKStep> init_step_id;

  ZKElementInitialGapLoad() = default;
  ZKElementInitialGapLoad(const ZKElementInitialGapLoad& src) = default;
  ~ZKElementInitialGapLoad() override = default;
  ZKElementInitialGapLoad& operator=(const ZKElementInitialGapLoad& src) = default;

  void Serialize(CArchive& ar) override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 18; }
  int read() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
};
