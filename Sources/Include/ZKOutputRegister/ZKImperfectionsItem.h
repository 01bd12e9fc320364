// The nodal imperfection vectors that the NODAL_IMPERFECTIONS command stores as the named
// selection "NODAL_IMPERFECTIONS" (one real vector per node internal number), shown node
// by node at "NODES".
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKOutputRegister;
class RCV;

class ZKData_IMPERFECTIONS : public ZKNodalDataAttr {
  ZK_DECLARE_OBJECT(ZKData_IMPERFECTIONS, ZKNodalDataAttr)

 public:
  AB_UM<int, int> mask;  // one entry per shown dof of the node last accessed (never archived)

  ZKData_IMPERFECTIONS();
  ZKData_IMPERFECTIONS(const ZKData_IMPERFECTIONS& src);
  ZKData_IMPERFECTIONS& operator=(const ZKData_IMPERFECTIONS& src);
  ~ZKData_IMPERFECTIONS() override = default;
  void Serialize(CArchive& ar) override { ZKNodalDataAttr::Serialize(ar); }
  CString description() const override;
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override;
  int item_type(int) const override { return 5; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
  int data_ptr_is_plain_storage() const override { return 1; }
};

// Registers "IMPERFECTIONS" at "NODES" unless it is there (the NODAL_IMPERFECTIONS
// command, when it stores the vectors).
void zk_register_imperfections_item(ZKOutputRegister& output_register);
