#include "ZKStructures/ZKStructures.h"

ZK_IMPLEMENT_OBJECT(ZKStructures, ZKFEModel, 7)
