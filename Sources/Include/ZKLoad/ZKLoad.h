// ZKLoad: the base of everything that loads the model (nodal forces and lumped masses,
// element loads). Each boundary-condition pass turns a nodal load into load records
// (ZKRhsBC), its value scaled by load_lc_func_coeff; element loads reach the global
// vector through the element types. The load case owns its loads; load i has `id` i.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKLoadCase;

// Load types (`type`).
inline constexpr const char* ZK_LOAD_TYPE_KEYWORDS[] = {"CONCENTRATED_LOAD", "LUMPED_MASS"};

class ZKLoad : public ZKData {
  ZK_DECLARE_OBJECT(ZKLoad, ZKData)

 public:
  enum LoadType { CONCENTRATED_LOAD = 0, LUMPED_MASS = 1 };

  int32_t id = 0;  // number within the load case
  SId<int, int, ZKLoadCase> load_case;
  SId<int, int, ZKFunction> increment_function;
  SId<int, int, ZKFunction> total_function;
  int32_t flags = 0;    // the derived kinds' flag word
  int32_t type = 0;     // a LoadType
  int32_t scratch = 0;  // integer handed out by item_ptr of derived kinds; never archived

  ZKLoad() = default;
  ZKLoad(const ZKLoad& src);
  ~ZKLoad() override = default;
  ZKLoad& operator=(const ZKLoad& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- own slots, after those of ZKData, in this order ----
  // Reads the load's own input; the base fails with the assertion error.
  virtual int read();
  virtual void write();
  // Appends the load's records of the current pass; the base fails with the assertion error.
  virtual void assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records);
  virtual void check(ZKFEModel* model, ZKLoadCase* case_of_load);
  virtual int get_number_of_predictor_corrections();
  virtual int is_incremental();
  virtual int apply_lc_multip();

  // The coefficient of the load's value at the current time (element loads pass their
  // group and element with the construction-time switch).
  double load_lc_func_coeff(double multiplier, int fixed_load_case, int consider_construction_time, int group,
                            int element);
  // The node's component of "PARTIAL_RESIDUAL_FORCES" at "NODES" (0 when there is none).
  double get_partial_residual_force(int node, int component, int& cached);
  // Message 314; a null load case is the model's load case of `load_case`.
  CString label(ZKFEModel* model, ZKLoadCase* case_of_load) const;
};

#include "ZKLoadCase/ZKLoadCase.h"
