// A failure that is no exception of the engine's family, raised while a beam type turns a
// boundary load into nodal loads, is reported with the element and counted as a failed
// element instead of leaving the element loop (which runs in parallel and would end the
// run): a standard or class-library exception with its own text, anything else as
// unhandled.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "MFC/ZKModuleStateData.h"
#include "Platform/Process.h"
#include "ZKElementLoad/ZKElementBoundaryLoad.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKElements/ZKIsoBeam_3D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKException.h"

namespace {

// The boundary-load routine of the type named T.
template <class T>
void load_boundary(ZKElementType* type, ZKElementGroup* group, ZKElement* element) {
  auto* beam = dynamic_cast<T*>(type);
  ASSERT_NE(beam, nullptr);
  beam->add_element_boundary_load_to_rhs_bcs(group, element, nullptr, 1.0, 0, 1);
}

enum class Failure { standard, class_library, other };

// A section whose thickness cannot be had: the boundary part's load asks for it.
class UnreadableGeometry : public ZKGeometry {
 public:
  explicit UnreadableGeometry(Failure f) : failure(f) {}
  double get_thickness() const override {
    if (failure == Failure::standard) throw std::runtime_error("section store unavailable");
    if (failure == Failure::class_library) throw new CMemoryException(TRUE);
    throw 7;
  }
  Failure failure;
};

class BeamBoundaryLoadFailure : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKBeamBoundaryLoadTestHost");
      return true;
    }();
    (void)registered;
    saved_line = zk::platform::command_line();
    zk::platform::set_command_line({"test", "/silent"});
    saved_count = ZKException::number_of_mthread_exceptions;
    EngineModelTest::SetUp();
  }
  void TearDown() override {
    EngineModelTest::TearDown();
    ZKException::number_of_mthread_exceptions = saved_count;
    zk::platform::set_command_line(saved_line);
  }
  void read(const std::string& text) {
    input.set(text);
    const zk_test::Raised outcome = zk_test::raised_by([&] { model->process_zelto_format(); });
    ASSERT_LT(outcome.number, 0) << outcome.text;
  }

  zk_test::TextInput input;
  std::vector<std::string> saved_line;
  int saved_count = 0;
};

// A two-node beam-bar loaded along its axis (through a truss) and a beam-brick loaded on
// its faces (through quadrilaterals): one report naming the element, one counted failure,
// nothing escapes.
TEST_F(BeamBoundaryLoadFailure, ForeignFailuresAreReportedAndCounted) {
  struct Case {
    const char* type;
    int nodes;
    unsigned mask;  // the loaded element nodes
    int multiple;
    void (*load)(ZKElementType*, ZKElementGroup*, ZKElement*);
  };
  const Case cases[] = {{"ZKIsoBeamBar2_3D", 2, 0x3u, 0, &load_boundary<ZKBeamNL_1D>},
                        {"ZKIsoBeamBrick8_3D", 8, 0xFFu, 1, &load_boundary<ZKIsoBeamBrick8_3D>}};
  const double corners[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}};
  const struct {
    Failure failure;
    const char* report;
  } failures[] = {{Failure::standard, "(Thread 1) Exception: section store unavailable\nwhile computing "},
                  {Failure::class_library, "(Thread 1) Exception: Out of memory.\nwhile computing "},
                  {Failure::other, "(Thread 1) Exception: Unhandled exception while computing "}};
  for (const Case& c : cases)
    for (const auto& f : failures) {
      SCOPED_TRACE(std::string(c.type) + ", " + f.report);
      new_model();
      std::string text = "TASK DIMENSION 3\nJOINT COORDINATES";
      for (int n = 0; n < c.nodes; ++n) {
        text += " " + std::to_string(n + 1);
        for (double x : corners[n]) text += " " + std::to_string(x);
      }
      text += std::string("\nELEMENT TYPE ID 1 NAME \"beams\" TYPE \"") + c.type +
              "\" LINEAR\nGEOMETRY ID 1 NAME \"g\" TYPE \"2D\" THICKNESS 1\n"
              "ELEMENT GROUP ID 1 TYPE 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES " +
              std::to_string(c.nodes) + " 1";
      for (int n = 1; n <= c.nodes; ++n) text += " " + std::to_string(n);
      text += "\n";
      ASSERT_NO_FATAL_FAILURE(read(text));
      model->geometries(1) = new UnreadableGeometry(f.failure);
      ZKElementGroup& group = model->element_groups(1);
      ZKElement& element = group.elements(1);
      ZKElementType* type = group.get_element_type(model.get());
      ASSERT_NE(type, nullptr);
      auto* load = new ZKElementBoundaryLoad;
      load->nodes_name = "loaded";
      load->boundary_node_key = c.mask;
      load->multiple = c.multiple;
      load->components.SetSize(3, -1);
      load->components(1) = 0.0, load->components(2) = 0.0, load->components(3) = -1.0;
      const int at = element.data_list().GetSize() + 1;
      element.data_list().SetSize(at, -1);
      element.data_list()(at) = static_cast<ZKObject*>(load);
      ZKException::number_of_mthread_exceptions = 0;
      input.err.str("");
      bool escaped = false;
      const zk_test::Raised raised = zk_test::raised_by([&] {
        try {
          ZKElementGroup::prepare_threads_group_tmp_heaps(1);
          ZKElementGroup::set_ZKElementGroup();
          c.load(type, &group, &element);
        } catch (...) {
          escaped = true;
        }
      });
      EXPECT_FALSE(escaped);
      EXPECT_LT(raised.number, 0) << raised.text;
      EXPECT_NE(input.err.str().find(std::string(f.report) +
                                     "add_element_boundary_load_to_rhs_bcs for : element id: 1, group id: 1"),
                std::string::npos)
          << input.err.str();
      EXPECT_EQ(ZKException::number_of_mthread_exceptions, 1);
    }
}

}  // namespace
