#include "platform/section_stream.h"

#include <cerrno>
#include <sys/types.h>

namespace {

struct section {
  std::FILE* under = nullptr;
  std::uint64_t left = 0;
  bool cut_short = false;
  std::FILE* stream = nullptr;  // the section stream itself
  std::uint64_t length = 0;
  off_t start = -1;  // where the section begins in under; -1: no seeking
};

// The open section streams (a run reads one input at a time): fileno
// cannot see through them, so their descriptors are looked up here.
constexpr int max_sections = 8;
section* open_sections[max_sections] = {};

section* find(std::FILE* stream) {
  for (section* s : open_sections)
    if (s && s->stream == stream) return s;
  return nullptr;
}

ssize_t read_section(void* cookie, char* buf, std::size_t size) {
  section& s = *static_cast<section*>(cookie);
  if (s.left == 0) return 0;
  const std::size_t want = s.left < size ? static_cast<std::size_t>(s.left) : size;
  const std::size_t got = std::fread(buf, 1, want, s.under);
  s.left -= got;
  if (got > 0) return static_cast<ssize_t>(got);
  if (!std::ferror(s.under)) s.cut_short = true;
  errno = EIO;
  return -1;
}

// Seeks within the section, when under can seek: the section may be read
// again from its start.
int seek_section(void* cookie, off64_t* offset, int whence) {
  section& s = *static_cast<section*>(cookie);
  const off64_t at = static_cast<off64_t>(s.length - s.left);
  const off64_t to = whence == SEEK_SET ? *offset : whence == SEEK_CUR ? at + *offset : -1;
  if (s.start < 0 || to < 0 || static_cast<std::uint64_t>(to) > s.length) {
    errno = EINVAL;
    return -1;
  }
  if (to != at && fseeko(s.under, s.start + to, SEEK_SET) != 0) return -1;
  s.left = s.length - static_cast<std::uint64_t>(to);
  s.cut_short = false;
  *offset = to;
  return 0;
}

int close_section(void* cookie) {
  section* s = static_cast<section*>(cookie);
  for (section*& slot : open_sections)
    if (slot == s) slot = nullptr;
  const int closed = std::fclose(s->under);
  delete s;
  return closed;
}

}  // namespace

std::FILE* open_section_stream(std::FILE* under, std::uint64_t length) {
  section** slot = nullptr;
  for (section*& s : open_sections)
    if (!s) slot = &s;
  if (!slot) return nullptr;
  section* s = new section{under, length, false, nullptr, length, ftello(under)};
  cookie_io_functions_t io{};
  io.read = read_section;
  io.seek = seek_section;
  io.close = close_section;
  s->stream = fopencookie(s, "rb", io);
  if (!s->stream) {
    delete s;
    return nullptr;
  }
  *slot = s;
  return s->stream;
}

bool section_cut_short(std::FILE* stream) {
  const section* s = find(stream);
  return s && s->cut_short;
}

int stream_descriptor(std::FILE* stream) {
  if (const section* s = find(stream)) return fileno(s->under);
  return fileno(stream);
}
