// Element loads of a step's load cases on their elements: each element reached gets one
// merged entry in its increment list (the load times the step coefficient) and the same
// contribution in its total list; under arc-length control the totals follow the load
// factor by its change times the increment entries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "MFC/ZKModuleStateData.h"
#include "StructuresTestFixture.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKIsoIdealisation/ZKElementBodyLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

// A two-node element with one dof per node and nothing to compute.
class ZKTestLoadCarrier_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestLoadCarrier_2D, ZKElementType)

 public:
  ZKTestLoadCarrier_2D() = default;
  ZKTestLoadCarrier_2D(const ZKTestLoadCarrier_2D&) = default;
  ZKTestLoadCarrier_2D& operator=(const ZKTestLoadCarrier_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = 1u;
      node_local_dofs(i) = 0u;
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestLoadCarrier_2D, ZKElementType, 1)

// Exposes the protected update of the totals.
class ZKTestTotalsModel : public ZKStructures {
 public:
  using ZKStructures::update_total_element_loads;
};

namespace {

class StructuresElementLoadTotalsTest : public StructuresInputTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKStructuresTestHost");
      return true;
    }();
    (void)registered;
    StructuresInputTest::SetUp();
    model = std::make_unique<ZKTestTotalsModel>();
    FE_Model_Ptr.set(model.get());
    const zk_test::Raised r = run(
        "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
        "ELEMENT TYPE ID 1 TYPE \"ZKTestLoadCarrier_2D\"\n"
        "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
        "LOAD CASE 1 NAME \"A\"\nLOAD CASE 2 NAME \"B\"\n");
    ASSERT_EQ(r.number, -1) << r.text << err.str();
  }
  // A temperature load of value 4 with node 2 at 10 on every element of group 1 in load case 1.
  void add_temperature_load() {
    auto* load = new ZKElementTemperatureLoad;
    load->value = 4.0;
    load->append_node(2, 10.0, 0.0);
    load->group_id_from.attach_id(1);
    load->group_id_to.attach_id(1);
    AOp<Op<ZKLoad*>>& loads = model->load_cases(1).loads;
    loads.SetSize(loads.GetSize() + 1, -1);
    loads(loads.GetSize()) = load;
  }
  // A body load (2, -3) on every element of group 1 in load case lc.
  void add_body_load(int lc) {
    auto* load = new ZKElementBodyLoad;
    load->components.SetSize(2, -1);
    load->components(1) = 2.0;
    load->components(2) = -3.0;
    load->group_id_from.attach_id(1);
    load->group_id_to.attach_id(1);
    AOp<Op<ZKLoad*>>& loads = model->load_cases(lc).loads;
    loads.SetSize(loads.GetSize() + 1, -1);
    loads(loads.GetSize()) = load;
  }
  // A try of a step: the load-step driver empties the elements' current lists first.
  void step(const std::vector<std::pair<int, double>>& list) {
    for (int e = 1; e <= model->element_groups(1).elements.GetSize(); ++e)
      model->element_groups(1).elements(e).data_list().RemoveAll();
    actualize(list);
  }
  // The actualisation alone, as the step solutions call it.
  void actualize(const std::vector<std::pair<int, double>>& list) {
    cases.RemoveAll();
    coeffs.RemoveAll();
    cases.SetSize(static_cast<int>(list.size()), -1);
    coeffs.SetSize(static_cast<int>(list.size()), -1);
    for (size_t i = 0; i < list.size(); ++i) {
      cases(static_cast<int>(i) + 1).attach_id(list[i].first);
      coeffs(static_cast<int>(i) + 1) = list[i].second;
    }
    model->actualize_bcs(cases, coeffs, 0, 1);
  }
  ZKElementBodyLoad* entry(int element, bool total) {
    ZKElement& e = model->element_groups(1).elements(element);
    AOp_UM<Op_UM<ZKObject*>>& list = total ? e.total_data_list() : e.data_list();
    return list.GetSize() >= 1 ? dynamic_cast<ZKElementBodyLoad*>(static_cast<ZKObject*>(list(1))) : nullptr;
  }
  AO<SId<int, int, ZKLoadCase>> cases;
  AB_UM<double, double> coeffs;
};

