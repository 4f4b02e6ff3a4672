/*
 * Drives the full-screen text viewer with scripted keys and window sizes and checks the screens it
 * draws, then tests its line and legend routines on their own. The input is queued on a memory
 * console before the viewer is called, since the call returns only once the viewer has ended. The
 * console keeps a snapshot for each read, so the effect of a key is found in the snapshot of the
 * read that follows it. Helpers work out from the list of lines which rows a window should hold,
 * and the tests compare these with the snapshot.
 */
#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "help/help_texts.h"
#include "support/memory_console.h"

namespace {

// These are the second bytes of extended keys. Some equal the codes of plain letters, for example
// 72 is 'H' and 81 is 'Q', so only the first byte tells the two kinds apart.
constexpr int scan_home = 71, scan_up = 72, scan_pgup = 73, scan_left = 75,
              scan_right = 77, scan_end = 79, scan_down = 80, scan_pgdn = 81;

// 113 lines; every seventh is empty and line 5 is wider than the window.
std::vector<std::string> sample_lines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 113; ++i) {
    if (i % 7 == 3)
      lines.push_back("");
    else if (i == 5)
      lines.push_back("wide " + std::string(90, 'w') + " end");
    else
      lines.push_back("line " + std::to_string(i));
  }
  return lines;
}

// Ends every line with a line feed, the last one too, so the number of line feeds equals the
// number of lines.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::string rstrip(std::string s) {
  // For a string of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The text window's rows (columns 2 to cols - 1 of rows 2 to rows - 1),
// without trailing blanks.
std::vector<std::string> window_rows(const screen_model& m) {
  std::vector<std::string> out;
  for (int r = 2; r <= m.rows - 1; ++r)
    out.push_back(rstrip(model_row_text(m, r).substr(1, m.cols - 2)));
  return out;
}

// What the window shows with line t on top: lines t ... t + n - 1 cut to
// the window's width, empty rows past the end.
std::vector<std::string> expected_rows(const std::vector<std::string>& lines,
                                       int t, int n, int width) {
  // The cut comes before the stripping: a cut that ends in blanks must compare equal to a screen
  // row, which is stripped as well.
  std::vector<std::string> out;
  for (int i = t; i < t + n; ++i)
    out.push_back(i < static_cast<int>(lines.size())
                      ? rstrip(lines[i].substr(0, width))
                      : "");
  return out;
}

// Installs a 25 by 80 console for each test and takes it out again before the member is destroyed.
// Tests that need another size install a console of their own over it.
class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override { set_console(&con); }
  void TearDown() override { set_console(nullptr); }
  memory_console con{25, 80};
};

// A key of the table, and the first line shown after it.
struct key_step {
  bool extended;
  int code;
  int top_after;
};

