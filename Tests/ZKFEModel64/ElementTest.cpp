// Elements and element groups: material lines, activity by construction time, group checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <latch>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ModelByClassName.h"
#include "ModelTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKArchiveBytes.h"

namespace {

// The model as a running program has it (created by its class name), in 2D.
class ElementGroupTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;

  void SetUp() override {
    destructing_zelto = 0;
    model = zk_test_model_by_class_name();
    model->dimension = 2;
  }
  void TearDown() override {
    model.reset();  // while it is still the current model
    FE_Model_Ptr.set(nullptr);
  }

  // A defined object of each kind, by user id; answers its internal index.
  template <class X>
  int define(int ref_id) {
    SId<int, int, X> id;
    id.set_ref_id(ref_id, -1);
    return static_cast<int>(id);
  }
  int add_node(int ref) {
    const int p = define<ZKNode>(ref);
    model->nodes(p).node_id.data_available();
    return p;
  }
  int add_material(int ref) {
    const int p = define<ZKMaterial>(ref);
    model->get_material_ptr(p)->id.data_available();
    return p;
  }
  int add_geometry(int ref) {
    const int p = define<ZKGeometry>(ref);
    model->get_geometry_ptr(p)->id.data_available();
    return p;
  }
  int add_def(int ref) {
    const int p = define<ZKElementTypeDef>(ref);
    model->element_types(p).id.data_available();
    return p;
  }
  ZKElementGroup& add_group(int ref) {
    const int p = define<ZKElementGroup>(ref);
    model->element_groups(p).group_id.data_available();
    return model->element_groups(p);
  }
  // Elements of a group read from incidence lines.
  void read_elements(int group, int nodes, const std::string& text) {
    EngineInput input(text);
    for (;;) {
      SId<int, int, ZKElement> id;
      AO<SId<int, int, ZKNode>> incidences;
      incidences.SetSize(nodes, -1);
      ZKElement::read(group, id, incidences);
      const int e = static_cast<int>(id);
      if (e == 0) break;
      ZKElement& element = model->element_groups(group).elements(e < 0 ? -e : e);
      element.element_id.data_available();
      element.incidences = incidences;
    }
  }
  // The message of the check, "" when it passes.
  std::string check_message(ZKElementGroup& group) {
    try {
      group.check(model.get());
    } catch (ZKFEModelExc* e) {
      std::string text = std::to_string(e->get_exception_id()) + " " + e->get_full_exception_msg().GetString();
      text = text.substr(0, text.find('\n'));  // the source block follows
      e->Delete();
      return text;
    }
    return "";
  }
};

// After the element id: "3 -5" on four points gives 3, 5, 5, 5; "3 0" gives 3 and leaves
// points 2-4 to the group's material.
TEST_F(ElementGroupTest, MaterialLineRepeatsNegativeValueToTheLastPoint) {
  struct Case {
    const char* name;
    const char* line;
    std::vector<int> expected;  // user ids per point, 0 unset
  };
  const std::vector<Case> cases = {
      {"negative_repeats", "7 3 -5", {3, 5, 5, 5}},
      {"zero_ends", "7 3 0 9", {3, 0, 0, 0}},
      {"negative_first", "7 -2", {2, 2, 2, 2}},
      {"all_given", "7 1 2 3 4 5", {1, 2, 3, 4}},
  };
  const int g = static_cast<int>(add_group(1).group_id);
  for (int m = 1; m <= 5; ++m) add_material(m);
  add_node(1);
  read_elements(g, 1, "7 1");
  for (const Case& c : cases) {
    EngineInput input(c.line);
    int element = -99;
    AO<SId<int, int, ZKMaterial>> ids;
    ids.SetSize(4, -1);
    ZKElement::read_mater_ids(g, 4, element, ids);
    EXPECT_EQ(element, 1) << c.name;
    ASSERT_EQ(ids.GetSize(), 4) << c.name;
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(ids(p).get_ref_id(), c.expected[p - 1]) << c.name << " point " << p;
  }
  EngineInput none("END");
  int element = -99;
  AO<SId<int, int, ZKMaterial>> ids;
  ZKElement::read_mater_ids(g, 4, element, ids);
  EXPECT_EQ(element, 0);
  EXPECT_EQ(ids.GetSize(), 0);
}

