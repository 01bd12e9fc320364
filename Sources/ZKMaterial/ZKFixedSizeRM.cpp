// The fixed-size matrix instances of the model core.
#include "ZKTensorV/ZKFixedSizeRM.h"

template class ZKFixedSizeRM<RCV, 3, 1>;
template class ZKFixedSizeRM<RCV, 4, 1>;
template class ZKFixedSizeRM<RCV, 6, 1>;
template class ZKFixedSizeRM<RCV, 8, 1>;
template class ZKFixedSizeRM<RM, 1, 6>;