// Coefficient 1.5 gives (3, -4.5) on both elements in both lists.
TEST_F(StructuresElementLoadTotalsTest, StepCoefficientScalesTheEntriesOfBothLists) {
  add_body_load(1);
  step({{1, 1.5}});
  for (int e = 1; e <= 2; ++e)
    for (bool total : {false, true}) {
      ZKElementBodyLoad* load = entry(e, total);
      ASSERT_NE(load, nullptr) << e << total;
      EXPECT_DOUBLE_EQ(load->components(1), 3.0);
      EXPECT_DOUBLE_EQ(load->components(2), -4.5);
      EXPECT_EQ(model->element_groups(1).elements(e).data_list().GetSize(), 1);
    }
}

// Two load cases of one step with the same load: one merged entry, 1 x + 2 x the load.
TEST_F(StructuresElementLoadTotalsTest, LoadCasesOfAStepMergeIntoOneEntry) {
  add_body_load(1);
  add_body_load(2);
  step({{1, 1.0}, {2, 2.0}});
  EXPECT_EQ(model->element_groups(1).elements(1).data_list().GetSize(), 1);
  EXPECT_DOUBLE_EQ(entry(1, false)->components(1), 6.0);
  EXPECT_DOUBLE_EQ(entry(1, true)->components(2), -9.0);
}

// Every call adds its loads to both lists, (3, -4.5) a time: called again within one try
// the entries hold them twice; a step taken again (a load reduction, a longer try) first
// gets back the state before it, totals included, and then holds them once.
TEST_F(StructuresElementLoadTotalsTest, EveryTryAddsItsLoadsToBothLists) {
  struct Case {
    const char* meaning;
    bool restore;
    double current, total;
  };
  const Case table[] = {{"called again in the same try", false, 6.0, 6.0},
                        {"taken again from the state before the step", true, 3.0, 3.0}};
  for (const Case& c : table) {
    TearDown();
    SetUp();
    add_body_load(1);
    model->current_step_id = 1;
    model->current_time = 1.0;
    std::vector<unsigned char> before;
    zk_store_model_to_memory(*model, before);
    step({{1, 1.5}});
    if (c.restore) {
      zk_restore_model_from_memory(*model, before, "before the step");
      ASSERT_EQ(model->element_groups(1).elements(1).total_data_list().GetSize(), 0) << c.meaning;
      step({{1, 1.5}});
    } else {
      actualize({{1, 1.5}});
    }
    for (int e = 1; e <= 2; ++e) {
      ASSERT_EQ(model->element_groups(1).elements(e).data_list().GetSize(), 1) << c.meaning;
      ASSERT_EQ(model->element_groups(1).elements(e).total_data_list().GetSize(), 1) << c.meaning;
      EXPECT_DOUBLE_EQ(entry(e, false)->components(1), c.current) << c.meaning << " element " << e;
      EXPECT_DOUBLE_EQ(entry(e, true)->components(1), c.total) << c.meaning << " element " << e;
    }
  }
}

// The stored factor 1 after the actualisation: 1.0005 is within the tolerance
// (0.001 (1.0005 + 1)) and changes nothing; 1.5 adds 0.5 times the increment (3, -4.5)
// to the totals; from 0.0004 to -0.0003 both are below 0.001 and nothing changes.
TEST_F(StructuresElementLoadTotalsTest, TotalsFollowTheLoadFactor) {
  add_body_load(1);
  step({{1, 1.5}});
  auto& totals_model = static_cast<ZKTestTotalsModel&>(*model);
  struct Case {
    double stored, lambda, total1, stored_after;
  };
  const Case cases_[] = {
      {1.0, 1.0005, 3.0, 1.0},
      {1.0, 1.5, 3.0 + 0.5 * 3.0, 1.5},
      {0.0004, -0.0003, 3.0 + 0.5 * 3.0, 0.0004},
  };
  for (const Case& c : cases_) {
    double stored = c.stored;
    totals_model.update_total_element_loads(cases, c.lambda, stored);
    EXPECT_DOUBLE_EQ(stored, c.stored_after) << c.lambda;
    EXPECT_DOUBLE_EQ(entry(1, true)->components(1), c.total1) << c.lambda;
    EXPECT_DOUBLE_EQ(entry(2, true)->components(1), c.total1) << c.lambda;
    EXPECT_DOUBLE_EQ(entry(1, false)->components(1), 3.0) << c.lambda;
  }
  EXPECT_DOUBLE_EQ(entry(1, true)->components(2), -4.5 - 0.5 * 4.5);
}