TEST_F(ElementGroupTest, IncidenceLineThatEndsEarlyKeepsTheLastEntries) {
  const int g = static_cast<int>(add_group(1).group_id);
  for (int n = 1; n <= 6; ++n) add_node(n);
  EngineInput input("4 1 2 END");
  SId<int, int, ZKElement> id;
  AO<SId<int, int, ZKNode>> nodes;
  nodes.SetSize(4, -1);
  nodes(3).set_ref_id(5, -1);
  nodes(4).set_ref_id(6, -1);
  ZKElement::read(g, id, nodes);
  EXPECT_EQ(id.get_ref_id(), 4);
  const int expected[] = {1, 2, 5, 6};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(nodes(i).get_ref_id(), expected[i - 1]) << i;
}

TEST(Element, DefaultElement) {
  ZKElement e;
  EXPECT_EQ(e.state_word, 1);
  EXPECT_EQ(e.construction_time(), 0.0);
  EXPECT_EQ(e.volume(), 0.0);
  EXPECT_EQ(e.get_num_mpoints(), -1);
  EXPECT_EQ(e.is_unprepared(), 1);
  e.set_is_prepared();
  EXPECT_EQ(e.is_unprepared(), 0);
  EXPECT_EQ(e.is_active_element(0.0, 0.0, 0), 1);  // the prepared bit is not activity
}

