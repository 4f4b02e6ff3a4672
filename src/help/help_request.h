// The two help requests of the command line: "?" shows the help, "??"
// writes it to the file "help".
#pragma once

// The viewer's title for the help text (12 characters).
extern const char help_title[];

// What answer_help_request did.
enum : int {
  help_not_asked = 0,  // the argument was no help request; nothing done
  help_answered = 1,   // the help was shown, or the file "help" written
  help_failed = 2,     // the file "help" could not be opened or written
};

// Answers argument "?" or "??". A failed write shows "Error writing to
// help!  Disk full?" where "Done" would stand (a failed open, the open's
// message), and an earlier help file stays as it was. Any other argument is
// no request: nothing is done.
int answer_help_request(const char* argument, const char* help_text);
