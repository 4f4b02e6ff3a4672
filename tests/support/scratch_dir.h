// Test helper: a fresh temporary directory that is the working directory
// while the object lives, removed with its content afterwards.
#pragma once

#include <string>
#include <vector>

class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  const std::string& path() const { return path_; }
  // The names in the directory, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_, previous_;
};

// Command-line words as main receives them, the program's name first.
class command_words {
 public:
  explicit command_words(std::vector<std::string> args);
  command_words(const command_words&) = delete;
  command_words& operator=(const command_words&) = delete;
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};
