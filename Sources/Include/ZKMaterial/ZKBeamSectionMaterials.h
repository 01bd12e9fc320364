// Beam cross-section materials of the masonry equivalent frame. For the beam stiffness
// each is a one-dimensional elastic isotropic material; in addition it carries the
// strength and strain parameters from which the section resistances and drift limits
// are computed.
//
// ZKBeamBaseMaterial (schema 2): the seven solution and drift parameters.
// ZKBeamMasonryMaterial (schema 5): masonry strengths, strains, stress block, shear
// parameters, stirrups and confinement.
//
// The elastic part (E, MU, RHO, ALPHA and the damping coefficients) is held by the base
// itself here, stored before the beam fields, so that it can later sit on the general
// one-dimensional elastic material without changing the beam classes.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKSmartId.h"
#include "ZKMaterial/ZKMaterial.h"

class ZKBeamBaseMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKBeamBaseMaterial, ZKMaterial)

 public:
  // The elastic part.
  double E = 2.1e11;
  double MU = 0.3;
  double RHO = 7850.0;
  double ALPHA = 1.2e-5;
  double DAMPING_MASS = 0.0;
  double DAMPING_STIFF = 0.0;

  // Solution and drift parameters, in storage order.
  double REL_TOL = 0.001;
  int32_t ITER_MAX = 20;
  double EPS_SMALL = 1e-6;
  double ALPHA_STEP = 0.05235987755982988;  // 3 degrees
  double ALPHA_TOL = 0.008726646259971648;  // 0.5 degrees
  double FLEX_DRIFT_COEFF = 0.008;
  double SHEAR_DRIFT_COEFF = 0.004;

  explicit ZKBeamBaseMaterial(int n = 0);
  ZKBeamBaseMaterial(const ZKBeamBaseMaterial& src);
  ~ZKBeamBaseMaterial() override;
  ZKBeamBaseMaterial& operator=(const ZKBeamBaseMaterial& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 7; }

  int get_material_ideal_type() const override { return ZKIdealisationTypes::ONE_D; }
  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;

  // The model's unit names; "" without a current model.
  static CString unit_name(int type);

  // Chord-rotation drift of a member from its two 12-component displacement vectors.
  static double chord_rotation_drift(const RCV& displacements_1, const RCV& displacements_2, double length);
  // The member deformations: both results receive the chord-rotation drift (geometry unused).
  void calculate_flexural_and_shear_deformations(const RCV& displacements_1, const RCV& displacements_2,
                                                 double length, const ZKBeamGeometry* geometry, double& flexural,
                                                 double& shear) const;
  // The drift check of the masonry members: the drift bits 13-16 from the status word of
  // the section check, the drift bits of earlier calls in history and the drift; with any
  // drift bit the end shears and moments (2, 3, 5, 6, 8, 9, 11, 12) and the components 2,
  // 3, 5, 6 of the two end ultimate vectors (when given) become 0.
  unsigned int drift_limits(const RCV& displacements_1, const RCV& displacements_2, double length, RCV& forces,
                            RCV* ultimate_first, RCV* ultimate_second, unsigned int status,
                            unsigned int history) const;
  // One drift limit applied by itself, along the direction of the mean end moments
  // (flexural) or mean end shears (shear): bits 14 and 16, or 13 and 15, when the drift
  // exceeds the limit, with the moment or shear components zeroed; else 0.
  unsigned int check_flexural_drift(const RCV& displacements_1, const RCV& displacements_2, double length,
                                    const ZKBeamGeometry* geometry, RCV& forces, RCV* ultimate_first,
                                    RCV* ultimate_second) const;
  unsigned int check_shear_drift(const RCV& displacements_1, const RCV& displacements_2, double length,
                                 const ZKBeamGeometry* geometry, RCV& forces, RCV* ultimate_first,
                                 RCV* ultimate_second) const;
  // The same with given shear and flexural drift limits.
  static unsigned int drift_limits_with(const RCV& displacements_1, const RCV& displacements_2, double length,
                                        RCV& forces, RCV* ultimate_first, RCV* ultimate_second, unsigned int status,
                                        unsigned int history, double shear_limit, double flexural_limit);

  // The two cached diagram angles around alpha for the angular step: alpha_lo is the
  // largest grid multiple not above alpha, alpha_hi the next; hi_key is alpha_hi, or
  // alpha_hi - 2 pi beyond pi (the key the cache holds it under). The weights are those of
  // the linear interpolation between the two diagrams.
  struct GridAngles {
    double alpha_lo = 0.0, alpha_hi = 0.0, hi_key = 0.0, w_lo = 1.0, w_hi = 0.0;
  };
  static GridAngles diagram_grid_angles(double alpha, double alpha_step);
  // The value at N of a list of values over an ascending N list: the end values outside,
  // linear inside, the mean of the two where two N are equal within 1e-10.
  static double interpolate_a_c_function(const double* n_list, const double* values, int count, double N);

 protected:
  // Position (from 1) of keyword in a table of n names, ignoring case; 0 when absent.
  static int find_keyword(const CString& keyword, const char* const* table, int n);

 private:
  void copy_fields(const ZKBeamBaseMaterial& src);
};

