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
