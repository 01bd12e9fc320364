// ZKSpringGeometry: area or thickness of spring elements (point, line and plane springs),
// the direction of a spring with one node, local or global, the reference normal vn and
// the scheme by which a plane spring spreads its stiffness over its nodes. Input
// (GEOMETRY ... TYPE "Spring"), items in any order up to the first other word:
//
//   THICKNESS|AREA t  SPRING  DIRECTION dx dy [dz]  LOCAL  GLOBAL
//   REF_VN_IDS|REF_V1_IDS tail head  REF_VN_VECTOR|REF_V1_VECTOR v1 .. vdim
//   REF_VN_X_EQN|REF_V1_X_EQN "ex" (and Y, Z)  SPRING_FORCE_DISTRIB_SCHEME k
//
// Invariant after read: the thickness is not zero.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKRealMatrix/ZKRealVector.h"

inline constexpr const char* ZK_SPRING_GEOMETRY_KEYWORDS[] = {
    "THICKNESS",    "AREA",         "SPRING",       "DIRECTION",    "LOCAL",        "GLOBAL",
    "REF_VN_IDS",   "REF_V1_IDS",   "REF_VN_VECTOR", "REF_V1_VECTOR", "REF_VN_X_EQN", "REF_V1_X_EQN",
    "REF_VN_Y_EQN", "REF_V1_Y_EQN", "REF_VN_Z_EQN", "REF_V1_Z_EQN", "SPRING_FORCE_DISTRIB_SCHEME"};

class ZKSpringGeometry : public ZKGeometry {
  ZK_DECLARE_OBJECT(ZKSpringGeometry, ZKGeometry)

 public:
  int32_t force_distrib_scheme = 1;
  double thickness = 1.0;
  RCV direction;  // 3 rows, (0, 1, 0) by default
  int32_t local_direction = 0;  // 1: direction in the element's local frame
  SId<int, int, ZKNode> ref_head_node;
  SId<int, int, ZKNode> ref_tail_node;
  AB_UM<double, double> ref_vector;
  CString ref_x_eqn, ref_y_eqn, ref_z_eqn;

  ZKSpringGeometry();
  ZKSpringGeometry(const ZKSpringGeometry& src);
  ~ZKSpringGeometry() override;
  ZKSpringGeometry& operator=(const ZKSpringGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;
  double get_thickness() const override;
  int calculate_tmp_ref_vn_vector(ZKElement* element, ZKFEModel* model, AB_UM<double, double>& vector) override;
  double reduction_factor(ZKElement* element, const RCV* weights) override;
  UserRefVn use_user_ref_vn(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                            CString*& y_eqn, CString*& z_eqn) override;
  int use_force_distrib_scheme() override;

  void set_thickness(const double& t) { thickness = t; }
};
