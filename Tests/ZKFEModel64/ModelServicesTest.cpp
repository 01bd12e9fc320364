// The model's smaller services: break points, the model list, the message hook, the
// negligible size, the label, lumped masses and coordinates by node id.
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ModelFixture.h"
#include "ModelTestFixture.h"
#include "Platform/MessageBox.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFEModel/ZKFEModelExc.h"

namespace {

// Message boxes answered by the test, their texts and types kept.
struct Boxes {
  // Static because the hook is a plain function without an object. The values therefore outlast a
  // test, and SetUp has to reset them.
  static inline int answer = zk::platform::id_no;
  static inline std::vector<std::string> texts;
  static inline std::vector<unsigned> types;
  // The return value stands for the button pressed, so a test picks the user's reply by setting
  // answer beforehand.
  static int hook(const char* text, const char*, unsigned type) {
    texts.push_back(text);
    types.push_back(type);
    return answer;
  }
};

class ServicesTest : public FEModelTest {
 protected:
  zk::platform::message_box_hook saved_hook = nullptr;
  // Its address serves as an application pointer that is not null. There is no CWinApp behind it,
  // so it may be compared with null but not used as an object.
  int app_stand_in = 0;
  CWinApp* fake_app() { return reinterpret_cast<CWinApp*>(&app_stand_in); }

  // The records are cleared before the hook is installed, and the hook it replaces is kept for
  // TearDown.
  void SetUp() override {
    Boxes::texts.clear();
    Boxes::types.clear();
    Boxes::answer = zk::platform::id_no;
    saved_hook = zk::platform::set_message_box_hook(&Boxes::hook);
  }
  // This override hides the one in the base, which puts the command line back, so the base has to
  // be called explicitly.
  void TearDown() override {
    zk::platform::set_message_box_hook(saved_hook);
    FEModelTest::TearDown();
  }

  // Nodes of the given reference ids and coordinates, in order.
  static void add_nodes(ZKFEModel& m, const std::vector<std::pair<int, std::vector<double>>>& nodes) {
    for (const auto& [ref, xyz] : nodes) {
      // The number given is a reference id. SId turns it into the index that nodes() takes, so the
      // two need not be equal.
      SId<int, int, ZKNode> s;
      s.set_ref_id(ref, -1);
      ZKNode& n = m.nodes(static_cast<int>(s));
      n.node_id.data_available();
      n.coords.SetSize(static_cast<int>(xyz.size()), 1);
      // Components count from 1 while the vector counts from 0: xyz[0] goes to coords(1).
      for (size_t k = 0; k < xyz.size(); ++k) n.coords(static_cast<int>(k) + 1) = xyz[k];
    }
  }

