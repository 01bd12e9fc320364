// The class-library layer: everything in one include.
#pragma once

#include "ClassLib/Types.h"
#include "ClassLib/CString.h"
#include "ClassLib/CObject.h"
#include "ClassLib/ModuleState.h"
#include "ClassLib/CException.h"
#include "ClassLib/CFile.h"
#include "ClassLib/CArchive.h"
#include "ClassLib/CWinApp.h"
