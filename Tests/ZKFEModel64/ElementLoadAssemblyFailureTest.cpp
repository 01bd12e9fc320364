// Failures of the element-load assembly: each failing element (or group) is reported
// with its label and counted, the group stops at the first counted failure and the
// assembly ends with 357 (one thread) or 345; a type that ignores its failures has every
// failure reported and the assembly completes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "Platform/Process.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"

namespace {

// What the loaded type saw, per element index; how the listed elements fail.
struct LoadSeen {
  std::vector<int> calls;
  std::vector<int> failing;
  int kind = 0;  // 0 engine exception, 1 standard exception, 2 anything else
  bool fail_set_up = false;
};
LoadSeen load_seen;

}  // namespace

class ZKTestLoadedSpring_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestLoadedSpring_2D, ZKElementType)

 public:
  ZKTestLoadedSpring_2D() = default;
  ZKTestLoadedSpring_2D(const ZKTestLoadedSpring_2D&) = default;
  ZKTestLoadedSpring_2D& operator=(const ZKTestLoadedSpring_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = 1u;
      node_local_dofs(i) = 0u;
    }
  }
  void set_finite_element(ZKElementGroup*, unsigned, int) override {
    if (load_seen.fail_set_up) throw_zk(ZKException, 303, "group_is_sound");
  }
  void add_element_load_to_rhs_bcs(int, ZKElementGroup* group, ZKElement* element, ZKGlobalVector*, double, int, int,
                                   int, int) override {
    const int e = group->elements_map.get_id(element->element_id.get_ref_id(), -1, 0);
    ++load_seen.calls[static_cast<size_t>(e)];
    for (int f : load_seen.failing) {
      if (f != e) continue;
      if (load_seen.kind == 0) throw_zk(ZKException, 303, "load_is_sound");
      if (load_seen.kind == 1) throw std::runtime_error("standard failure");
      throw 17;
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestLoadedSpring_2D, ZKElementType, 1)

namespace {

class ElementLoadAssemblyFailureTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    saved_line = zk::platform::command_line();
    zk::platform::set_command_line({"test", "/silent"});
  }
  void TearDown() override {
    zk::platform::set_command_line(saved_line);
    K.reset();
    ProcessInputTest::TearDown();
  }
  // n springs in a chain, each with one step load object in its list.
  void build(int n) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    std::string text = "TASK DIMENSION 2\nJOINT COORDINATES";
    for (int i = 1; i <= n + 1; ++i) text += " " + std::to_string(i) + " " + std::to_string(i) + " 0";
    text += "\nELEMENT TYPE ID 1 TYPE \"ZKTestLoadedSpring_2D\"\nELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2";
    for (int e = 1; e <= n; ++e) text += " " + std::to_string(e) + " " + std::to_string(e) + " " + std::to_string(e + 1);
    text += "\n";
    const Outcome r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    for (int i = 1; i <= model->nodes.GetSize(); ++i) model->nodes(i).active_dofs = 1u;
    model->global_forces.SetSize(model->nodes.GetSize(), -1);
    K = std::make_unique<ZKSkyLineMatrix>();
    K->set_matrix_symmetry(1);
    K->set_up_global_dofs_mapping();
    ZKElementGroup& group = model->element_groups(1);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      AOp_UM<Op_UM<ZKObject*>>& list = group.elements(e).data_list();
      list.SetSize(1, -1);
      list(1) = new ZKObject;
    }
    load_seen = LoadSeen();
    load_seen.calls.assign(static_cast<size_t>(n) + 1, 0);
  }
  zk_test::Raised assemble() {
    return zk_test::raised_by([&] { model->add_global_element_load_to_rhs_bcs(1.0, nullptr, 0, 1, 0, 1); });
  }

  std::unique_ptr<ZKSkyLineMatrix> K;
  std::vector<std::string> saved_line;
};

// Element 3 of 6 fails in three ways: one report naming the element, the rest of the
// group is skipped, the assembly ends with 357 and the count 1.
TEST_F(ElementLoadAssemblyFailureTest, FailingElementEndsTheAssemblyAfterItsGroup) {
  struct Case {
    int kind;
    const char* report;
  };
  const Case cases[] = {
      {0, "load_is_sound"},
      {1, "standard failure"},
      {2, "Unhandled exception\nwhile computing add_global_element_load_to_rhs_bcs for : element id: 3, group id: 1"},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(build(6));
    load_seen.failing = {3, 5};
    load_seen.kind = c.kind;
    err.str("");
    const zk_test::Raised r = assemble();
    EXPECT_EQ(r.number, 357) << c.kind;
    EXPECT_NE(r.text.find("Single thread exception occurred 1 times. Execution terminated!"), std::string::npos)
        << r.text;
    EXPECT_NE(err.str().find(c.report), std::string::npos) << c.kind << err.str();
    EXPECT_NE(err.str().find("add_global_element_load_to_rhs_bcs for : element id: 3, group id: 1"),
              std::string::npos)
        << c.kind << err.str();
    EXPECT_EQ(load_seen.calls[3], 1) << c.kind;
    EXPECT_EQ(load_seen.calls[4], 0) << c.kind;
    EXPECT_EQ(load_seen.calls[5], 0) << c.kind;
    EXPECT_EQ(ZKException::number_of_mthread_exceptions, 0) << c.kind;
  }
}

// With IGNORE_ELEMENT_TYPE_EXCEPTION both failing elements are reported, none counted,
// and every element is visited.
TEST_F(ElementLoadAssemblyFailureTest, IgnoredFailuresAreReportedAndTheAssemblyCompletes) {
  ASSERT_NO_FATAL_FAILURE(build(6));
  model->element_groups(1).get_element_type(model.get())->processing_flags |= ZK_IGNORE_ELEMENT_TYPE_EXCEPTION;
  load_seen.failing = {3, 5};
  EXPECT_EQ(assemble().number, -1);
  EXPECT_NE(err.str().find("for : element id: 3, group id: 1"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("for : element id: 5, group id: 1"), std::string::npos) << err.str();
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(load_seen.calls[static_cast<size_t>(e)], 1) << e;
}

// A failure while the group's type is set up is reported with the group's label.
TEST_F(ElementLoadAssemblyFailureTest, SetUpFailureIsReportedWithTheGroup) {
  ASSERT_NO_FATAL_FAILURE(build(3));
  load_seen.fail_set_up = true;
  const zk_test::Raised r = assemble();
  EXPECT_EQ(r.number, 357);
  EXPECT_NE(err.str().find("group_is_sound"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("\nwhile computing add_global_element_load_to_rhs_bcs for : group id: 1, name:"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("for : element id:"), std::string::npos) << err.str();
  EXPECT_EQ(load_seen.calls[1], 0);
}

}  // namespace
