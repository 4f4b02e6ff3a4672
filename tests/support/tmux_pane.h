// Test helper: a command run in a real terminal, a tmux pane on a private
// server of its own, with keys typed into it and every byte it shows kept.
#pragma once

#include <string>

class tmux_pane {
 public:
  // Starts command (a shell command line) in an 80 x 24 pane in dir; every
  // byte the pane is sent is kept in dir/pane.log.
  tmux_pane(const std::string& dir, const std::string& command);
  ~tmux_pane();
  tmux_pane(const tmux_pane&) = delete;
  tmux_pane& operator=(const tmux_pane&) = delete;

  // Whether tmux could start the pane.
  bool started() const { return started_; }
  // Types keys, as tmux send-keys names them ("C-d", "Enter", "'1 2 add'").
  void keys(const std::string& names) const;
  // What the pane was sent so far, byte for byte.
  std::string shown() const;

 private:
  std::string tmux(const std::string& args) const;
  std::string socket_, dir_;
  bool started_ = false;
};

// Waits up to ten seconds for the file at path to exist and hold a line end.
bool file_line_appears(const std::string& path);
