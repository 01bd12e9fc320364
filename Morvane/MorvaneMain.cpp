// The main program: starts the application object, runs it and shuts it down. Without a
// display the program ends after its start-up (the batch modes run inside it); the exit
// status is 0 on success and non-zero when start-up or a batch run failed.
#include "Calculate/MvMorvaneApp.h"
#ifdef MORVANE_DISPLAY
#include "MvProtocolPictures.h"
#endif

int main(int argc, char** argv) {
  Mv_MorvaneApp app;
#ifdef MORVANE_DISPLAY
  // The protocol of a batch run with "/rtf" takes its pictures from the display.
  Mv_BatchPictures pictures(argc, argv, &app.no_textures);
  app.protocol_pictures = &pictures;
#else
  (void)argc;
  (void)argv;
#endif
  const BOOL started = app.InitInstance();
  const int code = app.ExitInstance();
  if (started == FALSE) return code != 0 ? code : 1;
  return code;
}
