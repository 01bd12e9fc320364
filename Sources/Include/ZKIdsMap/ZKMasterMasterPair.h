#pragma once
// ZKMasterMasterPair lives beside ZKMasterSlavePair.
#include "ZKIdsMap/ZKMasterSlavePair.h"
