// The trailer comments of a PostScript file (%%Trailer, %%BoundingBox:,
// %%Pages:, %%EOF...), copied after its encoding so that a reader of DSC
// that looks at the end still finds them. The input's last bytes are kept
// as it streams by: memory stays flat for any input size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The bytes a trailer is looked for in: the input's last tail_size bytes.
// A trailer that begins further back is not found.
inline constexpr std::size_t tail_size = 64 * 1024;

struct tail_window {
  std::vector<unsigned char> bytes;  // the last bytes seen, at most tail_size + 1
  bool from_start = true;            // bytes begin with the input's first
};

// Takes the next n bytes of the input into the window.
void tail_put(tail_window& t, const unsigned char* text, std::size_t n);

// The trailer lines (without their line ends): from the last line that
// begins "%%Trailer" on, every line that begins "%%". Without one, the
// last line when it begins "%%EOF"; else none.
std::vector<std::string> dsc_trailer(const tail_window& t);