// The fields of an element's load entry that follow the load factor, in one row: a
// temperature's value, node values and, per point, the count and the thermal strains; a
// body or boundary load's components; an initial load's uniform values and, per point,
// the count and the values.
std::vector<double> following_fields(ZKObject* entry) {
  std::vector<double> row;
  auto put = [&](AB_UM<double, double>& v) {
    for (int k = 1; k <= v.GetSize(); ++k) row.push_back(v(k));
  };
  auto put_rows = [&](AO_UM<AB_UM<double, double>, AB_UM<double, double>&>& rows) {
    for (int j = 1; j <= rows.GetSize(); ++j) {
      row.push_back(rows(j).GetSize());
      put(rows(j));
    }
  };
  if (auto* t = dynamic_cast<ZKElementTemperatureLoad*>(entry)) {
    row.push_back(t->value);
    put(t->node_values);
    put_rows(t->eps_T_ini);
  } else if (auto* h = dynamic_cast<ZKElementHumidityLoad*>(entry)) {
    row.push_back(h->value);
    put(h->node_values);
  } else if (auto* b = dynamic_cast<ZKElementBodyLoad*>(entry)) {
    put(b->components);
  } else if (auto* r = dynamic_cast<ZKElementBoundaryLoad*>(entry)) {
    put(r->components);
  } else if (auto* v = dynamic_cast<ZKElementInitialValuesLoad*>(entry)) {
    put(v->uniform_values);
    put_rows(v->ip_values);
  }
  return row;
}

template <class L>
L* on_group_1(L* load) {
  load->group_id_from.attach_id(1);
  load->group_id_to.attach_id(1);
  return load;
}

void set_row(AB_UM<double, double>& row, std::initializer_list<double> values) {
  row.SetSize(static_cast<int>(values.size()), -1);
  int k = 0;
  for (double v : values) row(++k) = v;
}

