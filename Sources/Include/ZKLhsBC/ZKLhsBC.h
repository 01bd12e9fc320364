// ZKLhsBC: one constraint record of a boundary-condition pass. It says that each slave
// dof equals the same linear combination of master dofs plus a value:
//   u(slave node, slave dof) = sum_k c_k * u(master node k, master dof k) + value;
// without masters it prescribes the value itself. The model keeps the records of a pass
// in its array `supports`; the equation numbering checks, splits and numbers them and
// the elimination rewrites them in place.
//
// Invariants: slave_nodes, slave_dofs and equation_numbers have one length;
// master_nodes, master_dofs and master_coefficients have one length;
// second_coefficients is empty or as long as the masters were when the record was made
// (removing masters leaves it as it is, so its readers compare the lengths).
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

class ZKLhsBC : public ZKObject {
  ZK_DECLARE_OBJECT(ZKLhsBC, ZKObject)

 public:
  // Output of reactions at the slave dofs (the producing support's reaction output).
  enum OutputCompReact { OUTPUT_REACT_DEFAULT = 0, OUTPUT_REACT_REQUIRED = 1, OUTPUT_REACT_SUPPRESSED = 2 };
  // Bits of `flags` (the producing support's processing flags).
  static constexpr int32_t USE_CURRENT_COORDS = 1;
  static constexpr int32_t COPY_DEFORMATION = 2;
  static constexpr int32_t COPY_DEFORMATION_ONCE = 4;
  static constexpr int32_t TOTAL_VALUE_DEFINED = 8;

  int32_t id = 0;         // the support that produced the record ("BC")
  int32_t load_case = 0;  // internal index of its load case in the model ("LC")
  AO<SId<int, int, ZKNode>> slave_nodes;
  AB_UM<int, int> slave_dofs;        // 1-based dof of each slave
  AB_UM<int, int> equation_numbers;  // of each slave dof: 0 from the producer, set by the numbering
  double value = 0.0;                // the constant term
  AO<SId<int, int, ZKNode>> master_nodes;
  AB_UM<int, int> master_dofs;
  AB_UM<double, double> master_coefficients;
  AB_UM<double, double> second_coefficients;  // empty, or one per master as produced
  int32_t relax = 0;            // 1: released support, its slave forces become external loads
  int32_t flags = 0;            // processing flags of the support
  int32_t type = 0;             // 0 displacement, 1 velocity, 2 acceleration
  int32_t reaction_output = 0;  // an OutputCompReact

  ZKLhsBC() = default;
  ZKLhsBC(const ZKLhsBC& src);
  ~ZKLhsBC() override = default;
  ZKLhsBC& operator=(const ZKLhsBC& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}
  // Removes slave and master entries whose dof the node does not have (warning 719);
  // record_number is the record's 1-based position in the model's array.
  virtual void check(ZKFEModel* model, int record_number);

  // Copies id, load_case, relax, flags, type and reaction_output only.
  ZKLhsBC& incomplete_copy(const ZKLhsBC& src);
  // Message 315 with the support id, the load case's user id and its name.
  CString label(ZKFEModel* model) const;

  int number_of_slaves() const { return slave_nodes.GetSize(); }
  int number_of_masters() const { return master_nodes.GetSize(); }
  // Appends one slave (equation number 0) or one master.
  void add_slave(int node_internal_id, int dof);
  void add_master(int node_internal_id, int dof, double coefficient);
  // Removes the slave or master at 1-based position i, with its parallel entries.
  void remove_slave(int i);
  void remove_master(int i);

  // For the records flagged COPY_DEFORMATION or COPY_DEFORMATION_ONCE: every slave's
  // current coordinate along its dof becomes its reference one plus the masters'
  // weighted displacement; then both flags are cleared.
  static void copy_displacements_from_master_to_slave_nodes(AO_UM<ZKLhsBC, ZKLhsBC&>& records,
                                                            AO_UM<ZKNode, ZKNode&>& nodes,
                                                            AO_UM<ZKNode, ZKNode&>& reference_nodes);
};

// Id, load case, value, relax and the counts of its six lists.
constexpr unsigned long long zk_archive_least_bytes(const ZKLhsBC*) { return 32; }

// The label of a record or of its producer: message format_number (314 loads, 315
// supports) of "ZKFEModel" with id, the user id of the load case at internal index
// load_case and its name: name when given, else that of the model's load case at the
// index ("invalid" when the index names none).
CString zk_bc_record_label(ZKFEModel* model, int format_number, int id, int load_case,
                           const CString* name = nullptr);
