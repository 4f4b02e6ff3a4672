// Test helper: the built ruvek started under conditions a hostile user or a
// faulty machine makes: closed descriptors, a console that goes away, file
// size limits, signals sent while it works, a tracer that injects faults.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct spawn_options {
  std::string dir;                // the working directory
  std::vector<std::string> args;  // ruvek's arguments
  // A program and its arguments that ruvek is run under (strace ...).
  std::vector<std::string> wrapper;
  std::string stdin_path = "/dev/null";  // "" to leave descriptor 0 closed
  bool close_stdout = false;             // descriptor 1 closed
  bool close_stderr = false;             // descriptor 2 closed
  bool capture_stderr = false;  // standard error to the console pipe too
  bool console_gone = false;  // standard output a pipe nobody reads any more
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
  long data_limit = -1;       // RLIMIT_DATA in bytes (the heap), -1 for none
  long address_limit = -1;    // RLIMIT_AS in bytes, -1 for none
  bool ignore_sigxfsz = false;
  int umask_value = 022;
  std::string locale = "C";
};

struct spawned {
  pid_t pid = -1;
  int console_fd = -1;  // the read end of standard output's pipe, or -1
};

struct ended {
  std::string console;  // what reached standard output (and error, if captured)
  int status = -1;      // exit status, -1 when killed
  int signal = 0;       // the signal that ended it, 0 when it exited
};

// Starts ruvek (under the wrapper, if any) as the options say.
spawned spawn_ruvek(const spawn_options& options);

// Reads the console to its end and waits for the process.
ended wait_ruvek(spawned& process);

inline ended run_ruvek_with(const spawn_options& options) {
  spawned p = spawn_ruvek(options);
  return wait_ruvek(p);
}

// The names in dir that begin with prefix.
std::vector<std::string> names_starting(const std::string& dir,
                                        const std::string& prefix);

// Waits up to ten seconds for a name beginning with prefix to appear in dir.
bool name_appears(const std::string& dir, const std::string& prefix);

// strace's path, or "" when it is not installed.
std::string strace_path();
