// The whole content of a file, for tests that compare what was written byte for byte.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zk_test {

// Empty when the file cannot be read.
inline std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The step an engine's messages say it took back and ended the run at (it stayed
// unconverged after its load reductions); 0 when none was.
inline int step_taken_back(const std::string& messages) {
  // Steps tried again fail to converge too; the one taken back ends the run.
  const std::size_t at = messages.find("the analysis ends there");
  if (at == std::string::npos) return 0;
  const std::size_t step = messages.rfind("Step ", at);
  return step == std::string::npos ? 0 : std::atoi(messages.c_str() + step + 5);
}

// What differs from run to run in the kept engine texts, whatever the order of the
// analyses: the clock time of the input's "// Generated 12/28/2026, 03:33:01" line, the
// four hex digits of the run's temporary CSV file ("/tmp/mrv1F2E.tmp.csv") and the six
// random letters of the engine's step snapshots ("ZeltoTmpFileTfglnc"). They are masked,
// keeping every length.
inline std::string masked(std::string bytes) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (std::size_t at = bytes.find("mrv"); at != std::string::npos; at = bytes.find("mrv", at + 3)) {
    if (at + 11 > bytes.size() || bytes.compare(at + 7, 4, ".tmp") != 0) continue;
    if (hex(bytes[at + 3]) && hex(bytes[at + 4]) && hex(bytes[at + 5]) && hex(bytes[at + 6]))
      bytes.replace(at + 3, 4, "XXXX");
  }
  const std::string snapshot = "ZeltoTmpFile";
  for (std::size_t at = bytes.find(snapshot); at != std::string::npos; at = bytes.find(snapshot, at + 1))
    if (at + snapshot.size() + 6 <= bytes.size()) bytes.replace(at + snapshot.size(), 6, "XXXXXX");
  const std::string generated = "// Generated ";
  for (std::size_t at = bytes.find(generated); at != std::string::npos; at = bytes.find(generated, at + 1))
    for (std::size_t i = at + generated.size(); i < bytes.size() && bytes[i] != '\n'; ++i)
      if (bytes[i] >= '0' && bytes[i] <= '9') bytes[i] = '0';
  return bytes;
}

}  // namespace zk_test
