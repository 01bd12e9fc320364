// ZKBeam3DGeometry: section of the nonlinear 3D beams and isoparametric beam bricks,
// whose section follows the element's shape: the cell grid and bars of
// ZKBeamCellSection, how the beam axis and the height direction are found, and the node
// selections along the edges. Input (GEOMETRY ... TYPE "Beam3D"), the section's keywords
// and
//
//   DETECT_AXIS  DETECT_AXIS_VECTOR a b c  SET_AXIS_R|S|T  SET_AXIS_REVERSED_R|S|T
//   DETECT_HEIGHT  DETECT_HEIGHT_VECTOR a b c  SET_HEIGHT_S|T  SET_HEIGHT_REVERSED_S|T
//   R_EDGE_NODES_SELECTION "name"  R_EDGE_TOP_FRONT_NODES_SELECTION "name"
//   R_EDGE_BOT_FRONT_NODES_SELECTION "name"
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKBeamCellSection.h"
#include "ZKFEModel/ZKGeometry.h"

inline constexpr const char* ZK_BEAM_3D_GEOMETRY_KEYWORDS[] = {
    "SOLID",         "REINFORCEMENT", "HEIGHTS",       "WIDTHS",        "DOMAINS",      "BARS",
    "NUMBER",        "VALUES",        "MATERIAL",      "ST_AREA",       "S_COORD",      "T_COORD",
    "QUAD_IDS",      "FROM",          "AT",            "LIST",          "NUMBER_OF_IPS_IN_R",
    "REF_WIDTH",     "REF_HEIGHT",    "REDUCE_TAU_XY", "REDUCE_TAU_XZ", "FULL_TAU",     "CS_ISO_WIDTH",
    "CS_ISO_HEIGHT", "DETECT_AXIS",   "DETECT_HEIGHT", "DETECT_AXIS_VECTOR", "DETECT_HEIGHT_VECTOR",
    "SET_AXIS_R",    "SET_AXIS_S",    "SET_AXIS_T",    "SET_AXIS_REVERSED_R", "SET_AXIS_REVERSED_S",
    "SET_AXIS_REVERSED_T", "SET_HEIGHT_S", "SET_HEIGHT_T", "SET_HEIGHT_REVERSED_S", "SET_HEIGHT_REVERSED_T",
    "R_EDGE_NODES_SELECTION", "R_EDGE_TOP_FRONT_NODES_SELECTION", "R_EDGE_BOT_FRONT_NODES_SELECTION"};

class ZKBeam3DGeometry : public ZKGeometry, public ZKBeamCellSection {
  ZK_DECLARE_OBJECT(ZKBeam3DGeometry, ZKGeometry)

 public:
  // 0 default, 1 detected, -1 .. -3 the element's t, r, s axis, -4 .. -6 reversed.
  int32_t axis_detection = 0;
  AB_UM<double, double> axis_vector;  // three values when given
  // 0 default, 1 detected, -1 t, -2 s, -3 reversed t, -4 reversed s.
  int32_t height_detection = 0;
  AB_UM<double, double> height_vector;
  CString r_edge_top_front_selection;
  CString r_edge_bot_front_selection;
  int32_t edge_selection_index = -1;  // resolved index of the edge selection; -1 none yet

  ZKBeam3DGeometry();
  ZKBeam3DGeometry(const ZKBeam3DGeometry& src);
  ~ZKBeam3DGeometry() override;
  ZKBeam3DGeometry& operator=(const ZKBeam3DGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;

  using ZKGeometry::reduction_factor;
  double reduction_factor(int bar, ZKElement* element, const RCV* shape_values) const {
    return bar_reduction_factor(bar, element, shape_values);
  }
};
