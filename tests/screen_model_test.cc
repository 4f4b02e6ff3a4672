/*
 * Checks a text screen held as cells of character and attribute, with a window, a cursor and
 * current colours. Most tests change a small lettered screen and compare its rows as text, so a
 * cell that spills over a window edge shows. Window corners are in screen coordinates and cursor
 * placing is relative to the window, while cur_col and cur_row hold screen coordinates; all count
 * from 1.
 */
#include "platform/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 6 x 4 screen whose rows read "abcdef", "ghijkl", ... in attribute 0x07.
screen_model lettered() {
  screen_model m;
  // Rows come before columns here and in model_resize, but model_cell and model_place_cursor take
  // the column first.
  model_reset(m, 4, 6);
  char c = 'a';
  for (int r = 1; r <= 4; ++r)
    for (int col = 1; col <= 6; ++col) model_cell(m, col, r).ch = c++;
  return m;
}

std::vector<std::string> rows_of(const screen_model& m) {
  std::vector<std::string> rows;
  for (int r = 1; r <= m.rows; ++r) rows.push_back(model_row_text(m, r));
  return rows;
}

using rows = std::vector<std::string>;

TEST(ScreenModel, InsertAndDeleteStayInsideTheWindow) {
  screen_model m = lettered();
  model_set_window(m, 2, 2, 5, 4);
  model_set_back_colour(m, 4);
  model_place_cursor(m, 1, 1);
  // Window row 1 is screen row 2. Within columns 2 to 5, hijk and nopq move down one row and tuvw
  // drops out at the window's bottom; columns 1 and 6 stay.
  model_insert_row(m);
  EXPECT_EQ(rows_of(m), (rows{"abcdef", "g    l", "mhijkr", "snopqx"}));
  // The background is the high half of the attribute: 4 over the text colour 7 gives 0x47.
  EXPECT_EQ(model_cell(m, 2, 2).attr, 0x47);
  EXPECT_EQ(model_cell(m, 1, 2).attr, 0x07);

  m = lettered();
  model_set_window(m, 2, 2, 5, 4);
  model_place_cursor(m, 1, 2);
  // Window row 2 is screen row 3, so nopq goes, tuvw moves up and the window's last row becomes
  // blank.
  model_delete_row(m);
  EXPECT_EQ(rows_of(m), (rows{"abcdef", "ghijkl", "mtuvwr", "s    x"}));
}

TEST(ScreenModel, ClearingUsesTheCurrentColoursWithinTheWindow) {
  screen_model m = lettered();
  model_set_window(m, 3, 1, 4, 2);
  model_set_text_colour(m, 15);
  model_set_back_colour(m, 4);
  model_clear_window(m);
  EXPECT_EQ(rows_of(m), (rows{"ab  ef", "gh  kl", "mnopqr", "stuvwx"}));
  EXPECT_EQ(model_cell(m, 3, 1).attr, 0x4F);
  EXPECT_EQ(m.cur_col, 3);
  EXPECT_EQ(m.cur_row, 1);

  // In this window, place 2,2 is screen column 4, row 2. The clearing from place 2,1 that follows
  // must leave the Z one row below it alone.
  model_place_cursor(m, 2, 2);
  model_put_char(m, 'Z');
  model_place_cursor(m, 2, 1);
  model_clear_to_end_of_row(m);
  EXPECT_EQ(rows_of(m)[1], "gh Zkl");
  model_place_cursor(m, 1, 2);
  model_clear_to_end_of_row(m);
  EXPECT_EQ(rows_of(m)[1], "gh  kl");
}

TEST(ScreenModel, WindowOutputIsCutAtTheRightEdge) {
  screen_model m = lettered();
  model_set_window(m, 2, 1, 4, 4);
  model_place_cursor(m, 1, 2);
  // The window is three columns wide, so 4 and 5 are dropped instead of wrapping to the next row.
  for (char c : std::string("12345")) model_put_char(m, c);
  EXPECT_EQ(rows_of(m)[1], "g123kl");
  EXPECT_EQ(rows_of(m)[2], "mnopqr");
  // CR and LF move within the window; LF at its bottom scrolls it.
  model_put_char(m, '\r');
  model_put_char(m, '\n');
  model_put_char(m, '9');
  EXPECT_EQ(rows_of(m)[2], "m9opqr");
  model_place_cursor(m, 1, 4);
  // Scrolling moves only columns 2 to 4 up: bcd is lost, 123 reaches row 1 and the bottom row is
  // blank there.
  model_put_char(m, '\n');
  EXPECT_EQ(rows_of(m), (rows{"a123ef", "g9opkl", "mtuvqr", "s   wx"}));
}

