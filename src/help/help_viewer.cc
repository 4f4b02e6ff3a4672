#include "help/help_viewer.h"

#include <cstring>

#include "platform/console.h"
#include "support/offset_vector.h"

const char key_legend[] =
    "*   Quit: Q Esc   *   Up: Enter Up PgUp Home   *   Down: Space Dn PgDn "
    "End   *";

namespace {

enum : int {
  key_enter = 13, key_space = 32, key_esc = 27, key_q = 'q', key_Q = 'Q',
  scan_home = 71, scan_up = 72, scan_pgup = 73, scan_end = 79,
  scan_down = 80, scan_pgdn = 81
};

struct viewer {
  console& con;
  const char* text_start;
  const char* text_end;
  const char* view_top;
  const char* view_below;
  int window_lines;
  int at_top;
  int at_end;
};

// The column at which a text of length k is centred, kept on the screen.
int centred_column(int screen_cols, int k) {
  const int col = (screen_cols - k) / 2 + 1;
  return col < 1 ? 1 : col;
}

void edge_row(console& con, int top, int bottom, int left, int right,
              const char* text, int centre_cols) {
  con.set_window(left, top, right, bottom);
  con.set_text_colour(colour_white);
  con.set_back_colour(colour_red);
  con.clear_window();
  if (!text) return;
  con.place_cursor(centred_column(centre_cols, static_cast<int>(std::strlen(text))), 1);
  for (const char* p = text; *p; ++p) con.put_char(*p);
}

void redraw(viewer& v) {
  v.view_below = v.view_top;
  for (int r = 1; r <= v.window_lines; ++r) {
    v.con.place_cursor(1, r);
    put_text_line(0, v.view_below);
  }
}

void line_back(viewer& v) {
  v.con.place_cursor(1, 1);
  v.con.insert_row();
  v.con.clear_to_end_of_row();
  if (!prev_line(v.view_top, v.text_start)) v.at_top = 1;
  put_text_line(0, v.view_top);
  prev_line(v.view_top, v.text_start);
  v.at_end = 0;
  prev_line(v.view_below, v.text_start);
}

void line_on(viewer& v) {
  v.con.place_cursor(1, 1);
  v.con.delete_row();
  v.con.place_cursor(1, v.window_lines);
  v.con.clear_to_end_of_row();
  put_text_line(0, v.view_below);
  if (v.view_below == v.text_end) v.at_end = 1;
  v.at_top = 0;
  next_line(v.view_top);
}

// Moves view_top back by a window of lines, no further than the first.
void back_one_window(viewer& v) {
  for (int i = 0; i < v.window_lines; ++i) prev_line(v.view_top, v.text_start);
  if (v.view_top <= v.text_start) {
    v.view_top = v.text_start;
    v.at_top = 1;
  } else {
    v.at_top = 0;
  }
}

void page_back(viewer& v) {
  v.con.clear_window();
  back_one_window(v);
  redraw(v);
  v.at_end = v.view_below >= v.text_end;
}

void page_on(viewer& v) {
  v.con.clear_window();
  for (int i = 0; i < v.window_lines; ++i) next_line(v.view_below);
  if (v.view_below < v.text_end) {
    for (int i = 0; i < v.window_lines; ++i) next_line(v.view_top);
  } else {
    v.view_top = v.text_end;
    for (int i = 0; i < v.window_lines; ++i) prev_line(v.view_top, v.text_start);
    v.at_end = 1;
  }
  v.at_top = 0;
  redraw(v);
}

void first_page(viewer& v) {
  v.con.clear_window();
  v.view_top = v.text_start;
  redraw(v);
  v.at_top = 1;
  v.at_end = v.view_below == v.text_end;
}

void last_page(viewer& v) {
  v.con.clear_window();
  v.view_top = v.text_end;
  back_one_window(v);
  redraw(v);
  v.at_end = 1;
}

// Acts on one key; 0 when it was a quit key.
int act_on_key(viewer& v, int extended, int code) {
  if (!extended && (code == key_esc || code == key_q || code == key_Q))
    return 0;
  if (code == key_enter || (extended && code == scan_up)) {
    if (!v.at_top) line_back(v);
  } else if (code == key_space || (extended && code == scan_down)) {
    if (!v.at_end) line_on(v);
  } else if (extended && code == scan_pgup) {
    if (!v.at_top) page_back(v);
  } else if (extended && code == scan_pgdn) {
    if (!v.at_end) page_on(v);
  } else if (extended && code == scan_home) {
    if (!v.at_top) first_page(v);
  } else if (extended && code == scan_end) {
    if (!v.at_end) last_page(v);
  }
  return 1;
}

}  // namespace

int next_line(const char*& position) {
  if (*position == '\0') return 0;
  while (*position && *position != '\n') ++position;
  if (*position == '\n') ++position;
  return *position != '\0';
}

int prev_line(const char*& position, const char* start) {
  if (position <= start) {
    position = start;
    return 0;
  }
  // position - 1 ends the previous line; its start follows the line feed
  // before that.
  const char* p = position - 1;
  while (p > start && p[-1] != '\n') --p;
  position = p;
  return p != start;
}

void put_text_line(int flag, const char*& position) {
  console& con = the_console();
  while (*position && *position != '\n') con.put_char(*position++);
  if (*position == '\n') ++position;
  if (flag) {
    con.put_char('\r');
    con.put_char('\n');
  }
}

int help_viewer(const char* text, const char* title) {
  console& con = the_console();
  if (!con.interactive()) return 0;
  const screen_query screen = con.query_screen();
  const int rows = screen.rows;
  const int cols = screen.cols;
  if (rows < 3 || cols < 3) {
    con.release();
    return 0;
  }
  const long cells = static_cast<long>(rows) * cols;
  offset_vector<char> save_buffer = char_vector(0, cells * 2 - 1);
  if (!save_buffer) {
    con.release();
    return 0;
  }
  con.save_rect(1, 1, cols, rows, save_buffer.data());

  viewer v{con, text, text + std::strlen(text), text, text, rows - 2, 1, 0};
  con.set_cursor_shape(cursor_hidden);
  edge_row(con, 1, 1, 1, cols, title, cols);
  edge_row(con, rows, rows, 1, cols, key_legend, cols);
  edge_row(con, 2, rows - 1, 1, 1, nullptr, cols);
  edge_row(con, 2, rows - 1, cols, cols, nullptr, cols);

  con.set_window(2, 2, cols - 1, rows - 1);
  con.set_text_colour(colour_black);
  con.set_back_colour(colour_light_grey);
  con.clear_window();
  con.place_cursor(1, 1);
  redraw(v);
  v.at_top = 1;
  v.at_end = v.view_below == v.text_end;

  for (;;) {
    int key = con.read_key();
    if (key < 0) break;  // no key can be read any more
    const int extended = key == 0;
    if (extended) {
      key = con.read_key();
      if (key < 0) break;
    }
    if (!act_on_key(v, extended, key)) break;
  }

  con.set_window(1, 1, cols, rows);
  con.restore_rect(1, 1, cols, rows, save_buffer.data());
  con.place_cursor(screen.cursor_col, screen.cursor_row);
  con.set_cursor_shape(cursor_normal);
  free_char_vector(save_buffer, 0);
  con.release();
  return 1;
}
