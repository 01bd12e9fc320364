// External programs started with posix_spawn and an argument vector (no shell).
#include "Platform/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Finds a program, starts it with the caller's environment and waits for it to end. run_program
// resolves the name through find_program, sets up the child's descriptors, spawns it, drains its
// output if asked to and then collects its exit status. Small holder types release the pipe ends
// and the spawn actions on every return.
extern char** environ;

namespace zk::platform {
namespace {

bool is_executable_file(const std::string& path) {
  struct stat st {};
  // The regular-file test is needed because X_OK also succeeds on a directory that may be
  // searched.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Closes a descriptor on every path out of run_program.
struct fd_holder {
  int fd = -1;
  ~fd_holder() { reset(); }
  void reset() {
    if (fd >= 0) close(fd);
    // Marks the descriptor as closed, so the destructor can't close a number that has been reused
    // since.
    fd = -1;
  }
};

struct spawn_actions {
  posix_spawn_file_actions_t actions;
  spawn_actions() { posix_spawn_file_actions_init(&actions); }
  ~spawn_actions() { posix_spawn_file_actions_destroy(&actions); }
};

void read_all(int fd, std::string& output) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0)
      output.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      return;
  }
}

// An exit code is returned as it is, and death by a signal as 128 plus its number: signal 9 gives
// 137.
int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::string find_program(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return is_executable_file(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  // An empty entry means the current directory: "/bin::/opt" tries /bin, then ".", then /opt.
  std::string::size_type start = 0;
  for (;;) {
    auto end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (is_executable_file(candidate)) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

int run_program(const std::string& exe, const std::vector<std::string>& args, std::string* output) {
  std::string file = find_program(exe);
  if (file.empty()) return -1;

  std::vector<char*> argv;
  // The child sees the name as the caller gave it, not the path found. The pointers borrow from
  // exe and args, and a null must end the list.
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  spawn_actions sa;
  // The child must not wait for input from our terminal (an archiver asking to overwrite).
  posix_spawn_file_actions_addopen(&sa.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  fd_holder read_end, write_end;
  if (output) {
    int fds[2];
    // Close-on-exec drops both pipe ends in the child; the copies made by dup2 on stdout and
    // stderr stay open.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    read_end.fd = fds[0];
    write_end.fd = fds[1];
    posix_spawn_file_actions_adddup2(&sa.actions, write_end.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&sa.actions, write_end.fd, STDERR_FILENO);
  }

  pid_t pid = 0;
  if (posix_spawn(&pid, file.c_str(), &sa.actions, nullptr, argv.data(), environ) != 0) return -1;
  if (output) {
    write_end.reset();  // so the read sees end of file when the child is done
    output->clear();
    // Read before waiting: a child that fills the pipe blocks until it is drained, so waiting
    // first could hang both processes.
    read_all(read_end.fd, *output);
  }
  return wait_for(pid);
}

}  // namespace zk::platform
