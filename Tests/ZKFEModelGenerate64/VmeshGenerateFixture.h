// VMESH_GENERATE blocks on a fresh model with four element groups: the error a block
// raised, what the run printed, and the elements and node coordinates that reached the
// finite-element model.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"
#include "VmeshBlockFixture.h"
#include "VmeshRaised.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKNode.h"

namespace zk_test {

// Groups: 1 bars, 2 three-node bars, 3 quads, 4 eight-node hexahedra (of the test
// element types and material of the mesh output tests).
inline const char* const kVmeshOutGroups =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshOutMaterial\"\n"
    "ELEMENT TYPE ID 1 NAME \"b\" TYPE \"ZKVmeshOutBar\"\n"
    "ELEMENT TYPE ID 2 NAME \"b3\" TYPE \"ZKVmeshOutBar3\"\n"
    "ELEMENT TYPE ID 3 NAME \"q\" TYPE \"ZKVmeshOutQuad\"\n"
    "ELEMENT TYPE ID 4 NAME \"q8\" TYPE \"ZKVmeshOutHexa\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1\n"
    "ELEMENT GROUP ID 3 TYPE 3 MATERIAL 1\nELEMENT GROUP ID 4 TYPE 4 MATERIAL 1\n";

class VmeshGenerateTest : public VmeshGeneratorTest {
 protected:
  // The block on a fresh model with the groups above; the error it raised (-1 none).
  Raised generate(const std::string& statements, const std::string& options = "") {
    fresh_model();
    vmesh_free_model();
    const Raised r = run(kVmeshOutGroups);
    if (r.number != -1) return r;
    zelto_output_state = zelto_output_state_rec{};
    io.err.str("");
    io.msg.str("");
    return vmesh_raised([&] {
      io.set("VMESH_GENERATE \"" + options + "\"\n" + statements + "vmesh_end\n");
      model->process_zelto_format();
    });
  }
  std::string shown() const { return io.err.str() + io.msg.str(); }
  // Element user id -> node user ids of group g.
  std::map<int, std::vector<int>> elements(int g) {
    std::map<int, std::vector<int>> out;
    ZKElementGroup& group = model->element_groups(g);
    for (int i = 1; i <= group.elements.GetSize(); ++i) {
      ZKElement& el = group.elements(i);
      if (static_cast<int>(el.element_id) == 0) continue;
      std::vector<int>& v = out[el.element_id.get_ref_id()];
      for (int k = 1; k <= el.incidences.GetSize(); ++k) v.push_back(el.incidences(k).get_ref_id());
    }
    return out;
  }
  std::vector<double> xyz(int ref) {
    const int p = model->nodes_smart_ids_map.get_id(ref, -1, 1);
    if (p < 1 || p > model->nodes.GetSize()) return {};
    ZKNode& n = model->nodes(p);
    return {n.coords(1), n.coords(2), n.coords(3)};
  }
};

}  // namespace zk_test