TEST_F(HelpViewer, KeysMoveTheWindowAndAreBlockedAtEitherEnd) {
  const std::vector<std::string> lines = sample_lines();
  const std::string text = joined(lines);
  // The steps cover the limits and the look-alike codes. PgDn from 69 would reach 92 and stops at
  // 90, and PgUp from 22 stops at 0. Plain 'H' and 'P' share the codes of Up and Down but must do
  // nothing, and extended 27 and 'q' must not quit. Extended 'Q' is 81, which is PgDn, so it moves
  // from 2 to 25.
  const std::vector<key_step> steps = {
      {true, scan_end, 90},    {true, scan_down, 90},  {false, ' ', 90},
      {true, scan_pgdn, 90},   {true, scan_end, 90},   {true, scan_up, 89},
      {false, 13, 88},         {true, scan_down, 89},  {false, ' ', 90},
      {true, scan_home, 0},    {true, scan_up, 0},     {false, 13, 0},
      {true, scan_pgup, 0},    {true, scan_home, 0},   {true, scan_pgdn, 23},
      {true, scan_pgdn, 46},   {true, scan_pgdn, 69},  {true, scan_pgdn, 90},
      {true, scan_pgup, 67},   {true, scan_pgup, 44},  {true, scan_down, 45},
      {true, scan_pgup, 22},   {true, scan_pgup, 0},   {false, ' ', 1},
      {true, scan_pgup, 0},    {true, scan_down, 1},   {true, scan_down, 2},
      {true, scan_down, 3},    {true, scan_up, 2},     {false, 'H', 2},
      {false, 'P', 2},         {true, 27, 2},          {true, 'q', 2},
      {true, 'Q', 25},         {false, 'x', 25},       {true, scan_end, 90},
      {true, scan_pgup, 67},
  };
  std::vector<std::size_t> read_after;  // the read that follows each step
  std::size_t reads = 0;
  for (const key_step& s : steps) {
    if (s.extended)
      con.press_extended(s.code);
    else
      con.press(s.code);
    // An extended key is read as two bytes. After the addition, reads is the index of the first
    // read that comes once the step is complete.
    reads += s.extended ? 2 : 1;
    read_after.push_back(reads);
  }
  // Besides ending the viewer, this key causes the read whose snapshot shows the result of the
  // last step.
  con.press('Q');

  ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
  ASSERT_EQ(con.at_read.size(), reads + 1);
  EXPECT_EQ(window_rows(con.at_read[0].screen), expected_rows(lines, 0, 23, 78));
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(window_rows(con.at_read[read_after[i]].screen),
              expected_rows(lines, steps[i].top_after, 23, 78))
        << "after step " << i;
}

TEST_F(HelpViewer, DrawsTitleLegendAndEdgesInTheirColoursAndKeepsThem) {
  const std::string text = joined(sample_lines());
  con.press_extended(scan_down);
  con.press(13);
  con.press_extended(scan_end);
  con.press_extended(scan_up);
  con.press(27);
  ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
  // Every screen while the viewer ran: at start and after each key.
  for (std::size_t i = 0; i < con.at_read.size(); ++i) {
    if (i == 1 || i == 2 || i == 5 || i == 6) continue;  // second bytes
    const console_snapshot& s = con.at_read[i];
    SCOPED_TRACE("read " + std::to_string(i));
    EXPECT_EQ(s.cursor_shape, cursor_hidden);
    EXPECT_EQ(model_row_text(s.screen, 1),
              std::string(34, ' ') + "*   Help   *" + std::string(34, ' '));
    // The legend fills 78 columns here, which leaves one blank on either side of the 80.
    EXPECT_EQ(model_row_text(s.screen, 25), " " + std::string(key_legend) + " ");
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        const bool frame = r == 1 || r == 25 || c == 1 || c == 80;
        const screen_cell& cell = model_cell(s.screen, c, r);
        ASSERT_EQ(cell.attr, frame ? 0x4F : 0x70) << c << "," << r;
        // The first and last rows carry the title and the legend, so only the side edges are
        // required to be blank.
        if (frame && r != 1 && r != 25) {
          ASSERT_EQ(cell.ch, ' ');
        }
      }
  }
}

TEST_F(HelpViewer, QuittingGivesBackTheScreenAndTheCursor) {
  // Neighbouring cells get different characters and attributes, so a cell that is not restored, or
  // is restored in the wrong place, shows up in the comparison.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      model_cell(con.screen, c, r) = {static_cast<char>('!' + (r * 80 + c) % 90),
                                      static_cast<unsigned char>(r + c)};
  model_place_cursor(con.screen, 7, 9);
  const screen_model before = con.screen;
  const std::string text = joined(sample_lines());
  // The three runs share one console. Each must therefore leave the screen as it found it, or the
  // next run would also fail against the same saved copy.
  for (int quit : {27, int{'q'}, int{'Q'}}) {
    SCOPED_TRACE(quit);
    con.press_extended(scan_pgdn);
    con.press(' ');
    con.press(quit);
    // The count grows over the runs, so it is taken anew each time to show that one run releases
    // the console exactly once.
    const int releases = con.releases;
    ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
    EXPECT_TRUE(con.screen.cells == before.cells);
    EXPECT_EQ(con.screen.cur_col, 7);
    EXPECT_EQ(con.screen.cur_row, 9);
    EXPECT_EQ(con.cursor_shape, cursor_normal);
    EXPECT_EQ(con.releases, releases + 1);
    EXPECT_TRUE(con.keys.empty());
  }
}

