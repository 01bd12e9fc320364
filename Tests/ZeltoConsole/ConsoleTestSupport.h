// What the console tests share: the console host of the program folder and reading the
// files a run writes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/RunProgram.h"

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

// The rows of the first table of a request after its "Units" line: `keys` leading
// integers, then the values; the table ends at a row with fewer than `min_values` values.
inline std::map<std::vector<int>, std::vector<double>> request_table(const std::string& out,
                                                                    const std::string& request, int keys,
                                                                    size_t min_values = 1) {
  std::map<std::vector<int>, std::vector<double>> rows;
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    std::vector<int> key(static_cast<size_t>(keys));
    for (int& k : key) in >> k;
    if (!in) break;
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    if (values.size() < min_values) break;
    rows[key] = values;
    line = next;
  }
  return rows;
}

// Node id -> the values of the first table of a request.
inline std::map<int, std::vector<double>> node_table(const std::string& out, const std::string& request,
                                                     size_t min_values = 1) {
  std::map<int, std::vector<double>> rows;
  for (auto& [key, values] : request_table(out, request, 1, min_values)) rows[key[0]] = std::move(values);
  return rows;
}

// A fresh folder for one test's job, removed afterwards. With enter_folder the test runs
// in it (include and output files are found in the working folder).
class ConsoleJobTest : public ::testing::Test {
 protected:
  explicit ConsoleJobTest(bool enter = false) : enter_folder(enter) {}
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             ("zk_console_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
              std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    input = folder / "job.inp";
    if (enter_folder) {
      saved_folder = std::filesystem::current_path();
      std::filesystem::current_path(folder);
    }
  }
  void TearDown() override {
    if (enter_folder) std::filesystem::current_path(saved_folder);
    std::filesystem::remove_all(folder);
  }
  // Writes the text as job.inp and runs it; the exit status, with the console's own
  // output kept in output.
  int run(const std::string& text) {
    std::ofstream(input) << text;
    return zk::platform::run_program(console(), {"/silent", input.string()}, &output);
  }
  // A file the job wrote beside its input, by name ("job.msg").
  std::string job_file(const char* name) const { return read_text(folder / name); }

  bool enter_folder;
  std::filesystem::path folder, saved_folder, input;
  std::string output;
};

}  // namespace zk_console_test
