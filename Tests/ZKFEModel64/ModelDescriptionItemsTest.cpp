// The model description items: task texts, entity counts, the solution settings in
// words and the smart-ids map states, read through the model's register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKOutputRegister/ZKModelDataItems.h"

namespace {

// Runs input text into a model, then reads the description items through the model's output
// register and compares them with expected words and numbers. Each test looks an item up once by
// label and location, calls at() to have it read the model, and then fetches its values. A change
// to a model field shows only after the next at(), so every group of changes below is followed by
// one. Values come back as untyped pointers, so the reading helper has to match the type the item
// stores.
class ModelDescriptionTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
  }
  // The register's ids start at 1, so a smaller result means the label and location pair was not
  // found. The returned reference stays in use across later at() calls, so one lookup serves a
  // whole test.
  ZKDataAttr& item(const char* label, const char* location) {
    const int id = model->output_register.find_data_attr(label, location, -1, 0);
    EXPECT_GE(id, 1) << label;
    return *static_cast<ZKDataAttr*>(model->output_register(id));
  }
  // The GLOBAL items take an empty location, while SMART_IDS_MAP_INFO takes one number that picks
  // the map. The returned status tells found, no data and no location apart; the depth is not used
  // here.
  unsigned at(ZKDataAttr& a, std::vector<int> location) {
    AB_UM<int, int> ids;
    for (int k : location) ids.Add(k);
    unsigned depth = 0;
    return a.set_location(ids, depth);
  }
  // Items count from 1 but the vector from 0, so t[8] is item 9 and its label is item_label(9).
  // The cast is unchecked: use this only where every value of the item is a CString.
  std::vector<std::string> texts(ZKDataAttr& a) {
    std::vector<std::string> out;
    for (int i = 1; i <= a.number_of_items(); ++i)
      out.emplace_back(static_cast<const CString*>(a.item_ptr(i))->GetString());
    return out;
  }
  // For items made of int values alone. CONVERGENCE_CRITERIA mixes double and int, so its test
  // reads single items instead.
  std::vector<int> ints(ZKDataAttr& a) {
    std::vector<int> out;
    for (int i = 1; i <= a.number_of_items(); ++i) out.push_back(*static_cast<const int*>(a.item_ptr(i)));
    return out;
  }
};

TEST_F(ModelDescriptionTest, TaskTextsOfANewModelAndAfterTask) {
  ZKDataAttr& name = item("TASK_NAME", "GLOBAL");
  ASSERT_EQ(at(name, {}), ZK_DATA_FOUND);
  EXPECT_EQ(texts(name), std::vector<std::string>{"Zelto"});
  EXPECT_EQ(std::string(name.description()), "Name");
  ASSERT_EQ(run("TASK NAME \"frame\" TITLE \"two bays\"\n").number, -1);
  ASSERT_EQ(at(name, {}), ZK_DATA_FOUND);
  EXPECT_EQ(texts(name), std::vector<std::string>{"frame"});
  ZKDataAttr& title = item("TASK_TITLE", "GLOBAL");
  ASSERT_EQ(at(title, {}), ZK_DATA_FOUND);
  EXPECT_EQ(texts(title), std::vector<std::string>{"two bays"});
}

TEST_F(ModelDescriptionTest, EntityCountsKeepTheLastDofCount) {
  ASSERT_EQ(run("TASK DIMENSION 2\n"
                "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKTestNodalSpringXY_2D\"\n"
                "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n")
                .number,
            -1);
  // Two active bits on each of three nodes give the 3 * 2 = 6 dofs expected once the matrix has
  // numbered them.
  for (int i = 1; i <= 3; ++i) model->nodes(i).active_dofs = 0x3u;
  // The count is a static member, shared by all models. With no "GlobalStiff" in the heap the item
  // reports this stored 5.
  ZKData_FEMODEL_CHARACTERISTICS::number_of_dofs = 5;  // left by an earlier matrix
  ZKDataAttr& counts = item("FEMODEL_CHARACTERISTICS", "GLOBAL");
  ASSERT_EQ(at(counts, {}), ZK_DATA_FOUND);
  // nodes, groups, types, geometries, materials, dimension, elements, dofs
  EXPECT_EQ(ints(counts), (std::vector<int>{3, 1, 1, 0, 0, 2, 2, 5}));
  EXPECT_EQ(std::string(counts.item_label(8)), "N. DOFs");
  // A numbered "GlobalStiff" gives its count (6 free dofs) and leaves it behind.
  ZKSkyLineMatrix* K = nullptr;
  int where = 0;
  allocate_object_ptr(model->global_data_heap, "GlobalStiff", where, K, -1);
  K->set_matrix_symmetry(1);
  K->set_up_global_dofs_mapping();
  ASSERT_EQ(at(counts, {}), ZK_DATA_FOUND);
  EXPECT_EQ(ints(counts)[7], 6);
  // With the matrix gone the item falls back on the static count, now 6 instead of 5, because the
  // read before stored it.
  model->global_data_heap.RemoveAll();
  ASSERT_EQ(at(counts, {}), ZK_DATA_FOUND);
  EXPECT_EQ(ints(counts)[7], 6);
  // The static outlives this test's model, so it is put back to keep the count from reaching later
  // tests.
  ZKData_FEMODEL_CHARACTERISTICS::number_of_dofs = 0;
}

