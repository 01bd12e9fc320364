// Mesher blocks through VMESH_GENERATE on a fresh 3D model: the error a block raised,
// what the run printed and the ids of an entity list.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"

namespace zk_test {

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
  // One mesher block on a fresh model; the error it raised (-1 none).
  Raised block(const std::string& statements, const char* options = "") {
    fresh_model();
    model->set_dimension(3);
    vmesh_free_model();
    io.err.str("");
    io.msg.str("");
    return vmesh_raised([&] {
      io.set(std::string("VMESH_GENERATE \"") + options + "\"\n" + statements + "\nvmesh_end\n");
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
