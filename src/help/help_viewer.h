// The full-screen help viewer: a text on the whole screen under a title,
// scrolled line by line or page by page until a quit key, after which the
// screen is given back exactly as it was.
#pragma once

#include <string>

// The key legend of the bottom row (78 characters).
extern const char key_legend[];

// The legend for a screen cols wide: key_legend where it fits, otherwise a
// shorter one whose every key group fits, naming Left and Right too when
// lines_cut (the window is narrower than the text).
std::string viewer_legend(int cols, int lines_cut);

// Shows text (NUL-terminated lines, each ended by a line feed) under title
// and returns true once the user has quit; a new window size redraws it at
// once for that size, Ctrl-L draws it again. Returns false having changed
// nothing on the screen when the screen cannot be saved: no interactive
// console, one that cannot place the cursor, a screen smaller than 3 x 3,
// or no memory for the save buffer.
bool help_viewer(const char* text, const char* title);

// Line routines over positions that are line starts (or the text end).
// next_line moves to the next line start, or to the text end after the last
// line; whether the new position holds a character.
bool next_line(const char*& position);
// prev_line moves to the previous line start, staying on the first line;
// false when the position is then the text start. It reads nothing before start.
bool prev_line(const char*& position, const char* start);
// Writes the line at position (without its line feed) through the
// console's window-aware output and moves past the line feed; flag nonzero
// adds CR and LF.
void put_text_line(int flag, const char*& position);
