// SELECTION ... GENERATE: the lists made by geometry from macro nodes on a small brick
// mesh (box, line, plane band, point, nearest; node and element modes), their sorting,
// the reader's errors and the selection's archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModelGenerate/ZKMacroDataAttrs.h"
#include "ZKSelection/ZKSelection.h"

namespace {

// Feeds GENERATE commands as input text to the generator on a small brick mesh and compares the
// lists they leave with lists worked out by hand. The clauses fill a ZKSelection record held by
// the generator, and EXECUTE or a later load step turns that record into a named list in the
// model. Tests therefore look at both ends: the record through generator().selections and the list
// through ids(). Records and lists outlast a single run(), so the table loops start every case
// with fresh_model(), while other tests rely on that state to split one definition over several
// commands.
class SelectionGenerateTest : public GeneratorTest {
 protected:
  // The static local runs its lambda on the first call only, so the module is registered once per
  // process however many tests use the fixture, and ahead of the base SetUp. The cast to void just
  // keeps the compiler from reporting an unused variable.
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
  }
};

// Two unit bricks side by side: node id 1 + i + 3 j + 6 k at (i, j, k), i = 0..2,
// j, k = 0..1. Element 1 spans x 0..1 (nodes 1 2 5 4 7 8 11 10), element 2 x 1..2.
// Macro joints: 1-8 a box around x -0.1..1.1 (1-4 at z = -0.1 turning clockwise seen
// from above, 5-8 over them at z = 1.1); 11 (0,0,0), 12 (2,0,0), 13 (1,0,0), 14 (0,1,0);
// 15 (1.9, 0.1, 0.8); 21-24 the face x = 2 (y, z from -0.1 to 1.1); 31-34 the same face
// moved to x = 2.02.
const char* const kMesh =
    "TASK DIMENSION 3\n"
    "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKGenTestHexa8\"\n"
    "ELEMENT GROUP ID 1 TYPE 1\n"
    "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 2 0 0 4 0 1 0 5 1 1 0 6 2 1 0\n"
    "  7 0 0 1 8 1 0 1 9 2 0 1 10 0 1 1 11 1 1 1 12 2 1 1\n"
    "ELEMENT INCIDENCES NNODES 8 1 1 2 5 4 7 8 11 10 2 2 3 6 5 8 9 12 11\n"
    "MACRO_JOINT COORDINATES 1 -0.1 -0.1 -0.1 2 -0.1 1.1 -0.1 3 1.1 1.1 -0.1 4 1.1 -0.1 -0.1\n"
    "  5 -0.1 -0.1 1.1 6 -0.1 1.1 1.1 7 1.1 1.1 1.1 8 1.1 -0.1 1.1\n"
    "  11 0 0 0 12 2 0 0 13 1 0 0 14 0 1 0 15 1.9 0.1 0.8\n"
    "  21 2 -0.1 -0.1 22 2 1.1 -0.1 23 2 1.1 1.1 24 2 -0.1 1.1\n"
    "  31 2.02 -0.1 -0.1 32 2.02 1.1 -0.1 33 2.02 1.1 1.1 34 2.02 -0.1 1.1\n"
    "SELECTION \"G\" LIST 1 1\n"
    "SELECTION \"E\" LIST 2 1\n"
    "SELECTION \"N\" LIST 9 3 1\n";

// The expected list is flat and its stride depends on the mode. Without a group it holds node ids;
// with a group it holds pairs of group and element; with ENODES it holds triples of group, element
// and local node. So 1, 2, 6 under ENODES means the sixth node of element 2, which is node 9.
// GNODES gives plain node ids again, and a node shared by both elements appears twice.
struct Case {
  const char* what;
  const char* clauses;
  std::vector<int> expected;
};