// c = group time + element time = 12; c is not reached while c >= t + 1e-10.
TEST(Element, ActivityByConstructionTimeAtTheBoundary) {
  struct Case {
    const char* name;
    int state;
    double t;
    int mode;
    int active;
    int not_yet;
  };
  const std::vector<Case> cases = {
      {"active_from_before", 4, 11.9999, 0, 0, 1},
      {"active_from_at", 4, 12.0, 0, 1, 0},
      {"active_from_within_tolerance", 4, 12.0 - 1e-11, 0, 1, 0},
      {"active_from_mode1_before", 4, 11.0, 1, 1, 1},
      {"reduced_before_mode0", 8, 11.0, 0, 1, 1},
      {"reduced_before_mode1", 8, 11.0, 1, 0, 1},
      {"reduced_at_mode1", 8, 12.0, 1, 1, 0},
      {"active_mode1_before", 1, 11.0, 1, 0, 0},
      {"active_mode0_before", 1, 11.0, 0, 1, 0},
      {"inactive", 0, 20.0, 0, 0, 0},
      {"prepared_bit_ignored", 4 | 2, 12.0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    ZKElement e;
    e.state_word = c.state;
    e.set_construction_time(2.0);
    EXPECT_EQ(e.is_active_element(c.t, 10.0, c.mode), c.active) << c.name;
    EXPECT_EQ(e.is_not_yet_constructed_element(c.t, 10.0), c.not_yet) << c.name;
  }
  ZKElement bad;
  bad.state_word = 5;
  try {
    bad.is_active_element(0.0, 0.0, 0);
    ADD_FAILURE() << "activity 5 accepted";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
}

TEST(ElementGroup, ActivityByConstructionTime) {
  struct Case {
    const char* name;
    int activity;
    double t;
    int active;
  };
  // GROUP_CONSTRUCT_TIME 5, mode 0.
  const std::vector<Case> cases = {
      {"depend_active_before", 4, 4.9, 0},
      {"depend_active_at", 4, 5.0, 1},
      {"depend_reduced_before", 8, 4.9, 1},
      {"depend_reduced_at", 8, 5.0, 1},
      {"inactive", 0, 6.0, 0},
  };
  for (const Case& c : cases) {
    ZKElementGroup g;
    g.activity = c.activity;
    g.construction_time = 5.0;
    EXPECT_EQ(g.is_active_elem_group(c.t, 0), c.active) << c.name;
  }
}

// The group's node count is the one stored in its element type, whatever its first
// element holds, and 0 while the group's type has no element type object.
TEST_F(ElementGroupTest, NodeCountIsThatOfTheGroupsElementType) {
  ZKElementGroup& g = add_group(1);
  const int d = add_def(1);
  g.element_type.set_ref_id(1, -1);
  EXPECT_EQ(g.number_of_nodes(model.get()), 0);
  auto* type = new ZKElementType;
  type->number_of_nodes = 8;
  model->element_types(d).element_type_ptr = type;
  EXPECT_EQ(g.number_of_nodes(model.get()), 8) << "no element yet";
  add_node(1);
  add_node(2);
  read_elements(static_cast<int>(g.group_id), 2, "1 1 2");
  ASSERT_GE(g.elements.GetSize(), 1);
  EXPECT_EQ(g.number_of_nodes(model.get()), 8);
}

// The check tests the type first, then the geometry, then the material, then the map.
TEST_F(ElementGroupTest, CheckReportsTheFirstFailureInItsOrder) {
  ZKElementGroup& g = add_group(1);
  g.name = "walls";
  EXPECT_EQ(check_message(g), "301 ZKFEModelExc: Invalid element_type_id: 0 specified, in group id: 1, name: walls");
  g.element_type.set_ref_id(3, -1);  // referred to, never defined
  EXPECT_EQ(check_message(g), "301 ZKFEModelExc: Invalid element_type_id: 3 specified, in group id: 1, name: walls");
  model->element_types(add_def(3)).id.data_available();
  EXPECT_EQ(check_message(g), "301 ZKFEModelExc: Invalid geometry_prop_id: 0 specified, in group id: 1, name: walls");
  add_geometry(8);
  g.geometry.set_ref_id(8, -1);
  EXPECT_EQ(check_message(g), "301 ZKFEModelExc: Invalid mater_prop_id: 0 specified, in group id: 1, name: walls");
  add_material(2);
  g.material.set_ref_id(2, -1);
  EXPECT_EQ(check_message(g), "");
}

TEST_F(ElementGroupTest, CheckOfElementNodesAndMap) {
  ZKElementGroup& g = add_group(1);
  add_def(1);
  g.element_type.set_ref_id(1, -1);
  add_geometry(1);
  g.geometry.set_ref_id(1, -1);
  add_material(1);
  g.material.set_ref_id(1, -1);
  const int gi = static_cast<int>(g.group_id);
  add_node(1);
  add_node(2);
  read_elements(gi, 2, "5 1 2 6 2 9");  // node 9 is never defined
  ZKElementGroup& group = model->element_groups(gi);
  const std::string message = check_message(group);
  EXPECT_EQ(message, "301 ZKFEModelExc: Invalid element_node_id: 9 specified, in element id: 6, group id: 1, name:  ");
  EXPECT_EQ(group.elements(2).state_word, 0);
  EXPECT_EQ(group.elements(1).state_word, 1);

  group.elements.SetSize(3, -1);  // one element more than the map holds
  EXPECT_EQ(check_message(group), "310 ZKFEModelExc: Invalid mapping of data: elements");
  EXPECT_EQ(group.activity, 0);
}

TEST_F(ElementGroupTest, MaterialGivenAgainKeepsTheMaterialPoints) {
  ZKElementGroup& g = add_group(1);
  add_material(4);
  g.material.set_ref_id(4, -1);
  g.elements.SetSize(1, -1);
  g.elements(1).set_element_state(new ZKElement);  // any owned object stands for a state
  EngineInput input("MATERIAL 4 END");
  g.read();
  EXPECT_NE(g.elements(1).element_state(), nullptr);
  EXPECT_EQ(g.material.get_ref_id(), 4);
}

TEST_F(ElementGroupTest, ElementGroupKeywords) {
  ZKElementGroup& g = add_group(1);
  EngineInput input("NAME \"slab\" CONSTRUCT_TIME_DEPEND_ACTIVE GROUP_CONSTRUCT_TIME 5 NODES 4 TYPE 2 NEXT");
  g.read();
  EXPECT_STREQ(g.name.GetString(), "slab");
  EXPECT_EQ(g.activity, 4);
  EXPECT_EQ(g.construction_time, 5.0);
  EXPECT_EQ(g.element_type.get_ref_id(), 2);
  EXPECT_EQ(input.next_word(), "NEXT");
}

// The accumulated list (corrosion records, durability histories) is archived with the
// element; the step list only in deep mode, so a standard archive brings it back empty.
TEST_F(ElementGroupTest, ElementArchiveKeepsTheAccumulatedListAndDropsTheStepList) {
  add_group(1);
  ZKElementGroup& group = model->element_groups(1);
  group.elements.SetSize(1, -1);
  ZKElement& element = group.elements(1);
  typedef AB_UM<double, double> Reals;
  AO_UM<Reals, Reals&>* corrosion = nullptr;
  Reals* step = nullptr;
  int index = 0;
  allocate_object_ptr(element.total_data_list(), "CCorrosion", index, corrosion, 0);
  for (double f : {0.8, 0.6}) {
    Reals entry;
    entry.SetSize(1, -1);
    entry(1) = f;
    corrosion->SetAtGrowC(corrosion->GetSize(), entry);
  }
  allocate_object_ptr(element.data_list(), "STEP_LOAD", index, step, 0);
  step->Add(1.5);
  ASSERT_EQ(ZKObject::info_for_object & 1, 0);
  const zk_test::Bytes stored = zk_test::store(element);
  ZKElement loaded;
  zk_test::load_bytes(stored, [&](CArchive& ar) {
    loaded.Serialize(ar);
    EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
  });
  EXPECT_EQ(loaded.data_list().GetSize(), 0);
  AO_UM<Reals, Reals&>* back = nullptr;
  index = 0;
  ASSERT_NE(get_object_ptr(loaded.total_data_list(), "CCorrosion", index, back, -1, 0), nullptr);
  ASSERT_EQ(back->GetSize(), 2);
  EXPECT_EQ((*back)(1)(1), 0.8);
  EXPECT_EQ((*back)(2)(1), 0.6);
}

// The arrays most elements leave empty (those of a generated mesh) are made on the first
// change only: reading, emptying or archiving makes none, the archive is that of empty
// arrays, and a copy owns its own arrays or none.
TEST_F(ElementGroupTest, ElementArraysAreMadeOnlyWhenFilled) {
  add_group(1);
  ZKElementGroup& group = model->element_groups(1);
  group.elements.SetSize(1, -1);
  ZKElement& element = group.elements(1);
  auto made = [](const ZKElement& e) {
    return std::vector<bool>{e.local_dofs().made(), e.data_list().made(), e.internal_data_list().made(),
                             e.material_ids().made(), e.total_data_list().made()};
  };
  const std::vector<bool> none(5, false), all(5, true);
  const ZKElement& read = element;
  EXPECT_EQ(read.local_dofs().GetSize(), 0);
  EXPECT_LT(read.data_list().FindNoteF("STEP_LOAD"), 1);
  EXPECT_EQ(read.get_local_dofs(1), 0u);
  int index = 0;
  EXPECT_EQ(get_object_ptr(element.total_data_list(), "CCorrosion", index, 0, 0), nullptr);
  element.local_dofs().SetSize(0, -1);
  element.material_ids().SetSize(0, -1);
  element.data_list().RemoveAll();
  EXPECT_EQ(made(element), none);

  const zk_test::Bytes absent = zk_test::store(element);
  element.local_dofs().get();
  element.data_list().get();
  element.internal_data_list().get();
  element.material_ids().get();
  element.total_data_list().get();
  EXPECT_EQ(made(element), all);
  EXPECT_EQ(zk_test::store(element), absent);
  ZKElement loaded;
  zk_test::load_bytes(absent, [&](CArchive& ar) {
    loaded.Serialize(ar);
    EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
  });
  EXPECT_EQ(made(loaded), none);

  element.local_dofs().SetSize(2, -1);
  element.local_dofs()(1) = 0x7u;
  element.local_dofs()(2) = 0x38u;
  typedef AB_UM<double, double> Reals;
  Reals* step = nullptr;
  allocate_object_ptr(element.data_list(), "STEP_LOAD", index, step, 0);
  step->Add(1.5);
  element.internal_data_list().release();
  ZKElement copy(element);
  EXPECT_EQ(made(copy), (std::vector<bool>{true, true, false, false, false}));
  element.local_dofs()(1) = 0u;
  step->Add(2.5);
  EXPECT_EQ(copy.get_local_dofs(1), 0x7u);
  EXPECT_EQ(copy.get_local_dofs(2), 0x38u);
  Reals* copied = nullptr;
  ASSERT_NE(get_object_ptr(copy.data_list(), "STEP_LOAD", index, copied, 0, 0), nullptr);
  EXPECT_NE(copied, step);
  ASSERT_EQ(copied->GetSize(), 1);
  EXPECT_EQ((*copied)(1), 1.5);

  copy.copy_all_but_element_id(loaded);
  EXPECT_EQ(made(copy), none);
  EXPECT_EQ(copy.get_local_dofs(2), 0u);
  EXPECT_EQ(copy.data_list().GetSize(), 0);
}

// The construction time is kept with the arrays made on demand, yet archived where it
// always was and carried by copies; set back to 0 the element archives as one never timed.
TEST_F(ElementGroupTest, ConstructionTimeArchivesAndCopiesWithTheElement) {
  add_group(1);
  ZKElementGroup& group = model->element_groups(1);
  group.elements.SetSize(2, -1);
  ZKElement& element = group.elements(1);
  const ZKElement& untimed = group.elements(2);
  const zk_test::Bytes plain = zk_test::store(element);
  element.set_construction_time(2.5);
  const zk_test::Bytes timed = zk_test::store(element);
  ASSERT_EQ(timed.size(), plain.size());
  // The images differ in one double only: 0.0 there before, 2.5 now.
  const auto first = static_cast<std::size_t>(std::mismatch(timed.begin(), timed.end(), plain.begin()).first - timed.begin());
  ASSERT_LT(first, timed.size());
  const auto last =
      timed.size() - 1 - static_cast<std::size_t>(std::mismatch(timed.rbegin(), timed.rend(), plain.rbegin()).first - timed.rbegin());
  ASSERT_LT(last - first, 8u);
  bool found = false;
  for (std::size_t k = last >= 7 ? last - 7 : 0; k <= first && k + 8 <= timed.size(); ++k) {
    double now = 0.0, before = 1.0;
    std::memcpy(&now, &timed[k], 8);
    std::memcpy(&before, &plain[k], 8);
    found = found || (now == 2.5 && before == 0.0);
  }
  EXPECT_TRUE(found);

  ZKElement loaded;
  zk_test::load_bytes(timed, [&](CArchive& ar) {
    loaded.Serialize(ar);
    EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
  });
  EXPECT_EQ(loaded.construction_time(), 2.5);
  ZKElement copy(element);
  EXPECT_EQ(copy.construction_time(), 2.5);
  EXPECT_EQ(copy.is_active_element(2.0, 0.0, 1), 0);  // time 2.5 not reached
  copy.copy_all_but_element_id(untimed);
  EXPECT_EQ(copy.construction_time(), 0.0);
  EXPECT_EQ(copy.is_active_element(2.0, 0.0, 1), 1);
  element.set_construction_time(0.0);
  EXPECT_EQ(zk_test::store(element), plain);
}

// The volume and the two output flags are kept with the parts made on demand, yet archived
// where they always were: after the state word and the construction time, as a double
// and two 4-byte integers. Copies carry them, a default source and emptying set them back,
// and values set back to their defaults archive as never set.
TEST_F(ElementGroupTest, VolumeAndOutputFlagsArchiveAndCopyWithTheElement) {
  struct Case {
    const char* name;
    double construction_time, volume;
    int32_t trace, recovery;
  };
  const Case cases[] = {{"defaults", 0.0, 0.0, 1, 1},
                        {"volume", 0.0, -2.75, 1, 1},
                        {"trace", 0.0, 0.0, 0, 1},
                        {"recovery", 0.0, 0.0, 1, 3},
                        {"all", 0.5, 1.5, 7, 2}};
  add_group(1);
  ZKElementGroup& group = model->element_groups(1);
  group.elements.SetSize(2, -1);
  ZKElement& element = group.elements(1);
  const ZKElement& untouched = group.elements(2);
  element.state_word = ZK_CONSTRUCT_TIME_DEPEND_ACTIVE | ZKElement::STATE_PREPARED;
  const zk_test::Bytes plain = zk_test::store(element);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    element.set_construction_time(c.construction_time);
    element.set_volume(c.volume);
    element.set_trace_flag(c.trace);
    element.set_stress_recovery_flag(c.recovery);
    EXPECT_EQ(element.volume(), c.volume);
    EXPECT_EQ(element.trace_flag(), c.trace);
    EXPECT_EQ(element.stress_recovery_flag(), c.recovery);
    const zk_test::Bytes image = zk_test::store(element);
    ASSERT_EQ(image.size(), plain.size());
    const zk_test::Bytes fields =
        zk_test::cat({zk_test::u32(static_cast<unsigned>(element.state_word)), zk_test::f64(c.construction_time),
                      zk_test::f64(c.volume), zk_test::u32(static_cast<unsigned>(c.trace)),
                      zk_test::u32(static_cast<unsigned>(c.recovery))});
    const auto at = std::search(image.begin(), image.end(), fields.begin(), fields.end());
    ASSERT_NE(at, image.end());
    // The rest of the image is that of the plain element.
    const auto k = at - image.begin();
    EXPECT_TRUE(std::equal(image.begin(), at, plain.begin()));
    EXPECT_TRUE(std::equal(at + static_cast<std::ptrdiff_t>(fields.size()), image.end(),
                           plain.begin() + k + static_cast<std::ptrdiff_t>(fields.size())));

    ZKElement loaded;
    zk_test::load_bytes(image, [&](CArchive& ar) {
      loaded.Serialize(ar);
      EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
    });
    ZKElement copy(element);
    ZKElement assigned;
    assigned = element;
    for (const ZKElement* e : {&loaded, &copy, &assigned}) {
      EXPECT_EQ(e->volume(), c.volume);
      EXPECT_EQ(e->trace_flag(), c.trace);
      EXPECT_EQ(e->stress_recovery_flag(), c.recovery);
      EXPECT_EQ(e->construction_time(), c.construction_time);
    }
    copy.copy_all_but_element_id(untouched);
    EXPECT_EQ(copy.volume(), 0.0);
    EXPECT_EQ(copy.trace_flag(), 1);
    EXPECT_EQ(copy.stress_recovery_flag(), 1);
    assigned.delete_contents();
    EXPECT_EQ(assigned.volume(), 0.0);
    EXPECT_EQ(assigned.trace_flag(), 1);
    EXPECT_EQ(assigned.stress_recovery_flag(), 1);

    element.set_construction_time(0.0);
    element.set_volume(0.0);
    element.set_trace_flag(1);
    element.set_stress_recovery_flag(1);
    EXPECT_EQ(zk_test::store(element), plain);
  }
}

// Threads that reach one element together make one block of its parts: each fills its
// own array of the element, and every array keeps what its thread put in.
TEST(Element, PartsMadeByThreadsAtOnceKeepEveryThreadsArray) {
  for (int round = 0; round < 200; ++round) {
    ZKElement e;
    std::latch start(4);
    auto fill = [&](int k) {
      start.arrive_and_wait();
      switch (k) {
        case 0:
          e.local_dofs().SetSize(1, -1);
          e.local_dofs()(1) = 7u;
          break;
        case 1: e.data_list().SetSize(1, -1); break;
        case 2: e.internal_data_list().SetSize(2, -1); break;
        default: e.total_data_list().SetSize(3, -1); break;
      }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) threads.emplace_back(fill, k);
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(e.get_local_dofs(1), 7u) << "round " << round;
    ASSERT_EQ(e.data_list().GetSize(), 1) << "round " << round;
    ASSERT_EQ(e.internal_data_list().GetSize(), 2) << "round " << round;
    ASSERT_EQ(e.total_data_list().GetSize(), 3) << "round " << round;
  }
}

}  // namespace

