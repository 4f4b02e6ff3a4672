// The line pager: a text shown 24 lines at a time on the console, with a
// blinking prompt between pages; q or Q ends it early.
#pragma once

// The prompt between pages (28 characters); its first '*' blinks.
extern const char pager_prompt_text[];

// Shows text (NUL-terminated lines, each ended by a line feed) page by page.
// When the console cannot show pages and read keys (output to a file or a
// pipe, no keyboard), the text is written plainly instead, with no screen
// control, no prompt and no waiting.
void line_pager(const char* text);

// Writes the line at position through the console stream, without its line
// feed, and moves position to the next line (or leaves it on the NUL);
// flag nonzero adds CR and LF after a line that had a line feed.
int pager_print_line(int flag, const char*& position);

// Shows prompt on the bottom row, blinks its first '*' until a key comes,
// erases it and returns the key (0 for an extended key); keys typed ahead
// are thrown away.
char pager_prompt(const char* prompt);
