// Pairing of slave and master nodes in an octree over the unit cube: acceptance
// distance, neighbour exclusion, ambiguity, restriction to coinciding entities, the
// confirmation of existing pairs and the refused chains.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Vmesh/vmesh_master_slave.h"
#include "VmeshOctreeFixture.h"
#include "VmeshRaised.h"
#include "ZKTextInput.h"

namespace {

// Exercises the pairing of slave and master nodes on nodes placed by hand in a unit octree. A test
// marks entities through a shared flag map, creates nodes owned by those entities, runs one search
// and then checks either the resulting links or the error raised. The searches see the flags
// through a registered callback, so a flag must be set before the search that depends on it.
// Pairing shows in the records themselves: a paired slave has its id negated, and a master points
// to itself.
std::map<const void*, int> flags;
// Ignores the entity type, since the address alone identifies an entity here. An entity without an
// entry yields 0, so tests list just the entities that need a flag.
int flags_of(int, const void* entity) {
  const auto it = flags.find(entity);
  return it != flags.end() ? it->second : 0;
}

// Owns the stand-alone entities and resets the global state that the searches share, so that no
// pairing or flag carries over from one test to the next.
class VmeshMasterSlaveNodesTest : public vmesh_test::OctreeTest {
 protected:
  void SetUp() override {
    OctreeTest::SetUp();
    init(0, 0, 0, 1, 1, 1);
    flags.clear();
    vmesh_set_master_slave_flags(flags_of);
    // Clears the accumulated statistics; the distance check in the first test relies on a start
    // from zero.
    vmesh_master_slave = vmesh_master_slave_rec{};
    for (int k = 0; k < 8; ++k) owners[k] = k + 1;  // entity records begin with their id
  }
  void TearDown() override {
    // The callback is registered globally and would otherwise still be consulted after this
    // fixture is gone.
    vmesh_set_master_slave_flags(nullptr);
    OctreeTest::TearDown();
  }
  // The address serves both as the owner of a node and as the key into the flag map; k must stay
  // within 0 to 7.
  void* entity(int k) { return &owners[k]; }
  // A node of size 0.1 (the acceptance distance of two such nodes is 0.01).
  vmesh_node_rec* node(double x, double y, double z, int kind, void* owner) {
    const double p[3] = {x, y, z}, uv[2] = {0.0, 0.0};
    vmesh_node_rec* n = vmesh_create_node(p, uv, kind, owner, nullptr);
    n->size = 0.1f;
    return n;
  }
  // The returned number is -1 when the search ends without raising an error.
  static zk_test::Raised locate_master(vmesh_node_rec* n, int restriction = 0) {
    return zk_test::vmesh_raised([&] { vmesh_locate_master_node(n, restriction); });
  }
  static zk_test::Raised locate_slave(vmesh_node_rec* n) {
    return zk_test::vmesh_raised([&] { vmesh_locate_slave_node(n); });
  }

