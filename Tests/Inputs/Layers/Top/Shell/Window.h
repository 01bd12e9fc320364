#pragma once

#include "Left/Left.h"
#include "Right/Right.h"
