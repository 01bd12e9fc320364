// The smallest model the smart ids, the nodes and the data attributes need: node
// array with its map and its three parallel arrays, an element-group array of test
// groups (each with its element array and map), load cases and the access table, bound
// the way the model class binds itself. The test model stands behind the opaque
// ZKFEModel pointer of FE_Model_Ptr. Only tests that need groups of given element, node
// and point counts, plain objects as materials or grouped test kinds use it; the others
// run on the model class itself (RealModelFixture.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "SmartIdBindings.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class TestElement;
class TestGroup;

template <>
struct ZKSmartIdGroupTraits<TestElement> {
  static constexpr bool grouped = true;
  typedef TestGroup group_type;
};

class TestElement : public ZKObject {
 public:
  SId<int, int, TestElement> element_id;
  int nodes = 2;  // number of nodes
  int ips = 4;    // number of integration points
  TestElement() = default;
  TestElement(const TestElement& src) = default;
  TestElement& operator=(const TestElement& src) {
    element_id = src.element_id;
    nodes = src.nodes;
    ips = src.ips;
    return *this;
  }
};
inline SId<int, int, TestElement>& zk_own_smart_id(TestElement& e) { return e.element_id; }

class TestGroup : public ZKObject {
 public:
  SId<int, int, TestGroup> group_id;
  SIdM<int, int> elements_map;  // before the elements: they leave it when destroyed
  AO<TestElement> elements;
  int active = 1;
  TestGroup() = default;
  TestGroup(const TestGroup& src) = default;
  TestGroup& operator=(const TestGroup& src) {
    group_id = src.group_id;
    elements_map = src.elements_map;
    elements = src.elements;
    active = src.active;
    return *this;
  }
};
inline SId<int, int, TestGroup>& zk_own_smart_id(TestGroup& g) { return g.group_id; }
inline AO<TestElement>& zk_group_elements(TestGroup& g) { return g.elements; }
inline SIdM<int, int>& zk_group_elements_map(TestGroup& g) { return g.elements_map; }

struct TestModel {
  int dimension = 3;
  int stamp_1 = 1, stamp_2 = 1;
  double time = 0.0;
  // Destroyed last to first: the objects leave their maps and the node-parallel arrays
  // while they go, so those are declared before them.
  std::vector<int> node_extra_calls;  // arguments of the node extra-data setup
  std::vector<int> element_extra_calls;
  SIdM<int, int> nodes_map;
  SIdM<int, int> groups_map;
  AO<ZKNode> reference_nodes;
  AO_RM<RCV, RCV&> global_forces;
  AO_RM<RCV, RCV&> global_external_loads;
  AO<ZKNode> nodes;
  AO<TestGroup> groups;
  AOp_UM<Op_UM<ZKObject*>> named_objects;
  int load_cases = 0;
  AOp_UM<Op_UM<ZKObject*>> output_register;  // entries of "OUTPUT_DATA"
  AOp_UM<Op_UM<ZKObject*>> element_types;     // element type definitions
  AOp_UM<Op_UM<ZKObject*>> geometries;
  AOp_UM<Op_UM<ZKObject*>> materials;

  ZKObject* get_nodes_ptr() { return &nodes; }
  SIdM<int, int>* get_nodes_smart_ids_map_ptr() { return &nodes_map; }
  void nodes_smart_id_extra_data_setup_ptr(int a) { node_extra_calls.push_back(a); }
  ZKObject* get_element_groups_ptr() { return &groups; }
  SIdM<int, int>* get_element_groups_smart_ids_map_ptr() { return &groups_map; }
  void element_groups_smart_id_extra_data_setup_ptr(int) {}
  void elements_smart_id_extra_data_setup_ptr(int a) { element_extra_calls.push_back(a); }

  static TestModel& of(ZKFEModel* m) { return *reinterpret_cast<TestModel*>(m); }
  ZKFEModel* as_model() { return reinterpret_cast<ZKFEModel*>(this); }

