// Classes of the test plug-in that are created by registered name once it is loaded,
// and the plug-in's entry in the module registry ("ZKTestPlugin").
#include "MFC/ZKModuleStateData.h"
#include "ZKUtils/ZKData.h"

// A data item with three integer items, created by name in the tests.
class ZKTestPluginItem : public ZKData {
  ZK_DECLARE_OBJECT(ZKTestPluginItem, ZKData)

 public:
  ZKTestPluginItem() = default;
  ZKTestPluginItem(const ZKTestPluginItem& src) = default;
  ZKTestPluginItem& operator=(const ZKTestPluginItem& src) {
    for (int i = 0; i < 3; ++i) values[i] = src.values[i];
    return *this;
  }
  void Serialize(CArchive& ar) override {
    ZKData::Serialize(ar);
    for (int& v : values) {
      if (ar.IsStoring())
        ar << v;
      else
        ar >> v;
    }
  }
  int type_of_items() const override { return ZK_ITEM_INT; }
  int number_of_items() const override { return 3; }
  void* item_ptr(int item) const override { return const_cast<int*>(&values[item - 1]); }

  int values[3] = {1, 2, 3};
};
ZK_IMPLEMENT_OBJECT(ZKTestPluginItem, ZKData, 1)

// Stands for a renamed element class: registered under a current name that old
// archives spell differently ("IsoTrusses2_Asym" in the alias table).
class ZKTestPluginTruss : public ZKObject {
  ZK_DECLARE_OBJECT(ZKTestPluginTruss, ZKObject)

 public:
  ZKTestPluginTruss() = default;
  ZKTestPluginTruss(const ZKTestPluginTruss& src) = default;
  ZKTestPluginTruss& operator=(const ZKTestPluginTruss&) { return *this; }
};
ZK_IMPLEMENT_OBJECT(ZKTestPluginTruss, ZKObject, 1)

// A second class under the name of one of the utility library's classes: lookups across
// modules find the module registered first.
class ZKTestPluginData : public ZKData {
  ZK_DECLARE_OBJECT(ZKTestPluginData, ZKData)

 public:
  ZKTestPluginData() = default;
  ZKTestPluginData(const ZKTestPluginData& src) = default;
  ZKTestPluginData& operator=(const ZKTestPluginData&) { return *this; }
};
ZK_IMPLEMENT_OBJECT(ZKTestPluginData, ZKData, 1)

namespace {

struct PluginRegistration {
  PluginRegistration() {
    ZKTestPluginTruss::classZKTestPluginTruss.m_lpszClassName = "IsoTruss2_2D";
    ZKTestPluginData::classZKTestPluginData.m_lpszClassName = "ZKData";
    zk_register_calling_module("ZKTestPlugin");
  }
} plugin_registration;

}  // namespace