// Expected lists worked out by hand from the mesh above.
const Case kCases[] = {
    {"box: the nodes with x 0 or 1", "BOX 1 2 3 4 5 6 7 8 EXECUTE", {1, 2, 4, 5, 7, 8, 10, 11}},
    {"box in the other turning: the same nodes", "BOX 2 1 4 3 6 5 8 7 EXECUTE", {1, 2, 4, 5, 7, 8, 10, 11}},
    {"box over the elements of group 1: element 1 only", "GROUP 1 BOX 1 2 3 4 5 6 7 8 EXECUTE", {1, 1}},
    {"box in the other turning over the elements: the same element", "GROUP 1 BOX 2 1 4 3 6 5 8 7 EXECUTE", {1, 1}},
    {"only a group list: its groups are visited from the first", "SOURCE_GROUP_SELECTION \"G\" BOX 1 2 3 4 5 6 7 8 EXECUTE",
     {1, 1}},
    {"group and element lists in parallel", "SOURCE_GROUP_SELECTION \"G\" SOURCE_ELEMENT_SELECTION \"E\" "
                                            "DISTANCE 5 FROM POINT 11 EXECUTE",
     {1, 2, 1, 1}},
    {"line along the edge y = z = 0", "DISTANCE 0.01 FROM LINE 11 12 EXECUTE", {1, 2, 3}},
    {"line inside the segment from 11 to 13", "INSIDE DISTANCE 0.01 FROM LINE 11 13 EXECUTE", {1, 2}},
    {"line: the global nodes of each element", "GROUP 1 GNODES DISTANCE 0.01 FROM LINE MACRO NODES 11 12 EXECUTE",
     {1, 2, 2, 3}},
    {"plane band z = 0", "DISTANCE 0.01 FROM PLANE 11 12 14 EXECUTE", {1, 2, 3, 4, 5, 6}},
    {"plane band: element nodes", "GROUP 1 ENODES DISTANCE 0.01 FROM PLANE 11 12 14 EXECUTE",
     {1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 4, 1, 2, 1, 1, 2, 2, 1, 2, 3, 1, 2, 4}},
    {"four-corner region on the face x = 2", "BOX 21 22 23 24 EXECUTE", {3, 6, 9, 12}},
    {"four-corner region on x = 2 clockwise, element nodes", "GROUP 1 ENODES BOX 24 23 22 21 EXECUTE",
     {1, 2, 2, 1, 2, 3, 1, 2, 6, 1, 2, 7}},
    // The band's half-width is a distance: nodes 0.02 off the region's plane stay out of
    // a band of 0.01 (the unit normal, not the corner-sized one, measures it).
    {"band of 0.01 about a region 0.02 off the nodes", "DISTANCE 0.01 FROM POINT 11 GENERATE BOX 31 32 33 34 EXECUTE",
     {}},
    {"band of 0.03 about the same region", "DISTANCE 0.03 FROM POINT 11 GENERATE BOX 31 32 33 34 EXECUTE",
     {3, 6, 9, 12}},
    {"point: nodes within 1.01 of the origin", "DISTANCE 1.01 FROM POINT 11 EXECUTE", {1, 2, 4, 7}},
    {"point: a source node list restricts the nodes", "SOURCE_NODE_SELECTION \"N\" DISTANCE 2.5 FROM POINT 11 EXECUTE",
     {9, 3, 1}},
    {"distance 0 is the nearest node", "DISTANCE 0 FROM POINT 15 EXECUTE", {9}},
    {"nearest node", "NEAREST MACRO NODE 15 EXECUTE", {9}},
    {"nearest element by the mean squared distance of its nodes", "GROUP 1 NEAREST 15 EXECUTE", {1, 2}},
    {"nearest element node", "GROUP 1 ENODES NEAREST 15 EXECUTE", {1, 2, 6}},
    // Keys x - z: 7 and 10 (-1), then 1 8 4 11 (0), then 2 5 (1), in the exchange order.
    {"sorted by x - z", "BOX 1 2 3 4 5 6 7 8 EXECUTE SORT -Z +X", {7, 10, 1, 8, 4, 11, 2, 5}},
    {"DISTANCE drops a following EXECUTE", "DISTANCE 1.01 FROM POINT 11 EXECUTE DISTANCE 5 EXECUTE", {1, 2, 4, 7}},
    {"SORT followed by EXECUTE sorts nothing and drops it", "BOX 1 2 3 4 5 6 7 8 EXECUTE SORT EXECUTE",
     {1, 2, 4, 5, 7, 8, 10, 11}},
};

// Order matters in these comparisons, not just membership. Source lists "G" (1 1) and "E" (2 1)
// are paired by position, giving (1, 2) then (1, 1), and node list "N" keeps its order 9 3 1
// because all three nodes lie within 2.5 of the origin (node 9 at about 2.24). For the nearest
// node, macro joint 15 is 0.01 + 0.01 + 0.04 = 0.06 in squared distance from node 9, less than
// from any other node.
TEST_F(SelectionGenerateTest, ShapesMakeTheirLists) {
  for (const Case& c : kCases) {
    // A new model per case is needed because the mesh text is read again each time and the
    // selection "S" of the case before would still be there with its clauses.
    fresh_model();
    const auto r = run(std::string(kMesh) + "SELECTION \"S\" GENERATE " + c.clauses + "\n");
    ASSERT_EQ(r.number, -1) << c.what << ": " << r.text;
    EXPECT_EQ(ids("S"), c.expected) << c.what;
    // This also holds for the row that expects no ids: a shape that catches nothing still leaves
    // an output attribute for its list.
    EXPECT_GE(attr("SELECTION_IDS_S"), 1) << c.what;
  }
}

