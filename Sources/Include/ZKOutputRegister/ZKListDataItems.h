// A named list of the model's selections as an item at "OUTPUT_DATA" (location 1, one
// item per list entry): ZKData_LIST_IDS an id list, ZKData_LIST_RVALS a real list. The
// lists are found by name at every access; the items own nothing.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKOutputRegister;

class ZKData_LIST_IDS : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LIST_IDS, ZKOutputDataAttr)

 public:
  CString name;  // as given; the label is "SELECTION_IDS_" + name in upper case

  ZKData_LIST_IDS();
  explicit ZKData_LIST_IDS(const char* name);
  ZKData_LIST_IDS(const ZKData_LIST_IDS& src) : ZKOutputDataAttr(src), name(src.name) { data_ptr = nullptr; }
  ~ZKData_LIST_IDS() override = default;
  ZKData_LIST_IDS& operator=(const ZKData_LIST_IDS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return CString("List of entity ids: ") + name; }
  int type_of_items() const override { return 3; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 3; }
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

class ZKData_LIST_RVALS : public ZKOutputDataAttr {
  ZK_DECLARE_OBJECT(ZKData_LIST_RVALS, ZKOutputDataAttr)

 public:
  CString name;  // the label is "SELECTION_RVALS_" + name in upper case

  ZKData_LIST_RVALS();
  explicit ZKData_LIST_RVALS(const char* name);
  ZKData_LIST_RVALS(const ZKData_LIST_RVALS& src) : ZKOutputDataAttr(src), name(src.name) { data_ptr = nullptr; }
  ~ZKData_LIST_RVALS() override = default;
  ZKData_LIST_RVALS& operator=(const ZKData_LIST_RVALS& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return CString("List of entity ids: ") + name; }
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 5; }
  CString item_units(int) const override { return CString("None"); }
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// Registers "SELECTION_IDS_" + name at "OUTPUT_DATA" unless it is there.
void zk_register_list_ids_item(ZKOutputRegister& output_register, const char* name);
