// Shear-stiffness laws of cracked shear planes: from the crack strains eps_a, eps_b of the
// two crack directions that span a plane, the point's sizes l_a, l_b in them and the
// elastic shear modulus g, the shear retention factor beta; and a shear strength factor
// that caps the shear stress across fixed cracks (times the tensile strength). SSF takes
// both from model functions, KSS is Kabele's fibre-bridging model, KoSS Vevoro's
// logarithmic law. Plain value classes held and archived inline by their material.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFunction/ZKFunction.h"

class ZKShearStiffLaw {
 public:
  ZKShearStiffLaw(const ZKShearStiffLaw&) = default;
  virtual ~ZKShearStiffLaw() = default;
  virtual void write() const;
  virtual ZKShearStiffLaw& operator=(const ZKShearStiffLaw&) { return *this; }
  virtual double operator()(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b,
                                  const double& g) const;
  virtual double strength(const double& eps_a, const double& eps_b, const double& l_a,
                                const double& l_b) const;
  virtual void Serialize(CArchive& ar);

 protected:
  ZKShearStiffLaw() = default;
};

inline constexpr const char* kSSFNames[] = {"SHEAR_STIFF_FUNCTION", "CHAR_SIZE_TENSION", "X_LOC_SHEAR",
                                            "SHEAR_STRENGTH_FUNCTION"};

class SSF : public ZKShearStiffLaw {
 public:
  SId<int, int, ZKFunction> stiffness_function;
  double char_size;
  double x_loc = 0.0;
  SId<int, int, ZKFunction> strength_function;

  SSF();
  SSF(const SSF& src);
  SSF(int stiffness_function_id, const double& char_size, const double& x_loc);
  using ZKShearStiffLaw::operator=;
  virtual SSF& operator=(const SSF& src);

  void write() const override;
  double operator()(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b,
                          const double& g) const override;
  double strength(const double& eps_a, const double& eps_b, const double& l_a,
                        const double& l_b) const override;
  // The stiffness function, the sizes; the strength function is its material's to archive.
  void Serialize(CArchive& ar) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
};

inline constexpr const char* kKSSNames[] = {"FIBER_VOLUME_FRACTION",      "FIBER_SHEAR_MODULUS", "FIBER_E_MODULUS",
                                            "FIBER_CROSS_SECTION_FACTOR", "COD_0",               "X_LOC_TENSION",
                                            "FIBER_DIAMETER"};

class KSS : public ZKShearStiffLaw {
 public:
  double Vf = 0.01, Gf, Ef, kappa = 1.0, w0, x0 = 0.0, df;

  KSS();
  KSS(const KSS& src) = default;
  KSS(const double& Vf, const double& Gf, const double& Ef, const double& kappa, const double& w0,
      const double& x0, const double& df);
  using ZKShearStiffLaw::operator=;
  virtual KSS& operator=(const KSS& src);

  void write() const override;
  double operator()(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b,
                          const double& g) const override;
  // No strength of its own: -1, the material's fallback applies.
  double strength(const double&, const double&, const double&, const double&) const override { return -1.0; }
  void Serialize(CArchive& ar) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);

 private:
  double& field(int i);
};

inline constexpr const char* kKoSSNames[] = {"CHAR_SIZE_SHEAR", "X_LOC_SHEAR", "SHEAR_RET_P"};

class KoSS : public ZKShearStiffLaw {
 public:
  double char_size, x_loc = 0.0, p = 0.0;

  KoSS();
  KoSS(const KoSS& src) = default;
  KoSS(const double& p, const double& char_size, const double& x_loc);
  using ZKShearStiffLaw::operator=;
  virtual KoSS& operator=(const KoSS& src);

  void write() const override;
  double operator()(const double& eps_a, const double& eps_b, const double& l_a, const double& l_b,
                          const double& g) const override;
  // No strength of its own: -1, the material's fallback applies.
  double strength(const double&, const double&, const double&, const double&) const override { return -1.0; }
  void Serialize(CArchive& ar) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
};
