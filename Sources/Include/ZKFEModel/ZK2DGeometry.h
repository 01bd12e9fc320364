// ZK2DGeometry: geometry of plane (2D) elements and 2D interfaces: thickness, the face
// separation of interfaces, an optional user direction v1 and the diameter of a bar
// modelled with it. Input (GEOMETRY ... TYPE "2D"), items in any order up to the first
// other word:
//
//   THICKNESS|AREA t  REF_V1_IDS tail head  REF_V1_VECTOR v1 .. vdim
//   REF_V1_X_EQN "ex"  REF_V1_Y_EQN "ey"  REF_V1_Z_EQN "ez"  DIAMETER d  EXTRA_THICKNESS e
//
// Invariant after read: the thickness is not zero.
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

inline constexpr const char* ZK_2D_GEOMETRY_KEYWORDS[] = {
    "THICKNESS",    "AREA",         "REF_V1_IDS", "REF_V1_VECTOR",  "REF_V1_X_EQN",
    "REF_V1_Y_EQN", "REF_V1_Z_EQN", "DIAMETER",   "EXTRA_THICKNESS"};

class ZK2DGeometry : public ZKGeometry {
  ZK_DECLARE_OBJECT(ZK2DGeometry, ZKGeometry)

 public:
  double thickness = 1.0;
  double extra_thickness = 0.0;  // separation of the two faces of interface elements
  SId<int, int, ZKNode> ref_head_node;
  SId<int, int, ZKNode> ref_tail_node;
  AB_UM<double, double> ref_vector;  // components of v1 (the model's dimension)
  CString ref_x_eqn, ref_y_eqn, ref_z_eqn;
  double diameter;  // default 0.02 m in the current model's length unit

  // ZKAllocExc 401 without a current model (the default diameter needs its units).
  ZK2DGeometry();
  ZK2DGeometry(const ZK2DGeometry& src);
  ~ZK2DGeometry() override;
  ZK2DGeometry& operator=(const ZK2DGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  // For "RHead" and "RTail": the node's input id, valid until the next such call.
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;
  void write() const override;
  double get_thickness() const override;
  double get_extra_thickness() const override;
  double reduction_factor(ZKElement* element, const RCV* weights) override;
  UserRefV1 use_user_ref_v1(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                            CString*& y_eqn, CString*& z_eqn) override;

  void set_thickness(const double& t) { thickness = t; }
};