  // Index of the call (1-based) that raised 344, 0 when none did.
  static int stopping_call(ZKFEModel& m, const std::vector<std::pair<int, CRuntimeClass*>>& calls) {
    for (size_t k = 0; k < calls.size(); ++k) {
      // Every call is wrapped, so a raise ends just that call and its number can be looked at. A
      // number of -1 means that nothing was raised.
      const RaisedError r = raised([&] { m.check_throw_debug_exception(calls[k].first, calls[k].second, "here"); });
      // The first stop ends the loop and later calls are not made. Calls with points 1, 4 and 2
      // against mask 2 return 3.
      if (r.number == 344) return static_cast<int>(k) + 1;
      EXPECT_EQ(r.number, -1);
    }
    return 0;
  }
};

// Without a GUI application the break point is error 344 without a box.
TEST_F(ServicesTest, BreakPointsStopAtTheirHit) {
  CRuntimeClass* model_class = ZKFEModel::GetThisClass();
  CRuntimeClass* node_class = ZKNode::GetThisClass();
  struct Case {
    const char* name;
    // A call matches when its point shares a bit with the mask: mask 3 accepts points 1 and 2,
    // mask 8 accepts none of 1, 2 and 4.
    int mask;
    // Null accepts calls from every module.
    CRuntimeClass* module;
    // Matching calls to let pass before the stop: 2 makes the third match stop. In the case
    // limited to a module, both node calls are skipped, the first model call uses up the 1, and
    // call 4 stops.
    int ignore_hits;
    std::vector<std::pair<int, CRuntimeClass*>> calls;
    int stops_at;
  } cases[] = {
      {"first matching call", 2, nullptr, 0, {{1, model_class}, {4, model_class}, {2, model_class}}, 3},
      {"ignore two hits", 1, nullptr, 2, {{1, node_class}, {1, model_class}, {1, model_class}}, 3},
      {"no common bit", 8, nullptr, 0, {{1, model_class}, {2, model_class}, {4, model_class}}, 0},
      {"mask of several bits", 3, nullptr, 1, {{2, model_class}, {1, node_class}}, 2},
      // Calls of other modules neither stop nor count.
      {"limited to a module", 1, model_class, 1, {{1, node_class}, {1, node_class}, {1, model_class}, {1, model_class}},
       4},
      {"negative ignore hits", 1, nullptr, -3, {{1, model_class}}, 1},
  };
  for (const Case& c : cases) {
    // A new model for each case keeps the settings and hits of one case out of the next.
    auto model = model_with_switches({});
    model->break_mask = c.mask;
    model->break_module = c.module;
    model->break_ignore_hits = c.ignore_hits;
    EXPECT_EQ(stopping_call(*model, c.calls), c.stops_at) << c.name;
    // A negative number acts as 0 and must not stay negative: -3 stops at the first call and is 0
    // or more afterwards.
    EXPECT_GE(model->break_ignore_hits, 0) << c.name;
  }
  EXPECT_TRUE(Boxes::texts.empty());
}

TEST_F(ServicesTest, BreakPointErrorNamesPointModuleAndMessage) {
  auto model = model_with_switches({});
  // 6 is 2 + 4, so points 2 and 4 both match and the mask can stay as it is for the second raise.
  model->break_mask = 6;
  RaisedError r = raised([&] { model->check_throw_debug_exception(2, ZKNode::GetThisClass(), "end of step"); });
  EXPECT_EQ(r.number, 344);
  EXPECT_EQ(r.module, "ZKFEModel");
  // Only the start of the text is compared; what follows it is left open.
  EXPECT_EQ(r.text.rfind("ZKFEModelExc: Break execution at break point: 2, in module Any, message: end of step. \n"
                         "CTRL+Redraw all windows with graphics! ",
                         0),
            0u)
      << r.text;
  // The text names the module the break point is limited to: "Any" while none is set, the class
  // name from here on.
  model->break_module = ZKNode::GetThisClass();
  r = raised([&] { model->check_throw_debug_exception(4, ZKNode::GetThisClass(), "dofs"); });
  EXPECT_NE(r.text.find("break point: 4, in module ZKNode, message: dofs."), std::string::npos) << r.text;
}

// With an application the user is asked (No is the default); "/batch_execute" stops
// without asking.
TEST_F(ServicesTest, BreakPointAsksTheUserUnlessBatch) {
  auto model = model_with_switches({});
  model->set_win_app(fake_app());
  model->break_mask = 1;
  Boxes::answer = zk::platform::id_no;
  // Answering No lets execution go on, so nothing is raised, but the question itself is recorded.
  EXPECT_EQ(raised([&] { model->check_throw_debug_exception(1, nullptr, "start"); }).number, -1);
  ASSERT_EQ(Boxes::texts.size(), 1u);
  EXPECT_EQ(Boxes::texts[0],
            "Break execution at break point: 1, in module: Any, Message: start\nDo you really break the execution?");
  // The low four bits of a message box type hold the set of buttons. The bits under 0x300 number
  // the default button, where 0x100 is the second one, the No of a Yes/No box.
  EXPECT_EQ(Boxes::types[0] & 0xF, zk::platform::mb_yesno);
  EXPECT_EQ(Boxes::types[0] & 0x300, 0x100u);  // No is the default button
  Boxes::answer = zk::platform::id_yes;
  EXPECT_EQ(raised([&] { model->check_throw_debug_exception(1, nullptr, "start"); }).number, 344);
  EXPECT_EQ(Boxes::texts.size(), 2u);

  // Written in mixed case on purpose: the switch has to be recognized whatever its case.
  auto batch = model_with_switches({"/Batch_Execute"});
  batch->set_win_app(fake_app());
  batch->break_mask = 1;
  EXPECT_EQ(raised([&] { batch->check_throw_debug_exception(1, nullptr, "start"); }).number, 344);
  // Still 2 from the questions above, so the batch model stopped without a box.
  EXPECT_EQ(Boxes::texts.size(), 2u);
}

// The class-name hash: h = h * 131 + c over "ZKFEModel", bit 31 cleared, computed by
// hand: 1425707353.
TEST_F(ServicesTest, ModelListEntriesAndTheirNotes) {
  // The list belongs to the whole process and the cleaning at the end deletes its models, so the
  // test may run only on an empty list.
  ASSERT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 0) << "the process's model list is in use";
  ZKFEModel::fe_model_current_index = 0;
  // Index 0 asks for the current entry. As there is none, entry 1 is created and becomes current.
  Op<ZKFEModel*>& first = ZKFEModel::fe_model_ptr(0);
  EXPECT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 1);
  EXPECT_EQ(ZKFEModel::fe_model_current_index, 1);
  EXPECT_EQ(static_cast<ZKFEModel*>(first), nullptr);
  EXPECT_TRUE(first.data_note().IsEmpty());
  // first refers to the entry in the list, so this assignment puts the model into the list, which
  // then deletes it when cleaned.
  first = new ZKFEModel();
  // The note is filled in by an access that finds a model in the entry. The first access found
  // none and left it empty.
  Op<ZKFEModel*>& again = ZKFEModel::fe_model_ptr(0);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.data_note(), "ZKFEModel");
  EXPECT_EQ(again.get_hash_note(), 1425707353);
  // The hash starts from 0: Z (90) gives 90, then K (75) gives 90 * 131 + 75 = 11865, and so on
  // through the name.
  EXPECT_EQ(zk_class_name_hash("ZKFEModel"), 1425707353);
  // A set note is kept.
  again.data_note("other");
  EXPECT_EQ(ZKFEModel::fe_model_ptr(1).data_note(), "other");
  // Index 2 becomes current; its entry is new and empty.
  Op<ZKFEModel*>& second = ZKFEModel::fe_model_ptr(2);
  EXPECT_EQ(ZKFEModel::fe_model_current_index, 2);
  EXPECT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 2);
  EXPECT_EQ(static_cast<ZKFEModel*>(second), nullptr);
  // Index 0 without a model clears the whole list. The references taken above must not be used
  // after this, since their entries are gone.
  ZKFEModel::clean_fe_models_ptrs(0, nullptr);
  EXPECT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 0);
  EXPECT_EQ(ZKFEModel::fe_model_current_index, 0);
  EXPECT_EQ(FE_Model_Ptr.get(), nullptr);
}

