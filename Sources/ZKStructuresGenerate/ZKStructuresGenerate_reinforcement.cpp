// The REINFORCEMENT command. Its list ends at the first word that is neither GENERATE nor
// DELETE, which stays in the input. The bar and plane macro-elements that its items
// make and delete are not in this library yet: an item is refused as an entity that is
// not registered.
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* ZK_REINFORCEMENT_ITEMS[] = {"GENERATE", "DELETE"};

}  // namespace

void ZKStructuresGenerate::read_reinforcement() {
  const int item = zkinp.read_keyword(2, ZK_REINFORCEMENT_ITEMS);
  if (item < 0) return;
  const CString what = CString("REINFORCEMENT ") + ZK_REINFORCEMENT_ITEMS[item];
  throw_zk_in(zkinp, ZKInpFExc, 506, what.GetString());
}
