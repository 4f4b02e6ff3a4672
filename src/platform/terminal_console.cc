#include "platform/terminal_console.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "platform/box_text.h"
#include "platform/console_charset.h"
#include "platform/console_out.h"
#include "platform/terminal_codes.h"
#include "platform/terminal_events.h"
#include "platform/terminal_mode.h"

namespace {

// How long the rest of an escape sequence may take before a lone ESC counts
// as the Esc key: short enough not to be noticed.
constexpr int escape_wait_ms = 30;
// How long the terminal may take to answer a cursor position query.
constexpr int position_answer_ms = 500;

int env_number(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : 0;
}

void terminal_size(int fd, int& rows, int& cols) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  rows = cols = 0;
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  if (rows <= 0) rows = env_number("LINES");
  if (cols <= 0) cols = env_number("COLUMNS");
  if (rows <= 0) rows = 25;
  if (cols <= 0) cols = 80;
}

// Control bytes would steer the terminal; they show as '?'.
char shown_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F ? '?' : c;
}

// A cell of the terminal whose content is not known; no drawn cell equals
// it, since drawn characters are never control bytes.
constexpr screen_cell unknown_cell = {'\0', 0xFF};

screen_cell as_sent(const screen_cell& cell) {
  return {shown_char(cell.ch), cell.attr};
}

void append_char(std::string& out, char c) {
  if (static_cast<unsigned char>(c) >= 0x80 && console_is_utf8()) {
    // A code page 437 byte on a UTF-8 terminal: the box characters have
    // their own; any other would be malformed UTF-8.
    const std::string u = box_text(std::string_view(&c, 1));
    out += u.size() > 1 ? u : std::string("?");
  } else {
    out += c;
  }
}

}  // namespace

int terminal_console::interactive() {
  const int out_fd = fileno(console_out());
  if (out_fd < 0 || !isatty(out_fd) || !isatty(in_fd_)) return 0;
  // A job in the background may neither set the terminal nor read it.
  if (tcgetpgrp(in_fd_) != getpgrp()) return 0;
  return 1;
}

int terminal_console::addressable() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

int terminal_console::keys_possible() {
  return !input_closed_ && isatty(in_fd_);
}

void terminal_console::begin() {
  if (started_) return;
  std::fflush(console_out());
  out_fd_ = fileno(console_out());
  watch_terminal_events();
  int resized, continued;
  take_terminal_events(resized, continued);
  input_closed_ = !take_terminal(in_fd_, out_fd_);
  int rows, cols;
  terminal_size(out_fd_, rows, cols);
  model_reset(model_, rows, cols);
  forget_shown();
  int top, bottom;
  model_take_changes(model_, top, bottom);
  hold_cursor_ = true;
  on_alternate_ = false;
  shape_ = cursor_normal;
  decoder_ = key_decoder{};
  keys_.clear();
  started_ = true;
}

void terminal_console::send_cell(int col, int row, const screen_cell& cell) {
  if (phys_col_ != col || phys_row_ != row) pending_ += cursor_to(col, row);
  if (sgr_attr_ != cell.attr) {
    pending_ += colours_of(cell.attr);
    sgr_attr_ = cell.attr;
    note_colours_set(cell.attr != normal_attr);
  }
  append_char(pending_, cell.ch);
  // Past the last column the terminal's cursor waits to wrap: not known.
  phys_col_ = col < model_.cols ? col + 1 : 0;
  phys_row_ = col < model_.cols ? row : 0;
}

void terminal_console::sync() {
  int top, bottom;
  model_take_changes(model_, top, bottom);
  for (int r = top; r <= bottom; ++r)
    for (int c = 1; c <= model_.cols; ++c) {
      const screen_cell want = as_sent(model_cell(model_, c, r));
      screen_cell& have = model_cell(shown_, c, r);
      if (want == have) continue;
      send_cell(c, r, want);
      have = want;
    }
  const bool on_screen = model_.cur_col >= 1 && model_.cur_col <= model_.cols &&
                         model_.cur_row >= 1 && model_.cur_row <= model_.rows;
  if (!hold_cursor_ && on_screen &&
      (phys_col_ != model_.cur_col || phys_row_ != model_.cur_row)) {
    pending_ += cursor_to(model_.cur_col, model_.cur_row);
    phys_col_ = model_.cur_col;
    phys_row_ = model_.cur_row;
  }
}

