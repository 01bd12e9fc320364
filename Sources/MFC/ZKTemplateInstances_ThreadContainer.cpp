// The per-thread containers of the process-wide integer, pointer and object heaps.
#include "MFC/ZKTemplateInstances.h"

template class ZKThreadContainer<AB_UM<int, int>>;
template class ZKThreadContainer<AB_UM<void*, void*>>;
template class ZKThreadContainer<AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>>;
