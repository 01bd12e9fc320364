// Tensile-strength reduction under lateral compression: the factor by which a smeared-
// crack material multiplies its tensile strength for the compressive stress s acting on
// the point. TSRF falls linearly from 1 to max_red at the compressive strength fc, or
// follows a model function of s / fc. Plain value classes held and archived inline.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFunction/ZKFunction.h"

class TSRL {
 public:
  virtual ~TSRL() = default;
  virtual void write() const {}
  virtual TSRL& operator=(const TSRL&) { return *this; }
  virtual int set_parameter(CString&, double&) { return 0; }
  virtual int get_parameter(CString&, double&) { return 0; }
  virtual double operator()(const double& s) const;
  virtual void Serialize(CArchive&) {}

 protected:
  TSRL() = default;
  TSRL(const TSRL&) = default;
};

inline constexpr const char* kTSRFNames[] = {"TENSILE_STRENGTH_RED_FUNCTION", "FC", "RC", "F_C", "R_C",
                                             "MAX_TENSILE_STRENGTH_RED"};

class TSRF : public TSRL {
 public:
  SId<int, int, ZKFunction> function_id;
  double fc;
  double max_red = 0.2;

  TSRF();
  TSRF(int function_id, const double& fc, const double& max_red);
  TSRF(const TSRF& src);
  ~TSRF() override = default;
  using TSRL::operator=;
  virtual TSRF& operator=(const TSRF& src);

  void write() const override;
  int set_parameter(CString& name, double& value) override;
  int get_parameter(CString& name, double& value) override;
  double operator()(const double& s) const override;
  // The function and fc; max_red is archived by the material.
  void Serialize(CArchive& ar) override;
};
