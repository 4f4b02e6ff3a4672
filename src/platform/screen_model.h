// The console's picture of a text screen: character cells with colours, a
// text window, a cursor and the current colours, and the operations that
// change them. Both console implementations keep one.
#pragma once

#include <string>
#include <vector>

// A cell's attribute holds the DOS colour numbers of the foreground in the
// low four bits and of the background in the high four.
// Light grey on black: the colours text written through the console stream
// shows in, and those of a fresh screen.
inline constexpr unsigned char normal_attr = 0x07;

struct screen_cell {
  char ch = ' ';
  unsigned char attr = normal_attr;

  bool operator==(const screen_cell&) const = default;
};

// Coordinates are counted from 1, column first; the window and the cursor
// are kept in screen coordinates. The cursor may stand one column past the
// window's right edge, where written characters are cut off.
struct screen_model {
  int rows = 0;
  int cols = 0;
  std::vector<screen_cell> cells;
  int win_left = 1, win_top = 1, win_right = 0, win_bottom = 0;
  int cur_col = 1, cur_row = 1;
  unsigned char attr = normal_attr;
  // The rows changed since the last call of model_take_changes.
  int changed_top = 0, changed_bottom = -1;
};

// A blank screen of the given size, window over all of it, cursor home.
void model_reset(screen_model& m, int rows, int cols);
// A new size, as a terminal window takes one: the cells that fit stay, the
// new ones are blank; the window is the whole screen again and the cursor
// is kept on it.
void model_resize(screen_model& m, int rows, int cols);

screen_cell& model_cell(screen_model& m, int col, int row);
const screen_cell& model_cell(const screen_model& m, int col, int row);

// The window, given in screen coordinates; an invalid one is ignored. The
// cursor goes to the window's top left corner.
void model_set_window(screen_model& m, int left, int top, int right,
                      int bottom);
void model_set_text_colour(screen_model& m, int colour);
void model_set_back_colour(screen_model& m, int colour);

// Blanks the window in the current colours; cursor to its top left.
void model_clear_window(screen_model& m);
// Blanks from the cursor to the window's right edge.
void model_clear_to_end_of_row(screen_model& m);
// Column and row within the window; a place outside it is ignored.
// Returns 1 when the cursor was placed.
int model_place_cursor(screen_model& m, int col, int row);
// The window's rows from the cursor row down move down by one; the cursor
// row becomes blank and the bottom row is lost.
void model_insert_row(screen_model& m);
// The rows below the cursor row move up by one; the bottom row becomes blank.
void model_delete_row(screen_model& m);

// Window-aware output of one character in the current colours: CR goes to
// the window's left edge, LF one row down (scrolling the window at its
// bottom), BS one column back; past the right edge characters are cut.
void model_put_char(screen_model& m, char c);
// One character of the console stream, in the normal colours: CR to the
// left edge, LF to the start of the next row, and a character met past the
// right edge first moves to the next row, as a terminal's output does.
void model_stream_char(screen_model& m, char c);

// Copy a screen rectangle (screen coordinates) into buffer, two bytes a
// cell (character, attribute), row by row, and back. 0 for a rectangle that
// is not on the screen. Restoring on a screen that has become smaller since
// skips the cells that are off it; 0 when none is on it.
int model_save_rect(const screen_model& m, int left, int top, int right,
                    int bottom, char* buffer);
int model_restore_rect(screen_model& m, int left, int top, int right,
                       int bottom, const char* buffer);

// The characters of one screen row, and all rows joined by line feeds.
std::string model_row_text(const screen_model& m, int row);
std::string model_screen_text(const screen_model& m);

// The rows changed since the last call, as [top, bottom] (empty when
// bottom < top), and forgets them.
void model_take_changes(screen_model& m, int& top, int& bottom);