// The element's state is held in one pointer, yet archived and copied as the owning
// holder it stands for: empty, with an object, and with a note that only an archive can
// bring (kept and written back).
TEST_F(ElementGroupTest, ElementStateArchivesAndCopiesAsItsOwningHolder) {
  auto holder_bytes = [](ZKObject* object, const char* note) {
    Op<ZKObject*> holder;
    holder.data_note(note);
    holder.attach(object);
    const zk_test::Bytes b = zk_test::store_bytes([&](CArchive& ar) { holder.Serialize(ar); });
    holder.detach();
    return b;
  };
  auto state_bytes = [](ZKOwnedObject& state) {
    return zk_test::store_bytes([&](CArchive& ar) { state.Serialize(ar); });
  };
  ZKElement object;  // any archived object stands for a state
  object.set_volume(2.5);
  for (const char* note : {"", "kept note"}) {
    SCOPED_TRACE(note);
    for (ZKObject* held : {static_cast<ZKObject*>(nullptr), static_cast<ZKObject*>(&object)}) {
      const zk_test::Bytes image = holder_bytes(held, note);
      ZKOwnedObject state;
      zk_test::load_bytes(image, [&](CArchive& ar) {
        state.Serialize(ar);
        EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
      });
      ASSERT_EQ(state.get() != nullptr, held != nullptr);
      if (held != nullptr) {
        ASSERT_NE(dynamic_cast<ZKElement*>(state.get()), nullptr);
        EXPECT_EQ(dynamic_cast<ZKElement*>(state.get())->volume(), 2.5);
      }
      EXPECT_EQ(state_bytes(state), image);
      ZKOwnedObject copy(state);
      EXPECT_EQ(state_bytes(copy), image);
      if (held != nullptr) EXPECT_NE(copy.get(), state.get());
      ZKOwnedObject plain;
      plain = new ZKElement;
      ZKObject* before = plain.get();
      plain = state;  // a state of the same class is assigned in place
      EXPECT_EQ(state_bytes(plain), image);
      if (held != nullptr) EXPECT_EQ(plain.get(), before);
      plain = copy;
      state = nullptr;
      EXPECT_EQ(state.get(), nullptr);
      EXPECT_EQ(state_bytes(state), holder_bytes(nullptr, note));
    }
  }

  // In an element the state sits among the parts made on demand, yet archives where its
  // holder always was; copies carry it, a state of the same class is assigned in place,
  // and emptying the element or setting it back to none archives as never set.
  add_group(1);
  ZKElementGroup& group = model->element_groups(1);
  group.elements.SetSize(1, -1);
  ZKElement& element = group.elements(1);
  const zk_test::Bytes plain = zk_test::store(element);
  const zk_test::Bytes none = holder_bytes(nullptr, "");
  element.set_element_state(new ZKElement(object));
  const zk_test::Bytes image = zk_test::store(element);
  // The image is the plain one with the few bytes of its empty holder replaced by the
  // holder of an object: the same bytes before and after it.
  ASSERT_GT(image.size(), plain.size());
  const auto same_before = static_cast<std::size_t>(std::mismatch(plain.begin(), plain.end(), image.begin()).first - plain.begin());
  const auto same_after =
      static_cast<std::size_t>(std::mismatch(plain.rbegin(), plain.rend(), image.rbegin()).first - plain.rbegin());
  EXPECT_LE(same_before + same_after, plain.size());
  EXPECT_GE(same_before + same_after + none.size(), plain.size());
  ZKElement loaded;
  zk_test::load_bytes(image, [&](CArchive& ar) {
    loaded.Serialize(ar);
    EXPECT_EQ(zk_archive_bytes_left(ar), 0u);
  });
  const ZKElement copy(element);
  for (const ZKElement* e : {static_cast<const ZKElement*>(&loaded), &copy}) {
    const auto* state = dynamic_cast<const ZKElement*>(e->element_state());
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state, element.element_state());
    EXPECT_EQ(state->volume(), 2.5);
  }
  ZKElement assigned;
  assigned.set_element_state(new ZKElement);
  const ZKObject* before = assigned.element_state();
  assigned = element;
  EXPECT_EQ(assigned.element_state(), before);
  EXPECT_EQ(dynamic_cast<const ZKElement*>(assigned.element_state())->volume(), 2.5);
  assigned.delete_contents();
  EXPECT_EQ(assigned.element_state(), nullptr);
  element.set_element_state(nullptr);
  EXPECT_EQ(zk_test::store(element), plain);
}