// Each class of element load under step coefficient 2, then the load factor from 1 to
// 1.5: a total entry grows by 0.5 times its increment entry, field by field up to the
// shorter of the two (a temperature total's point rows are first lengthened with zeros);
// a boundary total with another merge string, an element outside the window of an
// "INSIDE_T_TDT_ONLY" load and a humidity load keep their totals.
TEST_F(StructuresElementLoadTotalsTest, TotalsOfEachLoadClassFollowTheLoadFactor) {
  typedef std::function<void(ZKObject& increment, ZKObject& total)> Tweak;
  struct Case {
    const char* meaning;
    std::function<ZKLoad*()> make;
    Tweak tweak;
    std::vector<double> increment, total_after;
  };
  auto body = [] {
    auto* load = on_group_1(new ZKElementBodyLoad);
    set_row(load->components, {2.0, -3.0});
    return load;
  };
  // On the edge of element 1 (nodes 1 and 2 listed).
  auto boundary = [this] {
    EXPECT_EQ(run("SELECTION \"edge\" LIST 1 2 ;\n").number, -1);
    auto* load = on_group_1(new ZKElementBoundaryLoad);
    load->nodes_name = "edge";
    set_row(load->components, {1.0, -2.0, 0.5});
    return load;
  };
  // Uniform X 1e-3, Y -2e-3; point 2: 5e-4, 0, 2e-4.
  auto strain = [] {
    auto* load = on_group_1(new ZKElementInitialStrainLoad);
    load->allocate_values_in_IP(0, 2);
    load->uniform_values(1) = 1e-3;
    load->uniform_values(2) = -2e-3;
    load->allocate_values_in_IP(2, 3);
    set_row(load->ip_values(2), {5e-4, 0.0, 2e-4});
    return load;
  };
  // Uniform X 10, XY -4 (component 4); point 1: 2.
  auto stress = [] {
    auto* load = on_group_1(new ZKElementInitialStressLoad);
    load->allocate_values_in_IP(0, 4);
    load->uniform_values(1) = 10.0;
    load->uniform_values(4) = -4.0;
    load->allocate_values_in_IP(1, 1);
    load->ip_values(1)(1) = 2.0;
    return load;
  };
  auto temperature = [] {
    auto* load = on_group_1(new ZKElementTemperatureLoad);
    load->value = 4.0;
    load->append_node(2, 10.0, 0.0);
    return load;
  };
  // Thermal strains of the step at two points, the total holding fewer.
  const Tweak thermal_strains = [](ZKObject& increment, ZKObject& total) {
    auto& i = static_cast<ZKElementTemperatureLoad&>(increment).eps_T_ini;
    auto& t = static_cast<ZKElementTemperatureLoad&>(total).eps_T_ini;
    i.SetSize(2, -1);
    set_row(i(1), {-1e-5, -1e-5});
    set_row(i(2), {-2e-5});
    t.SetSize(1, -1);
    set_row(t(1), {-3e-5});
  };
  const Tweak none = [](ZKObject&, ZKObject&) {};
  const Case table[] = {
      {"body", body, none, {4.0, -6.0}, {6.0, -9.0}},
      {"boundary", boundary, none, {2.0, -4.0, 1.0}, {3.0, -6.0, 1.5}},
      {"boundary whose total has another merge string", boundary,
       [](ZKObject&, ZKObject& total) { static_cast<ZKElementBoundaryLoad&>(total).merge_string = "OTHER"; },
       {2.0, -4.0, 1.0}, {2.0, -4.0, 1.0}},
      {"initial strain", strain, none, {2e-3, -4e-3, 0.0, 3.0, 1e-3, 0.0, 4e-4},
       {3e-3, -6e-3, 0.0, 3.0, 1.5e-3, 0.0, 6e-4}},
      {"initial stress", stress, none, {20.0, 0.0, 0.0, -8.0, 1.0, 4.0}, {30.0, 0.0, 0.0, -12.0, 1.0, 6.0}},
      // Element 1 on nodes 1, 2: value 8, node values 0 and 20.
      {"temperature with thermal strains", temperature, thermal_strains,
       {8.0, 0.0, 20.0, 2.0, -1e-5, -1e-5, 1.0, -2e-5},
       {12.0, 0.0, 30.0, 2.0, -3.5e-5, -0.5e-5, 1.0, -1e-5}},
      {"temperature whose total lists fewer nodes", temperature,
       [](ZKObject&, ZKObject& total) { static_cast<ZKElementTemperatureLoad&>(total).node_ids.SetSize(1, -1); },
       {8.0, 0.0, 20.0}, {12.0, 0.0, 20.0}},
      {"outside the step window", [&] {
         ZKLoad* load = strain();
         static_cast<ZKElementLoad*>(load)->inside_step_only = 1;
         return load;
       },
       [&](ZKObject&, ZKObject&) {
         model->current_time = 5.0;  // elements built at 0 lie before the step (4, 5]
         model->time_increment = 1.0;
       },
       {2e-3, -4e-3, 0.0, 3.0, 1e-3, 0.0, 4e-4}, {2e-3, -4e-3, 0.0, 3.0, 1e-3, 0.0, 4e-4}},
      {"humidity", [] {
         auto* load = on_group_1(new ZKElementHumidityLoad);
         load->value = 0.25;
         return load;
       },
       none, {0.5}, {0.5}},  // a load without nodes gives a copy without nodes
  };
  for (const Case& c : table) {
    TearDown();
    SetUp();
    AOp<Op<ZKLoad*>>& loads = model->load_cases(1).loads;
    loads.SetSize(1, -1);
    loads(1) = c.make();
    step({{1, 2.0}});
    ZKElement& element = model->element_groups(1).elements(1);
    ASSERT_EQ(element.data_list().GetSize(), 1) << c.meaning;
    ASSERT_EQ(element.total_data_list().GetSize(), 1) << c.meaning;
    ZKObject* increment = element.data_list()(1);
    ZKObject* total = element.total_data_list()(1);
    c.tweak(*increment, *total);
    ASSERT_EQ(following_fields(increment), c.increment) << c.meaning;
    double stored = 1.0;
    static_cast<ZKTestTotalsModel&>(*model).update_total_element_loads(cases, 1.5, stored);
    EXPECT_DOUBLE_EQ(stored, 1.5) << c.meaning;
    EXPECT_EQ(following_fields(increment), c.increment) << c.meaning << ": the increment stays";
    const std::vector<double> after = following_fields(total);
    ASSERT_EQ(after.size(), c.total_after.size()) << c.meaning;
    for (size_t k = 0; k < after.size(); ++k)
      EXPECT_NEAR(after[k], c.total_after[k], 1e-12 * (1.0 + std::fabs(c.total_after[k]))) << c.meaning << " field " << k;
  }
}

