// STEP: load steps defined under a range of ids and, with EXECUTE, a range of steps run
// through the load-step driver.
#include <algorithm>
#include <cctype>
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel_read_definition.h"
#include "ZKStep/ZKStep.h"
#include "ZKUtils/ZKConvert.h"

namespace {

constexpr const char* ZK_STEP_COMMAND_KEYWORDS[] = {"ID", "STATIC", "TRANSIENT", "EXECUTE", "TYPE"};
enum { STEP_ID = 0, STEP_STATIC, STEP_TRANSIENT, STEP_EXECUTE, STEP_TYPE };

// The class name a TYPE word gives: "ZK" + Word + "LoadStep"; transient is static.
CString step_class_name(CString word) {
  word.MakeLower();
  if (word == "transient") word = "static";
  std::string s = word.GetString();
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return CString(("ZK" + s + "LoadStep").c_str());
}

// The internal index of a step id for EXECUTE; an id no step has is refused.
int internal_step_index(int ref) {
  SId<int, int, ZKStep> id;
  const int found = id.get_id(ref, 0);
  if (found < 1) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(ref, 0));
  return found;
}

}  // namespace

void ZKFEModel::read_step() {
  using namespace zk_read_definition;
  ZKInterval<int> range;
  range.from = 0;
  range.to = 0;
  range.by = 1;
  std::unique_ptr<ZKStep> held;

  // The step reads its definition, then takes every id of the range (copies after the
  // first), each stored at its internal index in place of a step stored there before.
  auto define = [&](std::unique_ptr<ZKStep> step) {
    step->read();
    if (range.from < 1 && range.to < 1) {
      // No id from the range: the step carries the id its reader gave it.
      const int p = static_cast<int>(step->id);
      if (p < 1) syntax_error();
      if (p > steps.GetSize()) steps.SetSize(p, -1);
      steps(p) = step.release();
      return;
    }
    ZKStep* previous = nullptr;
    range.reset();
    for (int ref = 0; range.get_next(ref) != 0;) {
      std::unique_ptr<ZKStep> next;
      if (previous == nullptr) {
        next = std::move(step);
      } else {
        next.reset(static_cast<ZKStep*>(previous->get_copy_constructor_ptr()(*previous)));
        if (next == nullptr) throw_zk(ZKAllocExc, 401);
        next->update_step_load_time(time_increment, previous);
      }
      const int p = find_or_make(next->id, ref);
      if (p > steps.GetSize()) steps.SetSize(p, -1);
      previous = next.get();
      steps(p) = next.release();
    }
  };

  for (;;) {
    switch (zkinp.read_keyword(5, ZK_STEP_COMMAND_KEYWORDS)) {
      case STEP_ID: {
        require_more_input();
        range.read();
        // Step ids count from 1: a range that reaches below would store a step at no index.
        if (range.from < 1 || range.to < 1)
          throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(std::min(range.from, range.to), 0));
        // A downward step over an upward range never reaches its bound.
        if (range.by < 0 && range.from < range.to) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(range.by, 0));
        break;
      }
      case STEP_STATIC:
      case STEP_TRANSIENT: {
        std::unique_ptr<ZKStep> step(new (std::nothrow) ZKStaticLoadStep);
        if (step == nullptr) throw_zk(ZKAllocExc, 401);
        define(std::move(step));
        break;
      }
      case STEP_TYPE: {
        CString word;
        zkinp >> word;
        if (zkinp.fail()) syntax_error();
        held.reset();
        held.reset(create_named<ZKStep>(step_class_name(word)));
        define(std::move(held));
        break;
      }
      case STEP_EXECUTE: {
        ZKInterval<int> run = range;
        run.from = internal_step_index(range.from);
        run.to = internal_step_index(range.to);
        execute_load_step(run);
        break;
      }
      default:
        return;
    }
  }
}
