/*
 * Forks a child that becomes the program under test, gathers its standard output, and reduces the
 * wait status to a run_result. The pipe runs share run_in; the terminal run forks by itself,
 * because its child needs a new session and a pseudo-terminal as output. Both parents read to the
 * end of the output before they wait, so a child that writes more than the kernel buffers is never
 * left blocked. A temp_dir supplies a directory for such runs and takes it away afterwards.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>

namespace {

// as_user: -1 (or the current user) to run as the current user.
run_result run_in(const std::string& binary, long as_user, gid_t gid,
                  const std::string& dir, const std::vector<std::string>& args,
                  const std::string& locale) {
  run_result r;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return r;  // no other child inherits it
  pid_t pid = fork();
  if (pid == 0) {
    // Groups are dropped before the user, since a process that has given up root may no longer
    // change them. With as_user -1 the test stops at its first term and nothing is switched.
    if (as_user >= 0 && static_cast<uid_t>(as_user) != geteuid() &&
        (setgroups(0, nullptr) != 0 || setgid(gid) != 0 ||
         setuid(static_cast<uid_t>(as_user)) != 0))
      _exit(cannot_switch_user);
    if (chdir(dir.c_str()) != 0) _exit(127);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    // The copy made by dup2 does not carry close-on-exec, so descriptor 1 outlives execv although
    // the pipe was opened with O_CLOEXEC.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    setenv("LC_ALL", locale.c_str(), 1);
    setenv("TERM", "dumb", 1);
    std::vector<char*> argv;
    std::string program = binary;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent's write end has to go before the loop: while it is open, read would never report
  // the end of the output.
  close(out[1]);
  char buf[65536];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.console.append(buf, n);
  close(out[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child ended by a signal leaves status at -1.
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  return r;
}

}  // namespace

run_result run_ruvek(const std::string& dir, const std::vector<std::string>& args,
                     const std::string& locale) {
  return run_in(RUVEK_BINARY, -1, 0, dir, args, locale);
}

run_result run_ruvek_on_terminal(const std::string& dir,
                                 const std::vector<std::string>& args) {
  run_result r;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return r;
  const std::string slave_name = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    // The new session has no controlling terminal, so on Linux the slave opened next, without
    // O_NOCTTY, becomes it.
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0 || chdir(dir.c_str()) != 0) _exit(127);
    struct termios t;
    if (tcgetattr(slave, &t) == 0) {
      t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // no LF made CR LF
      tcsetattr(slave, TCSANOW, &t);
    }
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(slave, 1);
    close(slave);
    setenv("LC_ALL", "C", 1);
    setenv("TERM", "dumb", 1);
    std::vector<std::string> copies = args;
    std::string program = RUVEK_BINARY;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Read until the terminal's last user has closed it (EIO).
  char buf[65536];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) r.console.append(buf, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  close(master);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  return r;
}

run_result run_ruvek_as(uid_t uid, gid_t gid, const std::string& binary,
                        const std::string& dir,
                        const std::vector<std::string>& args) {
  return run_in(binary, static_cast<long>(uid), gid, dir, args, "C");
}

temp_dir::temp_dir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "ruvek_run_XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself. On failure path stays empty, which tells the
  // destructor to remove nothing.
  if (mkdtemp(pattern.data())) path = pattern;
}

temp_dir::~temp_dir() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}
