// Directory files: a list of input names headed by the word DIRECTORY, or a
// captured DOS dir listing, sorted or not. Recognising one on the run's
// first file, reading it whole, and naming and opening each pair.
#pragma once

#include <cstddef>
#include <string>

#include "files/list_entries.h"
#include "files/listed_inputs.h"
#include "support/file_rec.h"

// The most of a list that is read; a longer one is refused.
inline constexpr std::size_t max_list_size = std::size_t{64} << 20;

// Reads the start of the open input. A directory file: dir_mode 1, directory
// becomes a copy of input (same stream, same name), the stream left just
// past the line end after the word DIRECTORY. Plain PostScript: dir_mode 0,
// input rewound, or, when it cannot be (a pipe), ahead holding every
// character read, which the input's reader must take first (else empty).
// With lists 0 a directory file is taken for plain PostScript too; so is an
// input that ends within nine characters of its first that is not white
// space. Returns true decided; false after "Input file ... is empty!" (white space
// alone, or a listing's head with nothing after it; "Error reading from
// ...!" when a read failed), with the input closed and the stream fields of
// input (and directory, when it was already a copy) cleared.
bool detect_dir_file(file_rec& input, file_rec& directory, int& dir_mode,
                    std::string& ahead, int lists = 1);

// Reads the rest of the directory file into list (once: a FIFO or a device
// is read as a file is), notes every input the list names in listed, then
// names the first pair: input in_base + run_in_ext (the entry's own
// extension passed over), output in_base + out_ext, and opens the input.
// Returns true with the input open and the output name set and allowed.
// Returns false after a message: a read error of the list, a list over
// max_list_size, no entry (directory file closed); input not opened
// (directory file left open); output that is the input, the directory
// file or another listed input (input and directory file closed). Closed
// records have their stream field cleared.
bool first_dir_entry(file_rec& directory, dir_list& list, file_rec& input,
                    file_rec& output, int ftype, const std::string& run_in_ext,
                    const std::string& out_ext, std::string& in_base,
                    listed_inputs& listed);

// Names the next pair and opens its input: input as the entry was read,
// output in_base + out_ext, not opened. Expects the last pair closed.
// Returns true with the input open. Returns false: the list is exhausted
// (directory file closed, no message, list_done 1); otherwise list_done 0:
// the input's open failed (its message; nothing closed); the output would
// be the input, the directory file, a listed input or an output the run
// has written (its message; input and directory file closed, their stream
// fields cleared).
bool next_dir_pair(file_rec& directory, dir_list& list, file_rec& input,
                  file_rec& output, int ftype, const std::string& default_in_ext,
                  std::string& in_base, const std::string& out_ext,
                  listed_inputs& listed, int& list_done);

// next_dir_pair, then the output opened (open_output): true with both open;
// false as next_dir_pair returns it, or after the output's open failed (its
// message; list_done 0).
bool next_dir_entry(file_rec& directory, dir_list& list, file_rec& input,
                   file_rec& output, int ftype, const std::string& default_in_ext,
                   std::string& in_base, const std::string& out_ext,
                   listed_inputs& listed, int& list_done);
