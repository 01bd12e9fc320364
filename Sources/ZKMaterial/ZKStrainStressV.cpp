// The strain, stress and principal-tensor instances of the model core, the records of
// the axisymmetric strain and stress, and the registered names of the template instances.
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKTensorV/ZKPrincTensorV.h"
#include "ZKTensorV/ZKSigV_Templates.h"

// Instantiates the strain, stress and principal-tensor templates, defines the class records and
// names that go with them, and converts principal stresses between one, two and three components.
// Widening fills up with zeros, flags them and sorts values and flags together. Narrowing reads
// those flags to leave the added zeros out again, so the flags of a widening have to reach the
// matching narrowing unchanged.
template class EEps<1, 0>;
template class EEps<2, 1>;
template class EEps<3, 1>;
template class EEps<3, 3>;
template class SEEps<1, 0, 1>;
template class SEEps<2, 1, 1>;
template class SEEps<3, 1, 1>;
template class SEEps<3, 3, 1>;
template class SEEps<1, 0, 0>;
template class SEEps<2, 1, 0>;
template class SEEps<3, 1, 0>;
template class SEEps<3, 3, 0>;
template class SAEEps<1>;
template class SAEEps<0>;
template class Sig<1, 0>;
template class Sig<2, 1>;
template class Sig<3, 1>;
template class Sig<3, 3>;
template class ZKPrincTensorV<1>;
template class ZKPrincTensorV<2>;
template class ZKPrincTensorV<3>;
template class PSig<1>;
template class PSig<2>;
template class PSig<3>;
template class PEps<1>;
template class PEps<2>;
template class PEps<3>;
template class PFEps<1>;
template class PFEps<2>;
template class PFEps<3>;

// The class record below takes this function as its factory; a failed allocation comes back as
// null, not as an exception.
CObject* AEEps::CreateObject() { return new (std::nothrow) AEEps; }
_IMPLEMENT_RUNTIMECLASS(AEEps, EEpsPST, 1, AEEps::CreateObject, nullptr)
static AFX_CLASSINIT _init_AEEps(RUNTIME_CLASS(AEEps));

CObject* ASig::CreateObject() { return new (std::nothrow) ASig; }
_IMPLEMENT_RUNTIMECLASS(ASig, SigPST, 1, ASig::CreateObject, nullptr)
static AFX_CLASSINIT _init_ASig(RUNTIME_CLASS(ASig));

// Each string repeats by hand the type beside it. The compiler does not compare the two, so a
// change to one has to be carried to the other.
IMPLEMENT_TEMPLATE_CLASS_NAME("class EEps<1,0>", EEps<1, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class EEps<2,1>", EEps<2, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class EEps<3,1>", EEps<3, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class EEps<3,3>", EEps<3, 3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<1,0,1>", SEEps<1, 0, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<2,1,1>", SEEps<2, 1, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<3,1,1>", SEEps<3, 1, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<3,3,1>", SEEps<3, 3, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<1,0,0>", SEEps<1, 0, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<2,1,0>", SEEps<2, 1, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<3,1,0>", SEEps<3, 1, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SEEps<3,3,0>", SEEps<3, 3, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SAEEps<1>", SAEEps<1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SAEEps<0>", SAEEps<0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Sig<1,0>", Sig<1, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Sig<2,1>", Sig<2, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Sig<3,1>", Sig<3, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Sig<3,3>", Sig<3, 3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKPrincTensorV<1>", ZKPrincTensorV<1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKPrincTensorV<2>", ZKPrincTensorV<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKPrincTensorV<3>", ZKPrincTensorV<3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PSig<1>", PSig<1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PSig<2>", PSig<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PSig<3>", PSig<3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PEps<1>", PEps<1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PEps<2>", PEps<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PEps<3>", PEps<3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PFEps<1>", PFEps<1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PFEps<2>", PFEps<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class PFEps<3>", PFEps<3>)

namespace {

template <int A, int B>
void widen(const PSig<A>& from, PSig<B>& to, AB_UM<unsigned int, unsigned int>& flags) {
  // The qualified name calls the resize of the vector base directly.
  if (to.rows() != B) to.RCV::resize(B);
  if (flags.GetSize() < B) flags.SetSize(B, -1);
  for (int i = 1; i <= B; ++i) {
    // Widening (-5) to three components gives (-5, 0, 0) with flags (0, 1, 1); 1 marks an added
    // zero.
    to(i) = i <= A ? from(i) : 0.0;
    flags(i) = i <= A ? 0u : 1u;
  }
  // Sorting turns this example into (0, 0, -5) with flags (1, 1, 0). The flags move with their
  // values, otherwise the real one could not be found again.
  order_princ_values(to, flags);
}

template <int A, int B>
void narrow(const PSig<A>& from, PSig<B>& to, AB_UM<unsigned int, unsigned int>& flags) {
  // k advances only when a value is kept, and the loop stops once the target is full. If fewer
  // than B values are unflagged, the remaining components of the target keep their old contents.
  int k = 1;
  for (int i = 1; i <= A && k <= B; ++i) {
    // A flag the array does not reach counts as a value of the source.
    const unsigned int added = i <= flags.GetSize() ? flags(i) : 0u;
    // With flags (1, 1, 0), (0, 0, -5) narrows to (-5); with an empty flag array, (7, 4, 1)
    // narrows to its first two values, (7, 4).
    if (added == 0u) to(k++) = from(i);
  }
}

}  // namespace

// The argument types fix the direction: the overloads that widen have fewer source than target
// components, and those that narrow have more.
void conversion_from_to(const PSig<1>& from, PSig<2>& to, AB_UM<unsigned int, unsigned int>& flags) {
  widen(from, to, flags);
}
void conversion_from_to(const PSig<1>& from, PSig<3>& to, AB_UM<unsigned int, unsigned int>& flags) {
  widen(from, to, flags);
}
void conversion_from_to(const PSig<2>& from, PSig<3>& to, AB_UM<unsigned int, unsigned int>& flags) {
  widen(from, to, flags);
}
// The flags are only read on the way down, although the parameter is not const.
void conversion_from_to(const PSig<2>& from, PSig<1>& to, AB_UM<unsigned int, unsigned int>& flags) {
  narrow(from, to, flags);
}
void conversion_from_to(const PSig<3>& from, PSig<1>& to, AB_UM<unsigned int, unsigned int>& flags) {
  narrow(from, to, flags);
}
void conversion_from_to(const PSig<3>& from, PSig<2>& to, AB_UM<unsigned int, unsigned int>& flags) {
  narrow(from, to, flags);
}