TEST_F(HelpViewer, AShortTextOnlyAnswersTheQuitKeys) {
  const std::vector<std::string> lines = {"one", "", "three"};
  const std::string text = joined(lines);
  for (int scan : {scan_up, scan_down, scan_pgup, scan_pgdn, scan_home, scan_end})
    con.press_extended(scan);
  con.press(' ');
  con.press(13);
  con.press('q');
  ASSERT_TRUE(help_viewer(text.c_str(), "T"));
  // Six extended keys make 12 reads and the three plain keys 3 more. As three lines fit in 23
  // rows, the window must look the same at all 15, including the reads between the two bytes of a
  // key.
  ASSERT_EQ(con.at_read.size(), 15u);
  for (const console_snapshot& s : con.at_read)
    EXPECT_EQ(window_rows(s.screen), expected_rows(lines, 0, 23, 78));
}

TEST_F(HelpViewer, FitsItsLayoutToTheScreenSize) {
  memory_console small{6, 20};
  set_console(&small);
  const std::vector<std::string> lines = sample_lines();
  const std::string text = joined(lines);
  small.press_extended(scan_end);
  small.press('Q');
  ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
  // Title centred at column (20 - 12) / 2 + 1 = 5; the legend shortened
  // to the screen's width.
  EXPECT_EQ(model_row_text(small.at_read[0].screen, 1),
            "    *   Help   *    ");
  EXPECT_EQ(model_row_text(small.at_read[0].screen, 6), "Quit:Q Up:Up Down:Dn");
  EXPECT_EQ(window_rows(small.at_read[0].screen), expected_rows(lines, 0, 4, 18));
  EXPECT_EQ(window_rows(small.at_read[2].screen), expected_rows(lines, 109, 4, 18));
}

// No quit key is queued, so the viewer has to end by itself when the input does, still returning
// true and restoring the screen.
TEST_F(HelpViewer, RunningOutOfKeysEndsTheViewerAsQuittingDoes) {
  const screen_model before = con.screen;
  con.press_extended(scan_pgdn);
  const std::string text = joined(sample_lines());
  ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
  EXPECT_TRUE(con.screen.cells == before.cells);
  EXPECT_EQ(con.cursor_shape, cursor_normal);
}

TEST_F(HelpViewer, AScreenThatCannotBeSavedIsLeftUntouched) {
  model_place_cursor(con.screen, 3, 4);
  con.can_interact = 0;
  con.press('q');
  EXPECT_FALSE(help_viewer("a\nb\n", "T"));
  // Two rows are taken up by title and legend and leave no row for text, so the viewer must refuse
  // this size as well.
  memory_console tiny{2, 80};
  tiny.press('q');
  set_console(&tiny);
  EXPECT_FALSE(help_viewer("a\nb\n", "T"));
  for (memory_console* m : {&con, &tiny}) {
    // A newly made console of the same size serves as the picture of an untouched screen.
    EXPECT_EQ(model_screen_text(m->screen),
              model_screen_text(memory_console(m->screen.rows, m->screen.cols).screen));
    // The key is still queued: the viewer has to refuse before it reads any input, so that the
    // caller can use the key.
    EXPECT_EQ(m->keys.size(), 1u);
    EXPECT_EQ(m->cursor_shape, cursor_normal);
  }
  EXPECT_EQ(con.screen.cur_col, 3);
}

// A step of a scenario: a key, or a new window size (rows and cols set).
struct viewer_step {
  bool extended;
  int code;
  int rows = 0;
  int cols = 0;
};

