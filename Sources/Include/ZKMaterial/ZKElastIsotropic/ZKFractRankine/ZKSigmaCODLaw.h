// Tension-softening laws of smeared cracks: the normal stress a crack still transfers as
// a function of its opening w (or of its crack strain e over a band of size L), the
// opening at which the residual stress is reached, the fracture energy and a secant
// stiffness. TSL1 linear, TSL2 Hordijk, TSL4 Hordijk with an irreversible part of the
// opening, TSL5 Hordijk with a fibre plateau, TSL3 a user function of the crack strain.
// Plain value classes held and archived inline by their material; evaluations are const.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKSmartId.h"

#include "ZKFunction/ZKFunction.h"

class ZKSigmaCODLaw {
 public:
  ZKSigmaCODLaw(const ZKSigmaCODLaw&) = default;
  virtual ~ZKSigmaCODLaw() = default;
  virtual void write() const;
  virtual void read();
  virtual ZKSigmaCODLaw& operator=(const ZKSigmaCODLaw&) { return *this; }
  virtual double operator()(const double& w) const;
  virtual double stiffness(const double& w) const;
  virtual double maximal_cod() const { return 0.0; }
  virtual void Serialize(CArchive& ar);
  virtual double Gf_fnc() const { return 0.0; }

 protected:
  ZKSigmaCODLaw() = default;
};

class TSL1 : public ZKSigmaCODLaw {
 public:
  double ft, gf;

  TSL1();
  TSL1(const double& ft, const double& gf) : ft(ft), gf(gf) {}
  TSL1(const TSL1&) = default;
  TSL1& operator=(const TSL1& src);
  using ZKSigmaCODLaw::operator=;

  void write() const override;
  void read() override;
  double operator()(const double& w) const override;
  double maximal_cod() const override;
  void Serialize(CArchive& ar) override;
  double Gf_fnc() const override { return gf; }
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
  // Takes ft and gf of another TSL1-derived law.
  virtual ZKSigmaCODLaw& operator=(ZKSigmaCODLaw& other);
};

class TSL2 : public TSL1 {
 public:
  TSL2() = default;
  TSL2(const double& ft, const double& gf) : TSL1(ft, gf) {}
  TSL2(const TSL2&) = default;
  TSL2& operator=(const TSL2& src);
  using TSL1::operator=;

  double operator()(const double& w) const override;
  double maximal_cod() const override;
  ZKSigmaCODLaw& operator=(ZKSigmaCODLaw& other) override;
};

class TSL4 : public TSL1 {
 public:
  double resid_cod = 0.0;

  TSL4() = default;
  TSL4(const double& ft, const double& gf, const double& resid_cod) : TSL1(ft, gf), resid_cod(resid_cod) {}
  TSL4(const TSL4&) = default;
  TSL4& operator=(const TSL4& src);
  using TSL1::operator=;

  void write() const override;
  double operator()(const double& w) const override;
  double maximal_cod() const override;
  void Serialize(CArchive& ar) override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  ZKSigmaCODLaw& operator=(ZKSigmaCODLaw& other) override;
  virtual double operator()(const double& e, const double& L) const;
  virtual double stiffness(const double& e, const double& L) const;
  using ZKSigmaCODLaw::stiffness;
};

class TSL5 : public TSL2 {
 public:
  double gff = 10000.0, wff = 0.07;

  TSL5() = default;
  TSL5(const double& ft, const double& gf, const double& gff, const double& wff) : TSL2(ft, gf), gff(gff), wff(wff) {}
  TSL5(const TSL5&) = default;
  virtual TSL5& operator=(const TSL5& src);
  using TSL2::operator=;

  void write() const override;
  double operator()(const double& w) const override;
  double maximal_cod() const override;
  void Serialize(CArchive& ar) override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
};

class TSL3 : public ZKSigmaCODLaw {
 public:
  SId<int, int, ZKFunction> function_id;
  double char_size, x_loc = 0.0, ft;

  TSL3();
  TSL3(int function_id, const double& char_size, const double& x_loc, const double& ft);
  TSL3(const TSL3& src);
  virtual TSL3& operator=(const TSL3& src);
  using ZKSigmaCODLaw::operator=;

  void write() const override;
  double operator()(const double& w) const override;
  double maximal_cod() const override;
  void Serialize(CArchive& ar) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
  virtual double operator()(const double& e, const double& L) const;
  virtual double stiffness(const double& e, const double& L) const;
  using ZKSigmaCODLaw::stiffness;

 private:
  const ZKFunction& user_function() const;
};
