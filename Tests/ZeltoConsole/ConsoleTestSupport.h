// What the console tests share: the console host of the program folder and reading the
// files a run writes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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

// The node lists of an incidence table's rows (group, element, type, geometry, material,
// group, then the nodes; unused node columns are dashes).
inline std::vector<std::vector<int>> incidences(const std::string& out) {
  std::vector<std::vector<int>> rows;
  const size_t at = out.find("Output data for request: ELEMENT_INCIDENCES\n");
  if (at == std::string::npos) return rows;
  std::istringstream in(out.substr(out.find("\nUnits", at) + 1));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream row(line);
    std::vector<int> v;
    for (int x; row >> x;) v.push_back(x);
    if (v.size() > 6) rows.emplace_back(v.begin() + 6, v.end());
  }
  return rows;
}

// The first `what` in `text` replaced by `by` (a failure when there is none).
inline std::string replaced(std::string text, const std::string& what, const std::string& by) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), by);
  return text;
}

// The masonry drift limits of frame_pushover_wall.inp set out of reach: no member fails at
// one, so that a step without equilibrium is not taken once more holding failures back.
inline std::string with_drift_limits_out_of_reach(std::string text) {
  const std::pair<std::string, std::string> out_of_reach[] = {{"FLEX_DRIFT_COEFF 0.008", "FLEX_DRIFT_COEFF 1"},
                                                              {"SHEAR_DRIFT_COEFF 0.004", "SHEAR_DRIFT_COEFF 1"}};
  for (const auto& [limit, by] : out_of_reach)
    for (std::size_t at = text.find(limit); at != std::string::npos; at = text.find(limit, at))
      text.replace(at, limit.size(), by);
  return text;
}

// How often `what` stands in `text`, overlapping places included.
inline std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The rows of a monitor table in the .out file: Id, Time, Step and the values ("NaN" reads
// as a NaN).
inline std::vector<std::vector<double>> monitor_rows(const std::string& out, const std::string& series) {
  std::vector<std::vector<double>> rows;
  const size_t at = out.rfind("Output data for request: MONITOR_SET_2_" + series + "\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos && line + 1 < out.size() && out[line + 1] != '\n') {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    std::vector<double> row;
    for (std::string word; in >> word;) row.push_back(std::strtod(word.c_str(), nullptr));
    if (!row.empty()) rows.push_back(row);
    line = next;
  }
  return rows;
}

// A number as an input text holds it, to the last digit.
inline std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

// The values of the one data row printed for the request (its row id left out); empty
// when the request printed nothing.
inline std::vector<double> printed_list(const std::string& out, const std::string& request) {
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return {};
  const size_t units = out.find("\nUnits", at);
  const size_t row = out.find('\n', units + 1);
  const size_t end = out.find('\n', row + 1);
  std::istringstream line(out.substr(row + 1, end - row - 1));
  std::vector<double> values;
  double v = 0.0;
  line >> v;
  while (line >> v) values.push_back(v);
  return values;
}

// The same row rounded to ids.
inline std::vector<int> printed_ids(const std::string& out, const std::string& request) {
  std::vector<int> ids;
  for (double v : printed_list(out, request)) ids.push_back(static_cast<int>(std::lround(v)));
  return ids;
}

// The rows of the table printed at position `at` (a request's header), after its "Units"
// line: `keys` leading integers, then the values; the table ends at a row with fewer
// than `min_values` values.
inline std::map<std::vector<int>, std::vector<double>> table_at(const std::string& out, size_t at, int keys,
                                                               size_t min_values = 1) {
  std::map<std::vector<int>, std::vector<double>> rows;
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

// The rows of the first table of a request (see table_at).
inline std::map<std::vector<int>, std::vector<double>> request_table(const std::string& out,
                                                                    const std::string& request, int keys,
                                                                    size_t min_values = 1) {
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return {};
  return table_at(out, at, keys, min_values);
}

// Every table printed under a request, in output order (one per step of a step loop).
inline std::vector<std::map<std::vector<int>, std::vector<double>>> request_tables(const std::string& out,
                                                                                  const std::string& request,
                                                                                  int keys, size_t min_values = 1) {
  std::vector<std::map<std::vector<int>, std::vector<double>>> tables;
  const std::string head = "Output data for request: " + request + "\n";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    tables.push_back(table_at(out, at, keys, min_values));
  return tables;
}

// Node id -> the values of the first table of a request.
inline std::map<int, std::vector<double>> node_table(const std::string& out, const std::string& request,
                                                     size_t min_values = 1) {
  std::map<int, std::vector<double>> rows;
  for (auto& [key, values] : request_table(out, request, 1, min_values)) rows[key[0]] = std::move(values);
  return rows;
}

// The three-node elements of element group 3 in an ELEMENT_INCIDENCES table (the text from
// the request's header on; rows: group, element, type, geometry, material, group, three
// nodes) as a plane at height z: their number and their area added up in the xy plane.
// coords are the nodes' reference coordinates. Run it under ASSERT_NO_FATAL_FAILURE.
inline void plane_triangles(const std::string& table, const std::map<int, std::vector<double>>& coords, double z,
                            int& triangles, double& area) {
  triangles = 0;
  area = 0.0;
  std::istringstream rows(table.substr(table.find("\nUnits") + 1));
  std::string line;
  std::getline(rows, line);
  while (std::getline(rows, line) && !line.empty()) {
    std::istringstream in(line);
    std::vector<long> v;
    for (long x; in >> x;) v.push_back(x);
    if (v.size() != 9 || v[0] != 3) continue;
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(coords.count(static_cast<int>(v[6 + k])), 1u) << line;
      for (int c = 0; c < 3; ++c) p[k][c] = coords.at(static_cast<int>(v[6 + k]))[c];
      EXPECT_NEAR(p[k][2], z, 1e-9) << line;
    }
    const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1];
    area += 0.5 * std::fabs(ux * vy - uy * vx);
    ++triangles;
  }
}