// Scripts the steps and a final Q; returns the index of the read after
// each step.
std::vector<std::size_t> script(memory_console& con,
                                const std::vector<viewer_step>& steps) {
  std::vector<std::size_t> read_after;
  std::size_t reads = 0;
  for (const viewer_step& s : steps) {
    // A nonzero row count marks a resize, and the key code of such a step is then ignored. The
    // viewer learns of the new size through one read, so it counts like a plain key.
    if (s.rows) {
      con.resize(s.rows, s.cols);
      reads += 1;
    } else if (s.extended) {
      con.press_extended(s.code);
      reads += 2;
    } else {
      con.press(s.code);
      reads += 1;
    }
    read_after.push_back(reads);
  }
  // The final Q has no entry in the result, but its read is the one that the last entry refers to.
  con.press('Q');
  return read_after;
}

TEST_F(HelpViewer, ANewWindowSizeRedrawsAllKeepingTheTopLineWhereItCanStay) {
  const std::vector<std::string> lines = sample_lines();
  const std::string text = joined(lines);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) model_cell(con.screen, c, r).ch = 'a' + (r + c) % 26;
  const screen_model before = con.screen;
  struct step {
    viewer_step input;
    int top_after;  // -1: the screen is too small to show text
  };
  const std::vector<step> steps = {
      {{true, scan_pgdn}, 23},
      {{false, key_redraw, 20, 60}, 23},
      {{true, scan_down}, 24},
      {{true, scan_end}, 95},
      // 28 rows from line 95 would show 10 empty ones: the last 28 lines.
      {{false, key_redraw, 30, 100}, 85},
      {{true, scan_down}, 85},
      {{true, scan_up}, 84},
      {{false, key_redraw, 2, 80}, -1},
      {{true, scan_down}, -1},
      {{false, key_redraw, 25, 80}, 84},
      {{true, scan_pgdn}, 90},
      {{false, key_redraw, 6, 20}, 90},
      {{true, scan_home}, 0},
  };
  std::vector<viewer_step> inputs;
  for (const step& s : steps) inputs.push_back(s.input);
  const std::vector<std::size_t> read_after = script(con, inputs);
  ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].top_after < 0) continue;
    SCOPED_TRACE("after step " + std::to_string(i));
    const screen_model& s = con.at_read[read_after[i]].screen;
    const int n = s.rows - 2;
    EXPECT_EQ(window_rows(s), expected_rows(lines, steps[i].top_after, n, s.cols - 2));
    // Title, legend and edges are drawn for the size.
    const std::string title = "*   Help   *";
    const std::string legend = viewer_legend(s.cols, 1);
    EXPECT_EQ(rstrip(model_row_text(s, 1)),
              std::string((s.cols - 12) / 2, ' ') + title);
    EXPECT_EQ(rstrip(model_row_text(s, s.rows)),
              std::string((s.cols - static_cast<int>(legend.size())) / 2, ' ') + legend);
    for (int r = 1; r <= s.rows; ++r)
      for (int c = 1; c <= s.cols; ++c) {
        const bool frame = r == 1 || r == s.rows || c == 1 || c == s.cols;
        ASSERT_EQ(model_cell(s, c, r).attr, frame ? 0x4F : 0x70) << c << "," << r;
      }
  }
  // Quitting gives back the screen as far as it fits the window now.
  ASSERT_EQ(con.screen.rows, 6);
  // The last resize left 6 rows of 20 columns, so only that corner of the old screen can come
  // back.
  for (int r = 1; r <= 6; ++r)
    EXPECT_EQ(model_row_text(con.screen, r), model_row_text(before, r).substr(0, 20));
  EXPECT_EQ(con.cursor_shape, cursor_normal);
}