  // Group g (internal id) with elements of the given reference ids, made through smart ids.
  void add_group(int group_ref, const std::vector<int>& element_refs) {
    SId<int, int, TestGroup> g;
    g.set_ref_id(group_ref, -1);
    const int p = static_cast<int>(g);
    groups(p).group_id.data_available();
    for (int e : element_refs) {
      SId<int, int, TestElement> s;
      s.set_ref_id(e, g, -1);
      groups(p).elements(static_cast<int>(s)).element_id.data_available();
    }
  }
};

// Binds the test model and makes it the thread's current model.
class ModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<TestModel> model;

  // What the test model replaces of the process-wide state, given back afterwards.
  ZKFEModelAccess saved_access;
  ZKDataAttrLocations saved_locations;
  ZKObject* saved_locations_model = nullptr;
  ZKFEModel* saved_model = nullptr;

  void SetUp() override {
    saved_access = zk_fe_model_access();
    typedef AO_UM<Op<ZKDataAttrLocation*>, Op<ZKDataAttrLocation*>&> Registry;
    static_cast<Registry&>(saved_locations) = std::move(static_cast<Registry&>(ZKDataAttr::data_attr_locations));
    saved_locations_model = ZKDataAttr::current_fe_model_ptr;
    ZKDataAttr::current_fe_model_ptr = nullptr;
    saved_model = FE_Model_Ptr.get();
    destructing_zelto = 0;
    model = std::make_unique<TestModel>();
    FE_Model_Ptr.set(model->as_model());
    zk_test_unbind_model_kinds();
    ZK_SMART_ID_SETUP(ZKNode, TestModel, get_nodes_ptr, get_nodes_smart_ids_map_ptr,
                      nodes_smart_id_extra_data_setup_ptr);
    ZK_SMART_ID_SETUP(TestGroup, TestModel, get_element_groups_ptr, get_element_groups_smart_ids_map_ptr,
                      element_groups_smart_id_extra_data_setup_ptr);
    ZK_SMART_ID_SETUP(TestElement, TestModel, get_element_groups_ptr, get_element_groups_smart_ids_map_ptr,
                      elements_smart_id_extra_data_setup_ptr);
    SId<int, int, ZKObject>::setup(nullptr, nullptr, nullptr);
    ZKFEModelAccess& a = zk_fe_model_access();
    a = ZKFEModelAccess();
    a.dimension = [](ZKFEModel* m) { return TestModel::of(m).dimension; };
    a.data_stamps = [](ZKFEModel* m, int& s1, int& s2) {
      s1 = TestModel::of(m).stamp_1;
      s2 = TestModel::of(m).stamp_2;
    };
    a.current_time = [](ZKFEModel* m) { return TestModel::of(m).time; };
    a.named_objects = [](ZKFEModel* m) { return &TestModel::of(m).named_objects; };
    a.nodes_parallel_arrays_setup = [](ZKFEModel* m, int k) {
      TestModel& t = TestModel::of(m);
      zk_data_setup_parallel_array(t.reference_nodes, k);
      zk_data_setup_parallel_array(t.global_forces, k);
      zk_data_setup_parallel_array(t.global_external_loads, k);
    };
    a.number_of_element_groups = [](ZKFEModel* m) { return TestModel::of(m).groups.GetSize(); };
    a.element_group_own_id = [](ZKFEModel* m, int g) { return static_cast<int>(TestModel::of(m).groups(g).group_id); };
    a.is_active_elem_group = [](ZKFEModel* m, int g) { return TestModel::of(m).groups(g).active; };
    a.number_of_elements = [](ZKFEModel* m, int g) { return TestModel::of(m).groups(g).elements.GetSize(); };
    a.element_own_id = [](ZKFEModel* m, int g, int e) {
      return static_cast<int>(TestModel::of(m).groups(g).elements(e).element_id);
    };
    a.is_active_element = [](ZKFEModel*, int, int) { return 1; };
    a.number_of_element_nodes = [](ZKFEModel* m, int g, int e) { return TestModel::of(m).groups(g).elements(e).nodes; };
    a.number_of_integ_points = [](ZKFEModel* m, int g, int e) { return TestModel::of(m).groups(g).elements(e).ips; };
    a.number_of_load_cases = [](ZKFEModel* m) { return TestModel::of(m).load_cases; };
    a.elements_map = [](ZKFEModel* m, int g) { return &TestModel::of(m).groups(g).elements_map; };
    a.output_register_size = [](ZKFEModel* m) { return TestModel::of(m).output_register.GetSize(); };
    a.output_register_entry = [](ZKFEModel* m, int i) -> ZKObject* { return TestModel::of(m).output_register(i); };
    a.number_of_element_types = [](ZKFEModel* m) { return TestModel::of(m).element_types.GetSize(); };
    a.element_type_def = [](ZKFEModel* m, int i) -> ZKObject* { return TestModel::of(m).element_types(i); };
    a.number_of_geometries = [](ZKFEModel* m) { return TestModel::of(m).geometries.GetSize(); };
    a.geometry = [](ZKFEModel* m, int i) -> ZKObject* { return TestModel::of(m).geometries(i); };
    a.number_of_materials = [](ZKFEModel* m) { return TestModel::of(m).materials.GetSize(); };
    a.material = [](ZKFEModel* m, int i) -> ZKObject* { return TestModel::of(m).materials(i); };
    register_locations();
  }

  // The ten locations, as the model registers them; the kinds without a container in
  // the test model (load cases, materials, geometries, element types) use plain ids.
  void register_locations() {
    ZKDataAttrLocations& r = ZKDataAttr::data_attr_locations;
    r.RemoveAll();
    typedef AB_UM<CRuntimeClass*, CRuntimeClass*> Classes;
    typedef AB_UM<void*, void*> Maps;
    CRuntimeClass* plain = SId<int, int, ZKObject>::GetThisClass();
    auto classes = [](std::initializer_list<CRuntimeClass*> l) {
      Classes c;
      for (CRuntimeClass* k : l) c.Add(k);
      return c;
    };
    auto maps = [](std::initializer_list<void*> l) {
      Maps m;
      for (void* p : l) m.Add(p);
      return m;
    };
    CRuntimeClass* group = SId<int, int, TestGroup>::GetThisClass();
    CRuntimeClass* element = SId<int, int, TestElement>::GetThisClass();
    ZKDataAttrLocation::register_location(r, "GLOBAL", Classes(), Maps(), 0);
    ZKDataAttrLocation::register_location(r, "OUTPUT_DATA", classes({plain}), maps({nullptr}), 0);
    ZKDataAttrLocation::register_location(r, "NODES", classes({SId<int, int, ZKNode>::GetThisClass()}),
                                          maps({&model->nodes_map}), 0);
    ZKElementDataAttrLocation::register_location(r, "ELEMENTS", classes({group, element}),
                                                 maps({&model->groups_map, &model->groups}), 0);
    ZKElementDataAttrLocation::register_location(r, "ELEMENT_IPS", classes({group, element, plain}),
                                                 maps({&model->groups_map, &model->groups, nullptr}), 0);
    ZKElementDataAttrLocation::register_location(r, "ELEMENT_NODES", classes({group, element, plain}),
                                                 maps({&model->groups_map, &model->groups, nullptr}), 0);
    ZKDataAttrLocation::register_location(r, "LOAD_CASES", classes({plain, plain, plain}),
                                          maps({nullptr, nullptr, nullptr}), 0);
    ZKDataAttrLocation::register_location(r, "MATERIALS", classes({plain}), maps({nullptr}), 0);
    ZKDataAttrLocation::register_location(r, "GEOMETRIES", classes({plain}), maps({nullptr}), 0);
    ZKDataAttrLocation::register_location(r, "ELEMENT_TYPES", classes({plain}), maps({nullptr}), 0);
  }
  ZKDataAttrLocation& location(const char* name) {
    const int i = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, name, 0);
    EXPECT_GT(i, 0) << name;
    return *static_cast<ZKDataAttrLocation*>(ZKDataAttr::data_attr_locations(i));
  }

  void TearDown() override {
    ZKDataAttr::data_attr_locations.RemoveAll();
    model.reset();  // while it is still the current model: its objects leave its maps
    unbind_test_kinds();
    FE_Model_Ptr.set(saved_model);
    zk_fe_model_access() = saved_access;
    typedef AO_UM<Op<ZKDataAttrLocation*>, Op<ZKDataAttrLocation*>&> Registry;
    static_cast<Registry&>(ZKDataAttr::data_attr_locations) = std::move(static_cast<Registry&>(saved_locations));
    ZKDataAttr::current_fe_model_ptr = saved_locations_model;
  }

  // The test model's classes are gone with it: no kind may stay bound to them.
  static void unbind_test_kinds() {
    zk_test_unbind_model_kinds();
    SId<int, int, TestGroup>::setup(nullptr, nullptr, nullptr);
    SId<int, int, TestElement>::setup(nullptr, nullptr, nullptr);
  }

  // Nodes with the given reference ids, defined (own ids positive), in the given order.
  void add_nodes(const std::vector<int>& refs) {
    for (int r : refs) {
      SId<int, int, ZKNode> s;
      s.set_ref_id(r, -1);
      model->nodes(static_cast<int>(s)).node_id.data_available();
    }
  }
  std::vector<int> node_refs() {
    std::vector<int> out;
    for (int i = 1; i <= model->nodes_map.GetSize(); ++i) out.push_back(model->nodes_map.get_ref_id(i));
    return out;
  }
};

