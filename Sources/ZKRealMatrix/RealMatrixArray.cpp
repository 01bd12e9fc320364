// Registered names of this library's matrix-array instances, entered in the library's
// class list at load.

#include "ZKRealMatrix/ZKRealMatrixArray.h"

IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_RM<class RM,class RM & __ptr64>", AO_RM<RM, RM&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_RM<class RCV,class RCV & __ptr64>", AO_RM<RCV, RCV&>)
