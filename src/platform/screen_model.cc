/*
 * Turns drawing operations into edits of a row-by-row array of cells, with the window and cursor
 * held in screen coordinates. model_reset or model_resize has to size the array before other calls
 * touch a cell. The operations that write cells also widen one range of changed rows, which
 * model_take_changes hands to the drawing side and empties. Code that writes through model_cell
 * directly bypasses that range.
 */
#include "platform/screen_model.h"

#include <algorithm>

namespace {

// One range covers all changes: marking row 2 and then row 9 yields 2 to 9, untouched rows
// included. An empty range is replaced, not merged, or its top of 0 would survive the min.
void mark_changed(screen_model& m, int top, int bottom) {
  if (m.changed_bottom < m.changed_top) {
    m.changed_top = top;
    m.changed_bottom = bottom;
  } else {
    m.changed_top = std::min(m.changed_top, top);
    m.changed_bottom = std::max(m.changed_bottom, bottom);
  }
}

void blank_span(screen_model& m, int row, int from, int to,
                unsigned char attr) {
  for (int c = from; c <= to; ++c) model_cell(m, c, row) = {' ', attr};
}

// Moves the window's rows [from + 1, win_bottom] up to [from, win_bottom - 1]
// and blanks the bottom row.
void window_rows_up(screen_model& m, int from) {
  // Going downwards, each row is read before it is overwritten. With from at the bottom row
  // nothing moves and only the blanking remains.
  for (int r = from; r < m.win_bottom; ++r)
    for (int c = m.win_left; c <= m.win_right; ++c)
      model_cell(m, c, r) = model_cell(m, c, r + 1);
  blank_span(m, m.win_bottom, m.win_left, m.win_right, m.attr);
  mark_changed(m, from, m.win_bottom);
}

void next_row(screen_model& m) {
  if (m.cur_row < m.win_bottom)
    ++m.cur_row;
  else
    window_rows_up(m, m.win_top);
}

// False when the cursor waits at win_right + 1 after a row's last cell was written.
bool cursor_on_cell(const screen_model& m) {
  return m.cur_col >= m.win_left && m.cur_col <= m.win_right &&
         m.cur_row >= m.win_top && m.cur_row <= m.win_bottom;
}

}  // namespace

void model_reset(screen_model& m, int rows, int cols) {
  m.rows = rows;
  m.cols = cols;
  m.cells.assign(static_cast<std::size_t>(rows) * cols, screen_cell{});
  m.win_left = 1;
  m.win_top = 1;
  m.win_right = cols;
  m.win_bottom = rows;
  m.cur_col = 1;
  m.cur_row = 1;
  m.attr = normal_attr;
  mark_changed(m, 1, rows);
}

void model_resize(screen_model& m, int rows, int cols) {
  // The copy is needed because the reset wipes the cells and changes the row stride. Both sizes
  // must be at least 1, or the clamps below have no valid range.
  screen_model old = m;
  model_reset(m, rows, cols);
  for (int r = 1; r <= std::min(rows, old.rows); ++r)
    for (int c = 1; c <= std::min(cols, old.cols); ++c)
      model_cell(m, c, r) = model_cell(old, c, r);
  m.cur_col = std::clamp(old.cur_col, 1, cols);
  m.cur_row = std::clamp(old.cur_row, 1, rows);
  m.attr = old.attr;
}

screen_cell& model_cell(screen_model& m, int col, int row) {
  // With 80 columns, column 3 of row 2 is index 1 * 80 + 2 = 82. Bounds are the caller's duty.
  return m.cells[static_cast<std::size_t>(row - 1) * m.cols + (col - 1)];
}

const screen_cell& model_cell(const screen_model& m, int col, int row) {
  return m.cells[static_cast<std::size_t>(row - 1) * m.cols + (col - 1)];
}

void model_set_window(screen_model& m, int left, int top, int right,
                      int bottom) {
  // Refusing the whole request keeps the window non-empty and inside the cells, which the loops
  // over it rely on.
  if (left < 1 || top < 1 || right > m.cols || bottom > m.rows ||
      left > right || top > bottom)
    return;
  m.win_left = left;
  m.win_top = top;
  m.win_right = right;
  m.win_bottom = bottom;
  m.cur_col = left;
  m.cur_row = top;
}

void model_set_text_colour(screen_model& m, int colour) {
  m.attr = static_cast<unsigned char>((m.attr & 0xF0) | (colour & 0x0F));
}

void model_set_back_colour(screen_model& m, int colour) {
  // Colour 4 on attribute 0x07 gives 0x47; bits above the low four are dropped.
  m.attr = static_cast<unsigned char>((m.attr & 0x0F) | ((colour & 0x0F) << 4));
}

void model_clear_window(screen_model& m) {
  for (int r = m.win_top; r <= m.win_bottom; ++r)
    blank_span(m, r, m.win_left, m.win_right, m.attr);
  mark_changed(m, m.win_top, m.win_bottom);
  m.cur_col = m.win_left;
  m.cur_row = m.win_top;
}

