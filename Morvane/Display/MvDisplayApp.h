// The main program's application with a display: while the engine is parked in one of
// its progress reports, the window system's events are handled, so that the calculate
// panel's Stop, Stop all and Pause can be clicked during a run.
#pragma once

#include "Calculate/MvMorvaneApp.h"

class Mv_MorvaneDisplayApp : public Mv_MorvaneApp {
 public:
  void pump_messages() override;
};
