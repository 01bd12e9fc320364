// The main program: started with a display and without a batch switch it is the desktop
// program and opens its main frame; with "/batch_execute" or "/execute" it assesses the
// project without a display. Without a display and without a batch switch it prints its
// usage and fails; "--help" prints the usage. The exit status is 0 on success and
// non-zero when start-up or a batch run failed.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "Calculate/MvMorvaneApp.h"
#ifdef MORVANE_DISPLAY
#include <QApplication>

#include "Frame/MvDisplayApp.h"
#include "Platform/MessageBox.h"
#include "Print/MvProtocolPictures.h"
#endif

namespace {

constexpr const char* usage_text =
    "Usage: Morvane [PROJECT.mrv] [/batch_execute | /execute] [/backupinpoutfiles] [/notextures]\n"
    "               [/rtf] [/analysis_workers=N]\n"
    "               [-D FOLDER] [-O | -A] [-M MODULE] [-DEBUG WORD] [-S]\n"
    "\n"
    "  PROJECT.mrv         the project file to open\n"
    "  /batch_execute      derive the mesh, run every checked analysis, save the project and exit\n"
    "  /execute            derive the mesh and run every checked analysis\n"
    "  /backupinpoutfiles  keep each analysis's engine files beside the project\n"
    "  /notextures         draw the building without textures\n"
    "  /rtf                with a batch switch: write the assessment protocol beside the project\n"
    "                      (PROJECT.rtf)\n"
    "  /analysis_workers=N run N analyses at once (default: one per processor)\n"
    "  -D FOLDER           the engine's working folder\n"
    "  -O, -A              empty (-O) or append to (-A, the default) the engine's text files\n"
    "  -M MODULE           accepted; the engine module is always ZKStructures\n"
    "  -DEBUG WORD, -S     accepted, no effect\n"
    "  --help              this text\n"
    "\n"
    "Without a batch switch Morvane is the desktop program and needs a display.\n";

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

int run_without_display(int argc, char** argv) {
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

}  // namespace

int main(int argc, char** argv) {
  bool batch = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = lower_case(argv[i]);
    if (arg == "--help" || arg == "-help" || arg == "/?") {
      std::fputs(usage_text, stdout);
      return 0;
    }
    if (arg.find("/batch_execute") != std::string::npos || arg.find("/execute") != std::string::npos) batch = true;
  }
  if (batch) return run_without_display(argc, argv);
#ifdef MORVANE_DISPLAY
  if (mv_display_available()) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Morvane");
    zk::platform::set_message_box_hook(mv_desktop_message_box);
    Mv_MorvaneDisplayApp app;
    if (app.InitInstance() == FALSE) {
      const int code = app.ExitInstance();
      return code != 0 ? code : 1;
    }
    app.open_main_frame();
    const int loop = QApplication::exec();
    app.close_main_frame();
    const int code = app.ExitInstance();
    return code != 0 ? code : loop;
  }
#endif
  std::fputs("Morvane: no display to open the main window on, and no batch switch.\n\n", stderr);
  std::fputs(usage_text, stderr);
  return 2;
}
