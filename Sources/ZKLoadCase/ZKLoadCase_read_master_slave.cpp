// ZKLoadCase: the MASTER and SOLID_TO_SOLID items, with the splitting of list ties by levels.
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Reads sequences of master-slave ties and appends each as a support or, after SPLIT_LISTS, as one
// copy per level. read_master_slave owns the tie it reads; split_master_slave_lists only borrows
// it as a pattern, cuts its two lists with split_lists on EXECUTE and appends copies bearing the
// level list names. Without EXECUTE a split tie leaves nothing in the load case.
[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

template <class T>
T number() {
  T v{};
  if ((zkinp >> v).fail()) syntax_error();
  return v;
}

// False both for a name that is not found and for a list without ids.
bool non_empty_list(ZKFEModel* model, const CString& name) {
  const AB_UM<int, int>* list = zk_list_node::find_list(model, name);
  return list != nullptr && list->GetSize() > 0;
}

}  // namespace

// After SPLIT_LISTS: one copy of the tie per level whose two level lists exist.
void ZKLoadCase::split_master_slave_lists(ZKFEModel* model, ZKMasterSlaveNodes& tie) {
  constexpr const char* kWords[] = {"SPLIT_LISTS", "MIN_LEVEL",       "MAX_LEVEL",      "NUMBER_OF_LEVELS",
                                    "SPLIT_LEVEL_EQN", "EXECUTE", "SIMPLIFY_FACTOR"};
  double min_level = 0.0, max_level = 0.0, simplify = 1.0;
  // The level words keep their values after EXECUTE, so a second EXECUTE reuses those not given
  // again.
  int levels = 0;
  CString equation;
  for (;;) {
    const int k = zkinp.read_keyword(7, kWords);
    if (k < 0 || k >= 7) return;
    switch (k) {
      case 1: min_level = number<double>(); break;
      case 2: max_level = number<double>(); break;
      case 3: levels = number<int>(); break;
      case 4:
        equation.Empty();
        if (zkinp.read_quotation(equation) < 0) syntax_error();
        break;
      case 6: simplify = number<double>(); break;
      case 5: {
        if (zkinp.fail()) syntax_error();
        // 5 levels with a factor of 0.5 give 4 * 0.5 + 1 = 3 levels.
        const int n = zkreal_to_zkint((levels - 1) * simplify) + 1;
        const auto flags = static_cast<unsigned>(tie.flags);
        // A list that is not found ends this EXECUTE only; the loop reads on.
        if (split_lists(tie.master_list_name, min_level, max_level, n, equation, flags, model) == 0 ||
            split_lists(tie.slave_list_name, min_level, max_level, n, equation, flags, model) == 0)
          break;
        for (int i = 1; i <= n; ++i) {
          const CString suffix = "$" + zkint_to_zkstring(i, 0);
          const CString masters = tie.master_list_name + suffix, slaves = tie.slave_list_name + suffix;
          // split_lists makes no list for a level without nodes, so one side of a level may be
          // absent, and such a tie would have nothing to join.
          if (!non_empty_list(model, masters) || !non_empty_list(model, slaves)) continue;
          auto* level = new ZKMasterSlaveNodes(tie);
          level->master_list_name = masters;
          level->slave_list_name = slaves;
          append_support(level);
        }
        break;
      }
      default: break;  // a repeated SPLIT_LISTS
    }
  }
}

void ZKLoadCase::read_master_slave(ZKFEModel* model, SId<int, int, ZKLoadCase>&) {
  constexpr const char* kSplit[] = {"SPLIT_LISTS"};
  // One variable serves the whole sequence and is handed to each read in turn.
  int more = 1;
  for (bool first = true;; first = false) {
    auto tie = std::make_unique<ZKMasterSlaveNodes>(0u, 0u, 1, 1e20, 0, 0);
    tie->read(more);
    if (tie->master_nodes.GetSize() == 0 && tie->master_list_name.IsEmpty()) return;
    // Registered once, when the first usable tie has been read.
    if (first && model != nullptr) zk_register_load_case_node_item(model->output_register, "MASTER_SLAVE_NODES");
    // An unsplit tie is handed over with release; a split one is freed at the end of the pass,
    // after its copies were made.
    if (zkinp.read_keyword(1, kSplit) == 0)
      split_master_slave_lists(model, *tie);
    else
      append_support(tie.release());
  }
}
