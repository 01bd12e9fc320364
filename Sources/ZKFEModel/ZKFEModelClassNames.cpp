// Registered names of the model library's template instances defined with the nodes,
// the smart ids and the data attributes, entered in the library's class list at load.
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKStep/ZKStep.h"

IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKObject>", SId<int, int, ZKObject>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKNode>", SId<int, int, ZKNode>)
// Intervals of output requests and selections hold these by pointer, so archives name them.
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKStep>", SId<int, int, ZKStep>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKGeometry>", SId<int, int, ZKGeometry>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKFunction>", SId<int, int, ZKFunction>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKElementTypeDef>", SId<int, int, ZKElementTypeDef>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKElementGroup>", SId<int, int, ZKElementGroup>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKElement>", SId<int, int, ZKElement>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKNode,class ZKNode & __ptr64>", AO<ZKNode, ZKNode&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKDataAttrRecord,class ZKDataAttrRecord & __ptr64>",
                              AO<ZKDataAttrRecord, ZKDataAttrRecord&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKObject * __ptr64>", Op<ZKObject*>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKDataAttrLocation * __ptr64>", Op<ZKDataAttrLocation*>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO<class Op<class ZKDataAttrLocation * __ptr64>,class Op<class ZKDataAttrLocation * __ptr64> & __ptr64>",
    AO<Op<ZKDataAttrLocation*>, Op<ZKDataAttrLocation*>&>)