// The first command has no EXECUTE and only stores clauses; the second has nothing but EXECUTE.
// The list can come out right only if the second command finds the record by name and keeps the
// group, mode, distance and line already in it.
TEST_F(SelectionGenerateTest, ARepeatedGenerateReadsIntoTheSameRecord) {
  ASSERT_EQ(run(std::string(kMesh) + "SELECTION \"s\" GENERATE GROUP 1 GNODES INSIDE DISTANCE 0.01 FROM LINE 11 13\n"
                                     "SELECTION \"s\" GENERATE EXECUTE\n")
                .number,
            -1);
  ASSERT_EQ(generator().selections.GetSize(), 1);
  const ZKSelection& s = generator().selections(1);
  // GNODES is stored as 3 here, whereas IPS is stored as 1 in the archive test. These numbers are
  // written to the archive, so renumbering them would change the meaning of stored selections.
  EXPECT_EQ(s.location_kind, 3);
  EXPECT_EQ(s.inside_only, 1);
  EXPECT_GE(s.list_index, 1);
  // Element 1 has nodes 1 and 2 on the segment, element 2 node 2.
  EXPECT_EQ(ids("s"), std::vector<int>({1, 2, 2}));
  // The list name is exact: "S" is another selection.
  EXPECT_TRUE(ids("S").empty());
}

// Covers the other way to a list: the definition is read, left pending, and turned into ids by the
// load step. Within 1.01 of the origin lie node 1 itself and nodes 2, 4 and 7 at distance 1; node
// 5, at about 1.41, stays out.
TEST_F(SelectionGenerateTest, AListNotMadeByExecuteWaitsForTheNextLoadStep) {
  ASSERT_EQ(run(std::string(kMesh) + "SELECTION \"s\" GENERATE DISTANCE 1.01 FROM POINT 11\n").number, -1);
  EXPECT_TRUE(ids("s").empty());
  // A negative index marks a definition whose list is still to be made. Once the list exists the
  // index is 1 or more, and delete_contents sets it to 0.
  EXPECT_LT(generator().selections(1).list_index, 0);
  generator().execute_model_load_step(nullptr, 2, nullptr, nullptr);
  EXPECT_EQ(ids("s"), std::vector<int>({1, 2, 4, 7}));
  EXPECT_GE(generator().selections(1).list_index, 1);
}

struct ErrorCase {
  const char* what;
  const char* text;
  int number;
};

// The 501 rows fail while the clauses are read, so several of them need no EXECUTE. The 303 and
// 306 rows have clauses that read well and fail only when the list is made, which is why each of
// them ends in EXECUTE. Macro joints 11, 12 and 13 all lie on the x axis, so they span no plane,
// and a line from 11 to 11 has no direction.
const ErrorCase kErrors[] = {
    {"BOX with five ids", "SELECTION \"S\" GENERATE BOX 1 2 3 4 5 EXECUTE", 501},
    {"negative distance", "SELECTION \"S\" GENERATE DISTANCE -1 FROM POINT 11", 501},
    {"distance without a number", "SELECTION \"S\" GENERATE DISTANCE FROM POINT 11", 501},
    {"LINE without its second id", "SELECTION \"S\" GENERATE DISTANCE 1 FROM LINE 11 EXECUTE", 501},
    {"GROUP without an id", "SELECTION \"S\" GENERATE GROUP BOX", 501},
    {"a source list that does not exist", "SELECTION \"S\" GENERATE SOURCE_NODE_SELECTION \"none\"", 501},
    {"a source name that is not quoted", "SELECTION \"S\" GENERATE SOURCE_ELEMENT_SELECTION E", 501},
    {"a distance of exactly 1e-10 is neither point nor nearest",
     "SELECTION \"S\" GENERATE DISTANCE 1e-10 FROM POINT 11 EXECUTE", 303},
    {"a degenerate line", "SELECTION \"S\" GENERATE DISTANCE 1 FROM LINE 11 11 EXECUTE", 303},
    {"a degenerate plane", "SELECTION \"S\" GENERATE DISTANCE 1 FROM PLANE 11 12 13 EXECUTE", 303},
    {"a macro node that does not exist", "SELECTION \"S\" GENERATE NEAREST 99 EXECUTE", 306},
};

TEST_F(SelectionGenerateTest, ErrorsOfTheClausesAndShapes) {
  for (const ErrorCase& c : kErrors) {
    // The case before ended in an error part way through its command, so its model and its record
    // for "S" are thrown away before the mesh is read again.
    fresh_model();
    const auto r = run(std::string(kMesh) + c.text + "\n");
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
  }
}

