// ZKExternalCableGeometry: the cross-section, friction, bond and anchoring data of an
// external cable or a bar with bond. One element group of two-node elements is one
// cable; calculate_cable_geometry gives the deviation angle at every cable node and the
// length of every segment along the deviator arcs of radius RADIUS.
// Input (GEOMETRY ... TYPE "Cable"), in any order up to the first other word:
//
//   AREA a  PERIMETER p  COEFFICIENT mu  CONSTANT c  RADIUS r  DAMPING d  PRECISION q
//   BOND_COHESION b  WOBBLE_COEFFICIENT w  SLIP_UNLOAD_COEFF u  COHESION_MATERIAL_ID m
//   FUNCTION [SLIP|LOCATION|TEMPERATURE|CORROSION|AGING|PRESTRESS_LOSS id]... [id]
//   FIXED|FREE|PRESTRESSED [START|END|BOTH]  RELEASE_CABLE_ON  RELEASE_CABLE_OFF
//   RESET_SLIPS  FRICTION  FACTOR  UNLOAD
//
// Invariant after read: the area is not zero.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKSmartId.h"

class ZKFunction;
class ZKMaterial;
class ZKElementGroup;
class RCVO;

inline constexpr const char* ZK_EXTERNAL_CABLE_GEOMETRY_KEYWORDS[] = {
    "AREA",          "PERIMETER",          "COEFFICIENT",       "CONSTANT",
    "RADIUS",        "DAMPING",            "PRECISION",         "BOND_COHESION",
    "WOBBLE_COEFFICIENT", "SLIP_UNLOAD_COEFF", "COHESION_MATERIAL_ID", "FRICTION",
    "FACTOR",        "UNLOAD",             "FUNCTION",          "FIXED",
    "FREE",          "PRESTRESSED",        "RELEASE_CABLE_ON",  "RELEASE_CABLE_OFF",
    "RESET_SLIPS"};
inline constexpr const char* ZK_EXTERNAL_CABLE_FUNCTION_KEYWORDS[] = {"SLIP",  "LOCATION", "TEMPERATURE",
                                                                      "CORROSION", "AGING", "PRESTRESS_LOSS"};
inline constexpr const char* ZK_EXTERNAL_CABLE_END_KEYWORDS[] = {"START", "END", "BOTH"};

// The values that mark BOND_COHESION and SLIP_UNLOAD_COEFF as not given.
inline constexpr double ZK_CABLE_BOND_COHESION_NOT_GIVEN = -1e20;
inline constexpr double ZK_CABLE_SLIP_UNLOAD_NOT_GIVEN = 1e20;

class ZKExternalCableGeometry : public ZKGeometry {
  ZK_DECLARE_OBJECT(ZKExternalCableGeometry, ZKGeometry)

 public:
  double area = 1.0;
  double perimeter = 1.0;
  double deviator_friction = 0.6;
  double slip_unload_coeff = ZK_CABLE_SLIP_UNLOAD_NOT_GIVEN;
  double constant_friction = 0.0;
  double bond_cohesion = ZK_CABLE_BOND_COHESION_NOT_GIVEN;
  double wobble_coeff = 0.0;
  double radius = 1.0;
  SId<int, int, ZKFunction> slip_function;
  SId<int, int, ZKFunction> location_function;
  SId<int, int, ZKFunction> temperature_function;
  SId<int, int, ZKFunction> corrosion_function;
  SId<int, int, ZKFunction> aging_function;
  SId<int, int, ZKFunction> prestress_loss_function;
  int32_t release_cable = 0;
  int32_t fixed_start = 0;
  int32_t fixed_end = 0;
  double damping = 1.0;
  double precision = 10000.0;
  SId<int, int, ZKMaterial> cohesion_material;
  int32_t reset_slips_step = -1;

  // Radius reductions reported in this process (warnings 725 and 726).
  static int msg_counter;
  static int msg_counter_max;

  ZKExternalCableGeometry();
  ZKExternalCableGeometry(const ZKExternalCableGeometry& src);
  ~ZKExternalCableGeometry() override;
  ZKExternalCableGeometry& operator=(const ZKExternalCableGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;
  double get_thickness() const override { return area; }
  double reduction_factor(ZKElement* element, const RCV* weights) override;
  virtual double get_area() const { return area; }

  void set_area(const double& a) { area = a; }
  // Angles at the n + 1 cable nodes and lengths of the n segments of the group's chain;
  // returns the total length. May reduce radius (the callers put it back).
  double calculate_cable_geometry(ZKElementGroup* group, RCVO& angles, RCVO& lengths);

 private:
  void copy_fields(const ZKExternalCableGeometry& src);
  void read_function_ids();
  void reset_slips();
};
