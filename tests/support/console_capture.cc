/*
 * Gives tests a console kept in memory, streams over given bytes, and whole-file reads and writes.
 * A capture redirects the console for as long as it lives.
 */
#include "support/console_capture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/console_out.h"

console_capture::console_capture() {
  stream_ = open_memstream(&data_, &size_);
  set_console_out(stream_);
}

console_capture::~console_capture() {
  // The console lets go of the stream before it is closed. The memory behind open_memstream
  // belongs to the caller and may be freed only after fclose.
  set_console_out(nullptr);
  std::fclose(stream_);
  std::free(data_);
}

std::string console_capture::text() {
  // data_ and size_ are up to date only after a flush, and later writes may move the memory, so a
  // copy is returned.
  std::fflush(stream_);
  return std::string(data_, size_);
}

std::FILE* stream_of(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Switching from writing to reading needs a repositioning call in between. The caller closes the
  // stream, which also removes the file.
  std::rewind(f);
  return f;
}

std::string temp_path(const std::string& stem) {
  static int serial = 0;
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/ruvek_" + stem + "_" +
         std::to_string(getpid()) + "_" + std::to_string(++serial);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
