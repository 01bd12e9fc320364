#pragma once

#include "Base/Record.h"
