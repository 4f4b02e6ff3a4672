// The two help requests of the command line: "?" shows the help, "??"
// writes it to the file "help".
#pragma once

// The viewer's title for the help text (12 characters).
extern const char help_title[];

// Returns 1 when argument was "?" or "??" and the request has been answered
// (also when the help file could not be opened or written: a failed write
// shows "Error writing to help!  Disk full?" where "Done" would stand, and
// an earlier help file stays as it was), 0 having done nothing for any other
// argument.
int answer_help_request(const char* argument, const char* help_text);
