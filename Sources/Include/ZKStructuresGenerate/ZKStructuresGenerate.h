// ZKStructuresGenerate: the generator of the structural model. The structural model
// names it as its generator class, so the model core creates it on the first word that
// the model's command loop hands to a generator.
//
// Its command loop runs before the model generator's: it knows ZKSTRUCTURES_GENERATE,
// REINFORCEMENT and ";" and hands every other word to ZKFEModelGenerate's loop. Its step
// hook runs the model generator's hook and then collects the load cases that the
// reinforcement macro-elements and the element types need in every step. Its archive
// adds nothing to the model generator's; an archive of an older generation (model
// generator schema below 3) carries discrete reinforcement records, which are read into
// `discrete_reinforcements`.
#pragma once

#include <cstdarg>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKStructuresGenerate/ZKDiscreteReinforcement.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateContainers.h"
#include "ZKStructuresGenerate/ZKStructuresGenerateExc.h"
#include "ZKUtils/ZKObject.h"

class ZKLoadCase;
class ZKStep;

// The words of the structural generator's command loop, in index order.
inline constexpr const char* ZK_STRUCTURES_GENERATE_COMMANDS[] = {"ZKSTRUCTURES_GENERATE", "REINFORCEMENT", ";"};
inline constexpr int ZK_NUM_STRUCTURES_GENERATE_COMMANDS = 3;

class ZKStructuresGenerate : public ZKFEModelGenerate {
  ZK_DECLARE_OBJECT(ZKStructuresGenerate, ZKFEModelGenerate)

 public:
  // Records of an older archive generation; empty except while such an archive loads.
  AO_SG<ZKDiscreteReinforcement, ZKDiscreteReinforcement&> discrete_reinforcements;
  // User id of a record -> its 1-based position in discrete_reinforcements.
  SIdM<int, int> discrete_reinforcements_smart_ids_map;

  ZKStructuresGenerate();
  ZKStructuresGenerate(const ZKStructuresGenerate& src);
  ~ZKStructuresGenerate() override;
  ZKStructuresGenerate& operator=(const ZKStructuresGenerate& src);

  void Serialize(CArchive& ar) override;

  // ---- overrides of the model generator ----
  // Binds the reinforcement records' smart id to this class, then the model generator's ids.
  void set_ids_mapping() override;
  // The command loop: the number of commands executed, 0 when none and no top-level
  // loop is set.
  int process_zelto_format() override;
  // The step hook: n is 2, followed by the step's AO<SId<int,int,ZKLoadCase>>* load cases
  // and AB_UM<double,double>* coefficients, to which it appends. Returns 0.
  int execute_model_load_step(ZKStep* step, int n, ...) override;
  void check() override;

  // ---- added by this class ----
  virtual ZKObject* get_discrete_reinforcements_ptr() { return &discrete_reinforcements; }
  virtual SIdM<int, int>* get_discrete_reinforcements_smart_ids_map_ptr() {
    return &discrete_reinforcements_smart_ids_map;
  }
  virtual void discrete_reinforcements_smart_id_extra_data_setup_ptr(int) {}

  // The REINFORCEMENT command after its keyword.
  void read_reinforcement();

 private:
  void copy_structural(const ZKStructuresGenerate& src);
  // Appends to the step's lists the load cases of the reinforcement and of the element
  // types (the structural part of the step hook).
  void add_step_load_cases(AO<SId<int, int, ZKLoadCase>>& cases, AB_UM<double, double>& coeffs);
};

extern "C" __attribute__((visibility("default"))) void ZKStructuresGenerate_register_module_state();
