/*
 * Gives callers the MORVANE_VERSION text through a function compiled here.
 */
#include "MorvaneVersion.h"

const char* morvane_version() { return MORVANE_VERSION; }
