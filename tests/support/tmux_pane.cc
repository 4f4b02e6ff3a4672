/*
 * Drives tmux through shell commands: each call goes through tmux_pane::tmux to one private
 * server, and what the pane shows is piped to a log that shown reads back. The constructor holds
 * the command back until that pipe is in place, so its first bytes are logged too.
 */
#include "support/tmux_pane.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/console_capture.h"

namespace {

std::string output_of(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

tmux_pane::tmux_pane(const std::string& dir, const std::string& command)
    : socket_("ruvek_pane_" + std::to_string(getpid()) + "_" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())),
      dir_(dir) {
  // The pane waits for the log to be piped before the command runs.
  const std::string ready = dir + "/pane.ready";
  // The closing sleep keeps the pane, and with it the server, alive after the command ends.
  const std::string line = "while [ ! -e " + quoted(ready) + " ]; do sleep 0.05; done; cd " +
                           quoted(dir) + " && " + command + "; sleep 600";
  // Quoted twice: once for the sh in the pane, once for the shell that popen starts.
  tmux("-f /dev/null new-session -d -x 80 -y 24 -s t " + quoted("sh -c " + quoted(line)));
  tmux("pipe-pane -t t " + quoted("cat >> " + quoted(dir + "/pane.log")));
  std::FILE* f = std::fopen(ready.c_str(), "w");
  if (f) std::fclose(f);
  started_ = f != nullptr && !tmux("list-sessions").empty();
}

tmux_pane::~tmux_pane() {
  // Asked before kill-server, as no server answers afterwards.
  std::string socket_path = tmux("display-message -p '#{socket_path}'");
  while (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
  tmux("kill-server");
  if (!socket_path.empty()) unlink(socket_path.c_str());
}

std::string tmux_pane::tmux(const std::string& args) const {
  // Error text is dropped, so a failed call gives an empty string, which started_ relies on.
  return output_of("env -u TMUX tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

void tmux_pane::keys(const std::string& names) const { tmux("send-keys -t t " + names); }

std::string tmux_pane::shown() const { return read_file(dir_ + "/pane.log"); }

bool file_line_appears(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (read_file(path).find('\n') != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}
