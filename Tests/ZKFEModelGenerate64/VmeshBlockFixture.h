// Mesher blocks through VMESH_GENERATE on a fresh 3D model: the error a block raised,
// what the run printed and the ids of an entity list. The blocks give their entities no
// element groups: the model holds one catch-all group that their elements continue, so
// a block about input or preparation runs through to the output.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"
#include "VmeshRaised.h"

namespace zk_test {

// The unit cube: vertices 1-8, edges 1-12, faces 1 (z = 0), 2 (z = 1), 3 (y = 0), 4 (y = 1),
// 5 (x = 0), 6 (x = 1), their normals into the cube for 1, 4 and 5.
inline const std::string kUnitCube =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
    "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
    "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
    "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
    "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n";

// The model the blocks run on holds the groups 1 to 9 that blocks name (of a brick type,
// which takes pyramids as degenerate bricks), and group 1 is
// the catch-all group that the elements of entities without a group continue (it is
// made the output's previous group).
inline void vmesh_catch_all_group(const std::function<void(const std::string&)>& run) {
  static const bool registered = [] {
    zk_register_calling_module("ZKGeneratorTestHost");
    return true;
  }();
  (void)registered;
  std::string text =
      "MATERIAL ID 1 NAME \"block\" TYPE \"ZKVmeshOutMaterial\"\n"
      "ELEMENT TYPE ID 1 NAME \"block\" TYPE \"ZKVmeshTestBrick\"\n";
  for (int g = 1; g <= 9; ++g) text += "ELEMENT GROUP ID " + std::to_string(g) + " TYPE 1 MATERIAL 1\n";
  run(text);
  zelto_output_state = zelto_output_state_rec{};
  zelto_output_state.group_hint = 1;
}

// A fresh mesher and model for each test, with the test host's element types and
// material registered.
class VmeshGeneratorTest : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
    vmesh_free_model();
  }
  void TearDown() override {
    vmesh_free_model();
    GeneratorTest::TearDown();
  }
};

class VmeshBlockTest : public GeneratorTest {
 protected:

  void SetUp() override {
    GeneratorTest::SetUp();
    vmesh_free_model();
  }
  void TearDown() override {
    vmesh_free_model();
    GeneratorTest::TearDown();
  }
  // One mesher block on a fresh model, after the model statements given; the error it
  // raised (-1 none).
  Raised block(const std::string& statements, const char* options = "", const std::string& model_text = "") {
    fresh_model();
    model->set_dimension(3);
    vmesh_free_model();
    io.err.str("");
    io.msg.str("");
    vmesh_catch_all_group([&](const std::string& text) { run(text); });
    return vmesh_raised([&] {
      io.set(model_text + "VMESH_GENERATE \"" + options + "\"\n" + statements + "\nvmesh_end\n");
      model->process_zelto_format();
    });
  }
  std::string shown() const { return io.err.str() + io.msg.str(); }
  bool says(const std::string& text) const { return shown().find(text) != std::string::npos; }
  static std::vector<int> ids(const vmesh_list_rec* list) {
    std::vector<int> out;
    for (; list != nullptr; list = list->next) out.push_back(*static_cast<const int32_t*>(list->item));
    return out;
  }
};

}  // namespace zk_test
