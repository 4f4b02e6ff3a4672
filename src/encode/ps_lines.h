// Lines of PostScript text as the interpreter ends them: at an LF, a CR LF
// or a lone CR.
#pragma once

#include <cstddef>
#include <cstdint>

struct line_span {
  std::size_t begin = 0, length = 0;  // the line, without its end
  std::size_t next = 0;               // where the next line begins
  bool ended = false;                 // a line end was found within the text
};

// The line that begins at pos of the n bytes at text. Without a line end
// the line runs to n (ended false). A CR last in the text is taken as the
// line's end.
line_span line_at(const unsigned char* text, std::size_t n, std::size_t pos);

// Whether the line of length characters at line begins with word.
bool line_begins(const unsigned char* line, std::size_t length, const char* word);

// The LFs among the n bytes at text (the line ends a run counts).
std::int64_t line_feeds(const unsigned char* text, std::size_t n);
