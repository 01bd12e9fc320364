// ZKRigidBody and ZKInverseRigidBody: nodes tied together as one rigid body.
//
//   RIGID_BODY MASTER_ID m SLAVE_SELECTION "list" FIX_DOFS u [RELEASE_DOFS u]
//   INVERSE_RIGID_BODY SLAVE_ID s MASTER_SELECTION "list" FIX_DOFS u MASTER_WEIGHT w1 w2 ...
//
// A rigid body makes every slave of the named node list follow the master: a tied
// translation is the master's translation plus the master's rotation times the lever
// arm a = x_slave - x_master (u_s = u_m + theta_m x a), a tied rotation is the master's.
// The inverse form makes one slave the weighted sum of what a rigid tie to each master
// of the list would give. Dof j is tied when bit 2^(j-1) of fixed_dofs_decoration is set.
// The lists are looked up by name at every pass. In plane models the rotation is dof 6
// (about z): the translations 1 and 2 take the terms -a_y and a_x on it when it exists.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKSupport/ZKSupport.h"

inline constexpr const char* ZK_RIGID_BODY_KEYWORDS[] = {"MASTER_ID",   "SLAVE_SELECTION", "SLAVES_SELECTION",
                                                         "FIX_DOF",     "FIX_DOFS",        "RELEASE_DOF",
                                                         "RELEASE_DOFS"};
inline constexpr const char* ZK_INVERSE_RIGID_BODY_KEYWORDS[] = {
    "SLAVE_ID",    "MASTER_SELECTION", "MASTERS_SELECTION", "FIX_DOF",       "FIX_DOFS",
    "RELEASE_DOF", "RELEASE_DOFS",     "MASTER_WEIGHT",     "MASTERS_WEIGHT"};

class ZKRigidBody : public ZKSupport {
  ZK_DECLARE_OBJECT(ZKRigidBody, ZKSupport)

 public:
  uint32_t fixed_dofs_decoration = 0;
  CString slave_list_name;
  SId<int, int, ZKNode> master_node;

  ZKRigidBody() = default;
  ZKRigidBody(const ZKRigidBody& src);
  ~ZKRigidBody() override = default;
  ZKRigidBody& operator=(const ZKRigidBody& src);

  void Serialize(CArchive& ar) override;
  int read() override;  // the number of items read
  void check(ZKFEModel* model, ZKLoadCase* case_of_support) override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  using ZKSupport::assemble_lhs_bc;
  // Appends one record per slave and tied dof; 1 when every slave could be tied,
  // else 0 with warning 817 unless quiet.
  virtual int assemble_lhs_bc(ZKFEModel* model, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet);
};

class ZKInverseRigidBody : public ZKSupport {
  ZK_DECLARE_OBJECT(ZKInverseRigidBody, ZKSupport)

 public:
  uint32_t fixed_dofs_decoration = 0;
  CString master_list_name;
  SId<int, int, ZKNode> slave_node;
  AB_UM<double, double> master_weights;  // masters beyond its length weigh 1

  ZKInverseRigidBody() = default;
  ZKInverseRigidBody(const ZKInverseRigidBody& src);
  ~ZKInverseRigidBody() override = default;
  ZKInverseRigidBody& operator=(const ZKInverseRigidBody& src);

  void Serialize(CArchive& ar) override;
  int read() override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_support) override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  using ZKSupport::assemble_lhs_bc;
  // Appends one record per tied dof of the slave; 1 when every master could be used,
  // else 0 with warning 819 unless quiet.
  virtual int assemble_lhs_bc(ZKFEModel* model, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet);
};

// The rigid-tie terms of slave dof j on a master at lever arm a (a(3) = 0 in plane
// models), each coefficient times weight: appended to the record when the master dof's
// bit is set in `mask`. Dofs above 3 and plane dofs above 2 get no terms.
void zk_add_rigid_tie_terms(ZKLhsBC& record, int master, int j, const double a[3], int dimension, uint32_t mask,
                            double weight);
