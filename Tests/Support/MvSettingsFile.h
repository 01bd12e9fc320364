// The main program's settings file as a test lays it out before the program's first
// start: the window placement of the class library's workspace, so that the program's
// window opens at the size its tests are calibrated for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace mv_test {

inline const char* const kWindowPlacementSection =
    "[Software\\HalvryVovovavoda\\Morvane\\DesktopLayout\\Morvane\\Workspace\\WindowPlacement]";

// "binary:" data of the rectangle: four little-endian 32-bit integers as hexadecimal pairs.
inline std::string rect_hex(int left, int top, int right, int bottom) {
  std::string hex;
  char pair[3];
  for (const int v : {left, top, right, bottom})
    for (int b = 0; b < 4; ++b) {
      std::snprintf(pair, sizeof pair, "%02x", (static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
      hex += pair;
    }
  return hex;
}

// Writes the settings file of the configuration folder with a window placement of
// 1100 x 760 pixels, unless the file exists already (a restart keeps what the program
// stored).
inline void preset_window_placement(const std::filesystem::path& config_folder, int width = 1100, int height = 760) {
  const std::filesystem::path file = config_folder / "Morvane" / "settings.ini";
  if (std::filesystem::exists(file)) return;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file);
  out << kWindowPlacementSection << "\nFlags=dword:0\nMainWindowRect=binary:" << rect_hex(64, 64, 64 + width, 64 + height)
      << "\nShowCmd=dword:1\n";
}

}  // namespace mv_test
