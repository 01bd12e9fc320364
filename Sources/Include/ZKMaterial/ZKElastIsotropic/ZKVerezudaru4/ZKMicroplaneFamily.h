// The microplane family with creep and shrinkage: MAT, SVK, SVKT, M4, M4R and M4RC, each
// derived from the one before, the creep records B3 and B3T, the shrinkage record SHR3,
// the state ZKM4State and the per-thread work record M4Data. What this library carries
// of them is their presentation as data items and their trivial hooks.
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"

// Shrinkage model record of M4.
class SHR3 : public ZKObject {
  ZK_DECLARE_OBJECT(SHR3, ZKObject)

 public:
  double ES0 = 0.0, VA = 0.0, FC = 0.0, TSH = 0.0;

  SHR3() = default;
  SHR3(const SHR3& src) = default;
  ~SHR3() override = default;
  SHR3& operator=(const SHR3& src) = default;

  CString description() const { return "Bazant-Li Microplane Material version SHR3"; }
  int number_of_items() const { return 4; }
  CString item_label(int item) const;
  int item_type(int item) const { return item >= 1 && item <= 4 ? 5 : 0; }
  CString item_units(int item) const;
  void* item_ptr(int item) const;
};

// Creep model record of M4RC.
class B3 : public ZKObject {
  ZK_DECLARE_OBJECT(B3, ZKObject)

 public:
  int32_t Chain = 0;
  double CDegr = 0.0, Lambd = 0.0, VPow = 0.0, Tau = 0.0, C = 0.0, C1 = 0.0;
  double Q[4] = {0.0, 0.0, 0.0, 0.0};
  double WC = 0.0, CC = 0.0, AC = 0.0, Humd0 = 0.0, Temp0 = 0.0, Time0 = 0.0;

  B3() = default;
  B3(const B3& src) = default;
  ~B3() override = default;
  B3& operator=(const B3& src) = default;

  CString description() const { return "Bazant-Li Microplane Material version B3"; }
  int type_of_items() const { return 7; }
  unsigned int data_format() const { return 1; }
  int number_of_items() const { return 17; }
  CString item_label(int item) const;
  int item_type(int item) const;
  CString item_units(int item) const;
  void* item_ptr(int item) const;
};

class B3T : public B3 {
  ZK_DECLARE_OBJECT(B3T, B3)

 public:
  B3T() = default;
  B3T(const B3T& src) = default;
  ~B3T() override = default;
  B3T& operator=(const B3T& src) = default;
};

class ZKM4State : public ZKElastState<Sig3D, EEps3D> {
  typedef ZKElastState<Sig3D, EEps3D> base_state;
  ZK_DECLARE_OBJECT(ZKM4State, base_state)

 public:
  int32_t stress_pos = 0, strain_pos = 0, internal_pos = 0;

  ZKM4State();
  ZKM4State(const ZKM4State& src) = default;
  ~ZKM4State() override = default;
  ZKM4State& operator=(const ZKM4State& src);

  RCVD& vhsp() { return *static_cast<RCVD*>(get_data(stress_pos)); }
  RCVD& vhep() { return *static_cast<RCVD*>(get_data(strain_pos)); }
  RCVD& vhip() { return *static_cast<RCVD*>(get_data(internal_pos)); }
  double& vhsp(int i) { return vhsp()(i); }
  double& vhep(int i) { return vhep()(i); }
  double& vhip(int i) { return vhip()(i); }
};

// The work record of the M4 computation of one thread (scratch slot 332).
class M4Data : public ZKObject {
 public:
  static constexpr int kSlot = 332;
  double psi = 0.0, myui = 0.0, eta_v = 0.0, eta_d = 0.0, eta_n = 0.0;
  RCV values;
  RCVD v1, v2, v3;
};

class MAT : public ZKMicroplaneElastic {
  ZK_DECLARE_OBJECT(MAT, ZKMicroplaneElastic)

 public:
  MAT() : ZKMicroplaneElastic(0) {}
  MAT(const MAT& src) = default;
  ~MAT() override = default;
  MAT& operator=(const MAT& src) {
    ZKMicroplaneElastic::operator=(src);
    return *this;
  }
  virtual void calD(int, double**) {}
  virtual void testM(int, int*, int*, int (*)[7], double (*)[10], double, double, double, double, double) {}
};

class SVK : public MAT {
  ZK_DECLARE_OBJECT(SVK, MAT)

 public:
  SVK() = default;
  SVK(const SVK& src) = default;
  ~SVK() override = default;
  SVK& operator=(const SVK& src) = default;
};

class SVKT : public SVK {
  ZK_DECLARE_OBJECT(SVKT, SVK)

 public:
  SVKT() = default;
  SVKT(const SVKT& src) = default;
  ~SVKT() override = default;
  SVKT& operator=(const SVKT& src) = default;
};

class M4 : public SVKT {
  ZK_DECLARE_OBJECT(M4, SVKT)

 public:
  int32_t NP = 37;
  double K1 = 0.0, K2 = 0.0, K3 = 0.0, K4 = 0.0;
  SHR3 shrinkage;

  M4() = default;
  M4(const M4& src) = default;
  ~M4() override = default;
  M4& operator=(const M4& src) = default;

  CString description() const override { return "Bazant-Li Microplane Material version M4"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return m4_items(); }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  virtual double chnk1(double a, double b) { return a / b; }

 protected:
  int m4_items() const { return SVKT::number_of_items() + 10 + shrinkage.number_of_items(); }
};

class M4R : public M4 {
  ZK_DECLARE_OBJECT(M4R, M4)

 public:
  double T0r = 0.0, Qr = 0.0, Cr0 = 0.0, Cr2 = 0.0;

  M4R() = default;
  M4R(const M4R& src) = default;
  ~M4R() override = default;
  M4R& operator=(const M4R& src) = default;

  CString description() const override { return "Bazant-Li Microplane Material version M4R"; }
  int number_of_items() const override { return m4_items() + 4; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
};

class M4RC : public M4R {
  ZK_DECLARE_OBJECT(M4RC, M4R)

 public:
  B3 creep;

  M4RC() = default;
  M4RC(const M4RC& src) = default;
  ~M4RC() override = default;
  M4RC& operator=(const M4RC& src) = default;

  CString description() const override { return "Bazant-Li Microplane Material version M4RC"; }
  int number_of_items() const override { return m4_items() + 4 + creep.number_of_items(); }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
};
