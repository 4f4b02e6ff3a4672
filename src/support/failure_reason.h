// What the failure messages say about an output that could not be written:
// the cause of the failure, in words, after the name.
#pragma once

#include <string>

// The reason shown for a write, close or rename that failed with error (an
// errno value): "Disk full?" where the disk can be the cause (ENOSPC,
// EDQUOT, EFBIG), "Its reader has gone" for a pipe nobody reads (EPIPE),
// else the system's text for error (strerror). 0 is taken as EIO.
const char* write_failure_reason(int error);

// The reason shown when the records are to go to standard output and it
// was closed when the run began: "Standard output is closed".
extern const char* const standard_output_closed_text;

// The message, without BEL: "\nError writing to NAME!  REASON\n", the name
// in its visible form.
std::string write_failure_message(const std::string& name, const char* reason);
