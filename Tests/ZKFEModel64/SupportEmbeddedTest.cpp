// Beams and shells embedded in solids (input, level splitting, check, archive) and the
// connections of coincident nonlinear-beam ends (merge or unit ties, the coordinate
// tolerance, the end list).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKSupport/ZKBeam1DToSolid.h"
#include "ZKSupport/ZKBeamNLConnection.h"

namespace {

// Runs small text models through the input reader and checks the supports they leave in load case
// 1, or calls a connection's assembly directly on a model. A scenario starts with fresh, which
// replaces the model, so a test can loop over cases without carrying over earlier ones; a plain
// run adds to the current model. The beam-end tests build two elements on top of this and look at
// incidences and active dofs as well as at records, because a connection can change the model
// instead of writing records.
class EmbeddedTest : public ProcessInputTest {
 protected:
  // Refers into the current model, so a reference or support pointer taken from it must not be
  // used after the next fresh.
  ZKLoadCase& load_case() { return model->load_cases(1); }
  template <class T>
  T* support(int i) {
    // The stored item is first converted to a plain base pointer, which dynamic_cast can then test
    // for its real class. A support of another class gives null instead of being misread.
    return dynamic_cast<T*>(static_cast<ZKSupport*>(load_case().supports(i)));
  }
  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The text run in a new model.
  Outcome fresh(const std::string& text) {
    model = std::make_unique<ZKFEModel>();
    // The global pointer has to follow the new model before the text runs; otherwise code reading
    // through it would still see the replaced one.
    FE_Model_Ptr.set(model.get());
    return run(text);
  }
};

// Nodes 1 to 4 are the corners of a unit square in the plane y = 0; 11 and 12 lie inside it at x =
// 0.5, z = 0.2 and z = 0.8. No element is defined, since the tests look at what the items store
// and at the check's errors, not at generated ties.
const char* const kNodes =
    "TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 0 1 4 1 0 1 11 0.5 0 0.2 12 0.5 0 0.8\n"
    "SELECTION \"solid\" LIST 1 2 3 4 ;\nSELECTION \"beam\" LIST 11 12 ;\n";

TEST_F(EmbeddedTest, BeamItemKeywordsAndDefaults) {
  // An outcome number of -1 means the text ran without an error; otherwise it is the number of the
  // error raised.
  ASSERT_EQ(fresh(std::string(kNodes) +
                "LOAD CASE 1 NAME \"e\" BEAM_1D_TO_SOLID LIST_BEAM_NODES \"beam\" LIST_SOLID_NODES \"solid\" "
                "DISTANCE 0.01 SKIP_DOFS_MASK 56 ROTATION_ARMS 2 SEARCH_RADIUS 3 FIX_ROTATION_BM FIX_ROTATION_MR "
                "ACCEPT_OUTSIDE_ELEMENT SUPPRESS_REPORT_STATISTICS FROM 1 TO 5 BY 2\n")
                .number,
            -1)
      << err.str();
  ASSERT_EQ(load_case().number_of_supports(), 1) << "an item without a solid list ends the repetition";
  auto* b = support<ZKBeam1DToSolid>(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->id, 1);
  EXPECT_EQ(b->slave_list_name, "beam");
  EXPECT_EQ(b->master_list_name, "solid");
  EXPECT_DOUBLE_EQ(b->distance, 0.01);
  EXPECT_EQ(b->skip_dofs_mask, 56u);
  EXPECT_EQ(b->rotation_arms, 2);
  EXPECT_DOUBLE_EQ(b->search_radius, 3.0);
  // Each FIX_ROTATION word adds its own bit, so the two words combine to 1 + 8 = 9, the number
  // expected again after the archive.
  EXPECT_EQ(b->fix_rotation_flags, 1u | 8u);
  EXPECT_EQ(b->reject_outside, 0);
  EXPECT_DOUBLE_EQ(b->outside_tolerance, 1e20) << "no number after ACCEPT_OUTSIDE_ELEMENT keeps the tolerance";
  EXPECT_EQ(b->suppress_statistics, 1);
  ASSERT_EQ(b->solid_groups.GetSize(), 1);
  // The range 1 TO 5 BY 2 is kept as one entry with its step and is not expanded into the groups
  // 1, 3 and 5.
  EXPECT_EQ(b->solid_groups(1)(1).by, 2);
  // No word in the text asks for this flag, so a newly read item has it by default.
  EXPECT_EQ(b->flags, ZKSupport::USE_CURRENT_COORDS);
  // Reading the item also registers an output for the load cases; a position of 1 or more means
  // the entry was found.
  EXPECT_GE(model->output_register.find_data_attr("MASTER_SLAVE_NODES", "LOAD_CASES", -1, 0), 1);

  // Archive: every input field comes back.
  const zk_test::Bytes bytes = zk_test::store(*b);
  ZKBeam1DToSolid back;
  zk_test::load(bytes, back);
  EXPECT_EQ(back.slave_list_name, "beam");
  EXPECT_EQ(back.skip_dofs_mask, 56u);
  EXPECT_EQ(back.rotation_arms, 2);
  EXPECT_EQ(back.fix_rotation_flags, 9u);
  EXPECT_EQ(back.reject_outside, 0);
  EXPECT_EQ(back.suppress_statistics, 1);
  EXPECT_EQ(back.solid_groups.GetSize(), 1);
}

TEST_F(EmbeddedTest, ShellItemHasNoSideWordsOfBeams) {
  ASSERT_EQ(fresh(std::string(kNodes) +
                "LOAD CASE 1 NAME \"e\" SHELL_2D_TO_SOLID LIST_SHELL_NODES \"beam\" LIST_SOLID_NODES \"solid\" "
                "FIX_ROTATION_MT SEARCH_RADIUS 2\n")
                .number,
            -1)
      << err.str();
  auto* s = support<ZKShell2DToSolid>(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->fix_rotation_flags, 2u);
  EXPECT_DOUBLE_EQ(s->search_radius, 2.0);
  // The cast must give null: if the shell class derived from the beam class, code that picks out
  // beams by dynamic_cast would take shells too.
  EXPECT_EQ(dynamic_cast<ZKBeam1DToSolid*>(static_cast<ZKSupport*>(load_case().supports(1))), nullptr);
  // FIX_ROTATION_LM is no shell word: it ends the item and the load case.
  EXPECT_NE(fresh(std::string(kNodes) +
                "LOAD CASE 1 NAME \"e\" SHELL_2D_TO_SOLID LIST_SHELL_NODES \"beam\" LIST_SOLID_NODES \"solid\" "
                "FIX_ROTATION_LM\n")
                .number,
            -1);
}

// NUMBER_OF_LEVELS 3 gives three copies whose lists carry "$1" .. "$3"; a simplify
// factor of 0.5 gives (3 - 1) x 0.5 + 1 = 2.
TEST_F(EmbeddedTest, SplitListsStoresOneCopyPerLevel) {
  struct Case {
    const char* simplify;
    int copies;
  };
  for (const Case& c : {Case{"1", 3}, Case{"0.5", 2}}) {
    ASSERT_EQ(fresh(std::string(kNodes) +
                  "LOAD CASE 1 NAME \"e\" BEAM_1D_TO_SOLID LIST_BEAM_NODES \"beam\" LIST_SOLID_NODES \"solid\" "
                  "SPLIT_LISTS MIN_LEVEL 0 MAX_LEVEL 1 NUMBER_OF_LEVELS 3 SIMPLIFY_FACTOR " +
                  c.simplify + " EXECUTE\n")
                  .number,
              -1)
        << err.str();
    // A wrong count has to stop the test here, because the loop below indexes the supports up to
    // the expected number.
    ASSERT_EQ(load_case().number_of_supports(), c.copies) << c.simplify;
    for (int j = 1; j <= c.copies; ++j) {
      auto* b = support<ZKBeam1DToSolid>(j);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->id, j);
      // The level number is appended to both names, so copy 2 ties "beam$2" to "solid$2". The
      // slave and master lists of a copy thus belong to the same level, and its id is the level as
      // well.
      EXPECT_EQ(b->slave_list_name, CString("beam$") + std::to_string(j).c_str());
      EXPECT_EQ(b->master_list_name, CString("solid$") + std::to_string(j).c_str());
    }
  }
}

