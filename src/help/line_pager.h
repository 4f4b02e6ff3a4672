// The line pager: a text shown a screen at a time on the console (24 lines
// on 25 rows), with a blinking prompt between pages; q or Q ends it early.
// It needs no cursor addressing, so it works on any terminal.
#pragma once

// The prompt between pages (28 characters); its first '*' blinks.
extern const char pager_prompt_text[];

// Shows text (NUL-terminated lines, each ended by a line feed) page by page.
// When the console cannot show pages and read keys (output to a file or a
// pipe, no keyboard), the text is written unpaged instead, with no screen
// control, no prompt and no waiting.
void line_pager(const char* text);

// Writes the line at position through the console stream, without its line
// feed, and moves position to the next line (or leaves it on the NUL);
// flag nonzero adds CR and LF after a line that had a line feed.
int pager_print_line(int flag, const char*& position);

// Shows prompt at the cursor (cut short of the last column on a narrower
// screen), blinks its first '*' until a key comes, erases it and returns
// the key (0 for an extended key, whose scan code it takes too); a key
// typed ahead stays for the next prompt, which is then written and erased
// at once.
char pager_prompt(const char* prompt);
