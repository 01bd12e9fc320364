// The membrane strain pairs each element node with the node on the other face of the
// shell by the face pairs of the twenty-node brick.
#include <gtest/gtest.h>

#include "ZKOutputRegister/ZKDerivedDataItems.h"

namespace {

// (node, nodes of the element, paired node): top corners 1-4 with the bottom ones 5-8,
// top mid-edges 9-12 with 13-16, the face centres 17 and 18 with each other; node 19 and
// a pair beyond the element's nodes have none.
TEST(ShellMembraneStrainTest, FacePairsOfTheBrickNumbering) {
  struct Case {
    int k, n, pair;
  };
  for (const Case c : {Case{1, 8, 5}, Case{4, 8, 8}, Case{5, 8, 1}, Case{8, 8, 4}, Case{9, 16, 13}, Case{12, 16, 16},
                       Case{13, 16, 9}, Case{16, 16, 12}, Case{17, 18, 18}, Case{18, 18, 17}, Case{19, 20, 0},
                       Case{0, 18, 0}, Case{9, 12, 0}, Case{17, 17, 0}})
    EXPECT_EQ(ZKData_SHELL_MEMBRANE_STRAIN::paired_shell_node(c.k, c.n), c.pair) << "node " << c.k << " of " << c.n;
}

}  // namespace
