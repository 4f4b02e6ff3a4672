// The one way files are opened: by the name in a file record, a file type
// and an access mode, with every failure reported in one framed style.
#pragma once

#include "support/file_rec.h"

// Access modes.
enum : int { mode_read = 0, mode_write = 1, mode_append = 2 };

// Opens rec.name with ftype (0 text, 1 binary) and mode (0 read, 1 write:
// create or truncate, 2 append) and stores the stream in rec. Returns true when
// open, false after reporting the failure on the console. A refused ftype or
// mode leaves rec.stream as it was; a failed open leaves it null. A
// directory cannot be opened for reading.
bool openfile(file_rec& rec, int ftype, int mode);

// Writes text on the console with a BEL first, assembled in a character
// vector as every framed message is; in a quiet run the quiet line of name
// and quiet_text instead (run_report).
void report_message(const std::string& name, const std::string& quiet_text,
                    const std::string& text);

// "Unable to open" with the name and why (error, an errno value), in the
// same way.
void report_open_failure(const std::string& name, int error);

// "Error reading from" with the name, in the same way.
void report_read_error(const std::string& name);