// Two load cases with the same body load merge into one entry per element, which holds
// both: the load factor from 1 to 1.5 adds half of it once, (3 + 1.5) x (2, -3).
TEST_F(StructuresElementLoadTotalsTest, AMergedEntryGrowsOnceForAllItsLoads) {
  add_body_load(1);
  add_body_load(2);
  step({{1, 1.0}, {2, 2.0}});
  double stored = 1.0;
  static_cast<ZKTestTotalsModel&>(*model).update_total_element_loads(cases, 1.5, stored);
  for (int e = 1; e <= 2; ++e) {
    EXPECT_DOUBLE_EQ(entry(e, true)->components(1), 6.0 + 3.0) << e;
    EXPECT_DOUBLE_EQ(entry(e, true)->components(2), -9.0 - 4.5) << e;
  }
}

// A temperature load of value 4 with node 2 at 10 (reference 5) and reference value 1 on
// both elements: with coefficient 2 each element's copy has value 8 and one entry per
// element node, 20 at node 2 and 0 elsewhere, reference values 5 at node 2 and the
// load's 1 elsewhere, its own reference 0. Two load cases add up in one copy; the total
// starts from the references and grows by each step's change; the arc-length update adds
// (lambda - stored) times the copy to the totals.
TEST_F(StructuresElementLoadTotalsTest, TemperatureCopiesPerElement) {
  for (int lc : {1, 2}) {
    auto* load = new ZKElementTemperatureLoad;
    load->value = 4.0;
    load->ref_value = 1.0;
    load->append_node(2, 10.0, 5.0);
    load->group_id_from.attach_id(1);
    load->group_id_to.attach_id(1);
    AOp<Op<ZKLoad*>>& loads = model->load_cases(lc).loads;
    loads.SetSize(loads.GetSize() + 1, -1);
    loads(loads.GetSize()) = load;
  }
  step({{1, 2.0}});
  auto copy = [&](int element, bool total) -> ZKElementTemperatureLoad* {
    ZKElement& e = model->element_groups(1).elements(element);
    AOp_UM<Op_UM<ZKObject*>>& list = total ? e.total_data_list() : e.data_list();
    const int k = list.FindClassF(ZKElementTemperatureLoad::GetThisClass(), 0, 0, 0);
    return k >= 1 ? static_cast<ZKElementTemperatureLoad*>(static_cast<ZKObject*>(list(k))) : nullptr;
  };
  ZKElementTemperatureLoad* first = copy(1, false);
  ZKElementTemperatureLoad* second = copy(2, false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_DOUBLE_EQ(first->value, 8.0);
  EXPECT_DOUBLE_EQ(first->ref_value, 0.0);
  ASSERT_EQ(first->node_values.GetSize(), 2);  // element 1 on nodes 1, 2
  EXPECT_DOUBLE_EQ(first->node_values(1), 0.0);
  EXPECT_DOUBLE_EQ(first->node_values(2), 20.0);
  EXPECT_DOUBLE_EQ(first->ref_node_values(1), 1.0);
  EXPECT_DOUBLE_EQ(first->ref_node_values(2), 5.0);
  ASSERT_EQ(second->node_values.GetSize(), 2);  // element 2 on nodes 2, 3
  EXPECT_DOUBLE_EQ(second->node_values(1), 20.0);
  EXPECT_DOUBLE_EQ(second->node_values(2), 0.0);
  model->current_time += 1.0;  // the next step: its totals add to the first one's
  step({{1, 1.0}, {2, 1.0}});
  ASSERT_NE(copy(1, false), nullptr);
  EXPECT_DOUBLE_EQ(copy(1, false)->value, 8.0);
  EXPECT_DOUBLE_EQ(copy(1, false)->node_values(2), 20.0);
  // Totals: 8 from the first step and 8 from the second, then 0.5 x 8 more.
  ASSERT_NE(copy(1, true), nullptr);
  EXPECT_DOUBLE_EQ(copy(1, true)->value, 16.0);
  double stored = 1.0;
  static_cast<ZKTestTotalsModel&>(*model).update_total_element_loads(cases, 1.5, stored);
  EXPECT_DOUBLE_EQ(copy(1, true)->value, 20.0);
  // The total holds absolute values: node 2 its reference 5, the two steps' 20 each and
  // 0.5 x 20; node 1 the load's reference 1. No reference values are left in it.
  EXPECT_DOUBLE_EQ(copy(1, true)->node_values(2), 5.0 + 40.0 + 10.0);
  EXPECT_DOUBLE_EQ(copy(1, true)->node_values(1), 1.0);
  EXPECT_EQ(copy(1, true)->ref_node_values.GetSize(), 0);
  EXPECT_DOUBLE_EQ(copy(1, true)->ref_value, 0.0);
}

// The element means and nodal totals that materials and durability loads ask the
// element-node attribute for: a temperature load of value 4 with node 2 at 10 under
// coefficient 2 gives element 1 (nodes 1, 2) the copy value 8 with node values 0 and 20,
// so 8 and 28 at its nodes: mean increment (8 + 28) / 2 = 18, the same total after one
// step (base temperature 0), 28 at node 2. Without a humidity load the humidity means
// are 0.
TEST_F(StructuresElementLoadTotalsTest, ElementMeansOfTheTemperatureCopies) {
  add_temperature_load();
  ZKData_CURRENT_ELEM_TEMPERATURE_INCR$ attr("ELEM_TOTAL_TEMPERATURE");
  EXPECT_DOUBLE_EQ(attr.get_mean_temp_incr(1, 1), 0.0);  // no copy yet
  step({{1, 2.0}});
  EXPECT_DOUBLE_EQ(attr.get_mean_temp_incr(1, 1), 18.0);
  EXPECT_DOUBLE_EQ(attr.get_mean_tot_temp(1, 1), 18.0);
  EXPECT_DOUBLE_EQ(attr.get_tot_temp_at_node(1, 1, 1), 8.0);
  EXPECT_DOUBLE_EQ(attr.get_tot_temp_at_node(1, 1, 2), 28.0);
  EXPECT_DOUBLE_EQ(attr.get_tot_temp_at_node(1, 2, 1), 28.0);  // element 2 starts at node 2
  EXPECT_DOUBLE_EQ(attr.get_mean_humid_incr(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(attr.get_mean_tot_humid(1, 1), 0.0);
}

// The element climate that the alkali-silica step, the cable bond and the temperature-
// dependent materials read: the load of the test above (mean increment 18 on element 1)
// over the base temperature 5 and base humidity 0.6. Without an element-node attribute
// both ends of the step have the base values; the total attribute gives 18 + 5 = 23 at
// both ends; with the increment attribute as well the step starts at 23 - 18 = 5.
TEST_F(StructuresElementLoadTotalsTest, ElementClimateFromTheTemperatureAttributes) {
  model->base_temperature = 5.0;
  model->base_humidity = 0.6;
  add_temperature_load();
  step({{1, 2.0}});
  static const char* const kNames[] = {"ELEM_TOTAL_TEMPERATURE", "ELEM_TEMPERATURE_INCR", "ELEM_TOTAL_HUMIDITY",
                                       "ELEM_HUMIDITY_INCR"};
  struct Case {
    const char* meaning;
    std::vector<const char*> attributes;
    double temperature_start, temperature_end;
  };
  const Case cases_[] = {
      {"no attribute", {}, 5.0, 5.0},
      {"total attribute", {"ELEM_TOTAL_TEMPERATURE", "ELEM_TOTAL_HUMIDITY"}, 23.0, 23.0},
      {"increment attribute", {"ELEM_TOTAL_TEMPERATURE", "ELEM_TEMPERATURE_INCR", "ELEM_TOTAL_HUMIDITY"}, 5.0, 23.0}};
  ZKOutputRegister& reg = model->output_register;
  for (const Case& c : cases_) {
    for (const char* name : kNames) {
      // Items derived from the attribute go first: the register keeps a parent while it has any.
      const int r = reg.find_data_attr(name, "ELEMENT_NODES", -1, 0);
      for (int i = reg.GetSize(); r >= 1 && i >= 1; --i)
        if (reg.parent_data_type(i) == r) reg.remove_data(reg.label(i), reg.get_loc_type(i), i);
      if (r >= 1) reg.remove_data(name, reg.get_loc_type(reg.find_data_attr(name, "ELEMENT_NODES", -1, 0)), -1);
      ASSERT_LT(reg.find_data_attr(name, "ELEMENT_NODES", -1, 0), 1) << c.meaning << " " << name;
    }
    for (const char* name : c.attributes) {
      int id = 0;
      reg.register_data(new ZKData_CURRENT_ELEM_TEMPERATURE_INCR$(name), id, nullptr, nullptr, 0);
      ASSERT_GE(reg.find_data_attr(name, "ELEMENT_NODES", -1, 0), 1) << c.meaning << " " << name;
    }
    double hs = -1, ts = -1, he = -1, te = -1;
    ZKTimeTempHumid::mean_humid_temp_at_element(&model->element_groups(1).elements(1), hs, ts, he, te);
    EXPECT_DOUBLE_EQ(ts, c.temperature_start) << c.meaning;
    EXPECT_DOUBLE_EQ(te, c.temperature_end) << c.meaning;
    EXPECT_DOUBLE_EQ(hs, 0.6) << c.meaning;
    EXPECT_DOUBLE_EQ(he, 0.6) << c.meaning;
  }
}

}  // namespace

namespace {

// The fixed cable loads on group 1 (two elements of length 1, cable length 2): the pairs
// (0, 100) and (2, 200) give at the element centres 0.5 and 1.5 the values 125 and 175,
// counted from the start (START_TO_END) or from the end (END_TO_START); with the step
// coefficient 1.5 each element holds 1.5 times its value as a uniform initial stress
// (FIXED_PRESTRESSING) or strain (FIXED_PRESTRAINING), xx, in both lists.
TEST_F(StructuresElementLoadTotalsTest, FixedCableLoadsBecomeInitialValuesAtTheElementCentres) {
  struct Case {
    const char* load;
    bool stress;
    double first, second;
  };
  const Case cases_[] = {{"FIXED_PRESTRESSING GROUP 1 START_TO_END 0 100 2 200", true, 125.0, 175.0},
                         {"FIXED_PRESTRESSING GROUP 1 END_TO_START 0 100 2 200", true, 175.0, 125.0},
                         {"FIXED_PRESTRAINING GROUP 1 0 1e-3 2 2e-3", false, 1.25e-3, 1.75e-3}};
  for (const Case& c : cases_) {
    TearDown();
    SetUp();
    ASSERT_EQ(run(std::string("LOAD CASE 1 LOAD ") + c.load + "\n").number, -1) << c.load << err.str();
    step({{1, 1.5}});
    const double expected[2] = {1.5 * c.first, 1.5 * c.second};
    for (int e = 1; e <= 2; ++e)
      for (bool total : {false, true}) {
        ZKElement& element = model->element_groups(1).elements(e);
        AOp_UM<Op_UM<ZKObject*>>& list = total ? element.total_data_list() : element.data_list();
        ASSERT_EQ(list.GetSize(), 1) << c.load;
        ZKObject* held = list(1);
        auto* values = dynamic_cast<ZKElementInitialValuesLoad*>(held);
        ASSERT_NE(values, nullptr) << c.load;
        EXPECT_EQ(dynamic_cast<ZKElementInitialStressLoad*>(held) != nullptr, c.stress) << c.load;
        ASSERT_GE(values->uniform_values.GetSize(), 1);
        EXPECT_NEAR(values->uniform_values(1), expected[e - 1], 1e-12 * expected[e - 1]) << c.load << " element " << e;
      }
  }
}

// PRESTRESSING reaches only groups whose element type supports slips: the carrier
// element does not, so the load is ignored there with message 817.
TEST_F(StructuresElementLoadTotalsTest, PrestressOnAGroupWithoutSlipsIsIgnored) {
  ASSERT_EQ(run("LOAD CASE 1 LOAD PRESTRESSING GROUP 1 END_NODE 10\n").number, -1) << err.str();
  step({{1, 1.0}});
  for (int e = 1; e <= 2; ++e) EXPECT_EQ(model->element_groups(1).elements(e).data_list().GetSize(), 0);
  const std::string all = msg.str() + err.str() + out.str();
  EXPECT_NE(all.find("Incompatible element load"), std::string::npos) << all;
}

}  // namespace
