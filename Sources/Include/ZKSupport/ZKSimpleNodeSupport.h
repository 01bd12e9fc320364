// ZKSimpleNodeSupport: prescribes one dof of one node (a displacement, velocity or
// acceleration by the support's type). LOAD CASE input after "SUPPORT SIMPLE NODE":
//
//   node_id  DOF d  VALUE v  [TOTAL_VALUE_DEFINED | INCR_VALUE_DEFINED]
//
// (keywords in any order, a later one overriding an earlier one). Each pass makes one
// constraint record without masters.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKSupport/ZKSupport.h"

inline constexpr const char* ZK_SIMPLE_NODE_SUPPORT_KEYWORDS[] = {"DOF", "VALUE", "TOTAL_VALUE_DEFINED",
                                                                  "INCR_VALUE_DEFINED"};

class ZKSimpleNodeSupport : public ZKSupport {
  ZK_DECLARE_OBJECT(ZKSimpleNodeSupport, ZKSupport)

 public:
  SId<int, int, ZKNode> node;
  int32_t dof = 0;
  double value = 0.0;  // total or increment by bit TOTAL_VALUE_DEFINED of flags

  ZKSimpleNodeSupport() = default;
  ZKSimpleNodeSupport(const ZKSimpleNodeSupport& src);
  ~ZKSimpleNodeSupport() override = default;
  ZKSimpleNodeSupport& operator=(const ZKSimpleNodeSupport& src);

  void Serialize(CArchive& ar) override;
  // The number of keywords read (the node id not counted).
  int read() override;
  void write() override;
  // One record with the stored value; the support's flags go into it and
  // COPY_DEFORMATION_ONCE is cleared in the support.
  int assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_support) override;

  // The value of the current step before the load-case coefficient: a total value less
  // the displacement the node has reached along the dof.
  double get_prescribed_value() const;
  int get_dof() const { return dof; }
  void get_node_id(SId<int, int, ZKNode>& id) const { id = node; }
};

// The check of the node items: the node must be one of the model's and the dof at
// least 1, else ZKFEModelExc 301 with the item's label.
void zk_check_simple_node_item(ZKFEModel* model, const SId<int, int, ZKNode>& node, int dof, const CString& label);
