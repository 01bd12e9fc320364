// ZKTrussGeometry: cross-section area of truss elements (bars, cables, circumferential
// trusses) and an optional user reference normal vn that orients a 3D truss's frame.
// Input (GEOMETRY ... TYPE "Truss"), items in any order up to the first other word:
//
//   AREA a  REF_VN_IDS tail head  REF_VN_VECTOR v1 .. vdim
//   REF_VN_X_EQN "ex"  REF_VN_Y_EQN "ey"  REF_VN_Z_EQN "ez"
//
// Invariant after read: the area is not zero.
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

inline constexpr const char* ZK_TRUSS_GEOMETRY_KEYWORDS[] = {"AREA",         "REF_VN_IDS",   "REF_VN_VECTOR",
                                                             "REF_VN_X_EQN", "REF_VN_Y_EQN", "REF_VN_Z_EQN"};

class ZKTrussGeometry : public ZKGeometry {
  ZK_DECLARE_OBJECT(ZKTrussGeometry, ZKGeometry)

 public:
  double area = 1.0;
  SId<int, int, ZKNode> ref_head_node;
  SId<int, int, ZKNode> ref_tail_node;
  AB_UM<double, double> ref_vector;  // components of vn (the model's dimension)
  CString ref_x_eqn, ref_y_eqn, ref_z_eqn;

  ZKTrussGeometry();
  ZKTrussGeometry(const ZKTrussGeometry& src);
  ~ZKTrussGeometry() override;
  ZKTrussGeometry& operator=(const ZKTrussGeometry& src);

  void Serialize(CArchive& ar) override;

  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  void read() override;
  void write() const override;
  double get_thickness() const override;
  // vn for the element into vector (three rows) and 1, or an empty vector and 0.
  int calculate_tmp_ref_vn_vector(ZKElement* element, ZKFEModel* model, AB_UM<double, double>& vector) override;
  double reduction_factor(ZKElement* element, const RCV* weights) override;
  UserRefVn use_user_ref_vn(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                            CString*& y_eqn, CString*& z_eqn) override;
  virtual double get_area() const;

  void set_area(const double& a) { area = a; }
};