void model_clear_to_end_of_row(screen_model& m) {
  if (!cursor_on_cell(m)) return;
  blank_span(m, m.cur_row, m.cur_col, m.win_right, m.attr);
  mark_changed(m, m.cur_row, m.cur_row);
}

int model_place_cursor(screen_model& m, int col, int row) {
  // In a window from column 10 to 20, col 11 lands on 20 and col 12 is refused, so placing never
  // leaves the cursor past the edge.
  const int c = m.win_left + col - 1;
  const int r = m.win_top + row - 1;
  if (col < 1 || row < 1 || c > m.win_right || r > m.win_bottom) return 0;
  m.cur_col = c;
  m.cur_row = r;
  return 1;
}

void model_insert_row(screen_model& m) {
  if (m.cur_row < m.win_top || m.cur_row > m.win_bottom) return;
  // Bottom row first, so that no row is overwritten before it has been copied down.
  for (int r = m.win_bottom; r > m.cur_row; --r)
    for (int c = m.win_left; c <= m.win_right; ++c)
      model_cell(m, c, r) = model_cell(m, c, r - 1);
  blank_span(m, m.cur_row, m.win_left, m.win_right, m.attr);
  mark_changed(m, m.cur_row, m.win_bottom);
}

void model_delete_row(screen_model& m) {
  if (m.cur_row < m.win_top || m.cur_row > m.win_bottom) return;
  window_rows_up(m, m.cur_row);
}

void model_put_char(screen_model& m, char c) {
  switch (c) {
    case '\r':
      m.cur_col = m.win_left;
      return;
    case '\n':
      // The column stays, so a line feed alone does not bring back a cursor that is past the right
      // edge.
      next_row(m);
      return;
    case '\b':
      if (m.cur_col > m.win_left) --m.cur_col;
      return;
    default:
      if (!cursor_on_cell(m)) return;
      model_cell(m, m.cur_col, m.cur_row) = {c, m.attr};
      mark_changed(m, m.cur_row, m.cur_row);
      ++m.cur_col;
  }
}

void model_stream_char(screen_model& m, char c) {
  switch (c) {
    case '\r':
      m.cur_col = m.win_left;
      return;
    case '\n':
      m.cur_col = m.win_left;
      next_row(m);
      return;
    default:
      // Wrapping waits for the next character: 80 characters and a line feed on an 80-column
      // window advance one row, not two.
      if (m.cur_col > m.win_right) {
        m.cur_col = m.win_left;
        next_row(m);
      }
      if (!cursor_on_cell(m)) return;
      model_cell(m, m.cur_col, m.cur_row) = {c, normal_attr};
      mark_changed(m, m.cur_row, m.cur_row);
      ++m.cur_col;
  }
}

namespace {
bool rect_on_screen(const screen_model& m, int left, int top, int right,
                    int bottom) {
  return left >= 1 && top >= 1 && right <= m.cols && bottom <= m.rows &&
         left <= right && top <= bottom;
}
}  // namespace

int model_save_rect(const screen_model& m, int left, int top, int right,
                    int bottom, char* buffer) {
  // The buffer must hold two bytes for each cell, 4000 for 80 by 25; its size is not checked here.
  if (!rect_on_screen(m, left, top, right, bottom)) return 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      const screen_cell& cell = model_cell(m, c, r);
      *buffer++ = cell.ch;
      *buffer++ = static_cast<char>(cell.attr);
    }
  return 1;
}

int model_restore_rect(screen_model& m, int left, int top, int right,
                       int bottom, const char* buffer) {
  // Only right and bottom are clipped, so a rectangle saved before the screen shrank still passes
  // if its top left corner is on it.
  if (!rect_on_screen(m, left, top, std::min(right, m.cols),
                      std::min(bottom, m.rows)))
    return 0;
  for (int r = top; r <= std::min(bottom, m.rows); ++r)
    for (int c = left; c <= right; ++c, buffer += 2) {
      // The buffer still advances over a cut cell, keeping later rows aligned: 80 columns restored
      // onto 60 skip 40 bytes a row.
      if (c > m.cols) continue;
      screen_cell& cell = model_cell(m, c, r);
      cell.ch = buffer[0];
      cell.attr = static_cast<unsigned char>(buffer[1]);
    }
  mark_changed(m, top, std::min(bottom, m.rows));
  return 1;
}

std::string model_row_text(const screen_model& m, int row) {
  std::string text;
  for (int c = 1; c <= m.cols; ++c) text += model_cell(m, c, row).ch;
  return text;
}

std::string model_screen_text(const screen_model& m) {
  std::string text;
  for (int r = 1; r <= m.rows; ++r) {
    if (r > 1) text += '\n';
    text += model_row_text(m, r);
  }
  return text;
}

void model_take_changes(screen_model& m, int& top, int& bottom) {
  top = m.changed_top;
  bottom = m.changed_bottom;
  m.changed_top = 0;
  m.changed_bottom = -1;
}