TEST_F(EmbeddedTest, CheckNamesMissingListsAndUnknownIds) {
  struct Case {
    const char* item;
    int number;
    const char* text;
  };
  // A name without a selection gives 325, a selection holding an unknown node gives 301. The last
  // case pairs the valid slave list "beam" with "far", so the error must come from the master
  // side.
  const Case cases[] = {
      {"BEAM_1D_TO_SOLID LIST_BEAM_NODES \"none\" LIST_SOLID_NODES \"solid\"", 325, "List none"},
      {"BEAM_1D_TO_SOLID LIST_BEAM_NODES \"far\" LIST_SOLID_NODES \"solid\"", 301, "slave node_id"},
      {"BEAM_1D_TO_SOLID LIST_BEAM_NODES \"beam\" LIST_SOLID_NODES \"far\"", 301, "master node_id"},
  };
  for (const Case& c : cases) {
    // Node 1 of "far" exists and 99 does not, so one bad id among good ones is enough to fail. The
    // step and EXECUTE are part of the text because the errors are expected from the model check,
    // not from reading the item.
    const Outcome r = fresh(std::string(kNodes) + "SELECTION \"far\" LIST 1 99 ;\nLOAD CASE 1 NAME \"e\" " + c.item +
                          "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
    EXPECT_EQ(r.number, c.number) << c.item << r.text;
    EXPECT_TRUE(has(r.text, c.text)) << r.text;
  }
}

// The connection of any element group in these tests: the element type of the
// nonlinear 3D beams belongs to another library.
class AnyGroupConnection : public ZKBeamNLConnection {
 protected:
  // With every element type accepted, the outcome depends on distance, dofs and the end list
  // alone. The models must then hold only elements of the 14-node layout, as build writes them.
  bool connects(ZKElementType*) const override { return true; }
};

// Two 14-node beam elements: element 1's second end (node 14 = beam node 20 at x = 1)
// meets element 2's first end (node 13 = beam node 21 at x = 1 + gap).
class BeamConnectionTest : public EmbeddedTest {
 protected:
  // Writes the two elements as input text, runs it in a new model and then sets the active dofs by
  // hand. The section nodes lie at x = 0 and x = 2 with different y values, so the beam nodes 20
  // and 21 are the only pair of ends close enough to connect.
  void build(double gap, uint32_t dofs_second = 0x3f) {
    std::string text = "TASK DIMENSION 3\nJOINT COORDINATES";
    // Section nodes 1..8 and 101..108, beam nodes 19, 20 (element 1) and 21, 22 (element 2).
    for (int i = 1; i <= 8; ++i) text += " " + std::to_string(i) + " 0 " + std::to_string(i) + " 0";
    for (int i = 101; i <= 108; ++i) text += " " + std::to_string(i) + " 2 " + std::to_string(i) + " 0";
    // std::to_string writes six decimals, so a gap of 0.0005 arrives as 1.000500, while one below
    // half a millionth would be lost. Node 23 lies far from all others and only fills unused
    // element positions.
    text += " 19 0 0 0 20 1 0 0 21 " + std::to_string(1.0 + gap) + " 0 0 22 2 0 0 23 9 9 9\n";
    // Positions 1 to 4 are the section nodes of the first end, 5 to 8 those of the second, 9 to 12
    // the filler node, and 13 and 14 the beam nodes of the two ends.
    text += "ELEMENT GROUP 1 INCIDENCES NNODES 14 1 1 2 3 4 5 6 7 8 23 23 23 23 19 20"
            " 2 101 102 103 104 105 106 107 108 23 23 23 23 21 22\n";
    ASSERT_EQ(fresh(text).number, -1) << err.str();
    for (int n = 1; n <= model->nodes.GetSize(); ++n) model->nodes(n).active_dofs = 0x3f;
    // Has to come after the loop, which gives all nodes the six dofs of 0x3f and would overwrite
    // this value.
    model->nodes(node(21)).active_dofs = dofs_second;
  }
  // Turns a node number of the input text into the model's own index; incidence goes the other way
  // and returns input numbers, so its results compare directly with the text.
  int node(int ref) { return model->nodes_smart_ids_map.get_id(ref, -1, 1); }
  int incidence(int element, int q) { return model->element_groups(1).elements(element).incidences(q).get_ref_id(); }
  // Shared by the cases of a test, so each case empties it before its first assembly.
  AO<ZKLhsBC> records;
};

// Beam nodes 0.0005 apart with the default tolerance 0.001 are merged; 0.002 apart they
// stay apart, and MAX_COORDS_TOL 0.01 connects them again.
TEST_F(BeamConnectionTest, CoincidentEndsWithinTheToleranceAreMerged) {
  struct Case {
    double gap;
    double tolerance;
    bool merged;
  };
  const Case cases[] = {{0.0005, 0.001, true}, {0.002, 0.001, false}, {0.002, 0.01, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    build(c.gap);
    AnyGroupConnection connection;
    connection.coords_tolerance = c.tolerance;
    records.RemoveAll();
    // The result counts connections made, not records written: a merge returns 1 although the
    // record list stays empty.
    EXPECT_EQ(connection.assemble_lhs_bc(model.get(), records, 0), c.merged ? 1 : 0);
    EXPECT_EQ(records.GetSize(), 0) << "a merge writes no record";
    // The merge rewrites element 2 to name node 20 at its first end; element 1 keeps its
    // incidences.
    EXPECT_EQ(incidence(2, 13), c.merged ? 20 : 21);
    // After the merge no element names node 21, so its dofs are switched off; left active, they
    // would be unknowns that no element supports.
    EXPECT_EQ(model->nodes(node(21)).active_dofs, c.merged ? 0u : 0x3fu);
    EXPECT_EQ(incidence(1, 14), 20);
    if (c.merged) {
      // A second pass finds both ends naming node 20 and does nothing more.
      EXPECT_EQ(connection.assemble_lhs_bc(model.get(), records, 0), 0);
      EXPECT_EQ(records.GetSize(), 0);
    }
  }
}

// A skip mask or different dofs rule out the merge: unit ties of the remaining dofs.
TEST_F(BeamConnectionTest, SkippedDofsOrDifferentDofsGiveUnitTies) {
  struct Case {
    int32_t skip;
    uint32_t dofs_second;
    std::vector<int> tied;
  };
  // Mask 56 = 8 + 16 + 32 takes out dofs 4, 5 and 6 and leaves ties for 1, 2 and 3. In the second
  // case nothing is skipped, but node 20 has six dofs and node 21 only three: that forbids the
  // merge, yet all six dofs are tied, not just the three active at node 21.
  const Case cases[] = {{56, 0x3f, {1, 2, 3}}, {0, 0x07, {1, 2, 3, 4, 5, 6}}};
  for (const Case& c : cases) {
    build(0.0, c.dofs_second);
    AnyGroupConnection connection;
    connection.skip_dofs_mask = c.skip;
    connection.id = 4;
    records.RemoveAll();
    // Still one connection, although it writes one record per tied dof.
    EXPECT_EQ(connection.assemble_lhs_bc(model.get(), records, 0), 1);
    ASSERT_EQ(records.GetSize(), static_cast<int>(c.tied.size()));
    for (int r = 1; r <= records.GetSize(); ++r) {
      const ZKLhsBC& rec = records(r);
      EXPECT_EQ(rec.slave_nodes(1).get_ref_id(), 21);
      EXPECT_EQ(rec.slave_dofs(1), c.tied[static_cast<size_t>(r - 1)]);
      ASSERT_EQ(rec.number_of_masters(), 1);
      EXPECT_EQ(rec.master_nodes(1).get_ref_id(), 20);
      EXPECT_EQ(rec.master_dofs(1), rec.slave_dofs(1));
      EXPECT_DOUBLE_EQ(rec.master_coefficients(1), 1.0);
      EXPECT_EQ(rec.id, 4);
    }
    EXPECT_EQ(incidence(2, 13), 21) << "no merge";
  }
}

// The end list: an end takes part when its four section nodes are counted four times.
TEST_F(BeamConnectionTest, EndListRestrictsTheEnds) {
  struct Case {
    const char* list;
    bool connected;
  };
  // Element 1 needs four hits from 5 to 8 and element 2 four from 101 to 104. Without node 8 the
  // first end reaches three and the connection is lost, even though the other end is complete.
  // Listing 7 twice counts it twice, 1 + 1 + 2 = 4, so the end passes without node 8.
  const Case cases[] = {{"5 6 7 8 101 102 103 104", true}, {"5 6 7 101 102 103 104", false},
                        {"5 6 7 7 101 102 103 104", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    build(0.0);
    // Uses run and not fresh, so that the selection is added to the model just built.
    ASSERT_EQ(run(std::string("SELECTION \"ends\" LIST ") + c.list + " ;\n").number, -1) << err.str();
    AnyGroupConnection connection;
    connection.list_name = "ends";
    // Mask 8 skips dof 4, which rules out a merge and leaves 6 - 1 = 5 ties. The list's effect can
    // thus be read from the record count.
    connection.skip_dofs_mask = 8;
    records.RemoveAll();
    EXPECT_EQ(connection.assemble_lhs_bc(model.get(), records, 0), c.connected ? 1 : 0);
    EXPECT_EQ(records.GetSize(), c.connected ? 5 : 0);
  }
}

TEST_F(EmbeddedTest, ConnectionItemAndArchive) {
  ASSERT_EQ(fresh(std::string(kNodes) + "LOAD CASE 1 NAME \"c\" BEAM_NL_CONNECTION MAX_COORDS_TOL 0.01 "
                                      "SKIP_DOFS_MASK 56 LIST_OF_NODES \"beam\"\n")
                .number,
            -1)
      << err.str();
  ASSERT_EQ(load_case().number_of_supports(), 1);
  auto* c = support<ZKBeamNLConnection>(1);
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c->coords_tolerance, 0.01);
  EXPECT_EQ(c->skip_dofs_mask, 56);
  EXPECT_EQ(c->list_name, "beam");
  const zk_test::Bytes bytes = zk_test::store(*c);
  ZKBeamNLConnection back;
  zk_test::load(bytes, back);
  // The tolerance differs from the 0.001 of an item without keywords, so a field left out of the
  // archive would show here.
  EXPECT_DOUBLE_EQ(back.coords_tolerance, 0.01);
  EXPECT_EQ(back.skip_dofs_mask, 56);
  EXPECT_EQ(back.list_name, "beam");
  // Without keywords: one connection without restriction.
  ASSERT_EQ(fresh(std::string(kNodes) + "LOAD CASE 1 NAME \"c\" BEAM_NL_CONNECTION\n").number, -1) << err.str();
  ASSERT_EQ(load_case().number_of_supports(), 1);
  EXPECT_DOUBLE_EQ(support<ZKBeamNLConnection>(1)->coords_tolerance, 0.001);
}

}  // namespace
