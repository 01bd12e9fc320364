// Registered names of the template instances of load cases, supports, loads and the
// boundary-condition records, entered in the library's class list at load.
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKRhsBC/ZKRhsBC.h"

IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKLoadCase>", SId<int, int, ZKLoadCase>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKLoadCase,class ZKLoadCase & __ptr64>", AO<ZKLoadCase, ZKLoadCase&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKSupport * __ptr64>", Op<ZKSupport*>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AOp<class Op<class ZKSupport * __ptr64>,class Op<class ZKSupport * __ptr64> & __ptr64>",
    AOp<Op<ZKSupport*>, Op<ZKSupport*>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKLoad * __ptr64>", Op<ZKLoad*>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AOp<class Op<class ZKLoad * __ptr64>,class Op<class ZKLoad * __ptr64> & __ptr64>",
    AOp<Op<ZKLoad*>, Op<ZKLoad*>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKLhsBC,class ZKLhsBC & __ptr64>", AO<ZKLhsBC, ZKLhsBC&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKRhsBC,class ZKRhsBC & __ptr64>", AO<ZKRhsBC, ZKRhsBC&>)
