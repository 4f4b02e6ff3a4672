// Test helper: points the console stream at memory and hands back what the
// code under test showed.
#pragma once

#include <cstdio>
#include <string>

class console_capture {
 public:
  console_capture();
  ~console_capture();
  console_capture(const console_capture&) = delete;
  console_capture& operator=(const console_capture&) = delete;

  // Everything written so far.
  std::string text();

 private:
  std::FILE* stream_ = nullptr;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// A read stream over the given bytes (every byte value allowed).
std::FILE* stream_of(const std::string& bytes);

// A temporary file path unique to this process and call.
std::string temp_path(const std::string& stem);

// The whole content of a file, or "" when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