// A model that tells when it is deleted.
class CountedModel : public ZKFEModel {
 public:
  // Static, because it is read after the objects are gone. The order of the tags is the order of
  // deletion.
  static inline std::vector<int> deleted;
  int tag;
  explicit CountedModel(int t) : tag(t) {}
  ~CountedModel() override { deleted.push_back(tag); }
};

TEST_F(ServicesTest, CleaningTheModelList) {
  ASSERT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 0) << "the process's model list is in use";
  // Puts models with tags 1 to n at the positions 1 to n, so a tag also tells where its model
  // stood.
  auto fill = [](int n) {
    std::vector<ZKFEModel*> models;
    for (int k = 1; k <= n; ++k) {
      ZKFEModel::fe_model_ptr(k) = new CountedModel(k);
      models.push_back(ZKFEModel::fe_model_ptr(k));
    }
    return models;
  };
  // Reads the entries from fe_model_ptrs directly. fe_model_ptr(k) would make k the current index
  // and spoil the check of that index below.
  auto list = [] {
    std::vector<int> tags;
    for (int k = 1; k <= ZKFEModel::fe_model_ptrs.GetSize(); ++k)
      tags.push_back(static_cast<CountedModel*>(static_cast<ZKFEModel*>(ZKFEModel::fe_model_ptrs(k)))->tag);
    return tags;
  };
  struct Case {
    const char* name;
    int index;
    int model;  // tag of the model given (0: none, 9: one outside the list)
    // Deletion order counts: clearing everything runs from the last entry to the first, giving 3,
    // 2, 1.
    std::vector<int> left, deleted;
    // With -1 the current model has to be the same as before the cleaning.
    int current;  // tag of the current model afterwards (0: none)
  } cases[] = {
      {"index 2 removed, entry 1 current", 2, 0, {1, 3}, {2}, 1},
      {"index 1 removes nothing", 1, 0, {1, 2, 3}, {}, -1},
      {"index beyond the list", 4, 0, {1, 2, 3}, {}, -1},
      {"a model of the list", 0, 3, {1, 2}, {3}, 0},
      {"a model outside the list is deleted", 0, 9, {1, 2, 3}, {9}, 0},
      {"everything", 0, 0, {}, {3, 2, 1}, 0},
  };
  for (const Case& c : cases) {
    std::vector<ZKFEModel*> models = fill(3);
    // Tag 9 makes a model that is never entered in the list; other tags pick a listed one, tag 3
    // being models[2].
    ZKFEModel* given = c.model == 9 ? new CountedModel(9) : c.model > 0 ? models[c.model - 1] : nullptr;
    // Read after the outside model is created and right before the cleaning, so the comparison
    // shows the effect of the cleaning alone.
    ZKFEModel* current_before = FE_Model_Ptr.get();
    // Drops the tags left by the final clean-up of the case before.
    CountedModel::deleted.clear();
    ZKFEModel::clean_fe_models_ptrs(c.index, given);
    EXPECT_EQ(list(), c.left) << c.name;
    EXPECT_EQ(CountedModel::deleted, c.deleted) << c.name;
    EXPECT_EQ(ZKFEModel::fe_model_current_index, 0) << c.name;
    // The pointer comes from models, which still holds the addresses after the list has changed.
    // Entry 1 is not deleted in the case that uses it.
    if (c.current > 0)
      EXPECT_EQ(FE_Model_Ptr.get(), models[c.current - 1]) << c.name;
    else if (c.current == 0)
      EXPECT_EQ(FE_Model_Ptr.get(), nullptr) << c.name;  // no stale current model
    else
      EXPECT_EQ(FE_Model_Ptr.get(), current_before) << c.name;
    EXPECT_GE(get_TLS_Global_ObjectPtrHeap().get_container(1).GetSize(), 340) << c.name;
    // Deletes what the case left over, so that the next fill starts at position 1 of an empty
    // list.
    ZKFEModel::clean_fe_models_ptrs(0, nullptr);
    ASSERT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 0);
  }
}

