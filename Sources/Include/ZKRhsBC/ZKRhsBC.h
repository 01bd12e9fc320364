// ZKRhsBC: one load record of a boundary-condition pass: `value` is added to the
// right-hand side at each of its (node, dof) pairs. Type 1 records are lumped masses,
// which the model moves into its named record array "LUMPED_MASSES".
// Invariant: nodes, dofs and equation_numbers have one length.
//
// ZKExtraRhsBC: an entry of the model's extra right-hand-side map, keyed by node and
// local dof, with a real value.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

class ZKRhsBC : public ZKObject {
  ZK_DECLARE_OBJECT(ZKRhsBC, ZKObject)

 public:
  enum LoadType { CONCENTRATED_LOAD = 0, LUMPED_MASS = 1 };

  int32_t id = 0;         // the load that produced the record
  int32_t load_case = 0;  // internal index of its load case
  AO<SId<int, int, ZKNode>> nodes;
  AB_UM<int, int> dofs;
  AB_UM<int, int> equation_numbers;  // 0 from the producer, set by the numbering
  double value = 0.0;                // added at every (node, dof)
  int32_t type = 0;                  // a LoadType

  ZKRhsBC() = default;
  ZKRhsBC(const ZKRhsBC& src);
  ~ZKRhsBC() override = default;
  ZKRhsBC& operator=(const ZKRhsBC& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
  // A load on a dof beyond the node's highest dof raises ZKFEModelExc 301.
  virtual void check(ZKFEModel* model);

  // Message 314 with the load id, the load case's user id and its name.
  CString label(ZKFEModel* model) const;
  int number_of_nodes() const { return nodes.GetSize(); }
  // Appends one (node, dof) with equation number 0.
  void add_node(int node_internal_id, int dof);
};

// Id, load case, value and the counts of its three lists.
constexpr unsigned long long zk_archive_least_bytes(const ZKRhsBC*) { return 22; }

class ZKExtraRhsBC {
 public:
  int32_t node = 0;  // internal node index
  int32_t dof = 0;   // local dof
  double value = 0.0;

  ZKExtraRhsBC() = default;
  ZKExtraRhsBC(int n, int d, double v) : node(n), dof(d), value(v) {}
  ZKExtraRhsBC(const ZKExtraRhsBC& src) = default;
  ZKExtraRhsBC(ZKExtraRhsBC&& src) noexcept = default;
  ZKExtraRhsBC& operator=(const ZKExtraRhsBC& src) = default;
  ZKExtraRhsBC& operator=(ZKExtraRhsBC&& src) noexcept = default;
  ~ZKExtraRhsBC() = default;

  bool operator<(const ZKExtraRhsBC& o) const { return node < o.node || (node == o.node && dof < o.dof); }
  bool operator==(const ZKExtraRhsBC& o) const { return node == o.node && dof == o.dof; }
  bool operator>(const ZKExtraRhsBC& o) const { return o < *this; }
  void Serialize(CArchive& ar);
};
