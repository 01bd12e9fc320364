// The macro node: its own id only.
#include "ZKFEModelGenerate/ZKMacroNode.h"

ZK_IMPLEMENT_OBJECT(ZKMacroNode, ZKObject, 1)

ZKMacroNode& ZKMacroNode::operator=(const ZKMacroNode& src) {
  ZKObject::operator=(src);
  id = src.id;
  return *this;
}

void ZKMacroNode::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  id.Serialize(ar);
}
