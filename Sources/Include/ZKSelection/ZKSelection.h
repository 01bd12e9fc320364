// A selection definition of the generator: a name and the reference of the named list
// it fills (the negated position of that list in the model's named-object heap). The
// definitions' own keywords (SELECTION ... GENERATE) are not built yet: read raises
// error 506 and generate_list leaves the list as it is.
#pragma once

#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKFEModelGenerate;

class ZKSelection : public ZKObject {
  ZK_DECLARE_OBJECT(ZKSelection, ZKObject)

 public:
  CString name;
  int32_t list_ref = 0;

  ZKSelection() = default;
  ZKSelection(const ZKSelection& src) : ZKObject(src), name(src.name), list_ref(src.list_ref) {}
  ~ZKSelection() override = default;
  ZKSelection& operator=(const ZKSelection& src);
  void Serialize(CArchive& ar) override;

  virtual void read();
  virtual void generate_list(ZKFEModel* model, ZKFEModelGenerate* generator);
};
