// The console on the user's terminal: keys read raw from standard input,
// the screen drawn with ECMA-48 sequences on the console output stream from
// a model of the cells, so that what the terminal shows is always exactly
// what was drawn; the console stream's text goes to the terminal as it is.
// A new window size and a stop of the program come as key_redraw.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen_model.h"
#include "platform/terminal_keys.h"

struct terminal_console : console {
  // Keys come from in_fd, normally standard input; the screen is drawn on
  // the console output stream.
  explicit terminal_console(int in_fd = 0) : in_fd_(in_fd) {}

  int interactive() override;
  int addressable() override;
  int keys_possible() override;
  screen_query query_screen() override;
  screen_query screen_size() override;
  void set_window(int left, int top, int right, int bottom) override;
  void set_text_colour(int colour) override;
  void set_back_colour(int colour) override;
  void clear_window() override;
  void clear_to_end_of_row() override;
  void place_cursor(int col, int row) override;
  void set_cursor_shape(int shape) override;
  void insert_row() override;
  void delete_row() override;
  int save_rect(int left, int top, int right, int bottom,
                char* buffer) override;
  int restore_rect(int left, int top, int right, int bottom,
                   const char* buffer) override;
  void put_char(char c) override;
  void write_text(std::string_view text) override;
  void repaint() override;
  int key_waiting() override;
  int read_key() override;
  void delay(int ms) override;
  void release() override;

 private:
  void begin();
  void sync();
  void send_cell(int col, int row, const screen_cell& cell);
  void flush_output();
  void read_input(int timeout_ms);
  void take_events();
  void forget_shown();
  bool whole_screen(int left, int top, int right, int bottom) const;

  bool started_ = false;
  int in_fd_;
  int out_fd_ = 1;
  screen_model model_;  // what has been drawn
  screen_model shown_;  // what the terminal shows
  int phys_col_ = 0;    // the terminal's cursor; 0 when not known
  int phys_row_ = 0;
  int sgr_attr_ = -1;   // the terminal's colours; -1 when not known
  // After the main screen comes back the terminal's cursor is where it was
  // left; the model's cursor does not move it until it is placed again.
  bool hold_cursor_ = false;
  bool on_alternate_ = false;
  // The screen saved when the alternate screen was entered; restoring it
  // leaves that screen, even when the window's size has changed meanwhile.
  int saved_cols_ = 0;
  int saved_rows_ = 0;
  int shape_ = cursor_normal;
  std::string pending_;
  key_decoder decoder_;
  std::vector<int> keys_;
  bool input_closed_ = false;
};
