// The macro-element base: its own id only.
#include "ZKMacroElement/ZKMacroElement.h"

ZK_IMPLEMENT_OBJECT(ZKMacroElement, ZKObject, 1)

ZKMacroElement& ZKMacroElement::operator=(const ZKMacroElement& src) {
  ZKObject::operator=(src);
  id = src.id;
  return *this;
}

void ZKMacroElement::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  id.Serialize(ar);
}
