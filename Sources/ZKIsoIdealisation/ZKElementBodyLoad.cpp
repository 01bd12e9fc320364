#include "ZKIsoIdealisation/ZKElementBodyLoad.h"

ZK_IMPLEMENT_OBJECT(ZKElementBodyLoad, ZKElementLoad, 1)
