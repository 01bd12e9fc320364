// A model that goes: its smart ids leave its cells at once. The models that live on
// keep their cells, registries and archive bytes and stay usable; a smart id held
// outside the model that named one of its objects is null afterwards; a copy and its
// source go in either order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelArchiveTestFixture.h"
#include "ZKFEModel/ZKFEModelArchive.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Each cell of a map: its reference id and the values of the smart ids registered in it.
void add_cells(std::vector<std::string>& out, const std::string& name, SIdM<int, int>& map) {
  for (int i = 1; i <= map.GetSize(); ++i) {
    std::string line = name + " " + std::to_string(i) + " ref " + std::to_string(map(i).ref_id) + ":";
    map(i).id_ptrs.for_each([&line](int* p) { line += " " + std::to_string(*p); });
    out.push_back(line);
  }
}

std::vector<std::string> registries(ZKFEModel& m) {
  std::vector<std::string> out;
  add_cells(out, "load case", m.load_cases_smart_ids_map);
  add_cells(out, "step", m.steps_smart_ids_map);
  add_cells(out, "function", m.functions_smart_ids_map);
  add_cells(out, "geometry", m.geometries_smart_ids_map);
  add_cells(out, "node", m.nodes_smart_ids_map);
  add_cells(out, "element type", m.element_types_smart_ids_map);
  add_cells(out, "material", m.materials_smart_ids_map);
  add_cells(out, "group", m.element_groups_smart_ids_map);
  for (int g = 1; g <= m.element_groups.GetSize(); ++g)
    add_cells(out, "group " + std::to_string(g) + " element", m.element_groups(g).elements_map);
  return out;
}

// What a model answers while it is the current one.
struct Picture {
  std::vector<std::string> fields, cells;
  Bytes archive;
  bool operator==(const Picture& o) const { return fields == o.fields && cells == o.cells && archive == o.archive; }
};

Picture picture_of(ZKFEModel& m) {
  Picture p;
  p.fields = model_fields(m);
  p.cells = registries(m);
  zk_store_model_to_memory(m, p.archive);
  return p;
}

class ModelTeardownTest : public ModelArchiveTest {
 protected:
  // A second model with the first one's objects, read from its archive.
  std::unique_ptr<ZKFEModel> restored_from(const Bytes& archive) {
    auto m = fresh_model();
    zk_restore_model_from_memory(*m, archive, CString(path("snapshot").c_str()));
    return m;
  }
  // The first model takes one more joint and one more element through its input.
  Outcome extend() {
    FE_Model_Ptr.set(model.get());
    return run("JOINT COORDINATES 8 3 3\nELEMENT GROUP 6 INCIDENCES NNODES 3 21 4 7 8\n");
  }
};

// Whichever model is current when the second one goes (the second itself, the first,
// none), the first comes out as it was and takes input as before; the smart ids that
// named the second model's node and group from outside are null.
TEST_F(ModelTeardownTest, AModelThatGoesLeavesTheOtherAsItWas) {
  build_model();
  ASSERT_FALSE(HasFatalFailure());
  const Picture before = picture_of(*model);
  ASSERT_FALSE(before.cells.empty());
  enum Current { second_one, first_one, none };
  for (Current current : {second_one, first_one, none}) {
    SCOPED_TRACE(static_cast<int>(current));
    auto second = restored_from(before.archive);
    EXPECT_EQ(model_fields(*second), before.fields);
    FE_Model_Ptr.set(second.get());
    auto node = std::make_unique<SId<int, int, ZKNode>>();
    node->set_ref_id(3, -1);
    auto group = std::make_unique<SId<int, int, ZKElementGroup>>();
    group->set_ref_id(6, -1);
    ASSERT_EQ(std::abs(node->get_data_id_value()), 3);
    ASSERT_EQ(std::abs(group->get_data_id_value()), 2);
    FE_Model_Ptr.set(current == second_one ? second.get() : current == first_one ? model.get() : nullptr);
    second.reset();
    EXPECT_EQ(node->get_data_id_value(), 0);
    EXPECT_EQ(group->get_data_id_value(), 0);
    FE_Model_Ptr.set(model.get());
    node.reset();
    group.reset();
    EXPECT_TRUE(picture_of(*model) == before);
  }
  const Outcome r = extend();
  ASSERT_EQ(r.number, -1) << r.text;
  const Picture extended = picture_of(*model);
  auto again = restored_from(extended.archive);
  EXPECT_EQ(model_fields(*again), extended.fields);
}

// A copy shares the registries of its source (copied cells share theirs): whichever of
// the two goes first nulls the smart ids of the other. Going at once or the long way (a
// cell without object in the model that goes makes it take the long way), it leaves the
// other model answering the same, and taking input alike.
TEST_F(ModelTeardownTest, ACopyOrItsSourceGoesAsTheLongWayWouldLeaveIt) {
  for (bool copy_first : {true, false}) {
    SCOPED_TRACE(copy_first ? "copy first" : "source first");
    std::vector<Picture> left;
    std::vector<int> input;
    for (bool long_way : {false, true}) {
      build_model();
      ASSERT_FALSE(HasFatalFailure());
      model->materials.RemoveAll();  // the base material class is not copied
      const std::vector<std::string> fields = model_fields(*model);
      auto copy = std::make_unique<ZKFEModel>(*model);
      prepare(*copy);
      EXPECT_EQ(model_fields(*copy), fields);
      std::unique_ptr<ZKFEModel>& goes = copy_first ? copy : model;
      int outside = 0;
      FE_Model_Ptr.set(goes.get());
      if (long_way) ASSERT_GT(goes->nodes_smart_ids_map.allocate_id_ptr(1000, &outside), 0);
      goes.reset();
      if (!copy_first) model = std::move(copy);
      FE_Model_Ptr.set(model.get());
      left.push_back(picture_of(*model));
      input.push_back(extend().number);
      left.push_back(picture_of(*model));
      model.reset();
      model = fresh_model();
    }
    EXPECT_TRUE(left[0] == left[2]);
    EXPECT_TRUE(left[1] == left[3]);
    EXPECT_EQ(input[0], input[1]);
  }
}

}  // namespace