TEST(ScreenModel, PlacesOutsideTheWindowAreIgnored) {
  screen_model m = lettered();
  model_set_window(m, 2, 2, 4, 3);
  EXPECT_EQ(model_place_cursor(m, 2, 2), 1);
  // The window is 3 columns by 2 rows, so these places lie just below 1 or just past the far edge.
  // The cursor must stay where the accepted call put it.
  for (auto [col, row] : {std::pair{0, 1}, {1, 0}, {4, 1}, {1, 3}})
    EXPECT_EQ(model_place_cursor(m, col, row), 0) << col << "," << row;
  EXPECT_EQ(m.cur_col, 3);
  EXPECT_EQ(m.cur_row, 3);
}

TEST(ScreenModel, StreamTextWrapsAndScrollsInNormalColours) {
  screen_model m = lettered();
  model_set_back_colour(m, 4);
  model_place_cursor(m, 5, 3);
  // X and Y fill columns 5 and 6 of row 3, and Z wraps to column 1 of row 4.
  for (char c : std::string("XYZ")) model_stream_char(m, c);
  EXPECT_EQ(rows_of(m), (rows{"abcdef", "ghijkl", "mnopXY", "Ztuvwx"}));
  EXPECT_EQ(model_cell(m, 5, 3).attr, normal_attr);
  // The line feed at the bottom row scrolled the screen before the W.
  m = lettered();
  model_place_cursor(m, 3, 4);
  for (char c : std::string("\nW")) model_stream_char(m, c);
  EXPECT_EQ(rows_of(m), (rows{"ghijkl", "mnopqr", "stuvwx", "W     "}));
}

TEST(ScreenModel, SavedRectanglesComeBackCellForCell) {
  screen_model m = lettered();
  model_cell(m, 2, 2).attr = 0x4F;
  // Two rows of three cells, with two bytes for each cell: the character, then its attribute.
  std::vector<char> buffer(2 * 3 * 2);
  ASSERT_EQ(model_save_rect(m, 1, 2, 3, 3, buffer.data()), 1);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4),
            std::string("g\x07h\x4F", 4));
  model_clear_window(m);
  ASSERT_EQ(model_restore_rect(m, 1, 2, 3, 3, buffer.data()), 1);
  EXPECT_EQ(rows_of(m), (rows{"      ", "ghi   ", "mno   ", "      "}));
  EXPECT_EQ(model_cell(m, 2, 2).attr, 0x4F);
  // Column 7 is off the six-column screen, so the save is refused.
  EXPECT_EQ(model_save_rect(m, 1, 1, 7, 1, buffer.data()), 0);
}

TEST(ScreenModel, AResizeKeepsTheCellsThatFitAndTheWholeScreenAsWindow) {
  screen_model m = lettered();
  model_set_window(m, 2, 2, 5, 3);
  model_place_cursor(m, 4, 2);  // column 5, row 3
  // The cursor's column 5 no longer exists and is pulled back to 4.
  model_resize(m, 3, 4);
  EXPECT_EQ(rows_of(m), (rows{"abcd", "ghij", "mnop"}));
  EXPECT_EQ(m.cur_col, 4);
  EXPECT_EQ(m.cur_row, 3);
  // The window is all of the screen: the bottom right cell can be written.
  model_place_cursor(m, 4, 3);
  model_put_char(m, '#');
  model_resize(m, 4, 7);
  EXPECT_EQ(rows_of(m), (rows{"abcd   ", "ghij   ", "mno#   ", "       "}));
}

TEST(ScreenModel, ASavedRectangleComesBackOnASmallerScreenAsFarAsItFits) {
  screen_model m = lettered();
  std::vector<char> buffer(6 * 4 * 2);
  ASSERT_EQ(model_save_rect(m, 1, 1, 6, 4, buffer.data()), 1);
  model_resize(m, 2, 3);
  model_clear_window(m);
  // The buffer still holds rows of six cells, so the second row starts at byte 12, although only
  // three cells of a row fit now.
  ASSERT_EQ(model_restore_rect(m, 1, 1, 6, 4, buffer.data()), 1);
  EXPECT_EQ(rows_of(m), (rows{"abc", "ghi"}));
  // Nothing of it on the screen.
  EXPECT_EQ(model_restore_rect(m, 4, 1, 6, 4, buffer.data()), 0);
  EXPECT_EQ(rows_of(m), (rows{"abc", "ghi"}));
}

TEST(ScreenModel, ReportsTheRowsThatChanged) {
  screen_model m = lettered();
  int top, bottom;
  // Discards the changes left by filling the screen, so the next report covers just the one
  // character.
  model_take_changes(m, top, bottom);
  model_place_cursor(m, 1, 3);
  model_put_char(m, 'x');
  model_take_changes(m, top, bottom);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(bottom, 3);
  model_place_cursor(m, 1, 2);
  model_insert_row(m);
  model_take_changes(m, top, bottom);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(bottom, 4);
  // Taking the changes also clears them; a bottom above top means that nothing changed.
  model_take_changes(m, top, bottom);
  EXPECT_LT(bottom, top);
}

}  // namespace
