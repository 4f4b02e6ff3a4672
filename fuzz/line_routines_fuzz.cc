// Fuzz target: the help viewer's line routines walk any text line by line,
// back and forth, and never step outside it. Every position they reach is a
// line start or the text end, their results say where they are, and a step
// back undoes a step on.
//
// Input: the first byte n, then n bytes of steps (each bit: 1 on, 0 back),
// then the text up to its first NUL.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz_check.h"
#include "help/help_viewer.h"

const char fuzz_target_name[] = "line routines";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::size_t steps = data[0] < size - 1 ? data[0] : size - 1;
  const std::uint8_t* moves = data + 1;
  const char* rest = reinterpret_cast<const char*>(data + 1 + steps);
  const std::size_t length = strnlen(rest, size - 1 - steps);
  // Exactly the text and its NUL, so a read past either end is caught.
  std::unique_ptr<char[]> text(new char[length + 1]);
  std::memcpy(text.get(), rest, length);
  text[length] = '\0';
  const char* start = text.get();
  const char* end = start + length;

  auto is_line_start = [&](const char* p) {
    return p == start || p == end || p[-1] == '\n';
  };

  // Line by line to the end: one step a line.
  std::size_t lines = 0;
  for (std::size_t i = 0; i < length; ++i) lines += text[i] == '\n';
  if (length && text[length - 1] != '\n') ++lines;
  std::size_t walked = 0;
  for (const char* p = start; p != end; ++walked) {
    const char* before = p;
    const int more = next_line(p);
    require(p > before && p <= end, "next_line did not move forward inside the text");
    require(more == (p != end), "next_line's result");
    require(walked <= length, "next_line walks on");
  }
  require(walked == lines, "next_line's lines are not the text's lines");

  const char* p = start;
  for (std::size_t i = 0; i < steps * 8; ++i) {
    const bool on = (moves[i / 8] >> (i % 8)) & 1;
    const char* before = p;
    if (on) {
      const int more = next_line(p);
      require(p >= start && p <= end, "next_line left the text");
      require(more == (*p != '\0'), "next_line's result");
      require(before == end ? p == end : p > before, "next_line's step");
      if (before != end) {
        const char* back = p;
        prev_line(back, start);
        require(back == before, "prev_line does not undo next_line");
      }
    } else {
      const int later = prev_line(p, start);
      require(p >= start && p <= end, "prev_line left the text");
      require(later == (p != start), "prev_line's result");
      require(before == start ? p == start : p < before, "prev_line's step");
      if (before != start) {
        const char* again = p;
        next_line(again);
        require(again == before, "next_line does not undo prev_line");
      }
    }
    require(is_line_start(p), "a position that is not a line start");
  }
  return 0;
}
