// The shared file record: an open stream and the name it was opened under,
// and the file types every open takes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Copied freely: a copy names the same stream, and the record never closes
// its stream itself; whoever ends the file's use closes it.
struct file_rec {
  std::FILE* stream = nullptr;
  std::string name;
  // An output that will replace a file when it is done: its writing back
  // may begin as it is written (the kernel writes it all back at the
  // replacement otherwise, before the replacing returns).
  bool write_back = false;
  // An output held back (hold_output): where its bytes go once it is
  // complete, while stream writes them to a spool file; and its write_back.
  std::FILE* held = nullptr;
  bool held_write_back = false;
  // An output held in place instead (a regular file written at its end,
  // such as a redirected standard output): the offset its bytes begin at,
  // to which a restart or a discard cuts the file back; else -1.
  std::int64_t held_at = -1;
  // What the start of an input showed (files/input_start.h): a DOS EPS
  // file, read from its PostScript section on, and the previews that its
  // reading passed over.
  bool dos_eps = false;
  std::string dos_eps_previews{};
};

// Closes the record's stream, if it has one, and clears it.
inline void close_file(file_rec& rec) {
  if (rec.stream) std::fclose(rec.stream);
  rec.stream = nullptr;
}

// ftype: 0 text (platform line-end translation), 1 binary (bytes unchanged).
// Kept as an int, not an enum type, because the routines that take it
// refuse other values.
enum : int { ftype_text = 0, ftype_binary = 1 };
