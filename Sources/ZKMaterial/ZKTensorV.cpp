// The four tensor instances of the model core and their registered names.
#include "ZKTensorV/ZKTensorV.h"

template class ZKTensorV<1, 0>;
template class ZKTensorV<2, 1>;
template class ZKTensorV<3, 1>;
template class ZKTensorV<3, 3>;

IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<1,0>", ZKTensorV<1, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<2,1>", ZKTensorV<2, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<3,1>", ZKTensorV<3, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<3,3>", ZKTensorV<3, 3>)