void terminal_console::flush_output() {
  if (pending_.empty()) return;
  std::FILE* out = console_out();
  std::fwrite(pending_.data(), 1, pending_.size(), out);
  std::fflush(out);
  pending_.clear();
}

void terminal_console::forget_shown() {
  model_reset(shown_, model_.rows, model_.cols);
  for (screen_cell& cell : shown_.cells) cell = unknown_cell;
  phys_col_ = phys_row_ = 0;
  sgr_attr_ = -1;
}

bool terminal_console::whole_screen(int left, int top, int right,
                                    int bottom) const {
  return left == 1 && top == 1 && right == model_.cols &&
         bottom == model_.rows;
}

screen_query terminal_console::query_screen() {
  begin();
  screen_query q;
  q.rows = model_.rows;
  q.cols = model_.cols;
  flush_output();
  if (input_closed_ || !addressable()) return q;
  decoder_.report_row = decoder_.report_col = 0;
  pending_ += ask_cursor_position;
  flush_output();
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(position_answer_ms);
  while (!decoder_.report_row && !input_closed_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - clock::now()).count();
    if (left <= 0) break;
    read_input(static_cast<int>(left));
  }
  if (decoder_.report_row >= 1 && decoder_.report_row <= q.rows &&
      decoder_.report_col >= 1 && decoder_.report_col <= q.cols) {
    q.cursor_col = decoder_.report_col;
    q.cursor_row = decoder_.report_row;
  }
  return q;
}

screen_query terminal_console::screen_size() {
  begin();
  return {model_.rows, model_.cols, 0, 0};
}

void terminal_console::set_window(int left, int top, int right, int bottom) {
  begin();
  model_set_window(model_, left, top, right, bottom);
}

void terminal_console::set_text_colour(int colour) {
  begin();
  model_set_text_colour(model_, colour);
}

void terminal_console::set_back_colour(int colour) {
  begin();
  model_set_back_colour(model_, colour);
}

void terminal_console::clear_window() {
  begin();
  model_clear_window(model_);
  hold_cursor_ = false;
  sync();
}

void terminal_console::clear_to_end_of_row() {
  begin();
  model_clear_to_end_of_row(model_);
  sync();
}

void terminal_console::place_cursor(int col, int row) {
  begin();
  if (model_place_cursor(model_, col, row)) hold_cursor_ = false;
  sync();
}

void terminal_console::set_cursor_shape(int shape) {
  begin();
  if (shape == shape_) return;
  shape_ = shape;
  if (!addressable()) return;
  pending_ += shape == cursor_hidden ? hide_cursor : show_cursor;
  note_cursor_hidden(shape == cursor_hidden);
}

void terminal_console::insert_row() {
  begin();
  model_insert_row(model_);
  sync();
}

void terminal_console::delete_row() {
  begin();
  model_delete_row(model_);
  sync();
}

int terminal_console::save_rect(int left, int top, int right, int bottom,
                                char* buffer) {
  begin();
  if (!model_save_rect(model_, left, top, right, bottom, buffer)) return 0;
  if (whole_screen(left, top, right, bottom) && !on_alternate_) {
    // The terminal keeps the screen and the cursor itself, exactly, while
    // the drawing goes on a screen of its own; that one starts blank.
    pending_ += enter_alternate_screen;
    note_alternate_screen(1);
    on_alternate_ = true;
    saved_cols_ = right;
    saved_rows_ = bottom;
    for (screen_cell& cell : model_.cells) cell = screen_cell{};
    shown_.cells = model_.cells;
    int t, b;
    model_take_changes(model_, t, b);
    phys_col_ = phys_row_ = 0;
    sgr_attr_ = -1;
  }
  return 1;
}

int terminal_console::restore_rect(int left, int top, int right, int bottom,
                                   const char* buffer) {
  begin();
  if (!model_restore_rect(model_, left, top, right, bottom, buffer)) return 0;
  if (on_alternate_ && left == 1 && top == 1 && right == saved_cols_ &&
      bottom == saved_rows_) {
    pending_ += normal_colours;
    pending_ += clear_screen;
    pending_ += leave_alternate_screen;
    note_alternate_screen(0);
    note_colours_set(0);
    on_alternate_ = false;
    // The terminal shows the screen it kept, which may hold more than
    // what was drawn on it.
    for (screen_cell& cell : shown_.cells) cell = unknown_cell;
    int t, b;
    model_take_changes(model_, t, b);
    phys_col_ = phys_row_ = 0;
    sgr_attr_ = normal_attr;
    hold_cursor_ = true;
    return 1;
  }
  sync();
  return 1;
}

