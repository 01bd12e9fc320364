// The four tensor instances of the model core (their names: ZKMaterialClassNames).
#include "ZKTensorV/ZKTensorV.h"

template class ZKTensorV<1, 0>;
template class ZKTensorV<2, 1>;
template class ZKTensorV<3, 1>;
template class ZKTensorV<3, 3>;
