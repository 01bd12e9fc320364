// A model of the model core made the thread's current one, with an input text on the
// first input level and the message streams writing into strings, for the pushover
// object's reader and evaluation.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class PushoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level = ZKZeltoStreams::use_zkinp_id;
    saved_out1 = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::use_zkinp_id = 1;
    if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() < 1) ZKZeltoStreams::push_input_level();
    saved_input = ZKZeltoStreams::zkinp_ptr_heap(1);
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    model->dimension = 3;
  }
  void TearDown() override {
    po.reset();
    model.reset();
    FE_Model_Ptr.set(nullptr);
    ZKZeltoStreams::use_zkinp_id = 1;
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer.reset();
    ZKZeltoStreams::use_zkinp_id = saved_level;
    ZKZeltoStreams::zkout1_ptr = saved_out1;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
  }

  void set_input(const std::string& text) {
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer = std::make_unique<std::stringbuf>(text, std::ios::in);
    stream = std::make_unique<ZKIStream>(buffer.get(), "job.inp");
    stream->set_word_length(256);
    ZKZeltoStreams::zkinp_ptr_heap(1) = stream.get();
  }
  // The next word left in the input.
  std::string next_word() {
    CString w;
    *stream >> w;
    return w.GetString();
  }

  // Series `name` of monitor 1 with one component holding the values.
  void set_series(const char* name, const std::vector<double>& values) {
    ZKOutputMonitor& m = model->monitor_1;
    const int s = m.locate_name_id(name, 1, 0);
    m.series(s).SetSize(1, -1);
    ZKOutputMonitor::Component& c = m.series(s)(1);
    c.SetSize(static_cast<int>(values.size()), -1);
    for (int i = 0; i < static_cast<int>(values.size()); ++i) c(i + 1) = values[i];
  }
  void set_curve(const std::vector<double>& forces, const std::vector<double>& displs) {
    set_series("LD_DIAGRAM_VALUE_Y", forces);
    set_series("LD_DIAGRAM_VALUE_X", displs);
  }

  // A node of user id ref at the reference point xyz, displaced to the current point
  // moved; its internal id.
  int add_node(int ref, std::vector<double> xyz, std::vector<double> moved) {
    SId<int, int, ZKNode> s;
    s.set_ref_id(ref, -1);
    const int p = static_cast<int>(s);
    ZKNode& n = model->nodes(p);
    n.node_id.data_available();
    n.coords.SetSize(static_cast<int>(xyz.size()), 1);
    for (size_t k = 0; k < xyz.size(); ++k) n.coords(static_cast<int>(k) + 1) = xyz[k];
    model->reference_nodes.SetSize(model->nodes.GetSize(), -1);
    model->reference_nodes(p) = n;
    for (size_t k = 0; k < moved.size(); ++k) n.coords(static_cast<int>(k) + 1) = moved[k];
    return p;
  }
  // The storey list of the pushover object: user ids, 0 the empty id.
  void set_storeys(const std::vector<int>& refs) {
    po->storey_nodes_ids.RemoveAll();
    for (int r : refs) {
      SId<int, int, ZKNode>& id = po->storey_nodes_ids.GetAtAdd();
      if (r > 0) id.set_ref_id(r, -1);
    }
  }

  using Raised = zk_test::Raised;
  static Raised raised_by(const std::function<void()>& f) { return zk_test::raised_by(f); }

  std::ostringstream out, err, msg;
  std::unique_ptr<ZKFEModel> model;
  std::unique_ptr<ZKPushoverAnalysis> po = std::make_unique<ZKPushoverAnalysis>();

 private:
  int saved_level = 1;
  ZKIStream* saved_input = nullptr;
  std::ostream *saved_out1 = nullptr, *saved_err = nullptr, *saved_msg = nullptr;
  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> stream;
};