// The per-thread scratch of the element groups may point into a removed model.
TEST_F(ServicesTest, CleaningEmptiesTheGroupScratchHeaps) {
  ASSERT_EQ(ZKFEModel::fe_model_ptrs.GetSize(), 0) << "the process's model list is in use";
  // Prepares the heaps before container 1 is used below.
  ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  ZKThreadContainer<ZKGroupTmpHeap>& heaps = ZKElementGroup::get_threads_group_tmp_heap();
  heaps.get_container(1).SetSize(3, -1);
  // The list is empty and index 1 removes no model, yet the scratch has to be emptied. The
  // container itself stays and only its contents go.
  ZKFEModel::clean_fe_models_ptrs(1, nullptr);
  EXPECT_GE(heaps.GetSize(), 1);
  EXPECT_EQ(heaps.get_container(1).GetSize(), 0);
}

// Records the kinds that reach the model's progress report.
class MessageRecorder : public ZKFEMProgressReport {
 public:
  std::vector<int> kinds;
  void report_task(unsigned, CString&, int, int, unsigned) override {}
  void report_location(unsigned, AB_UM<int, int>&) override {}
  // Only the kind is kept, since the level computed by the hook arrives in that argument.
  void report_message(int kind, const char*, int, const char*, const char* const*, int) override {
    kinds.push_back(kind);
  }
};

