#include "Shell/Window.h"

#include "Base/Record.h"
