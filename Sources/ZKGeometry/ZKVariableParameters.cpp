// The variable parameters vector: an RCVD with its own labels and description.
#include "ZKFEModel/ZKVariableParameters.h"

#include "ClassLib/CArchive.h"

// Gives a real vector its own archive class, description and item labels, while storage,
// assignment and archiving of the values are left to its base classes.
ZK_IMPLEMENT_OBJECT(ZKVariableParameters, RCVD, 1)

namespace {
constexpr unsigned int parameters_format = 1;
}  // namespace

ZKVariableParameters::ZKVariableParameters() : RCVD(1) {}
ZKVariableParameters::ZKVariableParameters(int n) : RCVD(n) {}
ZKVariableParameters::ZKVariableParameters(const ZKVariableParameters& src) : RCVD(src) {}
ZKVariableParameters::ZKVariableParameters(const RCVD& src) : RCVD(src) {}
ZKVariableParameters::~ZKVariableParameters() = default;

ZKVariableParameters& ZKVariableParameters::operator=(const ZKVariableParameters& src) {
  // Assigns through RM directly, after a self-assignment test.
  if (&src != this) RM::operator=(static_cast<const RM&>(src));
  return *this;
}

void ZKVariableParameters::Serialize(CArchive& ar) {
  // Base data first, then the matrix: this order is the archive layout for both directions.
  ZKData::Serialize(ar);
  RM::Serialize(ar);
}

CString ZKVariableParameters::description() const { return "Variable Parameters"; }

CString ZKVariableParameters::item_label(int item) const {
  CString label;
  // Item 3 gives "p(3)"; the number is not range-checked.
  label.Format("p(%i)", item);
  return label;
}

unsigned int ZKVariableParameters::data_format() const { return parameters_format; }
