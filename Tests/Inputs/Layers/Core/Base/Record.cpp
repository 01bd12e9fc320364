#include "Base/Record.h"

#include "Record.h"
