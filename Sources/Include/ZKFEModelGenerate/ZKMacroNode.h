// A macro node (macro joint) of the generator: its own smart id in the generator's
// macro-node map. Macro joints are defined by MACRO_JOINT, which is not built yet, so a
// macro node carries only its id.
#pragma once

#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKUtils/ZKObject.h"

class ZKMacroNode : public ZKObject {
  ZK_DECLARE_OBJECT(ZKMacroNode, ZKObject)

 public:
  ZKMacroNodeSmartId id;  // own id

  ZKMacroNode() = default;
  ZKMacroNode(const ZKMacroNode& src) : ZKObject(src), id(src.id) {}
  ~ZKMacroNode() override = default;
  ZKMacroNode& operator=(const ZKMacroNode& src);
  void Serialize(CArchive& ar) override;
};
