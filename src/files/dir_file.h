// Directory files: a list of input names headed by the word DIRECTORY, or a
// captured DOS dir listing, sorted or not. Recognising one on the run's
// first file, reading its entries, and naming and opening each pair.
#pragma once

#include <string>

#include "files/listed_inputs.h"
#include "support/file_rec.h"

// Reads the start of the open input. A directory file: dir_mode 1, directory
// becomes a copy of input (same stream, same name), the stream left just
// past the line end after the word DIRECTORY. Plain PostScript: dir_mode 0,
// input rewound, or, when it cannot be (a pipe), ahead holding every
// character read, which the input's reader must take first (else empty). Returns 1 decided; 0 after "Input file ... is empty!" (or
// "Error reading from ...!" when a read failed), with the input closed and
// the stream fields of input (and directory, when it was already a copy)
// cleared.
int detect_dir_file(file_rec& input, file_rec& directory, int& dir_mode,
                    std::string& ahead);

// Reads the next entry from where the last entry's line ended. name receives
// the entry's word, with ext put after it when the word has no "."; base the
// word before its first "."; both lower-cased. Lines whose first word is
// Volume, and count lines ending in File(s), are passed over. Returns 1 for
// an entry, 0 at the end of input or after a read error (the stream's
// error indicator set), also when the error came within the entry.
int read_dir_entry(file_rec& directory, const std::string& ext,
                   std::string& name, std::string& base);

// Reads every entry from the directory stream's position on, notes the
// files they name as the run would open them (the first with run_in_ext
// after its base, the others as written), and puts the stream back where it
// was. Entries that name no existing file are passed over. A stream that
// cannot be put back (a pipe) is not read, and nothing is noted. Returns 1;
// 0 after a read error or when the stream could not be put back (the
// stream's error indicator left as the read left it; no message).
int note_listed_inputs(file_rec& directory, const std::string& run_in_ext,
                       listed_inputs& listed);

// Names the first pair: input in_base + run_in_ext (the entry's own
// extension passed over), output in_base + out_ext, and opens the input.
// Notes every input the list names in listed first.
// Returns 1 with the input open and the output name set and allowed.
// Returns 0 after a message: no entry, or a read error of the list
// (directory file closed); input not
// opened (directory file left open); output that is the input, the
// directory file or another listed input (input and directory file closed). Closed records have
// their stream field cleared.
int first_dir_entry(file_rec& directory, file_rec& input, file_rec& output,
                    int ftype, const std::string& run_in_ext,
                    const std::string& out_ext, std::string& in_base,
                    listed_inputs& listed);

// Names and opens the next pair: input as the entry was read, output
// in_base + out_ext (through open_output). Expects the last pair closed.
// Returns 1 with both open. Returns 0: the list is exhausted (directory
// file closed, no message, list_done 1); otherwise list_done 0: a read
// error of the list (its message; directory file closed); an open failed
// (its message; nothing closed); the output would be the input, the
// directory file, a listed input or an output the run has written (its
// message; input and directory file closed, their stream fields cleared,
// no output created).
int next_dir_entry(file_rec& directory, file_rec& input, file_rec& output,
                   int ftype, const std::string& default_in_ext,
                   std::string& in_base, const std::string& out_ext,
                   const listed_inputs& listed, int& list_done);