TEST_F(HelpViewer, LeftAndRightMoveCutLinesSidewaysByHalfTheWindow) {
  memory_console narrow{10, 40};  // 38 columns of text, half a window 19
  set_console(&narrow);
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) {
    std::string line;
    // The letter depends on both line and column, so a window that is off by one in either
    // direction differs from the expected rows.
    for (int k = 0; k < 100; ++k) line += static_cast<char>('a' + (i + k) % 26);
    lines.push_back(i % 5 == 2 ? line.substr(0, 30) : line);
  }
  const std::string text = joined(lines);
  struct step {
    viewer_step input;
    int top_after;
    int shift_after;
  };
  // Moving up or down keeps the sideways shift. Right adds 19 until 62, and Left then gives 43. At
  // 70 columns 68 show text, so the shift falls to 100 - 68 = 32, and half a window, now 34, takes
  // the next Left to 0 rather than below it.
  const std::vector<step> steps = {
      {{true, scan_left}, 0, 0},   {{true, scan_right}, 0, 19},
      {{true, scan_right}, 0, 38}, {{true, scan_down}, 1, 38},
      {{true, scan_pgdn}, 9, 38},  {{true, scan_right}, 9, 57},
      // Up to the longest line's end: 100 - 38.
      {{true, scan_right}, 9, 62}, {{true, scan_right}, 9, 62},
      {{true, scan_up}, 8, 62},    {{true, scan_left}, 8, 43},
      // Wider: the end of the longest line moves the shift back.
      {{false, key_redraw, 10, 70}, 8, 32},
      {{true, scan_left}, 8, 0},   {{true, scan_left}, 8, 0},
  };
  std::vector<viewer_step> inputs;
  for (const step& s : steps) inputs.push_back(s.input);
  const std::vector<std::size_t> read_after = script(narrow, inputs);
  ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("after step " + std::to_string(i));
    const screen_model& s = narrow.at_read[read_after[i]].screen;
    std::vector<std::string> shifted;
    // The minimum is needed because substr throws when it starts past the end. Lines of 30
    // characters become empty once the shift is 38.
    for (const std::string& l : lines)
      shifted.push_back(l.substr(std::min<std::size_t>(l.size(), steps[i].shift_after)));
    EXPECT_EQ(window_rows(s), expected_rows(shifted, steps[i].top_after, 8, s.cols - 2));
  }
}

TEST_F(HelpViewer, WhereTheHelpFitsLeftAndRightChangeNothing) {
  con.press_extended(scan_right);
  con.press_extended(scan_left);
  con.press('q');
  ASSERT_TRUE(help_viewer(help_text, "*   Help   *"));
  // Two extended keys and the quit key make five reads, and snapshots 2 and 4 follow Right and
  // Left.
  ASSERT_EQ(con.at_read.size(), 5u);
  EXPECT_EQ(model_row_text(con.at_read[0].screen, 25), " " + std::string(key_legend) + " ");
  EXPECT_TRUE(con.at_read[2].screen.cells == con.at_read[0].screen.cells);
  EXPECT_TRUE(con.at_read[4].screen.cells == con.at_read[0].screen.cells);
}

TEST_F(HelpViewer, CtrlLHasTheConsoleDrawEverythingAgain) {
  const std::string text = joined(sample_lines());
  con.press(12);
  con.press_extended(scan_down);
  con.press(12);
  con.press('q');
  ASSERT_TRUE(help_viewer(text.c_str(), "*   Help   *"));
  // One repaint is expected for each Ctrl-L, and the Down between them must not cause another. The
  // cells themselves stay as they were, which the snapshot after the first Ctrl-L shows.
  EXPECT_EQ(con.repaints, 2);
  ASSERT_EQ(con.at_read.size(), 5u);
  EXPECT_TRUE(con.at_read[1].screen.cells == con.at_read[0].screen.cells);
}

