// Nodes: JOINT COORDINATES input, output, labels, masks, emptying and archive.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RealModelFixture.h"
#include "ZKUtils/ZKData.h"

namespace {

class NodeTest : public RealModelTest {
 protected:
  // The JOINT COORDINATES reader's loop: one work node per node; a failed stream after a
  // node id is the reader's syntax error (answered here as syntax_error).
  struct ReadResult {
    int nodes = 0;
    bool syntax_error = false;
  };
  ReadResult read_joint_coordinates(ZKIStream& in) {
    ReadResult r;
    ZKNode work;
    for (;;) {
      work.delete_contents();
      work.node_id.attach_id(0);
      work.read();
      const int id = static_cast<int>(work.node_id);
      if (id == 0) break;
      if (in.fail()) {
        r.syntax_error = true;
        break;
      }
      model->nodes(std::abs(id)) = work;
      ++r.nodes;
    }
    in.clear(0);
    return r;
  }
  ZKNode& node(int ref) {
    SId<int, int, ZKNode> s;
    const int p = s.get_id(ref, -1);
    EXPECT_GT(p, 0) << "node " << ref;
    return model->nodes(p);
  }
  static std::vector<double> coords(const ZKNode& n) {
    std::vector<double> out;
    for (int i = 1; i <= n.coords.rows(); ++i) out.push_back(n.coords(i));
    return out;
  }
  static std::string written(const ZKNode& n) {
    CapturedOutput out;
    n.write();
    return out.text();
  }
};

struct JointCase {
  const char* what;
  const char* text;
  std::vector<int> refs;  // the model's nodes afterwards
  int ref;                // the node looked at
  std::vector<double> coords;
  const char* output;     // its write()
};

TEST_F(NodeTest, ReadsJointCoordinatesAndWritesThemBack) {
  const std::vector<JointCase> cases = {
      {"plain ids and coordinates", "1 0 0 0 2 1.5 -2 3e1 ;", {1, 2}, 2, {1.5, -2, 30},
       "\n *data_id_ptr: 2 1.5 -2 30"},
      {"optional words in any case", "ID 5 X 1 2 3 id 6 ncoords 2 x 4 5 ;", {5, 6}, 6, {4, 5},
       "\n *data_id_ptr: 2 4 5"},
      {"ids out of order take their sorted positions", "9 1 1 1 4 2 2 2 ;", {4, 9}, 9, {1, 1, 1},
       "\n *data_id_ptr: 2 1 1 1"},
      {"NCOORDS 2 in a 3D model", "8 NCOORDS 2 0.25 0.5 ;", {8}, 8, {0.25, 0.5}, "\n *data_id_ptr: 1 0.25 0.5"},
  };
  for (const JointCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    EngineInput input(c.text);
    const ReadResult r = read_joint_coordinates(input.in());
    EXPECT_FALSE(r.syntax_error);
    EXPECT_EQ(node_refs(), c.refs);
    const ZKNode& n = node(c.ref);
    EXPECT_EQ(coords(n), c.coords);
    EXPECT_GT(static_cast<int>(n.node_id), 0);  // defined
    EXPECT_EQ(written(n), c.output);
    EXPECT_EQ(input.next_word(), ";");  // the closing word is the command reader's
  }
}

// Two coordinates and ";" in a 3D model: the third stays 0.0 and the stream fails at ";".
TEST_F(NodeTest, MissingCoordinateLeavesStreamFailedAtTheClosingWord) {
  EngineInput input("7 1 2 ;");
  ZKNode work;
  work.read();
  EXPECT_TRUE(input.in().fail());
  EXPECT_EQ(static_cast<int>(work.node_id), 1);
  EXPECT_EQ(coords(work), (std::vector<double>{1, 2, 0}));
  input.in().clear(0);
  EXPECT_EQ(input.next_word(), ";");
}

TEST_F(NodeTest, NoIdDetachesAndLeavesTheWord) {
  EngineInput input("; 1 2 3");
  ZKNode work;
  work.read();
  EXPECT_TRUE(input.in().fail());
  EXPECT_EQ(static_cast<int>(work.node_id), 0);
  input.in().clear(0);
  EXPECT_EQ(input.next_word(), ";");
}

// A count that cannot size the coordinates is an illegal integer; the node keeps its size.
TEST_F(NodeTest, CoordinateCountOutOfRangeIs504) {
  for (const char* count : {"-2", "17"}) {
    SCOPED_TRACE(count);
    EngineInput input(std::string("3 NCOORDS ") + count + " 1 2");
    ZKNode work;
    const RaisedError e = raised([&] { work.read(); });
    EXPECT_EQ(e.number, 504);
    EXPECT_NE(e.text.find(std::string("Illegal integer number: ") + count), std::string::npos) << e.text;
    EXPECT_EQ(work.coords.rows(), 3);
  }
}

TEST_F(NodeTest, RedefinitionStartsFromTheOldNode) {
  {
    EngineInput input("3 1 1 1 ;");
    read_joint_coordinates(input.in());
  }
  ZKNode& old = node(3);
  old.dofs.Add(5);
  old.dofs.Add(6);
  old.active_dofs = 7;
  old.local_dofs = 1;
  old.objects.GetAtAdd() = new ZKData;

  EngineInput input("3 9 8 ;");
  ZKNode work;
  work.read();
  EXPECT_TRUE(input.in().fail());  // only two of three coordinates
  EXPECT_EQ(coords(work), (std::vector<double>{9, 8, 1}));
  ASSERT_EQ(work.dofs.GetSize(), 2);
  EXPECT_EQ(work.dofs(2), 6);
  EXPECT_EQ(work.active_dofs, 7u);
  EXPECT_EQ(work.local_dofs, 1u);
  EXPECT_EQ(work.objects.GetSize(), 1);
  EXPECT_EQ(node_refs(), (std::vector<int>{3}));
}

TEST_F(NodeTest, LabelGivesTheReferenceIdOrTheInternalId) {
  add_nodes({7});
  EXPECT_STREQ(model->nodes(1).label(model.get()).GetString(), "node id: 7");
  // Another model's node map is empty: id 1 lies outside it.
  std::unique_ptr<ZKFEModel> other = zk_test_model_by_class_name();
  FE_Model_Ptr.set(model.get());
  EXPECT_STREQ(model->nodes(1).label(other.get()).GetString(), "node id: (internal) 1");
  FE_Model_Ptr.set(other.get());
  other.reset();
  FE_Model_Ptr.set(model.get());
}

struct MaskCase {
  uint32_t active, local, excluded, kept_local, expected;
};

TEST_F(NodeTest, MasterSlaveActiveDofs) {
  // active & ~(excluded | (local & ~kept_local))
  const std::vector<MaskCase> cases = {
      {0x3f, 0x7, 0, 0xffffffffu, 0x3f},  // all local dofs kept
      {0x3f, 0x7, 0, 0, 0x38},            // the local displacement dofs dropped
      {0x3f, 0x7, 0x1, 0x2, 0x3a},        // 0x3f & ~(1 | 5)
  };
  for (const MaskCase& c : cases) {
    ZKNode n;
    n.active_dofs = c.active;
    n.local_dofs = c.local;
    EXPECT_EQ(n.master_slave_active_dofs(c.excluded, c.kept_local), c.expected);
  }
  EXPECT_EQ(ZKNode::get_local_dofs(0x80000012u), 0x12u);
  EXPECT_EQ(ZKNode::get_local_displs_dofs(0x3fu), 7u);
  EXPECT_EQ(ZKNode::get_local_rots_dofs(0x3fu), 0x38u);
}

TEST_F(NodeTest, DeleteContentsKeepsTheCoordinateCount) {
  add_nodes({2});
  ZKNode& n = model->nodes(1);
  n.coords(1) = 4.0;
  n.status = 1;
  n.active_dofs = 3;
  n.dofs.Add(1);
  n.delete_contents();
  EXPECT_EQ(coords(n), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(static_cast<int>(n.node_id), -1);  // not available
  EXPECT_EQ(n.status, 0);
  EXPECT_EQ(n.active_dofs, 0u);
  EXPECT_EQ(n.dofs.GetSize(), 0);
}

TEST_F(NodeTest, NoCurrentModelIsAnAllocationError) {
  FE_Model_Ptr.set(nullptr);
  RaisedError e = raised([] { ZKNode n; });
  FE_Model_Ptr.set(model.get());
  EXPECT_EQ(e.number, 401);
}

// A stored node whose fields all differ from the defaults.
class NodeArchiveTest : public NodeTest {
 protected:
  Bytes stored_node(int deep) {
    add_nodes({4});
    ZKNode& n = model->nodes(1);
    n.coords(1) = 1.0;
    n.coords(2) = 2.0;
    n.coords(3) = 3.0;
    n.dofs.Add(11);
    n.dofs.Add(12);
    n.active_dofs = 0x3;
    n.local_dofs = 0x80000012u;
    n.status = 1;
    n.objects.GetAtAdd() = new ZKData;
    n.data_objects.GetAtAdd() = new ZKData;
    ZKObject::info_for_object = deep;
    Bytes bytes = store_bytes([&](CArchive& ar) { n.Serialize(ar); });
    ZKObject::info_for_object = 0;
    return bytes;
  }
  // Loads into node 1 of a fresh model.
  ZKNode& loaded_node(const Bytes& bytes, int deep) {
    TearDown();
    SetUp();
    model->nodes.SetSize(1, -1);
    ZKObject::info_for_object = deep;
    load_bytes(bytes, [&](CArchive& ar) { model->nodes(1).Serialize(ar); });
    ZKObject::info_for_object = 0;
    return model->nodes(1);
  }
  static void set_u32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
};

TEST_F(NodeArchiveTest, RoundTripInStandardAndDeepMode) {
  for (int deep : {0, 1}) {
    SCOPED_TRACE(deep);
    TearDown();
    SetUp();
    const Bytes bytes = stored_node(deep);
    // Schema levels ZKNode 3, ZKObject 2; the own smart id's levels and value; status.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 32),
              cat({u32(3), u32(2), u32(1), u32(1), u32(1), u32(1), u32(3), u32(0x80000012u)}));
    ZKNode& n = loaded_node(bytes, deep);
    EXPECT_EQ(static_cast<int>(n.node_id), 1);
    EXPECT_EQ(n.status, 1);
    EXPECT_EQ(n.active_dofs, 3u);
    EXPECT_EQ(n.local_dofs, 0x80000012u);
    EXPECT_EQ(coords(n), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(n.dofs.GetSize(), 2);
    EXPECT_EQ(n.dofs(1), 11);
    EXPECT_EQ(n.objects.GetSize(), 1);
    EXPECT_EQ(n.data_objects.GetSize(), deep);
  }
}

struct OldLocalCase {
  uint32_t stored, loaded;
};

// Schema 1 and 2 marked displacements and rotations as local only as a whole.
TEST_F(NodeArchiveTest, OldSchemasWidenLocalDofsAndDefaultTheStatus) {
  const std::vector<OldLocalCase> cases = {{2, 7}, {0x10, 0x38}, {0x12, 0x3f}, {0, 0}};
  const Bytes current = stored_node(0);
  for (const OldLocalCase& c : cases) {
    Bytes schema_2 = current;
    set_u32(schema_2, 0, 2);
    set_u32(schema_2, 28, c.stored);
    ZKNode& n2 = loaded_node(schema_2, 0);
    EXPECT_EQ(n2.local_dofs, c.loaded) << "schema 2, stored " << c.stored;
    EXPECT_EQ(n2.status, 1);

    Bytes schema_1 = current;
    set_u32(schema_1, 0, 1);
    schema_1.erase(schema_1.begin() + 20, schema_1.begin() + 24);  // no status before schema 2
    set_u32(schema_1, 24, c.stored);
    ZKNode& n1 = loaded_node(schema_1, 0);
    EXPECT_EQ(n1.local_dofs, c.loaded) << "schema 1, stored " << c.stored;
    EXPECT_EQ(n1.status, 0);
    EXPECT_EQ(coords(n1), (std::vector<double>{1, 2, 3}));
  }
}

}  // namespace