TEST_F(ServicesTest, MessageHookComputesTheReportLevel) {
  auto model = model_with_switches({});
  // Handed to the model and not deleted here. The test goes on reading it through this pointer, so
  // the model must stay alive until the last check.
  auto* recorder = new MessageRecorder;
  model->set_progress_report(recorder);
  struct Case {
    // The cases probe the edges of number ranges. Kind 1 from ZKFEModel arrives as 255 for 700, as
    // 0 for 701 and 799, and as 255 again for 800. The module counts too: 7004 with kind 0 gives
    // 255 from ZKFEModelGenerate but 0 from ZKFEModel.
    int kind;
    const char* module;
    int number, level;
  } cases[] = {
      {2, "ZKFEModel", 705, 2},          {1, "ZKFEModel", 700, 255},        {1, "ZKFEModel", 701, 0},
      {1, "ZKFEModel", 799, 0},          {1, "ZKFEModel", 800, 255},        {1, "ZKFEModel", 801, 0},
      {1, "ZKFEModel", 899, 0},          {1, "ZKFEModel", 900, 255},        {1, "ZKFEModel", 7000, 255},
      {1, "ZKFEModel", 7001, 0},         {1, "ZKFEModel", 8000, 255},       {1, "ZKFEModel", 8999, 0},
      {1, "ZKFEModel", 9000, 255},       {0, "ZKFEModelGenerate", 7004, 255}, {0, "ZKFEModelGenerate", 7005, 255},
      {0, "ZKFEModelGenerate", 8086, 255}, {0, "ZKFEModel", 7004, 0},     {0, "ZKFEModel", 715, 255},
      {0, "ZKFEModelGenerate", 715, 0},  {2, "ZKFEModel", 715, 255},
  };
  for (const Case& c : cases) {
    // Cleared for each message, so the size check proves that exactly one report came from this
    // call.
    recorder->kinds.clear();
    EXPECT_EQ(ZKFEModel::global_report_message(c.kind, c.module, c.number, "text", nullptr, 0), 1);
    ASSERT_EQ(recorder->kinds.size(), 1u);
    EXPECT_EQ(recorder->kinds[0], c.level) << c.module << " " << c.number;
  }
  // The hook finds the report through the current model. Without one it still returns 1, but the
  // message reaches no recorder.
  FE_Model_Ptr.set(nullptr);
  recorder->kinds.clear();
  EXPECT_EQ(ZKFEModel::global_report_message(0, "ZKFEModel", 701, "text", nullptr, 0), 1);
  EXPECT_TRUE(recorder->kinds.empty());
}

