// The comment-stripping fill of the file buffer from the input, and the
// top-up of the line buffer from the file buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/buffers.h"
#include "scan/ps_scanner.h"
#include "scan/read_data_line.h"
#include "support/file_rec.h"

// The fills' state, kept across the fills of one file: the scanner, and the
// bytes read ahead of it to judge a line (taken before the stream's next).
struct fill_state {
  ps_scan scan;
  unsigned char ahead[ps_line_lookahead] = {};
  std::size_t ahead_pos = 0, ahead_len = 0;
  read_data_watch read_watch;  // sets scan.found_read_data
};

// Readies st for a new file (keep_comments stays).
void start_fill_state(fill_state& st);

// Reads ahead, when it has not yet, up to n of the input's next bytes (n at
// most ps_line_lookahead); bytes receives where they are. Returns how many
// there are: n, or fewer at the end of the input. They stay to be read.
std::size_t peek_input(std::FILE* in, fill_state& st, std::size_t n,
                       const unsigned char** bytes);

// Whether the input is used up: nothing read ahead is left and the stream
// has met its end or a read error.
bool fill_input_ended(std::FILE* in, const fill_state& st);

// Reads up to maximum characters from the input into buff (from its start),
// dropping the comments the scanner drops and storing each kept character's
// class in buff.cls (when there is one). A comment that has begun is read
// to its end even past the maximum. Sets end_flag when the end of the input
// (or a read error) was met. Returns the number of characters taken,
// stored and dropped alike. A bad ftype (a check in debug builds) gives 0
// with end_flag set, leaving everything else as it was.
std::uint64_t fill_file_buff(std::FILE* in, int ftype, std::uint32_t maximum,
                             file_buff& buff, int& end_flag,
                             std::int64_t& comment_count, fill_state& st);

// The smallest fill, into the used-up file buffer: the next character the
// scanner stores, alone. dropped receives the comment characters passed
// over on the way. Returns 0 when the input ends first (buff stays empty).
int fill_next_character(std::FILE* in, file_buff& buff, fill_state& st,
                        std::int64_t& dropped);

// The fill without comment stripping: every character read is stored. With
// ftype 0 each LF counts as two characters (the text-mode line end).
std::uint64_t fill_file_buff_plain(std::FILE* in, int ftype,
                                   std::uint32_t maximum, file_buff& buff,
                                   int& end_flag);

// Told by a top-up while a fill reads the input (the conversion hands it on
// to its observer): show() before each fill it makes, clear() after it. The
// record processing prints nothing itself; a null notice shows nothing.
struct reading_notice {
  const void* context = nullptr;
  void (*show)(const void* context) = nullptr;
  void (*clear)(const void* context) = nullptr;
};

// Tops the line buffer up by need characters from the file cursor, refilling
// the file buffer from the input when it runs dry (with the notice around
// each fill). comment_count receives the characters dropped by the fills
// made, 0 when none was made.
void refill_line_buff(std::FILE* in, int ftype, file_buff& buff,
                      std::uint32_t maximum, std::size_t need, line_buff& line,
                      const reading_notice* notice, int& end_flag,
                      std::int64_t& comment_count, fill_state& st);

// The same top-up over the plain fill.
void refill_line_buff_plain(std::FILE* in, int ftype, file_buff& buff,
                            std::uint32_t maximum, std::size_t need,
                            line_buff& line, const reading_notice* notice,
                            int& end_flag);

// Copies at most n characters of source to destination and writes a NUL
// after them (destination needs n + 1 bytes). Returns the count copied.
std::size_t copy_n(std::string_view source, std::size_t n, char* destination);
