// The analysis engine services of the application: its engine model, its engine text
// documents and its command line. Every operation answers as without an engine while the
// program has no application object.
#pragma once

#include "Analysis/MvAnalysisEngineServices.h"

Mv_AnalysisEngineServices& mv_application_engine_services();
