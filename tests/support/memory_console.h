// A console held in memory: a screen of cells, keys scripted with the
// times they arrive, and a clock that delays move on. The help screens are
// tested on it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/screen_model.h"

struct scripted_key {
  int code;       // one byte as read_key hands it out (0 starts an extended
                  // key), or key_redraw
  long at_ms = 0; // clock time at which it arrives
  // For key_redraw: the screen's new size, taken on when it is read.
  int rows = 0;
  int cols = 0;
};

// The console as it stood at one moment.
struct console_snapshot {
  screen_model screen;
  int cursor_shape;
  long clock_ms;
};

struct memory_console : console {
  memory_console(int rows, int cols);

  screen_model screen;
  int cursor_shape = cursor_normal;
  int can_interact = 1;
  int can_address = 1;
  int repaints = 0;
  std::deque<scripted_key> keys;
  long clock_ms = 0;
  int releases = 0;
  // Everything written through write_text, in order.
  std::string stream_log;
  // The console at every key test, key read and delay (as the delay began).
  std::vector<console_snapshot> at_test;
  std::vector<console_snapshot> at_read;
  std::vector<console_snapshot> at_delay;

  // Queues an ordinary key and an extended key (0, then its scan code).
  void press(int code, long at_ms = 0);
  void press_extended(int scan_code, long at_ms = 0);
  // The window takes a new size (as a terminal's does, keeping the cells
  // that fit), told by key_redraw.
  void resize(int rows, int cols, long at_ms = 0);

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
};
