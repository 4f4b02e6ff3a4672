// Test helper: runs the built ruvek in a directory of its own and hands back
// what it showed and how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct run_result {
  std::string console;  // standard output, byte for byte
  int status = -1;      // exit status, or -1 when it did not exit normally
};

// Runs ruvek with args in dir, standard input from /dev/null, under the
// given locale (LC_ALL); TERM is "dumb".
run_result run_ruvek(const std::string& dir, const std::vector<std::string>& args,
                     const std::string& locale = "C");

// Runs ruvek as run_ruvek does, but with standard output a terminal (a
// pseudo-terminal passing every byte through unchanged), as a user at a
// terminal sees it; standard error goes where the test's goes.
run_result run_ruvek_on_terminal(const std::string& dir,
                                 const std::vector<std::string>& args);

// Runs the ruvek at binary as run_ruvek does, as the user uid (group gid,
// no supplementary groups), so that permissions hold that root passes over.
// The status is cannot_switch_user when the user could not be taken on.
inline constexpr int cannot_switch_user = 126;
run_result run_ruvek_as(uid_t uid, gid_t gid, const std::string& binary,
                        const std::string& dir,
                        const std::vector<std::string>& args);

// A fresh empty directory, removed with everything in it by the destructor.
struct temp_dir {
  std::string path;
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};
