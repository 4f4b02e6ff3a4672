/*
 * Implements the console without a terminal: drawing calls change a screen_model, and keys come
 * from a scripted queue. Time is clock_ms, which read_key and delay move forward, so no test
 * really waits. key_waiting, read_key and delay each store a snapshot before doing anything else,
 * which lets a test look at the screen as it stood at that moment.
 */
#include "support/memory_console.h"

memory_console::memory_console(int rows, int cols) {
  model_reset(screen, rows, cols);
}

void memory_console::press(int code, long at_ms) { keys.push_back({code, at_ms}); }

// Two entries with the same arrival time, so the scan code is ready as soon as the 0 has been
// read.
void memory_console::press_extended(int scan_code, long at_ms) {
  keys.push_back({0, at_ms});
  keys.push_back({scan_code, at_ms});
}

// Only queued here; the screen keeps its old size until read_key takes the entry.
void memory_console::resize(int rows, int cols, long at_ms) {
  keys.push_back({key_redraw, at_ms, rows, cols});
}

int memory_console::interactive() { return can_interact; }

int memory_console::addressable() { return can_address; }

// True even if the next key is still to arrive, unlike key_waiting, which compares its time with
// the clock.
int memory_console::keys_possible() { return !keys.empty(); }

screen_query memory_console::query_screen() {
  return {screen.rows, screen.cols, screen.cur_col, screen.cur_row};
}

screen_query memory_console::screen_size() {
  return {screen.rows, screen.cols, 0, 0};
}

void memory_console::set_window(int left, int top, int right, int bottom) {
  model_set_window(screen, left, top, right, bottom);
}

void memory_console::set_text_colour(int colour) {
  model_set_text_colour(screen, colour);
}

void memory_console::set_back_colour(int colour) {
  model_set_back_colour(screen, colour);
}

void memory_console::clear_window() { model_clear_window(screen); }

void memory_console::clear_to_end_of_row() {
  model_clear_to_end_of_row(screen);
}

void memory_console::place_cursor(int col, int row) {
  model_place_cursor(screen, col, row);
}

void memory_console::set_cursor_shape(int shape) { cursor_shape = shape; }

void memory_console::insert_row() { model_insert_row(screen); }

void memory_console::delete_row() { model_delete_row(screen); }

int memory_console::save_rect(int left, int top, int right, int bottom,
                              char* buffer) {
  return model_save_rect(screen, left, top, right, bottom, buffer);
}

int memory_console::restore_rect(int left, int top, int right, int bottom,
                                 const char* buffer) {
  return model_restore_rect(screen, left, top, right, bottom, buffer);
}

void memory_console::put_char(char c) { model_put_char(screen, c); }

// Text goes through the model's stream routine and into stream_log; put_char does neither.
void memory_console::write_text(std::string_view text) {
  stream_log += text;
  for (char c : text) model_stream_char(screen, c);
}

void memory_console::repaint() { ++repaints; }

// Testing does not move the clock, so a loop waiting for a later key has to call delay.
int memory_console::key_waiting() {
  at_test.push_back({screen, cursor_shape, clock_ms});
  return !keys.empty() && keys.front().at_ms <= clock_ms;
}

int memory_console::read_key() {
  at_read.push_back({screen, cursor_shape, clock_ms});
  // An exhausted script gives -1, with the snapshot already stored.
  if (keys.empty()) return -1;
  // Reading waits for the key to arrive.
  if (keys.front().at_ms > clock_ms) clock_ms = keys.front().at_ms;
  // With the clock at 100, a key due at 250 has moved it to 250; one due at 50 leaves it at 100.
  const scripted_key key = keys.front();
  keys.pop_front();
  if (key.code == key_redraw) model_resize(screen, key.rows, key.cols);
  return key.code;
}

void memory_console::delay(int ms) {
  at_delay.push_back({screen, cursor_shape, clock_ms});
  clock_ms += ms;
}

void memory_console::release() { ++releases; }
