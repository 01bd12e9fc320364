// ZK3DGeometry: geometry of solid (3D) elements and 3D interfaces: the face separation
// of interfaces and an optional user direction v1; the thickness is the base's 1.0.
// Input (GEOMETRY ... TYPE "3D"), items in any order up to the first other word:
//
//   REF_V1_IDS tail head  REF_V1_VECTOR v1 .. vdim
//   REF_V1_X_EQN "ex"  REF_V1_Y_EQN "ey"  REF_V1_Z_EQN "ez"  EXTRA_THICKNESS e
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

inline constexpr const char* ZK_3D_GEOMETRY_KEYWORDS[] = {"REF_V1_IDS",   "REF_V1_VECTOR", "REF_V1_X_EQN",
                                                          "REF_V1_Y_EQN", "REF_V1_Z_EQN",  "EXTRA_THICKNESS"};

class ZK3DGeometry : public ZKGeometry {
  ZK_DECLARE_OBJECT(ZK3DGeometry, ZKGeometry)

 public:
  double extra_thickness = 0.0;
  SId<int, int, ZKNode> ref_head_node;
  SId<int, int, ZKNode> ref_tail_node;
  AB_UM<double, double> ref_vector;
  CString ref_x_eqn, ref_y_eqn, ref_z_eqn;

  ZK3DGeometry();
  ZK3DGeometry(const ZK3DGeometry& src);
  ~ZK3DGeometry() override;
  ZK3DGeometry& operator=(const ZK3DGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;
  double get_extra_thickness() const override;
  UserRefV1 use_user_ref_v1(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                            CString*& y_eqn, CString*& z_eqn) override;
};
