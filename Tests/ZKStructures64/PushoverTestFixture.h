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
#include "ZKTextInput.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class PushoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    model->dimension = 3;
  }
  void TearDown() override {
    po.reset();
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }

  void set_input(const std::string& text) { input.set(text); }
  // The next word left in the input.
  std::string next_word() {
    CString w;
    *input.stream >> w;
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

  zk_test::TextInput input;
  std::ostringstream &out = input.out, &err = input.err, &msg = input.msg;
  std::unique_ptr<ZKFEModel> model;
  std::unique_ptr<ZKPushoverAnalysis> po = std::make_unique<ZKPushoverAnalysis>();

};
