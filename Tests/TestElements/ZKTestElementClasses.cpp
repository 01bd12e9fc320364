// Test plug-in "ZKTestElements": element classes under the names ELEMENT TYPE builds from
// placeholders and the space type. A run loads it with DLL; each class writes to the
// output what the commands gave it, so that a console run shows it.
#include <cstdio>

#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKUtils/ZKStream.h"

class ZKTestElementTypeBase : public ZKElementType {
 public:
  // The decoration mask of ELEMENT TYPE.
  void preset_finite_element(unsigned mask) override {
    char text[32];
    std::snprintf(text, sizeof text, "0x%X", mask);
    zkout << "\nTest element " << GetRuntimeClass()->m_lpszClassName << ": mask " << text;
  }
  int prepare_calculation(ZKFEModel*, int) override { return 0; }
  // Asked for by the integration-point material command: the group's associated
  // load-case entries, each with the reference id it holds.
  int get_total_number_of_integ_points(const ZKElementGroup* group, const ZKElement*) override {
    if (group == nullptr) return 4;
    int count = 0;
    AOp_UM<Op_UM<ZKObject*>>& list = const_cast<ZKElementGroup*>(group)->data_list;
    for (int i = 1; i <= list.GetSize(); ++i) {
      const Op_UM<ZKObject*>& entry = list(i);
      if (entry.data_note() != ZK_ASSOCIATED_LC_ID) continue;
      ++count;
      auto* id = dynamic_cast<ZKSmartIdBase<int, int>*>(static_cast<ZKObject*>(entry));
      zkout << "\nTest element group entry " << ZK_ASSOCIATED_LC_ID << ": " << (id != nullptr ? id->get_ref_id() : 0);
    }
    zkout << "\nTest element group entries " << ZK_ASSOCIATED_LC_ID << ": " << count;
    return 4;
  }
};

#define ZK_TEST_PLUGIN_ELEMENT(name)                  \
  class name : public ZKTestElementTypeBase {         \
    ZK_DECLARE_OBJECT(name, ZKElementType)            \
   public:                                            \
    name() = default;                                 \
    name(const name&) = default;                      \
    name& operator=(const name&) = default;           \
  };                                                  \
  ZK_IMPLEMENT_OBJECT(name, ZKElementType, 1)

ZK_TEST_PLUGIN_ELEMENT(ZKTestQuad4_2D)
ZK_TEST_PLUGIN_ELEMENT(ZKTestTruss2_3D)
ZK_TEST_PLUGIN_ELEMENT(ZKTestBeam_3D)

// A three-node triangle in space: a group that generators may fill with triangles.
class ZKTestTriangle3_3D : public ZKTestElementTypeBase {
  ZK_DECLARE_OBJECT(ZKTestTriangle3_3D, ZKElementType)
 public:
  ZKTestTriangle3_3D() {
    element_shape = 2;
    number_of_nodes = 3;
  }
  ZKTestTriangle3_3D(const ZKTestTriangle3_3D&) = default;
  ZKTestTriangle3_3D& operator=(const ZKTestTriangle3_3D&) = default;
};
ZK_IMPLEMENT_OBJECT(ZKTestTriangle3_3D, ZKElementType, 1)

namespace {

struct PluginRegistration {
  PluginRegistration() { zk_register_calling_module("ZKTestElements"); }
} plugin_registration;

}  // namespace