// Every row of the second table holds twice the values of the first one's row, within
// tolerance: two equal linear steps. Run it under ASSERT_NO_FATAL_FAILURE.
inline void expect_doubled(const std::map<std::vector<int>, std::vector<double>>& first,
                           const std::map<std::vector<int>, std::vector<double>>& second, double tolerance) {
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [key, values] : first) {
    const auto row = second.find(key);
    ASSERT_NE(row, second.end()) << "row " << key[0];
    ASSERT_EQ(row->second.size(), values.size()) << "row " << key[0];
    for (size_t k = 0; k < values.size(); ++k)
      EXPECT_NEAR(row->second[k], 2.0 * values[k], tolerance) << "row " << key[0] << " value " << k + 1;
  }
}

// Nodes given by their ids at the places a + t[n] d, the first dim coordinates within
// 1e-6; coords are the nodes' reference coordinates. Run it under ASSERT_NO_FATAL_FAILURE.
inline void expect_nodes_along(const std::vector<int>& ids, const std::map<int, std::vector<double>>& coords, int dim,
                               const double* a, const double* d, const std::vector<double>& t) {
  for (size_t n = 0; n < ids.size(); ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(coords.count(ids[n]), 1u) << ids[n];
    for (int k = 0; k < dim; ++k) EXPECT_NEAR(coords.at(ids[n])[k], a[k] + t[n] * d[k], 1e-6);
  }
}

// A fresh folder for one test's job, removed afterwards. With enter_folder the test runs
// in it (include and output files are found in the working folder).
class ConsoleJobTest : public ::testing::Test {
 protected:
  explicit ConsoleJobTest(bool enter = false) : enter_folder(enter) {}
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised suite's name holds a '/': one folder level, not a folder inside another.
    std::string suite = info->test_suite_name();
    std::replace(suite.begin(), suite.end(), '/', '_');
    folder = std::filesystem::temp_directory_path() /
             ("zk_console_" + std::to_string(::getpid()) + "_" + suite + "_" +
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
  // The same with the wide real columns (twelve digits in the tables).
  int run_wide(const std::string& text) {
    std::ofstream(input) << text;
    return zk::platform::run_program(console(), {"/silent", "/extend_real_output_width", input.string()}, &output);
  }
  // A file the job wrote beside its input, by name ("job.msg").
  std::string job_file(const char* name) const { return read_text(folder / name); }

  bool enter_folder;
  std::filesystem::path folder, saved_folder, input;
  std::string output;
};

// A job whose output and messages (the .msg and .err files together) are read back
// after each run.
class ConsoleRunTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// Full Newton-Raphson iterated to 1e-7 of the step's first displacement and residual, the
// divergence stops set aside, so that what the iterations leave over lies far below the
// tolerances of a large-rotation case.
inline constexpr const char* kTightNewton =
    "SET NEWTON-RAPHSON FULL_NR ITERATION 60\n"
    "SET Energy Error 1e-12 ;\nSET Displacement error 1e-7 ;\nSET Residual error 1e-7 ;\n"
    "SET Absolute Residual Error 1e-7 ;\n"
    "SET relative ITER_STOP_DISPLACEMENT error factor 1e9;\nSET relative ITER_STOP_RESIDUAL error factor 1e9;\n"
    "SET absolute ITER_STOP_RESIDUAL error factor 1e9;\nSET relative ITER_STOP_ENERGY error factor 1e9;\n";

}  // namespace zk_console_test
