// Class records of the stand-in object classes of the model.
#include "ZKFEModel/ZKFEModelStandIns.h"

ZK_IMPLEMENT_OBJECT(ZKFunction, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(ZKStep, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(ZKRhsBC, ZKObject, 1)
