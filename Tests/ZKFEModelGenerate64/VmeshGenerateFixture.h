// Mesher blocks run through the generator's reader on a fresh three-dimensional model:
// VMESH_GENERATE with its options, the statements, vmesh_end.
#pragma once

#include <string>

#include "GeneratorTestFixture.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"

class VmeshGenerateTest : public GeneratorTest {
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
  zk_test::Raised block(const std::string& statements, const char* options = "") {
    fresh_model();
    model->set_dimension(3);
    vmesh_free_model();
    io.err.str("");
    io.msg.str("");
    return zk_test::vmesh_raised([&] {
      io.set(std::string("VMESH_GENERATE \"") + options + "\"\n" + statements + "\nvmesh_end\n");
      model->process_zelto_format();
    });
  }
  // What the block wrote to the error and message streams.
  std::string shown() const { return io.err.str() + io.msg.str(); }
};