// A raised ZKException's number and full text (number -1 when none was raised).
struct RaisedError {
  int number = -1;
  std::string text;
  std::string module;
};
inline RaisedError raised(const std::function<void()>& f) {
  RaisedError r;
  try {
    f();
  } catch (ZKException* e) {
    r.number = e->get_exception_id();
    r.text = e->get_full_exception_msg().GetString();
    r.module = e->get_module_name() != nullptr ? e->get_module_name() : "";
    e->Delete();
  }
  return r;
}

// Archive-byte helpers of all test programs, under the names these tests use.
using zk_test::Bytes;
using zk_test::cat;
using zk_test::load_bytes;
using zk_test::store_bytes;
using zk_test::u32;

// The engine input zkinp reads the given text while the object lives.
class EngineInput {
 public:
  explicit EngineInput(const std::string& text)
      : buffer(std::make_unique<std::stringbuf>(text)), stream(std::make_unique<ZKIStream>(buffer.get(), "test.inp")) {
    stream->set_comment("/*", "*/");
    stream->set_line_comment("//");
    stream->set_word_length(256);
    ZKZeltoStreams::push_input_level();
    ZKZeltoStreams::zkinp_ptr() = stream.get();
  }
  ~EngineInput() {
    ZKZeltoStreams::zkinp_ptr() = nullptr;  // the level does not own the stream
    ZKZeltoStreams::pop_input_level();
  }
  ZKIStream& in() { return *stream; }
  // The next word left in the input ("" at its end).
  std::string next_word() {
    CString w;
    *stream >> w;
    return stream->fail() ? std::string() : std::string(w.GetString());
  }

 private:
  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> stream;
};

// The engine output zkout1 goes to a string while the object lives.
class CapturedOutput {
 public:
  CapturedOutput() : saved(ZKZeltoStreams::zkout1_ptr), saved_use_out2(ZKZeltoStreams::use_out2) {
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::use_out2 = 0;
  }
  ~CapturedOutput() {
    ZKZeltoStreams::zkout1_ptr = saved;
    ZKZeltoStreams::use_out2 = saved_use_out2;
  }
  std::string text() const { return out.str(); }

 private:
  std::ostringstream out;
  std::ostream* saved;
  int saved_use_out2;
};
