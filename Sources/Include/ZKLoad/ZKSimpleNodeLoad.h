// ZKSimpleNodeLoad: a nodal force (or a lumped mass, by the load's type) on one dof of
// one node. LOAD CASE input after "LOAD SIMPLE NODE":
//
//   node_id  DOF d  VALUE v  [TOTAL_VALUE_DEFINED | INCR_VALUE_DEFINED]
//
// Each pass makes one load record.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKLoad/ZKLoad.h"

inline constexpr const char* ZK_SIMPLE_NODE_LOAD_KEYWORDS[] = {"DOF", "VALUE", "TOTAL_VALUE_DEFINED",
                                                               "INCR_VALUE_DEFINED"};

class ZKSimpleNodeLoad : public ZKLoad {
  ZK_DECLARE_OBJECT(ZKSimpleNodeLoad, ZKLoad)

 public:
  SId<int, int, ZKNode> node;
  int32_t dof = 0;
  double value = 0.0;
  int32_t total_value = 0;  // 1: the value is a total

  ZKSimpleNodeLoad() = default;
  ZKSimpleNodeLoad(const ZKSimpleNodeLoad& src);
  ~ZKSimpleNodeLoad() override = default;
  ZKSimpleNodeLoad& operator=(const ZKSimpleNodeLoad& src);

  void Serialize(CArchive& ar) override;
  int read() override;  // 1
  void write() override;
  // One record with the stored value and the load's type.
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_load) override;

  // The value of the current step before the coefficient: a total value less the
  // node's current external force in the dof.
  double get_prescribed_value() const;
  int get_dof() const { return dof; }
  void get_node_id(SId<int, int, ZKNode>& id) const { id = node; }
};