TEST_F(ModelDescriptionTest, SolutionSettingsInWords) {
  ZKDataAttr& a = item("SOLUTION_CHARACTERISTICS", "GLOBAL");
  model->solution_method = 0;
  ASSERT_EQ(at(a, {}), ZK_DATA_FOUND);
  // Each word is added with a trailing blank, which the expected texts must keep. A static
  // analysis has these eight entries.
  EXPECT_EQ(texts(a), (std::vector<std::string>{"STATIC ", "LINEAR ", "N/A", "N/A", "",
                                                "STANDARD BASICS NODAL STATE ELEMENT STATE ", "0", "1"}));
  // Line search without the Newton-Raphson bit, Sloan once, a deep archive of basics.
  model->solution_method = 4;
  model->arc_length.options = 0x4000 | 0x2000;
  model->optimize_flags = 0x11;
  model->serialize_flags = 0x101;
  ASSERT_EQ(at(a, {}), ZK_DATA_FOUND);
  std::vector<std::string> t = texts(a);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[1], "NONLINEAR LINE_SEARCH INITIAL_MATRIX ");
  EXPECT_EQ(t[2], "TANGENT_PREDICTOR ");
  EXPECT_EQ(t[3], "UPDATE_IP_EACH_ITERATION ");
  EXPECT_EQ(t[4], "SLOAN_ONCE");
  EXPECT_EQ(t[5], "DEEP BASICS ");
  // Dropping the low bit of 0x11 removes "SLOAN" and leaves "_ONCE", so the two parts of the text
  // come from separate bits.
  model->optimize_flags = 0x10;
  // 3 is 1 (Newton-Raphson) plus 2 (arc length); the 4 used above is line search.
  model->solution_method = 3;
  model->arc_length.options = 0x8001;
  ASSERT_EQ(at(a, {}), ZK_DATA_FOUND);
  t = texts(a);
  EXPECT_EQ(t[1], "NONLINEAR NEWTON_RAPHSON ARC_LENGTH TANGENT_MATRIX ");
  EXPECT_EQ(t[2], "SECANT_PREDICTOR ");
  EXPECT_EQ(t[4], "_ONCE");

  // Transient with the Crank-Nicholson scheme: 11 entries, item 9 the same on every read.
  model->analysis_type = 1;
  model->time_integration_scheme = 1;
  // The second pass would show a text that grows or changes when the item is read again without a
  // change in the model.
  for (int read = 0; read < 2; ++read) {
    ASSERT_EQ(at(a, {}), ZK_DATA_FOUND);
    t = texts(a);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t[0], "TRANSIENT ");
    EXPECT_EQ(t[8], "CRANK_NICHOLSON ");
    EXPECT_EQ(t[9], "0.81");
  }
  EXPECT_EQ(std::string(a.item_label(10)), "Theta factor   ");
  // Without a scheme: the Newmark and Hughes factors.
  model->time_integration_scheme = 0;
  ASSERT_EQ(at(a, {}), ZK_DATA_FOUND);
  t = texts(a);
  // The eight common entries, the scheme name and six factors make 15, so label 16 below is one
  // past the end and answers "Unknown".
  ASSERT_EQ(t.size(), 15u);
  EXPECT_EQ(t[8], "NEWMARK/HUGHES");
  EXPECT_EQ((std::vector<std::string>(t.begin() + 9, t.end())),
            (std::vector<std::string>{"0.35", "0.6", "-0.05", "1.4", "0", "0"}));
  EXPECT_EQ(std::string(a.item_label(10)), "Newmark Beta factor");
  EXPECT_EQ(std::string(a.item_label(16)), "Unknown");
}