// Extents from the nodes when they are not valid; the smallest range times the larger
// relative size. Nodes span 10 by 2 (by 4 in 3D).
TEST_F(ServicesTest, NegligibleAbsoluteSize) {
  struct Case {
    const char* name;
    int dimension;
    // An absolute size other than zero is returned as it is, even when negative. Otherwise the
    // result is the smallest range times the larger of the two relative sizes: ranges 10 and 2
    // with 1e-5 and 1e-3 give 2 * 1e-3 = 2e-3.
    double size_abs, size_rel, relative;
    std::vector<std::pair<int, std::vector<double>>> nodes;
    double expected, max_extent;
  } cases[] = {
      {"the example", 2, 0.0, 1e-5, 0.0, {{1, {0, 0}}, {2, {10, 2}}}, 2e-5, 10},
      {"larger relative size given", 2, 0.0, 1e-5, 1e-3, {{1, {-4, 1}}, {2, {6, 3}}}, 2e-3, 10},
      {"absolute size set", 2, 0.5, 1e-5, 1e-3, {{1, {0, 0}}, {2, {10, 2}}}, 0.5, 0},
      {"negative absolute size", 2, -0.25, 1e-5, 0.0, {{1, {0, 0}}, {2, {10, 2}}}, -0.25, 0},
      {"tiny absolute size is zero", 2, 1e-310, 1e-5, 0.0, {{1, {0, 0}}, {2, {10, 2}}}, 2e-5, 10},
      {"3D, z range 4", 3, 0.0, 1e-5, 0.0, {{1, {0, 0, 0}}, {2, {10, 2, 4}}}, 2e-5, 10},
      {"3D, z range smallest", 3, 0.0, 1e-5, 0.0, {{1, {0, 0, 0}}, {2, {10, 2, 0.5}}}, 5e-6, 10},
      {"2D ignores z", 2, 0.0, 1e-5, 0.0, {{1, {0, 0, 0}}, {2, {10, 2, 0.5}}}, 2e-5, 10},
  };
  for (const Case& c : cases) {
    auto model = model_with_switches({});
    model->dimension = c.dimension;
    model->negligible_size_abs = c.size_abs;
    model->negligible_size_rel = c.size_rel;
    add_nodes(*model, c.nodes);
    // This call also fills in the extents, so it has to come before the check of max_extent. Where
    // an absolute size is set the extents are not needed, and max_extent stays 0.
    EXPECT_NEAR(model->get_negligible_absolute_size_error(c.relative), c.expected, 1e-15) << c.name;
    EXPECT_DOUBLE_EQ(model->max_extent, c.max_extent) << c.name;
  }
}

TEST_F(ServicesTest, ValidExtentsAreNotRecomputed) {
  auto model = model_with_switches({});
  model->dimension = 2;
  add_nodes(*model, {{1, {0, 0}}, {2, {10, 2}}});
  // The extents given are 100 by 50, the nodes span only 10 by 2. The result must be 50 * 1e-5,
  // with 1e-5 being the relative size a new model starts with.
  model->min_x = 0, model->max_x = 100, model->min_y = -20, model->max_y = 30;
  EXPECT_NEAR(model->get_negligible_absolute_size_error(0.0), 50 * 1e-5, 1e-15);
  EXPECT_DOUBLE_EQ(model->max_x, 100.0);
}

TEST_F(ServicesTest, CoordinatesByNodeId) {
  auto model = model_with_switches({});
  model->dimension = 3;
  add_nodes(*model, {{7, {1, 2, 3}}, {3, {4, 5, 6}}});
  // The reference node of id 3, at the position its map gives.
  const int at = model->nodes_smart_ids_map.get_id(3, -1, 1);
  ASSERT_GE(at, 1);
  // Only ever enlarged, so that both nodes have a reference entry.
  if (model->reference_nodes.GetSize() < 2) model->reference_nodes.SetSize(2, -1);
  model->reference_nodes(at).coords.SetSize(3, 1);
  // Only component 2 of node 3 is set, so the other reference values in the table are expected to
  // be 0.
  model->reference_nodes(at).coords(2) = -5.0;
  struct Case {
    int id, component;
    double current, reference;
  } cases[] = {{7, 1, 1, 0}, {7, 3, 3, 0}, {3, 2, 5, -5}, {4, 1, 0, 0}, {0, 1, 0, 0}};
  // Ids 4 and 0 belong to no node; both lookups answer 0 for them and raise nothing.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(model->get_node_coords(c.id, c.component), c.current) << c.id << "," << c.component;
    EXPECT_DOUBLE_EQ(model->get_node_ref_coords(c.id, c.component), c.reference) << c.id << "," << c.component;
  }
}

