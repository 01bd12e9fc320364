// What the console tests share: the console host of the program folder and reading the
// files a run writes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zk_console_test {

inline const std::string& console() {
  static const std::string path = ZK_BIN_DIR "/ZeltoConsole";
  return path;
}

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zk_console_test
