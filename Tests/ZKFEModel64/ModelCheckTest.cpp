// The model check: the analysis GUID, containers against their maps, node ids and the
// extents, empty pointer slots and objects out of place.
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "ModelTestFixture.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMaterial/ZKMaterial.h"

namespace {

class CheckTest : public FEModelTest {
 protected:
  std::unique_ptr<ZKFEModel> model;

  void SetUp() override { model = model_with_switches({}); }
  void TearDown() override {
    model.reset();
    FEModelTest::TearDown();
  }

  // Nodes of the given reference ids and coordinates, with their per-node vectors.
  void add_nodes(const std::vector<std::pair<int, std::vector<double>>>& nodes) {
    for (const auto& [ref, xyz] : nodes) {
      SId<int, int, ZKNode> s;
      s.set_ref_id(ref, -1);
      ZKNode& n = model->nodes(static_cast<int>(s));
      n.node_id.data_available();
      n.coords.SetSize(static_cast<int>(xyz.size()), 1);
      for (size_t k = 0; k < xyz.size(); ++k) n.coords(static_cast<int>(k) + 1) = xyz[k];
    }
    model->global_forces.SetSize(model->nodes.GetSize(), -1);
    model->global_external_loads.SetSize(model->nodes.GetSize(), -1);
  }
  void move_node(int position, const std::vector<double>& xyz) {
    for (size_t k = 0; k < xyz.size(); ++k) model->nodes(position).coords(static_cast<int>(k) + 1) = xyz[k];
  }
  RaisedError check() {
    return raised([&] { model->check(); });
  }
};

bool all_zero(const std::array<unsigned char, 16>& g) {
  for (unsigned char b : g)
    if (b != 0) return false;
  return true;
}

TEST_F(CheckTest, EmptyModelPassesAndGetsAGuidOnce) {
  ASSERT_TRUE(all_zero(model->analysis_guid));
  EXPECT_EQ(check().number, -1);
  EXPECT_FALSE(all_zero(model->analysis_guid));
  EXPECT_EQ(FE_Model_Ptr.get(), model.get());
  const auto first = model->analysis_guid;
  EXPECT_EQ(check().number, -1);
  EXPECT_EQ(model->analysis_guid, first);
  // A GUID already given (as by an archive) is kept.
  std::array<unsigned char, 16> restored{};
  restored[15] = 1;
  model->analysis_guid = restored;
  EXPECT_EQ(check().number, -1);
  EXPECT_EQ(model->analysis_guid, restored);
}

// Containers grown past their maps; the first mismatching pair in the check's order is
// named.
TEST_F(CheckTest, ContainerAgainstItsMap) {
  struct Case {
    const char* name;
    std::function<void(ZKFEModel&)> grow;
    const char* argument;
  } cases[] = {
      {"nodes", [](ZKFEModel& m) { m.nodes.SetSize(1, -1); }, "global nodes"},
      {"element types", [](ZKFEModel& m) { m.element_types.SetSize(1, -1); }, "element types"},
      {"geometries, though later pairs differ too",
       [](ZKFEModel& m) {
         m.functions.SetSize(1, -1);
         m.materials.SetSize(2, -1);
         m.geometries.SetSize(1, -1);
       },
       "element geometries"},
      {"load cases", [](ZKFEModel& m) { m.load_cases.SetSize(1, -1); }, "load cases"},
      {"steps", [](ZKFEModel& m) { m.steps.SetSize(1, -1); }, "load steps"},
      {"materials", [](ZKFEModel& m) { m.materials.SetSize(1, -1); }, "materials"},
      {"functions", [](ZKFEModel& m) { m.functions.SetSize(1, -1); }, "functions"},
      {"element groups before the rest",
       [](ZKFEModel& m) {
         m.nodes.SetSize(1, -1);
         m.element_groups.SetSize(1, -1);
       },
       "element groups"},
  };
  for (const Case& c : cases) {
    model = model_with_switches({});
    c.grow(*model);
    const RaisedError r = check();
    EXPECT_EQ(r.number, 310) << c.name;
    EXPECT_EQ(r.module, "ZKFEModel") << c.name;
    EXPECT_EQ(r.text.rfind(std::string("ZKFEModelExc: Invalid mapping of data: ") + c.argument + "\n", 0), 0u)
        << c.name << ": " << r.text;
  }
}

// Extents of the present coordinates: moved nodes do not leave the old extremes behind.
TEST_F(CheckTest, ExtentsAreRecomputedFromThePresentNodes) {
  model->dimension = 2;
  add_nodes({{1, {1, 2}}, {2, {4, -3}}});
  ASSERT_EQ(check().number, -1);
  EXPECT_DOUBLE_EQ(model->min_x, 1);
  EXPECT_DOUBLE_EQ(model->max_x, 4);
  EXPECT_DOUBLE_EQ(model->min_y, -3);
  EXPECT_DOUBLE_EQ(model->max_y, 2);
  EXPECT_DOUBLE_EQ(model->max_extent, 5);  // y range
  move_node(2, {2, 0});
  ASSERT_EQ(check().number, -1);
  EXPECT_DOUBLE_EQ(model->max_x, 2);
  EXPECT_DOUBLE_EQ(model->min_y, 0);
  EXPECT_DOUBLE_EQ(model->max_extent, 2);  // x range 1, y range 2
  // A 2D model leaves z alone; the negligible size follows the present extents.
  EXPECT_DOUBLE_EQ(model->min_z, 1e20);
  EXPECT_NEAR(model->get_negligible_absolute_size_error(0.0), 1e-5, 1e-18);
}

TEST_F(CheckTest, ExtentsIn3D) {
  model->dimension = 3;
  add_nodes({{1, {0, 0, -6}}, {2, {1, 2, 3}}});
  ASSERT_EQ(check().number, -1);
  EXPECT_DOUBLE_EQ(model->min_z, -6);
  EXPECT_DOUBLE_EQ(model->max_z, 3);
  EXPECT_DOUBLE_EQ(model->max_extent, 9);
}

// Nodes whose internal ids are swapped are listed by their user ids, in node order.
TEST_F(CheckTest, NodesOutOfPlace) {
  model->dimension = 2;
  add_nodes({{11, {0, 0}}, {12, {1, 0}}, {13, {2, 0}}});
  int* first = model->nodes(1).node_id.get_data_id_ptr();
  int* second = model->nodes(2).node_id.get_data_id_ptr();
  *first = 2, *second = 1;
  const RaisedError r = check();
  *first = 1, *second = 2;  // put back before the nodes leave their map
  EXPECT_EQ(r.number, 301);
  EXPECT_EQ(r.text.rfind("ZKFEModelExc: Invalid node_id(s):  12 11 specified, in  \n", 0), 0u) << r.text;
}

// Nodes made through their smart ids bring their reference node and per-node vectors.
TEST_F(CheckTest, NodesKeepTheirParallelArrays) {
  model->dimension = 2;
  for (int ref : {4, 2, 9}) {
    SId<int, int, ZKNode> s;
    s.set_ref_id(ref, -1);
    model->nodes(static_cast<int>(s)).node_id.data_available();
  }
  EXPECT_EQ(model->reference_nodes.GetSize(), 3);
  EXPECT_EQ(model->global_forces.GetSize(), 3);
  EXPECT_EQ(model->global_external_loads.GetSize(), 3);
  EXPECT_EQ(check().number, -1);
}

// Groups out of place are listed together after the loop; no group check runs for them.
TEST_F(CheckTest, GroupsOutOfPlace) {
  for (int ref : {3, 8}) {
    SId<int, int, ZKElementGroup> s;
    s.set_ref_id(ref, -1);
    model->element_groups(static_cast<int>(s)).group_id.data_available();
  }
  int* first = model->element_groups(1).group_id.get_data_id_ptr();
  int* second = model->element_groups(2).group_id.get_data_id_ptr();
  *first = 2, *second = 1;
  const RaisedError r = check();
  *first = 1, *second = 2;
  EXPECT_EQ(r.number, 301);
  EXPECT_EQ(r.text.rfind("ZKFEModelExc: Invalid group_id(s):  8 3 specified, in  \n", 0), 0u) << r.text;
}

TEST_F(CheckTest, PerNodeVectorsFollowTheNodes) {
  model->dimension = 2;
  add_nodes({{1, {0, 0}}, {2, {1, 0}}});
  model->global_forces.SetSize(1, -1);
  RaisedError r = check();
  EXPECT_EQ(r.number, 310);
  EXPECT_NE(r.text.find("Invalid mapping of data: model global forces"), std::string::npos) << r.text;
  model->global_forces.SetSize(2, -1);
  model->global_external_loads.SetSize(3, -1);
  r = check();
  EXPECT_EQ(r.number, 310);
  EXPECT_NE(r.text.find("Invalid mapping of data: model global external loads"), std::string::npos) << r.text;
}

// An object whose own id is not its position (here one still marked not available) is
// named by its user id and its label.
TEST_F(CheckTest, ObjectOutOfPlace) {
  SId<int, int, ZKMaterial> a;
  a.set_ref_id(5, -1);
  const RaisedError r = check();
  EXPECT_EQ(r.number, 301);
  EXPECT_EQ(r.text.rfind("ZKFEModelExc: Invalid material_id: 5 specified, in material id: 5", 0), 0u) << r.text;
  zk_own_smart_id(*static_cast<ZKMaterial*>(model->materials(1))).data_available();
  EXPECT_EQ(check().number, -1);
}

// An emptied slot keeps its map entry; the object is put back after the check so that it
// leaves its map in order.
TEST_F(CheckTest, EmptyPointerSlots) {
  typedef std::function<void()> Restore;
  struct Case {
    const char* name;
    std::function<Restore(ZKFEModel&)> make;
    std::string message;
  } cases[] = {
      {"element type definition without type",
       [](ZKFEModel&) {
         SId<int, int, ZKElementTypeDef> s;
         s.set_ref_id(5, -1);
         return Restore([] {});
       },
       "Invalid element_type_id: (internal) 1 specified, in FE model::element_type_ptr==NULL"},
      {"geometry",
       [](ZKFEModel& m) {
         SId<int, int, ZKGeometry> s;
         s.set_ref_id(5, -1);
         ZKGeometry* g = m.geometries(1).detach();
         return Restore([&m, g] { m.geometries(1).attach(g); });
       },
       "Invalid geometry_id: (internal) 1 specified, in FE model::geometry_ptr==NULL"},
      {"second material",
       [](ZKFEModel& m) {
         SId<int, int, ZKMaterial> a, b;
         a.set_ref_id(5, -1);
         b.set_ref_id(6, -1);
         zk_own_smart_id(*static_cast<ZKMaterial*>(m.materials(1))).data_available();
         ZKMaterial* x = m.materials(2).detach();
         return Restore([&m, x] { m.materials(2).attach(x); });
       },
       "Invalid material_id: (internal) 2 specified, in FE model::material_ptr==NULL"},
      {"function",
       [](ZKFEModel& m) {
         SId<int, int, ZKFunction> s;
         s.set_ref_id(5, -1);
         ZKFunction* f = m.functions(1).detach();
         return Restore([&m, f] { m.functions(1).attach(f); });
       },
       "Invalid function_id: (internal) 1 specified, in FE model::function_ptr==NULL"},
  };
  for (const Case& c : cases) {
    model = model_with_switches({});
    const Restore restore = c.make(*model);
    const RaisedError r = check();
    restore();
    EXPECT_EQ(r.number, 301) << c.name;
    EXPECT_EQ(r.text.rfind("ZKFEModelExc: " + c.message + "\n", 0), 0u) << c.name << ": " << r.text;
  }
}

}  // namespace
