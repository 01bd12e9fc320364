// ZKGeometry: what an element group needs beyond nodes and materials (thickness, area,
// layers, sections, reference directions). The GEOMETRY command creates a geometry by
// its type word, sets its smart id and name, then calls `read`; element types reach it
// through the model by the group's geometry id and call the query operations below from
// the parallel element loop, so those only read the geometry.
//
// The base is also the model's placeholder for a geometry id that is referred to before
// any GEOMETRY command defines it. Its own smart id is its first member.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKElement;
class RCV;

class ZKGeometry : public ZKData {
  ZK_DECLARE_OBJECT(ZKGeometry, ZKData)

 public:
  // Answers of the user direction queries (one set of values for all three).
  enum UserRefV1 { USER_REF_V1_NONE = 0, USER_REF_V1_NODES = 1, USER_REF_V1_VECTOR = 2, USER_REF_V1_EQNS = 3 };
  enum UserRefVn { USER_REF_VN_NONE = 0, USER_REF_VN_NODES = 1, USER_REF_VN_VECTOR = 2, USER_REF_VN_EQNS = 3 };
  enum UserDetectDepth {
    USER_DETECT_DEPTH_NONE = 0,
    USER_DETECT_DEPTH_NODES = 1,
    USER_DETECT_DEPTH_VECTOR = 2,
    USER_DETECT_DEPTH_EQNS = 3,
    USER_DETECT_DEPTH_TOP_NODES = 4
  };

  SId<int, int, ZKGeometry> id;  // own smart id: input id and slot in the model's container
  CString name;

 protected:
  // Integer item computed by item_ptr on request; neither stored nor copied.
  mutable int32_t scratch_int = 0;

 public:
  ZKGeometry();
  ZKGeometry(const ZKGeometry& src);
  ~ZKGeometry() override;
  ZKGeometry& operator=(const ZKGeometry& src);

  void Serialize(CArchive& ar) override;

  // ---- ZKData ----
  CString description() const override;
  int type_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  // ---- own slots, in this order ----
  virtual void read();
  virtual void write() const;
  // Marks the own id not available and empties the name.
  virtual void delete_contents();
  virtual double get_thickness() const;
  virtual double get_extra_thickness() const;
  virtual int calculate_tmp_ref_vn_vector(ZKElement* element, ZKFEModel* model, AB_UM<double, double>& vector);
  // Factor by which corrosion reduces the section at a point; weights may be null.
  virtual double reduction_factor(ZKElement* element, const RCV* weights);
  // The six outputs: internal head and tail node, stored vector, stored x, y, z expressions.
  virtual UserRefV1 use_user_ref_v1(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                                    CString*& y_eqn, CString*& z_eqn);
  virtual UserRefVn use_user_ref_vn(int& head_node, int& tail_node, AB_UM<double, double>*& vector, CString*& x_eqn,
                                    CString*& y_eqn, CString*& z_eqn);
  virtual UserDetectDepth use_user_detect_depth(int& head_node, int& tail_node, AB_UM<double, double>*& vector,
                                                CString*& x_eqn, CString*& y_eqn, CString*& z_eqn);
  virtual int use_force_distrib_scheme();
  virtual void check(ZKFEModel* model);

  // "geometry id: %1, name: %2" (message 316 of "ZKFEModel").
  CString label(ZKFEModel* model) const;
};

inline SId<int, int, ZKGeometry>& zk_own_smart_id(ZKGeometry& g) { return g.id; }
