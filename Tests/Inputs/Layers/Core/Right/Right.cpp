#include "Right/Right.h"