class ZKBeamMasonryMaterial : public ZKBeamBaseMaterial {
  ZK_DECLARE_OBJECT(ZKBeamMasonryMaterial, ZKBeamBaseMaterial)

 public:
  double F_D = 0.0;
  double F_VD = 0.0;
  double F_VD_I = 0.0;
  double F_XD_INPLANE = 0.0;
  double F_XD_OUTPLANE = 0.0;
  double EPS_MU = -0.0035;
  double EPS_M = -0.002;
  double ETA = 1.0;
  double LAMBDA = 0.8;
  double F_K = 0.0;
  double F_VK0 = 0.0;
  double F_B = 0.0;
  double COEFF_F_VK = 0.4;
  double F_VLT = 0.0;
  double F_VLT_COEFF = 0.0;
  double F_XK_INPLANE = 0.0;
  double F_XK_OUTPLANE = 0.0;
  double R_RATIO = 1.0;
  double GAMMA_M = 1.0;
  double STIRRUPS_SPACING = 0.0;
  double STIRRUPS_AREA = 0.0;
  SId<int, int, ZKMaterial> STIRRUPS_MATERIAL;
  double COEFF_LAMBDA_C = 0.2;
  int32_t IS_CONFINED = 0;
  double V_RSC = 0.0;
  // The output value of the stirrup-material item, refreshed at each item_ptr call.
  mutable int32_t stirrups_material_item = 0;

  explicit ZKBeamMasonryMaterial(int n = 0);
  ZKBeamMasonryMaterial(const ZKBeamMasonryMaterial& src);
  ~ZKBeamMasonryMaterial() override;
  ZKBeamMasonryMaterial& operator=(const ZKBeamMasonryMaterial& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 39; }

  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;

  // Design values for one call: a stored magnitude up to 1e-10 is derived, never stored.
  double design_f_d() const;
  double design_f_xd_inplane() const;
  double design_f_xd_outplane() const;

  // Compressed area of the section (b1 across, b2 along) under N and M with the design
  // compressive strength f_d; A_b receives the area of the bars in the compressed part.
  virtual double calculate_shear_area(ZKBeamGeometry* geometry, double b1, double b2, double N, double M,
                                      double& A_b, double f_d) const;
  // What the shear resistance of one direction reads besides the material.
  struct ShearInput {
    int building_code = 0;
    bool pushover_active = false;
    double V = 0.0, N = 0.0, N_limit = 0.0;               // acting shear, acting and limited axial force
    double Md = 0.0, Mu = 0.0, dM = 0.0, M = 0.0;          // design, ultimate, increment, acting moment
    double b1 = 0.0, b2 = 0.0, A_c = 0.0, A_sc = 0.0;      // dimensions, diagram areas
    double f_yd_mean = 0.0, length = 0.0, f_d = 0.0;       // bars' design yield, member length, design f_d
  };
  // Shear resistance of one direction from the masonry and the dowel action of the bars.
  double calculate_shear_from_solid_and_long_reinforcement(ZKBeamGeometry* geometry, const ShearInput& in) const;
  // Adds the stirrups to both shear resistances (b x h section, member length L) and caps
  // them at 2 MPa b h under building codes 2 and 3; nothing for a section without bars.
  void add_shear_from_shear_reinforcement(ZKFEModel* model, ZKBeamGeometry* geometry, double length, double& Vu_y,
                                          double& Vu_z, double b, double h) const;

