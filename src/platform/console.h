// The text-mode console that the help viewer and the line pager drive: a
// screen of character cells with a text window, colours, a cursor of two
// shapes, a keyboard and a clock. The user's terminal is the console unless
// a test puts an in-memory screen in its place.
#pragma once

#include <string_view>

struct screen_query {
  int rows = 0;
  int cols = 0;
  // Screen coordinates from 1; 0 and 0 when the position cannot be learnt.
  int cursor_col = 0;
  int cursor_row = 0;
};

enum : int { cursor_hidden = 0, cursor_normal = 1 };

// What read_key hands back besides key codes: no key can be read any more;
// or the screen has to be drawn again, since its size changed (query_screen
// tells the new one) or the terminal came back after the program's stop.
enum : int { key_none = -1, key_redraw = -2 };

// The DOS colour numbers the help screens use.
enum : int { colour_black = 0, colour_red = 4, colour_light_grey = 7,
             colour_white = 15 };

// Coordinates are counted from 1, column first. A window and a save
// rectangle are given in screen coordinates, a cursor place within the
// current window; a place outside the window is ignored.
struct console {
  virtual ~console() = default;

  // 1 when the console shows what is written and reads keys from the user
  // (a terminal at both ends, this program in its foreground); otherwise
  // nothing but text without escape sequences may be written.
  virtual int interactive() = 0;
  // 1 when the cursor can be placed anywhere on the screen, so that the
  // console can draw a screen of its own; otherwise only the console stream
  // works, with CR, LF and blanks.
  virtual int addressable() = 0;
  // 1 while keys can still arrive (input not closed).
  virtual int keys_possible() = 0;

  virtual screen_query query_screen() = 0;
  // The screen's height and width, learnt without asking the terminal
  // anything: the cursor position is not known (0 and 0).
  virtual screen_query screen_size() = 0;
  virtual void set_window(int left, int top, int right, int bottom) = 0;
  // DOS colour numbers, 0 to 15.
  virtual void set_text_colour(int colour) = 0;
  virtual void set_back_colour(int colour) = 0;
  virtual void clear_window() = 0;
  virtual void clear_to_end_of_row() = 0;
  virtual void place_cursor(int col, int row) = 0;
  virtual void set_cursor_shape(int shape) = 0;
  virtual void insert_row() = 0;
  virtual void delete_row() = 0;
  // Two bytes a cell (character, attribute), row by row. 0 for a rectangle
  // that is not on the screen.
  virtual int save_rect(int left, int top, int right, int bottom,
                        char* buffer) = 0;
  virtual int restore_rect(int left, int top, int right, int bottom,
                           const char* buffer) = 0;
  // Window-aware output at the cursor in the current colours; characters
  // past the window's right edge are cut off.
  virtual void put_char(char c) = 0;
  // Text sent through the console output stream: it lands at the cursor,
  // in the normal colours; LF starts the next row, and at the bottom row
  // scrolls the screen, so that a terminal keeps the row that goes.
  virtual void write_text(std::string_view text) = 0;
  // Draws everything again, for a terminal that may show other than what
  // was drawn (another program wrote on it).
  virtual void repaint() = 0;
  // 1 when read_key would return at once.
  virtual int key_waiting() = 0;
  // One key without echo: its character code, 0 then the scan code for an
  // extended key; key_redraw when the screen has to be drawn again;
  // key_none when no key can be read any more.
  virtual int read_key() = 0;
  virtual void delay(int ms) = 0;
  // Hands the console back as it was found: input mode, cursor shape and
  // anything else the console changed for its own drawing.
  virtual void release() = 0;
};

// The console in use: the terminal, or the one set_console put in place
// (kept beside the terminal console, which is the default).
console& the_console();
// nullptr puts the terminal back.
void set_console(console* replacement);
