/*
 * Creates a uniquely named directory and moves the whole process into it, so objects that overlap
 * must end in reverse order of creation.
 */
#include "support/scratch_dir.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "support/console_capture.h"

scratch_dir::scratch_dir() {
  std::string pattern = temp_path("dir") + "_XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

scratch_dir::~scratch_dir() {
  // The error_code overloads report a failure instead of throwing out of the destructor; leaving
  // comes before removing.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> scratch_dir::names() const {
  std::vector<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    result.push_back(entry.path().filename().string());
  std::sort(result.begin(), result.end());
  return result;
}