  zk_test::TextInput io;
  int owners[8] = {};
};

TEST_F(VmeshMasterSlaveNodesTest, SlaveNodeTakesTheMasterWithinATwentiethOfTheSizeSum) {
  struct Case {
    const char* what;
    double x, offset;
    int number;  // -1: paired
  } cases[] = {{"same place", 0.2, 0.0, -1},
               {"a tenth of the mean size away", 0.4, 0.01, -1},
               {"slightly farther", 0.5, 0.0101, 4000}};
  // Entity 0 owns the slave nodes of all three cases. The cases lie about 0.1 apart, far beyond
  // the acceptance distance, so nodes left by an earlier case cannot be picked up by a later one.
  flags[entity(0)] = VMESH_MS_SLAVE;
  for (const Case& c : cases) {
    vmesh_node_rec* s = node(c.x, 0.5, 0.5, VMESH_SURFACE, entity(0));
    vmesh_node_rec* m = node(c.x + c.offset, 0.5, 0.5, VMESH_SURFACE, entity(1));
    // Kept before the search because pairing negates the id, while messages print the positive
    // one.
    const int id = s->id;
    const zk_test::Raised r = locate_master(s);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    if (c.number == -1) {
      EXPECT_EQ(s->id, -id) << c.what;
      EXPECT_EQ(vmesh_get_master_of(s), m) << c.what;
      // The record holds a squared distance: 0.01 gives 1e-4. The offsets grow from case to case,
      // so the largest value so far is also that of the current pair.
      EXPECT_NEAR(vmesh_master_slave.largest_distance2, c.offset * c.offset, 1e-15) << c.what;
    } else {
      EXPECT_NE(r.text.find("Master of slave node " + std::to_string(id) +
                            " on surface 1, not found (x = 5.000e-01, y = 5.000e-01, z = 5.000e-01)"),
                std::string::npos)
          << r.text;
    }
  }
}

TEST_F(VmeshMasterSlaveNodesTest, NeighboursSlavesAndNoMasterEntitiesAreNoCandidates) {
  vmesh_node_rec* s = node(0.5, 0.5, 0.5, VMESH_SURFACE, entity(0));
  vmesh_node_rec* joined = node(0.5, 0.5, 0.5, VMESH_SURFACE, entity(1));
  vmesh_create_edge(s, joined, VMESH_SURFACE, entity(1), nullptr);
  // This node and the next are 0.001 away and the joined one is at distance 0, all nearer than the
  // expected master at 0.004. If one exclusion failed, the wrong node would win.
  node(0.5, 0.5, 0.501, VMESH_SURFACE, entity(2));   // on a slave entity
  node(0.5, 0.501, 0.5, VMESH_SURFACE, entity(3));   // on a no-master entity
  vmesh_node_rec* m = node(0.504, 0.5, 0.5, VMESH_SURFACE, entity(4));
  flags[entity(2)] = VMESH_MS_SLAVE;
  flags[entity(3)] = VMESH_MS_NO_MASTER;
  ASSERT_EQ(locate_master(s).number, -1);
  EXPECT_EQ(vmesh_get_master_of(s), m);
  EXPECT_GT(joined->num_edges, 0) << "neighbour marks are taken back";
}

TEST_F(VmeshMasterSlaveNodesTest, TwoCandidatesAtOneDistanceAreAmbiguous) {
  vmesh_node_rec* s = node(0.5, 0.5, 0.5, VMESH_PATCH, entity(0));
  // Both candidates are 0.005 from the slave, on opposite sides and within the limit of 0.01, so
  // distance cannot decide between them.
  node(0.505, 0.5, 0.5, VMESH_SURFACE, entity(1));
  node(0.495, 0.5, 0.5, VMESH_SURFACE, entity(2));
  const zk_test::Raised r = locate_master(s);
  EXPECT_EQ(r.number, 4208) << r.text;
  EXPECT_NE(r.text.find("Ambiguous master candidates for slave node " + std::to_string(s->id) + " on patch 1"),
            std::string::npos)
      << r.text;
}

TEST_F(VmeshMasterSlaveNodesTest, RestrictedSearchTakesOnlyCoincidingEntitiesAndTheirCurves) {
  vmesh_node_rec* s = node(0.5, 0.5, 0.5, VMESH_SURFACE, entity(0));
  node(0.5, 0.5, 0.5005, VMESH_SURFACE, entity(1));                // not coinciding
  vmesh_node_rec* far = node(0.5, 0.5, 0.503, VMESH_SURFACE, entity(2));
  // The id goes from 3 to -3 and stays so for the rest of the test, which the second search needs
  // as well.
  owners[2] = -owners[2];  // the coinciding entity, marked as the entity routine does
  ASSERT_EQ(locate_master(s, 1).number, -1);
  EXPECT_EQ(vmesh_get_master_of(s), far);
  // A curve node bounding a coinciding surface qualifies through its edge's face.
  vmesh_node_rec* t = node(0.2, 0.2, 0.2, VMESH_SURFACE, entity(0));
  // Its own entity 3 is not marked as coinciding, so the node can qualify just through the edges
  // below, which belong to the marked entity 2. Nodes a and b are on that entity too but lie at
  // least 0.1 away, out of reach.
  vmesh_node_rec* c = node(0.2, 0.2, 0.202, VMESH_CURVE, entity(3));
  vmesh_node_rec* a = node(0.3, 0.2, 0.2, VMESH_SURFACE, entity(2));
  vmesh_node_rec* b = node(0.3, 0.3, 0.2, VMESH_SURFACE, entity(2));
  vmesh_create_edge(c, a, VMESH_SURFACE, entity(2), nullptr);
  vmesh_create_edge(a, b, VMESH_SURFACE, entity(2), nullptr);
  vmesh_create_edge(b, c, VMESH_SURFACE, entity(2), nullptr);
  ASSERT_EQ(locate_master(t, 1).number, -1);
  EXPECT_EQ(vmesh_get_master_of(t), c);
}

TEST_F(VmeshMasterSlaveNodesTest, MasterNodeFindsItsSlaveConfirmsAPairAndRefusesAnotherMastersSlave) {
  flags[entity(0)] = flags[entity(2)] = VMESH_MS_MASTER;
  vmesh_node_rec* m = node(0.5, 0.5, 0.5, VMESH_CURVE, entity(0));
  vmesh_node_rec* c = node(0.502, 0.5, 0.5, VMESH_SURFACE, entity(1));
  const int cid = c->id;
  ASSERT_EQ(locate_slave(m).number, -1);
  EXPECT_EQ(c->id, -cid);
  EXPECT_EQ(vmesh_get_master_of(c), m);
  // A self-reference marks a node as master; the chain test below sets the same mark by hand.
  EXPECT_EQ(m->master, m);
  ASSERT_NE(vmesh_get_slaves_of(m), nullptr);
  EXPECT_EQ(vmesh_get_slaves_of(m)->item, c);
  // Found again: the pair stands, no second entry.
  ASSERT_EQ(locate_slave(m).number, -1);
  EXPECT_EQ(vmesh_count_list_items(vmesh_get_slaves_of(m)), 1);
  // A second master node at the same place meets a slave of another master.
  vmesh_node_rec* other = node(0.5, 0.5, 0.5, VMESH_CURVE, entity(2));
  const zk_test::Raised r = locate_slave(other);
  EXPECT_EQ(r.number, 4221) << r.text;
  EXPECT_NE(r.text.find("Ambiguous master nodes " + std::to_string(m->id) + " " + std::to_string(other->id) +
                        " for slave node " + std::to_string(cid)),
            std::string::npos)
      << r.text;
}

TEST_F(VmeshMasterSlaveNodesTest, ChainsOfRelationsEndTheRun) {
  // A master node found as the slave of another master.
  vmesh_node_rec* m = node(0.5, 0.5, 0.5, VMESH_CURVE, entity(0));
  vmesh_node_rec* c = node(0.502, 0.5, 0.5, VMESH_SURFACE, entity(1));
  // Makes c look like a master already, so that taking it as the slave of m would form a chain.
  c->master = c;
  zk_test::Raised r = locate_slave(m);
  EXPECT_EQ(r.number, 4225) << r.text;
  // A slave node whose master is itself a slave.
  vmesh_node_rec* p = node(0.1, 0.1, 0.1, VMESH_SURFACE, entity(2));
  vmesh_node_rec* s = node(0.1, 0.1, 0.1, VMESH_SURFACE, entity(3));
  vmesh_node_rec* q = node(0.1, 0.1, 0.1, VMESH_SURFACE, entity(4));
  // The master comes first and the slave second: p becomes the slave of q, then s the slave of p.
  // Marking the master of s therefore meets p, itself a slave.
  vmesh_set_master_node(q, p);
  vmesh_set_master_node(p, s);
  r = zk_test::vmesh_raised([&] { vmesh_mark_master_node(s); });
  EXPECT_EQ(r.number, 4229) << r.text;
  // Both ids are negative by now, hence the minus signs to get the printed numbers.
  EXPECT_NE(r.text.find("Slave node " + std::to_string(-p->id) + " localized as master of node " +
                        std::to_string(-s->id)),
            std::string::npos)
      << r.text;
}

}  // namespace
