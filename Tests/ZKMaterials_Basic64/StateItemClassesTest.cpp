// The material states of this library keep their items' classes through an archive.
#include <gtest/gtest.h>

#include "ZKStateItemClasses.h"

namespace {

TEST(StateItemClasses, RestoredStatesKeepTheirItemClasses) {
  zk_test::expect_restored_states_keep_their_item_classes("ZKMaterials_Basic64");
}

}  // namespace
