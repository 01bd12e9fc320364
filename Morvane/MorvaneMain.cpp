// The main program: starts the application object, runs it and shuts it down. Without a
// display the program ends after its start-up (the batch modes run inside it); the exit
// status is 0 on success and non-zero when start-up or a batch run failed.
#include "Calculate/MvMorvaneApp.h"

int main() {
  Mv_MorvaneApp app;
  const BOOL started = app.InitInstance();
  const int code = app.ExitInstance();
  if (started == FALSE) return code != 0 ? code : 1;
  return code;
}
