// LOAD CASE: load cases under input ids; a load case defined again loses its items.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel_read_definition.h"
#include "ZKUtils/ZKConvert.h"

namespace {

constexpr const char* ZK_LOAD_KEYWORDS[] = {"CASE"};
constexpr const char* ZK_LOAD_CASE_ID_KEYWORD[] = {"ID"};

// The load case's own operations, while the model's load cases may still be the least
// form that has neither.
template <class L>
void clear_load_case(L& load_case) {
  if constexpr (requires(L& l) { l.delete_contents(); })
    load_case.delete_contents();
  else
    load_case.name.Empty();
}

template <class L>
void read_load_case(L& load_case, ZKFEModel* model) {
  if constexpr (requires(L& l, ZKFEModel* m) { l.read(m); }) load_case.read(model);
}

}  // namespace

void ZKFEModel::read_load() {
  using namespace zk_read_definition;
  while (zkinp.read_keyword(1, ZK_LOAD_KEYWORDS) == 0) {
    zkinp.read_keyword(1, ZK_LOAD_CASE_ID_KEYWORD);
    int ref = 0;
    zkinp >> ref;
    if (zkinp.fail()) syntax_error();
    // A load case needs an id that names it.
    if (ref < 1) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(ref, 0));
    SId<int, int, ZKLoadCase> id;
    const int p = find_or_make(id, ref);
    if (p > load_cases.GetSize()) load_cases.SetSize(p, -1);
    ZKLoadCase& load_case = load_cases(p);
    clear_load_case(load_case);
    load_case.load_case_id = id;
    read_load_case(load_case, this);
  }
}
