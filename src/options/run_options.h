// The options of a run: the words that begin with "-" (but "-" alone), each
// read here into values, with no console output.
#pragma once

#include <string>

#include "options/encodings.h"

inline constexpr int default_record_length = 79;
inline constexpr int min_record_length = 2;
inline constexpr int max_record_length = 255;
inline constexpr int max_jobs = 1024;

// The narrowest record that holds the longest word of an encoding's
// loader line (/ASCII85Decode): a narrower width cannot carry one.
inline constexpr int min_encode_width = static_cast<int>(longest_loader_word());

struct run_options {
  int keep_comments = 0;  // --keep-comments, -k: keep comments that begin a line
  int record_length = default_record_length;  // --width N, -w N, -wN
  int quiet = 0;  // --quiet, -q: no display, each problem one quiet line
  int each = 0;  // --each: every name a file of its own, converted alone
  int jobs = 1;  // --jobs N, -j N, -jN: files converted at once
  int jobs_given = 0;  // --jobs was on the line (--decode refuses it)
  int encode = encode_auto;  // --encode auto, none, ascii85 or flate
  int decode = 0;  // --decode: IN OUT gives back the bytes an encoding carries
};

// What one option word asked for.
enum option_outcome : int { option_taken, option_help, option_version, option_refused };

// Whether word is an option word: it begins with "-" and is not "-" alone,
// so that a mistyped option ("-o", "-help") is refused rather than taken
// for a file name. "-" alone is a name; "--" itself ends the options.
bool is_option_word(const char* word);

// Reads the option at argv[at] (and the value after it, when it takes one
// and has none after "="), advancing at past what it used. Returns
// option_refused with refused holding the line that names it (no line
// end), else what the word asked for.
option_outcome take_option(int argc, char** argv, int& at, run_options& options,
                std::string& refused);