// The legend is the longest form that fits. The Side group appears only when lines are cut and
// there is room for it, and groups are dropped from the end, so the quit key is named at any
// width.
TEST(ViewerLegend, ShortensToTheWidthNamingEveryGroupWhole) {
  const struct {
    int cols;
    int lines_cut;
    const char* legend;
  } cases[] = {
      {120, 1, key_legend},
      {80, 0, key_legend},
      {78, 1, key_legend},
      {77, 1, "Quit:Q Esc Up:Enter Up PgUp Home Down:Space Dn PgDn End Side:Left Right"},
      {77, 0, "* Quit: Q Esc * Up: Enter Up PgUp Home * Down: Space Dn PgDn End *"},
      {60, 0, "Quit: Q Esc  Up: Enter Up PgUp Home  Down: Space Dn PgDn End"},
      {60, 1, "Quit: Q Esc  Up: Up PgUp  Down: Dn PgDn  Side: Left Right"},
      {40, 0, "Quit: Q Esc  Up: Up PgUp  Down: Dn PgDn"},
      {40, 1, "Quit: Q  Up: Up  Down: Dn  Side: Lt Rt"},
      {20, 1, "Quit:Q Up:Up Down:Dn"},
      {19, 0, "Quit: Q  Up: Up"},
      {6, 1, "Quit:Q"},
      {3, 0, "Quit:Q"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(viewer_legend(c.cols, c.lines_cut), c.legend) << c.cols << " " << c.lines_cut;
  // The loop starts at 6 because "Quit:Q", the shortest form, has six characters. Below that it is
  // still returned, although it is wider than the screen, as the case of 3 columns shows.
  for (int cols = 6; cols <= 100; ++cols)
    for (int cut : {0, 1}) {
      const std::string legend = viewer_legend(cols, cut);
      EXPECT_LE(static_cast<int>(legend.size()), cols) << cols;
      EXPECT_EQ(legend.find("Quit"), legend.find_first_not_of("* ")) << legend;
    }
}

TEST(LineRoutines, NextLineAndPrevLineWalkLineStarts) {
  const char text[] = "ab\n\ncd\n";
  const char* p = text;
  // The result tells whether a line starts at the new position with more text to show, not whether
  // the pointer moved: the step from "cd" to the end moves it and still gives 0.
  EXPECT_EQ(next_line(p), 1);
  EXPECT_EQ(p, text + 3);
  EXPECT_EQ(next_line(p), 1);  // past the empty line
  EXPECT_EQ(p, text + 4);
  EXPECT_EQ(next_line(p), 0);  // the last line leads to the text end
  EXPECT_EQ(p, text + 7);
  EXPECT_EQ(next_line(p), 0);
  EXPECT_EQ(p, text + 7);

  EXPECT_EQ(prev_line(p, text), 1);
  EXPECT_EQ(p, text + 4);
  EXPECT_EQ(prev_line(p, text), 1);
  EXPECT_EQ(p, text + 3);
  // Going back, 0 means that the start has been reached, even though this call moved from offset 3
  // to 0.
  EXPECT_EQ(prev_line(p, text), 0);
  EXPECT_EQ(p, text);
  EXPECT_EQ(prev_line(p, text), 0);
  EXPECT_EQ(p, text);

  // The start given need not be the text's first byte: nothing before it
  // is read.
  const char* q = text + 4;
  EXPECT_EQ(prev_line(q, text + 4), 0);
  EXPECT_EQ(q, text + 4);
}

TEST_F(HelpViewer, PutTextLineWritesOneLineAtTheCursor) {
  const char text[] = "xyz\nnext\n";
  const char* p = text;
  con.place_cursor(4, 2);
  // With 0 the cursor stays behind the text, so the next call continues on the same row. With 1 it
  // goes to column 1 of the row below. The pointer passes the line feed in both cases.
  put_text_line(0, p);
  EXPECT_EQ(p, text + 4);
  EXPECT_EQ(model_row_text(con.screen, 2).substr(0, 8), "   xyz  ");
  put_text_line(1, p);
  EXPECT_EQ(model_row_text(con.screen, 2).substr(0, 11), "   xyznext ");
  EXPECT_EQ(con.screen.cur_col, 1);
  EXPECT_EQ(con.screen.cur_row, 3);
  // At the end of the text there is nothing to write, and the pointer must stay on the terminating
  // zero instead of passing it.
  put_text_line(0, p);
  EXPECT_EQ(*p, '\0');
}

}  // namespace