// In two dimensions the two refusals come at different moments: PLANE is rejected by the reader,
// while a BOX with eight corners is accepted as a definition and fails only once its list is asked
// for.
TEST_F(SelectionGenerateTest, PlaneIsRefusedAndEightCornersAreLeftToTheListIn2D) {
  const std::string mesh =
      "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 1 1 4 0 1\n"
      "MACRO_JOINT COORDINATES 1 -1 -1 2 2 -1 3 2 2 4 -1 2\n";
  EXPECT_EQ(run(mesh + "SELECTION \"S\" GENERATE DISTANCE 1 FROM PLANE 1 2 3\n").number, 501);
  fresh_model();
  EXPECT_EQ(run(mesh + "SELECTION \"S\" GENERATE BOX 1 2 3 4 1 2 3 4 ;\n").number, -1);
  // Works on the record left by the run just above, so no fresh_model() may come between them. The
  // eight corners stored there give 303 here.
  EXPECT_EQ(run("SELECTION \"S\" GENERATE EXECUTE\n").number, 303);
  fresh_model();
  // Clockwise corners select the same nodes as counter-clockwise ones.
  ASSERT_EQ(run(mesh + "SELECTION \"A\" GENERATE BOX 1 2 3 4 EXECUTE SELECTION \"B\" GENERATE BOX 4 3 2 1 EXECUTE\n"
                       "SELECTION \"L\" GENERATE DISTANCE 0.5 FROM LINE 1 2 EXECUTE\n")
                .number,
            -1);
  EXPECT_EQ(ids("A"), std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(ids("B"), std::vector<int>({1, 2, 3, 4}));
  EXPECT_TRUE(ids("L").empty());  // the line y = -1 is 1 away from the nearest nodes
}

// After the call the selection must be as good as empty: no list in the model, no group, no macro
// nodes and index 0. The second call checks that a selection without a list can be emptied again.
TEST_F(SelectionGenerateTest, DeleteContentsRemovesTheListAndEmptiesTheShape) {
  ASSERT_EQ(run(std::string(kMesh) + "SELECTION \"s\" GENERATE GROUP 1 BOX 1 2 3 4 5 6 7 8 EXECUTE\n").number, -1);
  ZKSelection& s = generator().selections(1);
  s.delete_contents();
  // The extra parentheses are needed because the comma in the template arguments would otherwise
  // split the expression into two macro arguments.
  EXPECT_TRUE((list<AB_UM<int, int>>("s") == nullptr));
  EXPECT_EQ(s.list_index, 0);
  EXPECT_EQ(static_cast<int>(s.group_from), 0);
  EXPECT_EQ(s.macro_node_ids.GetSize(), 0);
  s.delete_contents();  // nothing left to remove
  EXPECT_EQ(s.list_index, 0);
}

// The definition uses nearly every clause at once so that a field skipped or read out of order
// shows up as a wrong value. It has no EXECUTE, so the index that makes the round trip is the one
// of a list not yet made.
TEST_F(SelectionGenerateTest, ArchiveKeepsEveryFieldAndOlderSchemasGetDefaults) {
  ASSERT_EQ(run(std::string(kMesh) + "SELECTION \"s\" GENERATE GROUP 1 GROUP_TO 1 IPS INSIDE "
                                     "SOURCE_NODE_SELECTION \"N\" SOURCE_GROUP_SELECTION \"G\" "
                                     "SOURCE_ELEMENT_SELECTION \"E\" DISTANCE 0.5 FROM LINE 11 12\n")
                .number,
            -1);
  ZKSelection& s = generator().selections(1);
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { s.Serialize(ar); });
  ZKSelection loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_STREQ(loaded.name.GetString(), "s");
  EXPECT_DOUBLE_EQ(loaded.distance, 0.5);
  EXPECT_EQ(loaded.group_from.get_ref_id(), 1);
  EXPECT_EQ(loaded.group_to.get_ref_id(), 1);
  EXPECT_STREQ(loaded.source_node_selection.GetString(), "N");
  EXPECT_STREQ(loaded.source_group_selection.GetString(), "G");
  EXPECT_STREQ(loaded.source_element_selection.GetString(), "E");
  EXPECT_EQ(loaded.location_kind, 1);
  EXPECT_EQ(loaded.inside_only, 1);
  EXPECT_EQ(loaded.list_index, s.list_index);
  ASSERT_EQ(loaded.macro_node_ids.GetSize(), 2);
  EXPECT_EQ(loaded.macro_node_ids(2).get_ref_id(), 12);

  // Schema 1: name, distance, group_from, list_index, macro node ids.
  const zk_test::Bytes old = zk_test::store_bytes([&](CArchive& ar) {
    // An archive of schema 1 is written by hand: the base part first, then the old fields in their
    // old order. The schema number belongs to the class and not to the object, so it is lowered
    // only around the base call and put back at once; otherwise later writes of any ZKSelection in
    // the process would carry schema 1.
    CRuntimeClass* record = ZKSelection::GetThisClass();
    const UINT kept = record->m_wSchema;
    record->m_wSchema = 1;
    s.ZKObject::Serialize(ar);
    record->m_wSchema = kept;
    ar << s.name << s.distance;
    s.group_from.Serialize(ar);
    // The value 7 differs from the index of s, so finding it after loading proves that it came
    // from the archive. The cast fixes the width written to four bytes.
    ar << int32_t(7);
    s.macro_node_ids.Serialize(ar);
  });
  ZKSelection older;
  // These fields are not in a schema 1 archive. They are given other values first so that the
  // checks below show loading resets them, not merely that a new object starts out with defaults.
  older.location_kind = 2;
  older.inside_only = 1;
  older.source_node_selection = "x";
  zk_test::load_bytes(old, [&](CArchive& ar) { older.Serialize(ar); });
  EXPECT_STREQ(older.name.GetString(), "s");
  EXPECT_EQ(older.list_index, 7);
  EXPECT_EQ(older.location_kind, 0);
  EXPECT_EQ(older.inside_only, 0);
  EXPECT_TRUE(older.source_node_selection.IsEmpty());
  EXPECT_EQ(static_cast<int>(older.group_to), 0);
  EXPECT_EQ(older.macro_node_ids.GetSize(), 2);
}

