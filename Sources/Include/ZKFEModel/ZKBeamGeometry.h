// ZKBeamGeometry: cross-section of a straight 3D beam by its integral properties (area,
// second moments, polar and torsion moments, shear coefficients), the size of a
// rectangular section, the direction of its local z axis, an elastic foundation and
// reinforcement bars, with the switches the 3D beam and the beam section materials read.
// Input (GEOMETRY ... TYPE "Beam"), keywords in any order up to the first other word:
//
//   WIDTH b  HEIGHT h  COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8  LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1
//   REDUCE_MT_STIFF  REDUCE_MT_COEFF 0.5  UPDATE_BEAM_DIR  RO_N 1.0
//   BARS NUMBER n { MATERIAL m BAR_AREA a BAR_LOCAL_Y y BAR_LOCAL_Z z }
//
// Invariants after read: area or width * height at least 1e-10, the local z direction not
// shorter than 1e-5; the bar arrays have one length, every bar area is positive.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKMaterial;

inline constexpr const char* ZK_BEAM_GEOMETRY_KEYWORDS[] = {
    "AREA",        "INERTIA_Y",       "INERTIA_Z",       "POLAR",
    "TORGUE",      "SHEAR_Y",         "SHEAR_Z",         "C_1_X",
    "C_1_Y",       "C_1_Z",           "C_2_X",           "C_2_Y",
    "C_2_Z",       "DIR_X",           "DIR_Y",           "DIR_Z",
    "SIZE_LOCAL_Y", "WIDTH",          "SIZE_LOCAL_Z",    "HEIGHT",
    "WINKLER",     "PASTERNAK",       "MOMENT",          "COEFFICIENT",
    "LOCAL",       "Z",               "AXIS",            "BARS",
    "KIRCHHOFF",   "MINDLIN",         "TIMOSHENKO",      "TIMOSHENKO_CSF",
    "REDUCE_TM_STIFF", "REDUCE_MT_STIFF", "REDUCE_TM_COEFF", "REDUCE_MT_COEFF",
    "RO_N",        "UPDATE_BEAM_DIR", "MAX_NUMBER_OF_ITERATIONS_FOR_REDUCE_FORCES",
    "MAX_ERROR_FOR_REDUCE_FORCES", "Y_MIN", "Y_MAX", "Z_MIN", "Z_MAX",
    "EFF_WIDTH_FACTOR", "EFF_HEIGHT_FACTOR"};

inline constexpr const char* ZK_BEAM_GEOMETRY_BAR_KEYWORDS[] = {"NUMBER", "MATERIAL", "BAR_AREA", "BAR_LOCAL_Y",
                                                              "BAR_LOCAL_Z"};

class ZKBeamGeometry : public ZKGeometry {
  ZK_DECLARE_OBJECT(ZKBeamGeometry, ZKGeometry)

 public:
  typedef AO_UM<SId<int, int, ZKMaterial>, SId<int, int, ZKMaterial>&> MaterialIds;
  typedef AB_UM<double, double> Reals;
  typedef AO_UM<Reals, Reals&> RealRows;

  enum { TIMOSHENKO = 0, MINDLIN = 1, KIRCHHOFF = 2, TIMOSHENKO_CSF = 3 };

  int32_t beam_theory = TIMOSHENKO;
  double area = 0.0;  // below 1e-10: not given (the 3D beam completes it)
  double inertia_y = 0.0;
  double inertia_z = 0.0;
  double polar_moment = 0.0;
  double torsion_moment = 0.0;
  double shear_coeff_y = 0.8;
  double shear_coeff_z = 0.8;
  RCV winkler_coeffs;    // 3 rows
  RCV pasternak_coeffs;  // 3 rows
  double ro_n = 1.0;
  int32_t section_class = 1;
  double height = 0.0;  // along local z
  double width = 0.0;   // along local y
  MaterialIds bar_materials;
  Reals bar_areas;
  RealRows bar_coords;  // row 1: local y of each bar, row 2: local z
  int32_t reduce_stiffness = 0;
  double reduce_coeff = 0.5;
  int32_t update_beam_dir = 0;
  RCV local_z_dir;  // 3 rows, global components
  double iter_tol = 0.01;
  int32_t miter = 20;
  double y_min = -1.0, y_max = 1.0;  // bar coordinates that map onto the width
  double z_min = -1.0, z_max = 1.0;  // and onto the height
  double eff_b_cf = 1.0;
  double eff_h_cf = 1.0;

  ZKBeamGeometry();
  ZKBeamGeometry(const ZKBeamGeometry& src);
  ~ZKBeamGeometry() override;
  ZKBeamGeometry& operator=(const ZKBeamGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;
  // ZKFEModelExc 339 for the first bar outside ((-1..1),(-1..1)).
  void check(ZKFEModel* model) override;

  // Bar coordinates to the centred section coordinates, and bar-coordinate areas to real
  // areas; ZKException 303 for a coordinate range not wider than 1e-10.
  virtual double transf_y2glob(double y);
  virtual double transf_z2glob(double z);
  virtual double transf_area2glob(double a);

  int number_of_bars() const { return bar_areas.GetSize(); }
  // What the 3D beam completes when it computes an element: every property not given
  // (below 1e-10) from the rectangle width x height and the bars, each bar counted with
  // stiffness_ratios[k-1] (its Young's modulus over the element's; 0 for a bar whose
  // material the model does not hold). Null ratios count no bar.
  void complete_section_properties(const double* stiffness_ratios);
};