void terminal_console::put_char(char c) {
  begin();
  model_put_char(model_, c);
  hold_cursor_ = false;
  sync();
}

void terminal_console::write_text(std::string_view text) {
  begin();
  if (on_alternate_) {
    for (char c : text)
      model_stream_char(model_, c == '\r' || c == '\n' ? c : shown_char(c));
    hold_cursor_ = false;
    sync();
    return;
  }
  // On the main screen the text goes out as it stands, so that the rows
  // it scrolls off stay in the terminal's history; what the terminal shows
  // then is no longer the model's.
  if (sgr_attr_ != normal_attr && sgr_attr_ != -1) pending_ += normal_colours;
  for (char c : text) {
    const char shown = c == '\r' || c == '\n' ? c : shown_char(c);
    model_stream_char(model_, shown);
    append_char(pending_, shown);
  }
  int top, bottom;
  model_take_changes(model_, top, bottom);
  forget_shown();
  hold_cursor_ = true;
}

void terminal_console::repaint() {
  begin();
  // The main screen is the terminal's own; only a drawn screen is redrawn.
  if (!on_alternate_) return;
  forget_shown();
  if (shape_ == cursor_hidden) pending_ += hide_cursor;
  model_.changed_top = 1;
  model_.changed_bottom = model_.rows;
  sync();
}

void terminal_console::take_events() {
  int resized, continued;
  take_terminal_events(resized, continued);
  if (!started_ || (!resized && !continued)) return;
  if (continued) {
    // The stop gave the terminal back: take it again as it was.
    input_closed_ = !take_terminal(in_fd_, out_fd_);
    if (on_alternate_) {
      pending_ += enter_alternate_screen;
      note_alternate_screen(1);
    }
    if (shape_ == cursor_hidden && addressable()) {
      pending_ += hide_cursor;
      note_cursor_hidden(1);
    }
  }
  int rows, cols;
  terminal_size(out_fd_, rows, cols);
  if (!continued && rows == model_.rows && cols == model_.cols) return;
  model_resize(model_, rows, cols);
  int top, bottom;
  model_take_changes(model_, top, bottom);
  forget_shown();
  keys_.push_back(key_redraw);
}

void terminal_console::read_input(int timeout_ms) {
  struct pollfd p[2] = {{in_fd_, POLLIN, 0}, {terminal_events_fd(), POLLIN, 0}};
  unsigned char bytes[256];
  int ready = poll(p, p[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (ready < 0 && errno != EINTR) input_closed_ = true;
  take_events();
  if (ready <= 0 || p[0].revents == 0) return;
  for (;;) {
    const ssize_t n = read(in_fd_, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0 || errno != EAGAIN) input_closed_ = true;
      decode_key_timeout(decoder_, keys_);
      return;
    }
    for (ssize_t i = 0; i < n; ++i) decode_key_byte(decoder_, bytes[i], keys_);
    if (!decoding_sequence(decoder_)) return;
    // The rest of an escape sequence follows at once, or it was the Esc key.
    do ready = poll(p, 1, escape_wait_ms);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
      decode_key_timeout(decoder_, keys_);
      return;
    }
  }
}

int terminal_console::key_waiting() {
  begin();
  flush_output();
  if (keys_.empty() && !input_closed_) read_input(0);
  return !keys_.empty();
}

int terminal_console::read_key() {
  begin();
  flush_output();
  while (keys_.empty()) {
    if (input_closed_) return -1;
    read_input(-1);
  }
  const int key = keys_.front();
  keys_.erase(keys_.begin());
  return key;
}

void terminal_console::delay(int ms) {
  flush_output();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void terminal_console::release() {
  flush_output();
  give_back_terminal();
  started_ = false;
}

namespace {
console* replacement_console = nullptr;
}

console& the_console() {
  if (replacement_console) return *replacement_console;
  static terminal_console terminal;
  return terminal;
}

void set_console(console* replacement) { replacement_console = replacement; }