// Two definitions are shown, one with a group and a line and one with neither, so that items with
// a value and items without one are both met.
TEST_F(SelectionGenerateTest, TheDefinitionsAreShownByTheirDataAttribute) {
  ASSERT_EQ(run(std::string(kMesh) + "SELECTION \"s\" GENERATE GROUP 1 DISTANCE 0.5 FROM LINE 11 12\n"
                                     "SELECTION \"n\" GENERATE NEAREST 15\n")
                .number,
            -1);
  ZKData_LIST_GEN attr;
  EXPECT_STREQ(attr.label().GetString(), "SELECTION_GEN");
  AB_UM<int, int> at;
  at.AddF(1);
  unsigned status = 0, depth = 0;
  // The pointer must be stored before the description or the items are asked for, since they
  // describe the definition it points to. Moving to another definition takes a new access_data
  // call, as done below for position 2.
  attr.data_ptr = attr.access_data(at, status, depth);
  ASSERT_EQ(status, static_cast<unsigned>(ZK_DATA_FOUND));
  EXPECT_STREQ(attr.description().GetString(), "Entity template: s ");
  // Five fixed items (name, kind, first group, last group, distance) are followed by one per macro
  // node, so a line with two nodes makes 5 + 2 = 7. The pointers are untyped and each cast has to
  // match its item: CString, character text, int or double.
  ASSERT_EQ(attr.number_of_items(), 7);
  EXPECT_STREQ(attr.item_label(1).GetString(), "Name         ");
  EXPECT_STREQ(static_cast<CString*>(attr.item_ptr(1))->GetString(), "s");
  EXPECT_STREQ(static_cast<const char*>(attr.item_ptr(2)), "Elements");
  EXPECT_EQ(*static_cast<int*>(attr.item_ptr(3)), 1);
  EXPECT_TRUE(attr.item_ptr(4) == nullptr);  // no GROUP_TO
  EXPECT_DOUBLE_EQ(*static_cast<double*>(attr.item_ptr(5)), 0.5);
  EXPECT_STREQ(attr.item_label(7).GetString(), "MN2");
  EXPECT_EQ(*static_cast<int*>(attr.item_ptr(7)), 12);
  at(1) = 2;
  attr.data_ptr = attr.access_data(at, status, depth);
  ASSERT_EQ(status, static_cast<unsigned>(ZK_DATA_FOUND));
  EXPECT_STREQ(static_cast<const char*>(attr.item_ptr(2)), "Nodes");
  EXPECT_TRUE(attr.item_ptr(5) == nullptr);  // a nearest selection shows no distance
  // Only two selections exist, so position 3 is one past the end and must be reported through the
  // status.
  at(1) = 3;
  attr.access_data(at, status, depth);
  EXPECT_EQ(status, static_cast<unsigned>(ZK_NO_LOCATION));
}

}  // namespace
