#include "files/input_replay.h"

#include <sys/stat.h>

#include "platform/section_stream.h"
#include "platform/spooled_stream.h"

namespace {

// Where a regular file's (or its DOS EPS section's) reading stands, or -1.
std::int64_t seekable_at(std::FILE* in) {
  struct stat st;
  const int fd = stream_descriptor(in);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return ftello(in);
}

// A device (a terminal, /dev/zero) may never end: it is not spooled, so
// that a file found unsafe is never read on to an end it may not have.
bool is_device(std::FILE* in) {
  struct stat st;
  const int fd = stream_descriptor(in);
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

bool prepare_replay(file_rec& input, const std::string& ahead, input_replay& r) {
  r = input_replay{};
  if (ahead.empty()) r.start = seekable_at(input.stream);
  if (r.start >= 0) return true;
  if (is_device(input.stream)) return false;
  std::FILE* spooled = open_spooled_stream(input.stream, ahead);
  if (!spooled) return false;
  input.stream = spooled;
  r.spooled = true;
  return true;
}

bool replay_input(file_rec& input, input_replay& r) {
  if (r.spooled) {
    input.stream = replay_spooled_stream(input.stream);
    return input.stream != nullptr;
  }
  std::clearerr(input.stream);
  if (fseeko(input.stream, r.start, SEEK_SET) == 0) return true;
  close_file(input);
  return false;
}
