#include "Left/Left.h"