TEST_F(ModelDescriptionTest, SmartIdsMapsByNumber) {
  ASSERT_EQ(run("TASK DIMENSION 2\n"
                "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKTestNodalSpringXY_2D\"\n"
                "ELEMENT GROUP 4 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n")
                .number,
            -1);
  // The cast to the concrete class gives access to texts(), which is compared even when the status
  // is not found. A different class would throw and fail the test.
  auto& a = dynamic_cast<ZKData_SMART_IDS_MAP_INFO&>(item("SMART_IDS_MAP_INFO", "OUTPUT_DATA"));
  struct Case {
    int k;
    unsigned status;
    const char* name;
    const char* maxid;
  };
  // No reference ids were generated: every counter holds its start, 1000000.
  const Case cases[] = {
      {12, ZK_DATA_FOUND, "nodes_smart_ids_map", "1000000"},
      {13, ZK_DATA_FOUND, "element_groups_smart_ids_map", "1000000"},
      {21, ZK_DATA_FOUND, "elements_smart_ids_map for group 4", "1000000"},
      // The generator is loaded on demand: its macro-node and macro-element maps.
      {1, ZK_DATA_FOUND, "macro_nodes_smart_ids_map", "1000000"},
      {2, ZK_DATA_FOUND, "macro_elements_smart_ids_map", "1000000"},
      {3, ZK_NO_DATA, "", "---"},
      {20, ZK_NO_DATA, "", "---"},
      {22, ZK_NO_LOCATION, "", "---"},
      {0, ZK_NO_LOCATION, "", "---"},
  };
  // One item object serves all cases in turn, so a case without data that follows a found one also
  // shows that the earlier name and maxid were cleared. With one group 21 is the last location: 22
  // and 0 lie outside the range, while 3 and 20 lie inside it but have no map.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(at(a, {c.k}), c.status);
    EXPECT_EQ(std::string(a.texts(1).GetString()), c.name);
    EXPECT_EQ(std::string(a.texts(2).GetString()), c.maxid);
  }
  EXPECT_EQ(std::string(a.item_label(2)), "maxid");
}

TEST_F(ModelDescriptionTest, SolverParametersFollowTheSolutionMethod) {
  ZKDataAttr& criteria = item("CONVERGENCE_CRITERIA", "GLOBAL");
  ASSERT_EQ(at(criteria, {}), ZK_DATA_FOUND);
  EXPECT_EQ(criteria.number_of_items(), 16);
  EXPECT_EQ(criteria.item_type(16), 3);
  EXPECT_EQ(*static_cast<const int*>(criteria.item_ptr(16)), 10);  // the default iteration limit
  EXPECT_EQ(*static_cast<const double*>(criteria.item_ptr(6)), 10.0);
  EXPECT_EQ(std::string(criteria.item_units(4)), "m");
  EXPECT_EQ(std::string(criteria.item_units(5)), "MN");
  EXPECT_EQ(std::string(criteria.item_label(17)), "Unknown");

  ZKDataAttr& arc = item("ARC_LENGTH_PARAMS", "GLOBAL");
  ZKDataAttr& line = item("LINE_SEARCH_PARAMS", "GLOBAL");
  // An item that does not apply still answers ZK_DATA_FOUND, only with zero items, so callers must
  // look at the count as well as the status.
  model->solution_method = 1;  // Newton-Raphson: neither shows items
  ASSERT_EQ(at(arc, {}), ZK_DATA_FOUND);
  EXPECT_EQ(arc.number_of_items(), 0);
  ASSERT_EQ(at(line, {}), ZK_DATA_FOUND);
  EXPECT_EQ(line.number_of_items(), 0);
  // 2 turns on arc length alone, so the line search item stays empty until the 6 (2 + 4) further
  // down.
  model->solution_method = 2;
  model->arc_length.options = 6 | 0x180;
  ASSERT_EQ(at(arc, {}), ZK_DATA_FOUND);
  std::vector<std::string> t = texts(arc);
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[0], "EXPLICIT_ORTHOGONAL ");
  EXPECT_EQ(t[1], "ARC_LENGTH_USE_PREVIOUS_STEP_LENGTH ");
  EXPECT_EQ(t[5], "ARC_LENGTH_VARIABLE_PROGRESSIVE ");
  EXPECT_EQ(t[6], "5");
  EXPECT_EQ(t[7], "0.2");
  EXPECT_EQ(t[9], "All model dofs");
  EXPECT_EQ(std::string(arc.item_units(8)), "MN/m");
  ASSERT_EQ(at(line, {}), ZK_DATA_FOUND);
  EXPECT_EQ(line.number_of_items(), 0);
  model->solution_method = 6;
  // The line search settings are read from the arc length options too, so this assignment also
  // replaces the bits set for the arc length part.
  model->arc_length.options = 0x800;  // limit eta
  ASSERT_EQ(at(line, {}), ZK_DATA_FOUND);
  t = texts(line);
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0], "");
  EXPECT_EQ(t[1], "3");
  EXPECT_EQ(t[2], "ON");
  EXPECT_EQ(t[3], "0.1");
  EXPECT_EQ(t[6], "0.8");
  EXPECT_EQ(std::string(line.item_units(7)), "MN*m");
}

}  // namespace
