// Class records of the stand-in object classes of the model.
#include "ZKFEModel/ZKFEModelStandIns.h"

