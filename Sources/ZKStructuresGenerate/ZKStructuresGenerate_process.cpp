// The structural generator's command loop, in front of the model generator's loop.
#include <mutex>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Reads command words in a loop, handles those of the structural generator and passes the others
// to the loop of the model generator. The enumerators are positions in
// ZK_STRUCTURES_GENERATE_COMMANDS and must follow its order. Which class counts as top level
// decides whether an END word belongs to this loop.
enum { C_ZKSTRUCTURES_GENERATE = 0, C_REINFORCEMENT, C_END };

// The input line of the command being read, for the progress report; made once.
AB_UM<int, int>& location_record() {
  static AB_UM<int, int>* record = nullptr;
  static std::once_flag made;
  std::call_once(made, [] {
    static AB_UM<int, int> storage;
    record = &storage;
  });
  return *record;
}

}  // namespace

int ZKStructuresGenerate::process_zelto_format() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  AB_UM<int, int>& location = location_record();
  location.SetSize(1, -1);
  int passes = 0;
  int k = -1;
  for (;;) {
    k = zkinp.read_keyword(ZK_NUM_STRUCTURES_GENERATE_COMMANDS, ZK_STRUCTURES_GENERATE_COMMANDS);
    location(1) = zkinp.line_number();
    model->report_location(1, location);
    // A negative index means the word is not in this table, so the base loop gets its turn.
    bool hand_on = k < 0;
    switch (k) {
      case C_ZKSTRUCTURES_GENERATE:
        ZKFEModel::top_level_process_zelto_format = ZKStructuresGenerate::GetThisClass();
        break;
      case C_REINFORCEMENT: read_reinforcement(); break;
      case C_END:
        if (ZKFEModel::top_level_process_zelto_format != ZKStructuresGenerate::GetThisClass()) {
          // Not this loop's terminator: the next loop reads it again.
          zkinp.putback(CString(";"));
          hand_on = true;
        }
        break;
      default: break;
    }
    // The base loop runs only when the word was handed on. If it returns 0, this loop ends too,
    // with the number of passes so far, or with 0 when no top level class is set any more.
    if (hand_on && ZKFEModelGenerate::process_zelto_format() == 0)
      return ZKFEModel::top_level_process_zelto_format != nullptr ? passes : 0;
    ++passes;
    // In debug mode each call makes at most one pass, and only this way leads to the report below.
    if (model->debug_mode != 0) break;
  }
  // A negative k has no entry in the command table, so it must not be used as an index.
  if (k >= 0 && ZKZeltoStreams::zkerr_ptr != nullptr)
    zkerr << "\n The command: " << ZK_STRUCTURES_GENERATE_COMMANDS[k]
          << " has been executed. Next line: " << zkinp.line_number() << std::flush;
  return passes;
}
