// Replays every input the fuzzers once found a fault with (Fuzz/regressions/<entry>/):
// each must now be read to its end, with its failure reported, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

// Each name is both a folder under the regressions directory and the key for zk_fuzz_entry_named,
// so the two must stay in step.
const char* const entries[] = {"tokens", "commands", "model_archive", "project"};

struct Finding {
  std::string entry;
  fs::path file;
};

std::vector<Finding> all_findings() {
  std::vector<Finding> found;
  for (const char* entry : entries) {
    const fs::path folder = fs::path(ZK_FUZZ_REGRESSIONS) / entry;
    std::error_code ec;
    // The overload with an error code does not throw, so an entry without recorded findings is
    // simply skipped.
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(folder)) files.push_back(f.path());
    // Directory order is unspecified; sorting keeps the order of the tests the same between runs.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) found.push_back({entry, f});
  }
  return found;
}

// A file that cannot be opened yields an empty vector, not an error.
std::vector<uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzFinding : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzFinding, IsReadWithoutFault) {
  const Finding& f = GetParam();
  const zk_fuzz_entry entry = zk_fuzz_entry_named(f.entry.c_str());
  // Must stop the test here, because the next step calls through this pointer.
  ASSERT_NE(entry, nullptr) << f.entry;
  const std::vector<uint8_t> data = bytes_of(f.file);
  // No result is checked: the test passes when the call returns, while a crash or an escaping
  // exception fails it.
  entry(data.data(), data.size());
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// For entry tokens, crash-1a.bin becomes tokens_crash_1a, so files must differ in more than
// punctuation or extension.
std::string finding_name(const ::testing::TestParamInfo<Finding>& info) {
  std::string name = info.param.entry + "_" + info.param.file.stem().string();
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

// The folders are read when the tests are registered, before any test runs.
INSTANTIATE_TEST_SUITE_P(Regressions, FuzzFinding, ::testing::ValuesIn(all_findings()), finding_name);
// Without this an empty set of findings would itself be reported as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzFinding);

TEST(FuzzEntries, EveryTargetHasItsEntry) {
  for (const char* entry : entries) EXPECT_NE(zk_fuzz_entry_named(entry), nullptr) << entry;
  // Shows that the look-up can fail, so the checks above mean something.
  EXPECT_EQ(zk_fuzz_entry_named("no such target"), nullptr);
}

}  // namespace
