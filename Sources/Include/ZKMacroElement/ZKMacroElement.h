// The macro-element base: its own smart id in the generator's macro-element map, its
// consistency check and the generation of its mesh into the model. The macro-element
// kinds are read by MACRO_ELEMENT, which is not built yet; the base checks and
// generates nothing.
#pragma once

#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

class ZKMacroElement : public ZKObject {
  ZK_DECLARE_OBJECT(ZKMacroElement, ZKObject)

 public:
  ZKMacroElementSmartId id;  // own id

  ZKMacroElement() = default;
  ZKMacroElement(const ZKMacroElement& src) : ZKObject(src), id(src.id) {}
  ~ZKMacroElement() override = default;
  ZKMacroElement& operator=(const ZKMacroElement& src);
  void Serialize(CArchive& ar) override;

  virtual void check() {}
  virtual void generate_elements(ZKFEModel* /*model*/) {}
};
