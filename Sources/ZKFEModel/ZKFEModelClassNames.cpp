// Registered names of the model library's template instances defined with the nodes,
// the smart ids and the data attributes, entered in the library's class list at load.
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKObject>", SId<int, int, ZKObject>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SId<int,int,class ZKNode>", SId<int, int, ZKNode>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKNode,class ZKNode & __ptr64>", AO<ZKNode, ZKNode&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO<class ZKDataAttrRecord,class ZKDataAttrRecord & __ptr64>",
                              AO<ZKDataAttrRecord, ZKDataAttrRecord&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKObject * __ptr64>", Op<ZKObject*>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKDataAttrLocation * __ptr64>", Op<ZKDataAttrLocation*>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO<class Op<class ZKDataAttrLocation * __ptr64>,class Op<class ZKDataAttrLocation * __ptr64> & __ptr64>",
    AO<Op<ZKDataAttrLocation*>, Op<ZKDataAttrLocation*>&>)
