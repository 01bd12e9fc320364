// ZKLoadCase: the RIGID_BODY and INVERSE_RIGID_BODY items.
#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKSupport/ZKRigidBody.h"

namespace {

// Ties are read one after another until one names no node or no list.
template <class TIE, class NODE_OF, class NAME_OF>
void read_ties(ZKLoadCase& lc, NODE_OF node_of, NAME_OF name_of) {
  for (;;) {
    auto tie = std::make_unique<TIE>();
    tie->read();
    if (static_cast<int>(node_of(*tie)) <= 0 || name_of(*tie).IsEmpty()) return;
    lc.append_support(tie.release());
  }
}

}  // namespace

void ZKLoadCase::read_rigid_body(ZKFEModel*, SId<int, int, ZKLoadCase>&) {
  read_ties<ZKRigidBody>(
      *this, [](ZKRigidBody& t) -> SId<int, int, ZKNode>& { return t.master_node; },
      [](ZKRigidBody& t) -> CString& { return t.slave_list_name; });
}

void ZKLoadCase::read_inverse_rigid_body(ZKFEModel*, SId<int, int, ZKLoadCase>&) {
  read_ties<ZKInverseRigidBody>(
      *this, [](ZKInverseRigidBody& t) -> SId<int, int, ZKNode>& { return t.slave_node; },
      [](ZKInverseRigidBody& t) -> CString& { return t.master_list_name; });
}
