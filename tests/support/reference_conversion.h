// Test helper: an independent reading of the conversion rules over a whole
// input at once, to compare the converter's output and counts against.
#pragma once

#include <cstdint>
#include <string>

struct reference_result {
  std::string output;  // the output file's bytes
  std::int64_t in_lines = 0, out_lines = 0;
  bool broken = false;       // the run stops: text that cannot be broken
  std::int64_t break_line = 0;  // input lines completed before that text
  std::string offending;     // its window of characters (80 by default)
};

// Strips the comments, splits the text at CR LF, turns tabs and lone CRs
// into blanks, and cuts each line into records after the last non-blank at
// position 2 to window - 1 that a blank follows. At the first window of
// characters with no such place the output ends with them and a bare LF, as
// the run's does. A record holds at most window - 1 characters.
reference_result reference_conversion(const std::string& input,
                                      std::size_t window = 80);

// The text a fill keeps of input: every % comment outside a string literal
// dropped up to, not including, the CR or LF that ends it.
std::string strip_comments(const std::string& input);

// Whether the reading above (at window) still describes how input converts, judged from
// the text alone: CR LF text holding none of the characters the scanner's
// rules look at beyond comments (no LF alone, no \\ ( ) < > [ ] { } / ~,
// no binary byte, no comment that begins "%%BeginData", no first line that
// begins "%!"), and where the reading breaks, no cut the rules add
// (between two blanks, in a run of hex digits at the end of the offending
// text) could be taken instead.
bool old_rules_hold(const std::string& input, std::size_t window = 80);
