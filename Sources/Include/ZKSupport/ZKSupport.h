// ZKSupport: the base of everything that constrains dofs in a load case (prescribed
// nodal values, master/slave ties, rigid bodies, embedded beams and shells, nonlinear
// beam connections). Each boundary-condition pass turns a support into constraint
// records (ZKLhsBC), its values scaled by load_lc_func_coeff at the current time.
// The load case owns its supports; support i of a load case has `id` i.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKLoadCase;

// Processing keywords of supports, in the order of read_processing_flag's table.
inline constexpr const char* ZK_SUPPORT_PROCESSING_KEYWORDS[] = {
    "USE_REFERENCE_COORDS", "USE_CURRENT_COORDS",  "COPY_DEFORMATION",  "COPY_DEFORMATION_ONCE",
    "COPY_NO_DEFORMATION",  "TOTAL_VALUE_DEFINED", "INCR_VALUE_DEFINED"};
// Quantity prescribed (`type`) and reaction output (`reaction_output`).
inline constexpr const char* ZK_SUPPORT_TYPE_KEYWORDS[] = {"DISPLACEMENT", "VELOCITY", "ACCELERATION"};
inline constexpr const char* ZK_SUPPORT_REACTION_OUTPUT_KEYWORDS[] = {"DEFAULT", "REQUIRED", "SUPPRESSED"};

class ZKSupport : public ZKObject {
  ZK_DECLARE_OBJECT(ZKSupport, ZKObject)

 public:
  // Bits of `flags`.
  static constexpr int32_t USE_CURRENT_COORDS = 1;
  static constexpr int32_t COPY_DEFORMATION = 2;
  static constexpr int32_t COPY_DEFORMATION_ONCE = 4;
  static constexpr int32_t TOTAL_VALUE_DEFINED = 8;
  enum SupportType { DISPLACEMENT = 0, VELOCITY = 1, ACCELERATION = 2 };

  int32_t id = 0;  // number within the load case
  SId<int, int, ZKLoadCase> load_case;
  SId<int, int, ZKFunction> increment_function;
  SId<int, int, ZKFunction> total_function;
  int32_t flags = 0;
  int32_t type = 0;             // a SupportType
  int32_t reaction_output = 0;  // 0 default, 1 required, 2 suppressed

  ZKSupport() = default;
  ZKSupport(const ZKSupport& src);
  ~ZKSupport() override = default;
  ZKSupport& operator=(const ZKSupport& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- own slots, in this order ----
  // Reads the support's own input; the number of input items consumed. The base fails
  // with the assertion error: every creatable kind overrides it.
  virtual int read();
  virtual void write();
  // Appends the support's records of the current pass; the base fails with the assertion error.
  virtual int assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int quiet);
  virtual void check(ZKFEModel* model, ZKLoadCase* case_of_support);
  // Processing keywords into `flags` until a word that is none of them.
  virtual void read_processing_flag();
  virtual int is_incremental();
  virtual int apply_lc_multip();

  // The coefficient of the support's value at the current time.
  double load_lc_func_coeff(double multiplier, int fixed_load_case, int consider_construction_time, int group,
                            int element);
  // The node's component of "DISPLACEMENTS" at "NODES" (0 when there is none); cached
  // keeps the attribute's position between calls.
  double get_displacement(int node, int component, int& cached);
  // Message 315; a null load case is the model's load case of `load_case`.
  CString label(ZKFEModel* model, ZKLoadCase* case_of_support) const;
  // The records of a pass from position first on take the support's flags, type and
  // reaction output; a deformation copied once is then not copied again.
  template <class Records>
  void stamp_records(Records& records, int first) {
    for (int r = first; r <= records.GetSize(); ++r) {
      records(r).flags = flags;
      records(r).type = type;
      records(r).reaction_output = reaction_output;
    }
    flags &= ~COPY_DEFORMATION_ONCE;
  }
};

// The load-case coefficient shared by supports and loads: at the calling thread's
// current model's time (less the group's and element's construction times when asked),
// the increment function times the total function's increase (incremental items) or
// value, times the multiplier when it applies.
double zk_load_lc_func_coeff(const SId<int, int, ZKFunction>& increment_function,
                             const SId<int, int, ZKFunction>& total_function, int incremental, int apply_multiplier,
                             double multiplier, int fixed_load_case, int consider_construction_time, int group,
                             int element);

// The value of a node's component of the nodal result attribute of that name in the
// calling thread's current model; 0 when the attribute is not registered or has no
// such location or item.
double zk_nodal_result_value(const char* name, int node, int component, int& cached);

// The load case is complete wherever a support is.
#include "ZKLoadCase/ZKLoadCase.h"
