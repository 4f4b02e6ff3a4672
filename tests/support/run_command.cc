/*
 * Starts a tool in a child process and gathers its output through a pipe under a deadline. The
 * program is looked up before the fork, so an unknown one returns at once with status -1. The
 * parent then alternates poll and read until the pipe closes or time runs out, and reaps the child
 * either way.
 */
#include "support/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

command_result run_command(const std::vector<std::string>& argv,
                           int limit_seconds, const std::string& stdin_path,
                           const std::string& stdout_path) {
  command_result r;
  const std::string program = find_program(argv.at(0));
  if (program.empty()) return r;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return r;  // no other child inherits it
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(stdin_path.empty() ? "/dev/null" : stdin_path.c_str(), O_RDONLY);
    if (in < 0) _exit(127);
    dup2(in, 0);
    if (!stdout_path.empty()) {
      int file = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (file < 0) _exit(127);
      dup2(file, 1);
    } else {
      dup2(out[1], 1);
    }
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies) args.push_back(a.data());
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    _exit(127);
  }
  close(out[1]);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  char buf[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupted wait goes back to the top, where the remaining time is worked
    // out again and the kill happens if none is left.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.output.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (!r.timed_out && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  return r;
}

std::string find_program(const std::string& name) {
  // A name with a slash is a path already and is not looked up.
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry means the current directory: in /bin::/usr/bin the second one is tried
    // as ./name.
    const std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}
