/*
 * Starts real child programs and compares the returned status and the collected text with a table
 * of expected results, then checks which names resolve to a program path. Both tests use programs
 * of the host system, such as sh and /bin/echo, so they need a POSIX environment.
 */
#include "Platform/RunProgram.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace zp = zk::platform;

namespace {

TEST(RunProgram, ExitStatusAndOutput) {
  struct Case {
    const char* name;
    std::string exe;
    std::vector<std::string> args;
    int status;
    const char* output;  // nullptr: not collected
  };
  const Case cases[] = {
      {"exit code", "sh", {"-c", "exit 3"}, 3, nullptr},
      {"success", "sh", {"-c", "exit 0"}, 0, ""},
      {"echo by path", "/bin/echo", {"hello", "two words"}, 0, "hello two words\n"},
      {"no shell expansion", "/bin/echo", {"$HOME;ls *"}, 0, "$HOME;ls *\n"},
      {"error output collected", "sh", {"-c", "echo out; echo err >&2; exit 1"}, 1, "out\nerr\n"},
      {"input is empty", "sh", {"-c", "read x; echo \"[$x]\""}, 0, "[]\n"},
      {"killed by a signal", "sh", {"-c", "kill -9 $$"}, 128 + 9, ""},
      {"missing program", "no-such-program-zk", {}, -1, ""},
      {"missing path", "/nonexistent/zk", {}, -1, nullptr},
  };
  for (const auto& c : cases) {
    // Text left from before must be replaced, not appended to: the row that runs exit 0 expects an
    // empty string here.
    std::string output = "stale";
    int status = zp::run_program(c.exe, c.args, c.output ? &output : nullptr);
    EXPECT_EQ(status, c.status) << c.name;
    // With status -1 nothing ran, so the text is not compared.
    if (c.output && status >= 0) EXPECT_EQ(output, c.output) << c.name;
  }
}

TEST(RunProgram, FindProgramSearchesPath) {
  std::string sh = zp::find_program("sh");
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(sh.substr(sh.size() - 3), "/sh");
  // The result must be a file this process may execute, not merely an existing one.
  EXPECT_EQ(access(sh.c_str(), X_OK), 0);
  EXPECT_EQ(zp::find_program("/bin/sh"), "/bin/sh");
  EXPECT_EQ(zp::find_program("no-such-program-zk"), "");
  EXPECT_EQ(zp::find_program("/etc/passwd"), "");  // not executable
  EXPECT_EQ(zp::find_program(""), "");
}

}  // namespace
