// A model of the model core with nodes and load cases made in code, its message and
// error streams written into strings.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

class BCRecordTest : public FEModelTest {
 protected:
  std::unique_ptr<ZKFEModel> model;
  std::ostringstream err, msg;

  void SetUp() override {
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKZeltoStreams::msgs_count.RemoveAll();
    model = model_with_switches({});
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::msgs_count.RemoveAll();
    FEModelTest::TearDown();
  }

  // A node of user id ref at (x, y, z) (reference and current) with the dof mask; its
  // internal id.
  int add_node(int ref, uint32_t active_dofs, std::vector<double> xyz = {0.0, 0.0, 0.0}) {
    SId<int, int, ZKNode> s;
    s.set_ref_id(ref, -1);
    const int p = static_cast<int>(s);
    ZKNode& n = model->nodes(p);
    n.node_id.data_available();
    n.coords.SetSize(static_cast<int>(xyz.size()), 1);
    for (size_t k = 0; k < xyz.size(); ++k) n.coords(static_cast<int>(k) + 1) = xyz[k];
    n.active_dofs = active_dofs;
    model->reference_nodes.SetSize(model->nodes.GetSize(), -1);
    model->reference_nodes(p) = n;
    return p;
  }
  // A load case of user id ref named name; its internal index.
  int add_load_case(int ref, const char* name) {
    SId<int, int, ZKLoadCase> s;
    s.set_ref_id(ref, -1);
    const int p = static_cast<int>(s);
    model->load_cases(p).load_case_id.data_available();
    model->load_cases(p).name = name;
    return p;
  }

  // Runs f with text as the engine input of the first level.
  static void with_input(const std::string& text, const std::function<void()>& f) {
    const int saved_level = ZKZeltoStreams::use_zkinp_id;
    ZKZeltoStreams::use_zkinp_id = 1;
    if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() < 1) ZKZeltoStreams::push_input_level();
    ZKIStream* saved = ZKZeltoStreams::zkinp_ptr_heap(1);
    std::stringbuf buffer(text, std::ios::in);
    ZKIStream stream(&buffer, "test.inp");
    stream.set_word_length(256);
    ZKZeltoStreams::zkinp_ptr_heap(1) = &stream;
    struct Restore {
      ZKIStream* input;
      int level;
      ~Restore() {
        ZKZeltoStreams::zkinp_ptr_heap(1) = input;
        ZKZeltoStreams::use_zkinp_id = level;
      }
    } restore{saved, saved_level};
    f();
  }

 private:
  std::ostream* saved_err = nullptr;
  std::ostream* saved_msg = nullptr;
};
