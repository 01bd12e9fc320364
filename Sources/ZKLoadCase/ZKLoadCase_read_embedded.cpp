// ZKLoadCase: the BEAM_1D_TO_SOLID, SHELL_2D_TO_SOLID and BEAM_NL_CONNECTION items.
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"
#include "ZKSupport/ZKBeam1DToSolid.h"
#include "ZKSupport/ZKBeamNLConnection.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Reads the items that tie beams or shells to solids, and the beam connections, and appends them
// as supports. An embedded item followed by SPLIT_LISTS is not stored itself: the level words are
// collected until EXECUTE, which has split_lists cut the master and the slave list and then
// appends a copy of the item per level, bearing the level's list names.
[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

template <class T>
T number() {
  T v{};
  if ((zkinp >> v).fail()) syntax_error();
  return v;
}

// The switch below works with positions in this table, so its order and length must stay in step
// with the cases and with the 7 passed to read_keyword.
constexpr const char* kSplitWords[] = {"SPLIT_LISTS",     "MIN_LEVEL", "MAX_LEVEL",      "NUMBER_OF_LEVELS",
                                       "SPLIT_LEVEL_EQN", "EXECUTE",   "SIMPLIFY_FACTOR"};

// Items of one embedded kind until one without a solid node list; SPLIT_LISTS stores
// one copy per level instead of the item itself.
template <class Support>
void read_embedded_items(ZKLoadCase& load_case, ZKFEModel* model) {
  for (bool first = true;; first = false) {
    auto item = std::make_unique<Support>();
    item->read();
    // Neither masters nor a master list: the sequence ends and the item is freed.
    if (item->current_masters.GetSize() == 0 && item->master_list_name.IsEmpty()) return;
    if (first && model != nullptr) zk_register_load_case_node_item(model->output_register, "MASTER_SLAVE_NODES");
    if (zkinp.read_keyword(7, kSplitWords) != 0) {
      load_case.append_support(item.release());
      continue;
    }
    double min_level = 0.0, max_level = 0.0, simplify = 1.0;
    int levels = 0;
    CString equation;
    for (;;) {
      const int k = zkinp.read_keyword(7, kSplitWords);
      // A word outside the table ends the split, and the outer loop tries the next item; level
      // words without an EXECUTE have no effect.
      if (k < 0 || k >= 7) break;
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
          // With 11 levels and a factor of 0.5 this gives 10 * 0.5 + 1 = 6 levels; a factor of 1
          // keeps the number as given.
          const int n = zkreal_to_zkint((levels - 1) * simplify) + 1;
          const auto flags = static_cast<unsigned>(item->flags);
          // When either list is not found no copies are made. The break leaves the switch only, so
          // further words are still read.
          if (load_case.split_lists(item->master_list_name, min_level, max_level, n, equation, flags, model) == 0 ||
              load_case.split_lists(item->slave_list_name, min_level, max_level, n, equation, flags, model) == 0)
            break;
          for (int j = 1; j <= n; ++j) {
            // Must match the names split_lists builds: the list name, a $ and the level number, so
            // $1 for the first level.
            const CString suffix = "$" + zkint_to_zkstring(j, 0);
            auto* level = new Support(*item);
            level->master_list_name = item->master_list_name + suffix;
            level->slave_list_name = item->slave_list_name + suffix;
            load_case.append_support(level);
          }
          break;
        }
        default: break;  // a repeated SPLIT_LISTS
      }
    }
  }
}

}  // namespace

void ZKLoadCase::read_beam_1D_to_solid(ZKFEModel* model, SId<int, int, ZKLoadCase>&) {
  read_embedded_items<ZKBeam1DToSolid>(*this, model);
}

void ZKLoadCase::read_shell_2D_to_solid(ZKFEModel* model, SId<int, int, ZKLoadCase>&) {
  read_embedded_items<ZKShell2DToSolid>(*this, model);
}

// One connection per item, kept also without a list name; a further connection
// that names no list ends the item.
void ZKLoadCase::read_beam_nl_connection(ZKFEModel*, SId<int, int, ZKLoadCase>&) {
  auto connection = std::make_unique<ZKBeamNLConnection>();
  connection->read();
  append_support(connection.release());
  for (;;) {
    auto further = std::make_unique<ZKBeamNLConnection>();
    further->read();
    if (further->list_name.IsEmpty()) return;
    append_support(further.release());
  }
}
