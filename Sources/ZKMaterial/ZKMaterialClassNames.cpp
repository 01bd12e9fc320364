// Registered names of the template instances that come with the materials, material
// points, element states and tensors of the model core, entered in the library's class
// list at load.
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKTensorV/ZKTensorV.h"

IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKMaterial>", SId<int, int, ZKMaterial>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKMaterState * __ptr64>", Op<ZKMaterState*>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKMaterPoint * __ptr64>", Op<ZKMaterPoint*>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AOp<class Op<class ZKMaterPoint * __ptr64>,class Op<class ZKMaterPoint * __ptr64> & __ptr64>",
    AOp<Op<ZKMaterPoint*>, Op<ZKMaterPoint*>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<1,0>", ZKTensorV<1, 0>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<2,1>", ZKTensorV<2, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<3,1>", ZKTensorV<3, 1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKTensorV<3,3>", ZKTensorV<3, 3>)
