// Finds the lines that make the program read the file's own next bytes as
// data (readstring or readline from currentfile): text records change them.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of a line that are judged: a longer line is judged on its first
// ones, by both readers alike.
inline constexpr std::size_t read_data_keep = 1024;

// Whether the line (its bytes without the CR or LF that ends it) reads data:
// it holds "currentfile", later "readstring" or "readline", with no '%'
// before the first "currentfile"; and either the line begins with
// "currentfile" (the read runs right there) or "exec" follows the read (the
// procedure around it runs at once: "{ currentfile 3 string readstring pop
// == } exec"). A procedure kept for later, as producers' prologs hold, reads
// data that is written elsewhere, binary or not at all.
bool line_reads_data(const char* line, std::size_t n);

// The line read so far, across the reads of one file: its first
// read_data_keep bytes.
struct read_data_watch {
  std::size_t len = 0;
  char line[read_data_keep] = {};
};

// The one-character reader: takes input byte c (EOF ends the last line too);
// sets found when a line ended by it reads data.
void watch_read_byte(read_data_watch& w, int c, std::uint8_t& found);

// The block reader: takes the n bytes at p, the input's next, as a run;
// sets found as watch_read_byte would for the lines that end in them, and
// for the last one, unended, as far as it goes. Only the lines that hold
// "currentfile" are judged.
void watch_read_bytes(read_data_watch& w, const char* p, std::size_t n,
                      std::uint8_t& found);
