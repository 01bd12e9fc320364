// ZKComplexNodeSupport: the general linear nodal constraint
//   u(slave) = sum_k c_k u(master k) + value (+ coefficients times slave coordinates);
// LOAD CASE input after "SUPPORT COMPLEX" (or a SUPPORT item without kind keyword):
//
//   CONST v | VALUE v | VALUE LIST "values"   COEFF_X a  COEFF_Y b  COEFF_Z c
//   SLAVE [NODE] n [DOF] d ...  |  SLAVE LIST "slaves" DOF LIST "dofs"
//   MASTER [NODE] m [DOF] d [*] c ...  |  MASTER ID "masters" DOF LIST "dofs" * LIST "coeffs"
//   RELAX  PROCESS_FLAG ...  MASTER_DOFS_PER_SLAVE_DOF P
//
// With a slave list every slave of the list gets a record of its own; the entries
// (i-1)P+1 .. iP of the master lists belong to slave i, a list of P entries serving
// every slave alike. The lists are named lists of the model, read anew at every pass.
//
// ZKComplexNodeLoad: one value added at every (node, dof) of its record;
//   LOAD COMPLEX VALUE v SLAVE [NODE] n [DOF] d ...
#pragma once

#include <cstdint>

#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKLoad/ZKLoad.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKSupport/ZKSupport.h"

inline constexpr const char* ZK_COMPLEX_NODE_SUPPORT_KEYWORDS[] = {
    "CONST", "VALUE", "COEFF_X", "COEFF_Y",      "COEFF_Z", "MASTER",
    "SLAVE", "NODE",  "RELAX",   "PROCESS_FLAG", "MASTER_DOFS_PER_SLAVE_DOF"};
inline constexpr const char* ZK_COMPLEX_NODE_LOAD_KEYWORDS[] = {"VALUE", "SLAVE"};

class ZKComplexNodeSupport : public ZKSupport {
  ZK_DECLARE_OBJECT(ZKComplexNodeSupport, ZKSupport)

 public:
  ZKLhsBC constraint;
  double coeff_x = 0.0, coeff_y = 0.0, coeff_z = 0.0;
  CString slave_list_name;
  CString slave_dof_list_name;
  CString value_list_name;  // a real list, one value per slave
  CString master_list_name;
  CString master_dof_list_name;
  CString coefficient_list_name;  // a real list
  int32_t master_dofs_per_slave_dof = 1;

  ZKComplexNodeSupport() = default;
  ZKComplexNodeSupport(const ZKComplexNodeSupport& src);
  ~ZKComplexNodeSupport() override = default;
  ZKComplexNodeSupport& operator=(const ZKComplexNodeSupport& src);

  void Serialize(CArchive& ar) override;
  // The number of keywords read. A MASTER that adds no master ends the support: the
  // word is put back and the id becomes -1.
  int read() override;
  void write() override;
  // A copy of the record as it stands with the support's id, load case and flags.
  int assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet) override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_support) override;
  // The pass: the records of the direct or the list form appended to the model's
  // constraint array, values scaled by the load-case coefficient; count grows by their number.
  void assemble_lhs_bc(ZKObject* model, double multiplier, int fixed_load_case, int& count);

  void read_slaves();
  // The number of master nodes and list names read.
  int read_masters();
};

class ZKComplexNodeLoad : public ZKLoad {
  ZK_DECLARE_OBJECT(ZKComplexNodeLoad, ZKLoad)

 public:
  ZKRhsBC load;

  ZKComplexNodeLoad() = default;
  ZKComplexNodeLoad(const ZKComplexNodeLoad& src);
  ~ZKComplexNodeLoad() override = default;
  ZKComplexNodeLoad& operator=(const ZKComplexNodeLoad& src);

  void Serialize(CArchive& ar) override;
  int read() override;  // 1
  void write() override;
  void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) override;
  void check(ZKFEModel* model, ZKLoadCase* case_of_load) override;
  // The pass: one record in the model's load array, the value scaled.
  void assemble_rhs_bc(ZKObject* model, double multiplier, int fixed_load_case, int& count);

  void read_slaves();
};
