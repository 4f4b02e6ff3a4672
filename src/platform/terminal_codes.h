// The ECMA-48 (ANSI) control sequences the terminal console sends, and the
// mapping of DOS colour numbers onto SGR colours.
#pragma once

#include <string>

// Cursor to column col, row row of the screen (from 1).
std::string cursor_to(int col, int row);
// The colours of a cell attribute (foreground low four bits, background
// high four); the normal attribute 0x07 is the terminal's own colours.
std::string colours_of(unsigned char attr);

inline constexpr const char* normal_colours = "\x1b[0m";
inline constexpr const char* hide_cursor = "\x1b[?25l";
inline constexpr const char* show_cursor = "\x1b[?25h";
// Saves the cursor and changes to the alternate screen, cleared; and back.
inline constexpr const char* enter_alternate_screen = "\x1b[?1049h";
inline constexpr const char* leave_alternate_screen = "\x1b[?1049l";
// Blanks the whole screen. Done to the alternate screen before leaving it:
// tmux otherwise mixes rows drawn wider than the window was on entry into
// the main screen it gives back.
inline constexpr const char* clear_screen = "\x1b[2J";
// Asks for the cursor position; the answer is "CSI row ; col R".
inline constexpr const char* ask_cursor_position = "\x1b[6n";