 private:
  // 1 when the keyword is the class's (the value stored), 0 otherwise.
  int set_own(const CString& parameter, double value);
  void copy_fields(const ZKBeamMasonryMaterial& src);
};

class ZKBeamReinfBarMaterial : public ZKBeamBaseMaterial {
  ZK_DECLARE_OBJECT(ZKBeamReinfBarMaterial, ZKBeamBaseMaterial)

 public:
  double F_YD = 0.0;
  double F_YVD = 0.0;
  double E_YD_HARD = 0.0;
  double EPS_YD_MAX = 0.01;
  double F_YK = 0.0;
  double F_YVK = 0.0;
  double GAMMA_M = 1.0;

  explicit ZKBeamReinfBarMaterial(int n = 0);
  ZKBeamReinfBarMaterial(const ZKBeamReinfBarMaterial& src);
  ~ZKBeamReinfBarMaterial() override;
  ZKBeamReinfBarMaterial& operator=(const ZKBeamReinfBarMaterial& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 14; }

  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;

  // Design yield strength: F_YD, or F_YK/GAMMA_M where F_YD is at most 1e-10.
  double design_f_yd() const;

 private:
  double* field(int keyword) const;
};

class ZKBeamRCMaterial : public ZKBeamBaseMaterial {
  ZK_DECLARE_OBJECT(ZKBeamRCMaterial, ZKBeamBaseMaterial)

 public:
  double F_CD = 0.0;
  double F_CVD = 0.0;
  double F_CTD_INPLANE = 0.0;
  double F_CTD_OUTPLANE = 0.0;
  double EPS_CU = -0.0035;
  double EPS_C = -0.002;
  double ETA = 1.0;
  double LAMBDA = 0.8;
  double F_CK = 0.0;
  double F_CVK = 0.0;
  double F_CTK_INPLANE = 0.0;
  double F_CTK_OUTPLANE = 0.0;
  double GAMMA_M = 1.0;
  double STIRRUPS_SPACING = 0.0;
  double STIRRUPS_AREA = 0.0;
  SId<int, int, ZKMaterial> STIRRUPS_MATERIAL;
  double STIRRUPS_K_I = 0.15;
  double STIRRUPS_NI_1 = 0.0;
  double STIRRUPS_EFFECTIVE_DEPTH = 0.0;
  double STIRRUPS_C_RD_C = 0.0;
  double STIRRUPS_NI_MIN = 0.0;
  mutable int32_t stirrups_material_item = 0;

  explicit ZKBeamRCMaterial(int n = 0);
  ZKBeamRCMaterial(const ZKBeamRCMaterial& src);
  ~ZKBeamRCMaterial() override;
  ZKBeamRCMaterial& operator=(const ZKBeamRCMaterial& src);

  void Serialize(CArchive& ar) override;

  CString description() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 35; }

  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;

  // Chord-rotation capacity factor O of the drift limits for the end forces.
  double drift_capacity_factor(ZKFEModel* model, const ZKBeamGeometry* geometry, const RCV& forces) const;
  // The drift-limit check with both limits scaled by O.
  unsigned int drift_limits_rc(ZKFEModel* model, const RCV& displacements_1, const RCV& displacements_2,
                               double length, const ZKBeamGeometry* geometry, RCV& forces, RCV* ultimate_first,
                               RCV* ultimate_second, unsigned int status, unsigned int history) const;

 private:
  int set_own(const CString& parameter, double value);
  void copy_fields(const ZKBeamRCMaterial& src);
};
