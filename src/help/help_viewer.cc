#include "help/help_viewer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/console.h"
#include "support/offset_vector.h"

const char key_legend[] =
    "*   Quit: Q Esc   *   Up: Enter Up PgUp Home   *   Down: Space Dn PgDn "
    "End   *";

namespace {

enum : int {
  key_ctrl_l = 12, key_enter = 13, key_space = 32, key_esc = 27,
  key_q = 'q', key_Q = 'Q',
  scan_home = 71, scan_up = 72, scan_pgup = 73, scan_left = 75,
  scan_right = 77, scan_end = 79, scan_down = 80, scan_pgdn = 81
};

// The legend's key groups, each with its keys in three lengths.
struct key_group {
  const char* label;
  const char* keys[3];
};
constexpr key_group legend_groups[] = {
    {"Quit", {"Q Esc", "Q Esc", "Q"}},
    {"Up", {"Enter Up PgUp Home", "Up PgUp", "Up"}},
    {"Down", {"Space Dn PgDn End", "Dn PgDn", "Dn"}},
    {"Side", {"Left Right", "Left Right", "Lt Rt"}},
};

// The ways of joining the groups, from the widest (key_legend) down.
struct legend_style {
  int length;  // which of the keys' lengths
  const char* open;
  const char* between;
  const char* close;
  const char* colon;
};
constexpr legend_style legend_styles[] = {
    {0, "*   ", "   *   ", "   *", ": "}, {0, "* ", " * ", " *", ": "},
    {0, "", "  ", "", ": "},               {0, "", " ", "", ":"},
    {1, "* ", " * ", " *", ": "},          {1, "", "  ", "", ": "},
    {1, "", " ", "", ":"},                 {2, "* ", " * ", " *", ": "},
    {2, "", "  ", "", ": "},               {2, "", " ", "", ":"},
};

std::string legend_of(const legend_style& style, int groups) {
  std::string text = style.open;
  for (int g = 0; g < groups; ++g) {
    if (g) text += style.between;
    text += legend_groups[g].label;
    text += style.colon;
    text += legend_groups[g].keys[style.length];
  }
  return text + style.close;
}

struct viewer {
  console& con;
  const char* title;
  const char* text_start;
  const char* text_end;
  const char* view_top;
  const char* view_below;
  int rows;
  int cols;
  int window_lines;  // 0 while the screen is too small to show text
  int at_top;
  int at_end;
  int widest;  // the length of the longest line
  int shift;   // the columns of every line passed over on the left
  int redrawn; // the screen was drawn again for a new size or after a stop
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

int text_width(const viewer& v) { return v.cols - 2; }

int widest_shift(const viewer& v) {
  return std::max(0, v.widest - text_width(v));
}

// The line at position, its first shift characters passed over.
void show_line(viewer& v, const char*& position) {
  for (int i = 0; i < v.shift && *position && *position != '\n'; ++i)
    ++position;
  put_text_line(0, position);
}

void redraw(viewer& v) {
  v.view_below = v.view_top;
  for (int r = 1; r <= v.window_lines; ++r) {
    v.con.place_cursor(1, r);
    show_line(v, v.view_below);
  }
}

// Title, legend, edges and the text window with the lines from view_top.
void draw_screen(viewer& v) {
  console& con = v.con;
  const std::string legend = viewer_legend(v.cols, widest_shift(v) > 0);
  edge_row(con, 1, 1, 1, v.cols, v.title, v.cols);
  edge_row(con, v.rows, v.rows, 1, v.cols, legend.c_str(), v.cols);
  edge_row(con, 2, v.rows - 1, 1, 1, nullptr, v.cols);
  edge_row(con, 2, v.rows - 1, v.cols, v.cols, nullptr, v.cols);
  con.set_window(2, 2, v.cols - 1, v.rows - 1);
  con.set_text_colour(colour_black);
  con.set_back_colour(colour_light_grey);
  con.clear_window();
  con.place_cursor(1, 1);
  redraw(v);
}

void line_back(viewer& v) {
  v.con.place_cursor(1, 1);
  v.con.insert_row();
  v.con.clear_to_end_of_row();
  if (!prev_line(v.view_top, v.text_start)) v.at_top = 1;
  show_line(v, v.view_top);
  prev_line(v.view_top, v.text_start);
  v.at_end = 0;
  prev_line(v.view_below, v.text_start);
}

void line_on(viewer& v) {
  v.con.place_cursor(1, 1);
  v.con.delete_row();
  v.con.place_cursor(1, v.window_lines);
  v.con.clear_to_end_of_row();
  show_line(v, v.view_below);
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

// Left and Right move the lines sideways by half the window's width, as
// far as the longest line's end.
void shift_sideways(viewer& v, int direction) {
  const int step = std::max(1, text_width(v) / 2);
  const int shift = std::clamp(v.shift + direction * step, 0, widest_shift(v));
  if (shift == v.shift) return;
  v.shift = shift;
  v.con.clear_window();
  redraw(v);
}

// The screen has to be drawn again, perhaps at a new size: the first line
// shown stays, unless the window would then show empty rows past the end
// while lines above are hidden.
void fit_to_screen(viewer& v) {
  const screen_query screen = v.con.query_screen();
  v.rows = screen.rows;
  v.cols = screen.cols;
  v.redrawn = 1;
  if (v.rows < 3 || v.cols < 3) {
    v.window_lines = 0;
    return;
  }
  v.window_lines = v.rows - 2;
  const char* last_top = v.text_end;
  for (int i = 0; i < v.window_lines; ++i) prev_line(last_top, v.text_start);
  if (v.view_top > last_top) v.view_top = last_top;
  v.shift = std::min(v.shift, widest_shift(v));
  draw_screen(v);
  v.at_top = v.view_top == v.text_start;
  v.at_end = v.view_below == v.text_end;
}

// Acts on one key; 0 when it was a quit key.
int act_on_key(viewer& v, int extended, int code) {
  if (!extended && (code == key_esc || code == key_q || code == key_Q))
    return 0;
  if (!extended && code == key_ctrl_l) {
    v.con.repaint();
    return 1;
  }
  if (v.window_lines == 0) return 1;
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
  } else if (extended && code == scan_left) {
    shift_sideways(v, -1);
  } else if (extended && code == scan_right) {
    shift_sideways(v, 1);
  }
  return 1;
}

int widest_line(const char* text) {
  int widest = 0;
  for (const char* p = text; *p;) {
    const char* end = std::strchr(p, '\n');
    if (!end) end = p + std::strlen(p);
    widest = std::max(widest, static_cast<int>(end - p));
    p = *end ? end + 1 : end;
  }
  return widest;
}

}  // namespace

std::string viewer_legend(int cols, int lines_cut) {
  // Where the whole legend fits, it stays as it has always been.
  if (cols >= static_cast<int>(std::strlen(key_legend))) return key_legend;
  const int all_groups = lines_cut ? 4 : 3;
  for (int groups = all_groups; groups >= 1; --groups)
    for (const legend_style& style : legend_styles) {
      std::string legend = legend_of(style, groups);
      if (static_cast<int>(legend.size()) <= cols) return legend;
    }
  return legend_of(legend_styles[std::size(legend_styles) - 1], 1);
}

bool next_line(const char*& position) {
  if (*position == '\0') return false;
  while (*position && *position != '\n') ++position;
  if (*position == '\n') ++position;
  return *position != '\0';
}

bool prev_line(const char*& position, const char* start) {
  if (position <= start) {
    position = start;
    return false;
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

bool help_viewer(const char* text, const char* title) {
  console& con = the_console();
  if (!con.interactive() || !con.addressable()) return false;
  const screen_query screen = con.query_screen();
  const int rows = screen.rows;
  const int cols = screen.cols;
  if (rows < 3 || cols < 3) {
    con.release();
    return false;
  }
  const long cells = static_cast<long>(rows) * cols;
  offset_vector<char> save_buffer = char_vector(0, cells * 2 - 1);
  if (!save_buffer) {
    con.release();
    return false;
  }
  con.save_rect(1, 1, cols, rows, save_buffer.data());

  viewer v{con,  title, text, text + std::strlen(text), text, text, rows, cols,
           rows - 2, 1, 0, widest_line(text), 0, 0};
  con.set_cursor_shape(cursor_hidden);
  draw_screen(v);
  v.at_top = 1;
  v.at_end = v.view_below == v.text_end;

  for (;;) {
    int key = con.read_key();
    const int extended = key == 0;
    if (extended) key = con.read_key();
    if (key == key_redraw) {
      fit_to_screen(v);
      continue;
    }
    if (key < 0) break;  // no key can be read any more
    if (!act_on_key(v, extended, key)) break;
  }

  con.set_window(1, 1, v.cols, v.rows);
  con.restore_rect(1, 1, cols, rows, save_buffer.data());
  // Once the screen was drawn again the terminal may have moved what it
  // keeps (a new width, the shell's lines at the stop): the cursor stays
  // where the restored screen has it.
  if (!v.redrawn) con.place_cursor(screen.cursor_col, screen.cursor_row);
  con.set_cursor_shape(cursor_normal);
  free_char_vector(save_buffer, 0);
  con.release();
  return true;
}
