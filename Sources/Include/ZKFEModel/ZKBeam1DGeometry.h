// ZKBeam1DGeometry: section of the nonlinear 1D beams and beam bars: the cell grid and
// bars of ZKBeamCellSection, the real section size and the section's t direction as
// expressions in x, y, z, the integration points along r and the shear and r switches.
// Input (GEOMETRY ... TYPE "Beam1D"), the section's keywords and
//
//   CS_WIDTH_EQN "w"  CS_HEIGHT_EQN "h"  VT_X_EQN "vx"  VT_Y_EQN "vy"  VT_Z_EQN "vz"
//   NUMBER_OF_IPS_IN_R n  REF_WIDTH w  REF_HEIGHT h  REDUCE_TAU_XY  REDUCE_TAU_XZ  FULL_TAU
//   CS_ISO_WIDTH w  CS_ISO_HEIGHT h  REVERSE_R
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKBeamCellSection.h"
#include "ZKFEModel/ZKGeometry.h"

inline constexpr const char* ZK_BEAM_1D_GEOMETRY_KEYWORDS[] = {
    "SOLID",         "REINFORCEMENT", "HEIGHTS",       "WIDTHS",       "DOMAINS",      "BARS",
    "NUMBER",        "VALUES",        "MATERIAL",      "ST_AREA",      "S_COORD",      "T_COORD",
    "QUAD_IDS",      "FROM",          "AT",            "LIST",         "NUMBER_OF_IPS_IN_R",
    "REF_WIDTH",     "REF_HEIGHT",    "REDUCE_TAU_XY", "REDUCE_TAU_XZ", "FULL_TAU",    "CS_ISO_WIDTH",
    "CS_ISO_HEIGHT", "CS_WIDTH_EQN",  "CS_HEIGHT_EQN", "VT_X_EQN",     "VT_Y_EQN",     "VT_Z_EQN",
    "REVERSE_R"};

class ZKBeam1DGeometry : public ZKGeometry, public ZKBeamCellSection {
  ZK_DECLARE_OBJECT(ZKBeam1DGeometry, ZKGeometry)

 public:
  CString vt_x_eqn, vt_y_eqn, vt_z_eqn;  // the vector that fixes the section's t direction
  CString cs_width_eqn, cs_height_eqn;   // the real width and height of the section
  int32_t reverse_r = 0;

  ZKBeam1DGeometry();
  ZKBeam1DGeometry(const ZKBeam1DGeometry& src);
  ~ZKBeam1DGeometry() override;
  ZKBeam1DGeometry& operator=(const ZKBeam1DGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;

  using ZKGeometry::reduction_factor;
  // Corrosion factor of bar k at the point with the given shape values (required).
  double reduction_factor(int bar, ZKElement* element, const RCV* shape_values) const {
    return bar_reduction_factor(bar, element, shape_values);
  }
};