TEST_F(ServicesTest, CoordinateDimensionEstimate) {
  // A value already set wins, even over a larger dimension: 2 with dimension 3 stays 2. From 0 the
  // larger of dimension and the given number is taken, so 2 and 3 give 3.
  struct Case {
    int max_coords_dim, dimension, given, expected;
  } cases[] = {{0, 2, 1, 2}, {0, 2, 3, 3}, {3, 2, 1, 3}, {0, 0, 0, 0}, {2, 3, 1, 2}};
  for (const Case& c : cases) {
    auto model = model_with_switches({});
    model->max_coords_dim = c.max_coords_dim;
    model->dimension = c.dimension;
    EXPECT_EQ(model->max_coords_dim_estimate(c.given), c.expected);
    // The estimate is stored in the model, so a later call finds it already set.
    EXPECT_EQ(model->max_coords_dim, c.expected);
  }
}

TEST_F(ServicesTest, LabelIsTheModelText) {
  auto model = model_with_switches({});
  // The same words as text 305 in the module's string table.
  EXPECT_EQ(model->label(), "FE model");
}

TEST_F(ServicesTest, LumpedMassesLeaveTheLoadList) {
  auto model = model_with_switches({});
  // Appends at GetSize() + 1, since positions count from 1. Kind 1 marks a lumped mass; kinds 0
  // and 2 have to stay in the load list.
  auto add = [&](int kind, int node) {
    ZKRhsBC r;
    r.type = kind;
    r.id = node;
    model->rhs_bcs.SetAtGrowF(model->rhs_bcs.GetSize() + 1, r);
  };
  // Looks the array up by name each time, so a test sees the present state. Null means there is no
  // such array.
  auto masses = [&]() -> AO<ZKRhsBC>* {
    int index = 0;
    ZKObject* held = get_object_ptr(model->global_data_heap, "LUMPED_MASSES", index, -1, 0);
    return dynamic_cast<AO<ZKRhsBC>*>(held);
  };
  add(0, 1);
  add(2, 2);
  model->move_lumped_masses_from_load();
  EXPECT_EQ(model->rhs_bcs.GetSize(), 2);
  EXPECT_EQ(masses(), nullptr);  // none: no array

  add(1, 3);
  add(1, 4);
  add(0, 5);
  // The list holds nodes 1, 2, 3, 4, 5 and loses 3 and 4. The rest keeps its order, so node 5
  // moves from position 5 to 3.
  model->move_lumped_masses_from_load();
  ASSERT_NE(masses(), nullptr);
  ASSERT_EQ(masses()->GetSize(), 2);
  EXPECT_EQ((*masses())(1).id, 3);
  EXPECT_EQ((*masses())(2).id, 4);
  ASSERT_EQ(model->rhs_bcs.GetSize(), 3);
  EXPECT_EQ(model->rhs_bcs(3).id, 5);

  // A later move empties the array first.
  add(1, 6);
  model->move_lumped_masses_from_load();
  // One entry, not three: the masses for nodes 3 and 4 are no longer in the array.
  ASSERT_EQ(masses()->GetSize(), 1);
  EXPECT_EQ((*masses())(1).id, 6);
}

// A derived generator whose module cannot be loaded: the model gets the generator of the
// required module instead, and asking for it again gives the same object.
class ModelWithoutGenerator : public ZKFEModel {
 public:
  CString get_generator_name() override { return CString("ZKNoSuchGenerator"); }
};

TEST_F(ServicesTest, MissingDerivedGeneratorFallsBackToTheModelGenerator) {
  // Run only to set a plain command line; the model it makes is dropped at once, before the one
  // under test is created.
  model_with_switches({}).reset();
  ModelWithoutGenerator model;
  ZKObject* g = model.get_generator_ptr(1);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->ClassName(), "ZKFEModelGenerate");
  // Wrapped so that a raise shows up as a number with its text, not as an exception that ends the
  // test.
  const RaisedError r = raised([&] { EXPECT_EQ(model.get_generator_ptr(0), g); });
  EXPECT_EQ(r.number, -1) << r.text;
}

}  // namespace
