/*
 * Starts the program in a child whose descriptors, limits, signals and environment are set from
 * spawn_options, and hands back its pid and the console pipe. Starting and waiting are separate,
 * so a test can act on the running process, for instance once name_appears sees a file, before
 * wait_ruvek drains the pipe and collects the end.
 */
#include "support/spawn_ruvek.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/run_command.h"

spawned spawn_ruvek(const spawn_options& o) {
  spawned s;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return s;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(o.dir.c_str()) != 0) _exit(127);
    // Opened straight onto descriptor 0: a FIFO as standard input shows
    // under no other descriptor of the process.
    close(0);
    // open takes the lowest free descriptor, which is 0 after the close above; any other result
    // counts as failure.
    if (!o.stdin_path.empty() && open(o.stdin_path.c_str(), O_RDONLY) != 0)
      _exit(127);
    if (o.console_gone) {
      int gone[2];
      if (pipe(gone) != 0) _exit(127);
      // With its read end closed, a write to this pipe raises SIGPIPE, whose default action is set
      // further down.
      close(gone[0]);
      dup2(gone[1], 1);
      close(gone[1]);
    } else {
      dup2(out[1], 1);
    }
    if (o.capture_stderr) dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    // Closing comes after the redirections, so close_stderr wins over capture_stderr.
    if (o.close_stdout) close(1);
    if (o.close_stderr) close(2);
    if (o.file_size_limit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(o.file_size_limit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (o.data_limit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(o.data_limit);
      setrlimit(RLIMIT_DATA, &limit);
    }
    if (o.address_limit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(o.address_limit);
      setrlimit(RLIMIT_AS, &limit);
    }
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // An ignored signal stays ignored across execv; a write past the file size limit then fails
    // with EFBIG instead of killing the process.
    signal(SIGXFSZ, o.ignore_sigxfsz ? SIG_IGN : SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    umask(static_cast<mode_t>(o.umask_value));
    setenv("LC_ALL", o.locale.c_str(), 1);
    setenv("TERM", "dumb", 1);
    std::vector<std::string> words = o.wrapper;
    words.push_back(RUVEK_BINARY);
    words.insert(words.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // execv does not search PATH, so the wrapper's first word has to be a path, as strace_path
    // returns.
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  s.pid = pid;
  s.console_fd = out[0];
  return s;
}

ended wait_ruvek(spawned& p) {
  ended e;
  if (p.pid < 0) return e;
  char buf[65536];
  for (ssize_t n; (n = read(p.console_fd, buf, sizeof buf)) > 0;)
    e.console.append(buf, static_cast<std::size_t>(n));
  close(p.console_fd);
  int wstatus = 0;
  waitpid(p.pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) e.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) e.signal = WTERMSIG(wstatus);
  // Marks the process as collected: a second wait_ruvek returns a default ended at once.
  p.pid = -1;
  return e;
}

std::vector<std::string> names_starting(const std::string& dir,
                                        const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

bool name_appears(const std::string& dir, const std::string& prefix) {
  // 1000 tries, 10 ms apart, make the ten seconds.
  for (int i = 0; i < 1000; ++i) {
    if (!names_starting(dir, prefix).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string strace_path() { return find_program("strace"); }
