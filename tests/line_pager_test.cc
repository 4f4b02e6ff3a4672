#include "help/line_pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_console.h"
#include "support/console_capture.h"

namespace {

const std::string prompt = "<*>Press any key (q to quit)";
const std::string erase = "\r" + std::string(28, ' ') + "\r";

std::string numbered_text(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "p" + std::to_string(i) + "\n";
  return text;
}

std::string rstrip(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Rows 1 to 24 of a screen showing page k (from 0) of numbered_text(n).
std::vector<std::string> page_rows(int k, int n) {
  std::vector<std::string> rows;
  for (int i = 24 * k; i < 24 * k + 24; ++i)
    rows.push_back(i < n ? "p" + std::to_string(i) : "");
  return rows;
}

std::vector<std::string> top_rows(const screen_model& m) {
  std::vector<std::string> rows;
  for (int r = 1; r <= 24; ++r) rows.push_back(rstrip(model_row_text(m, r)));
  return rows;
}

int count_of(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + 1))
    ++n;
  return n;
}

class LinePager : public ::testing::Test {
 protected:
  void SetUp() override { set_console(&con); }
  void TearDown() override { set_console(nullptr); }
  memory_console con{25, 80};
};

TEST_F(LinePager, ShowsFivePagesWithAPromptAfterEach) {
  const std::string text = numbered_text(113);
  for (int k = 1; k <= 5; ++k) con.press('a' + k, 1000L * k);
  line_pager(text.c_str());

  EXPECT_EQ(count_of(con.stream_log, prompt), 5);
  ASSERT_EQ(con.at_read.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("page " + std::to_string(k));
    const screen_model& s = con.at_read[k].screen;
    EXPECT_EQ(top_rows(s), page_rows(k, 113));
    // The prompt is erased before the key is read.
    EXPECT_EQ(rstrip(model_row_text(s, 25)), "");
    EXPECT_EQ(s.cur_row, 25);
    EXPECT_EQ(s.cur_col, 1);
  }
  // While it waits, the prompt stands on row 25 with its star in place.
  int prompts_seen = 0;
  for (const console_snapshot& t : con.at_test) {
    const std::string row = rstrip(model_row_text(t.screen, 25));
    EXPECT_TRUE(row == prompt || row.empty()) << row;
    prompts_seen += row == prompt;
  }
  EXPECT_GE(prompts_seen, 5);
  EXPECT_TRUE(con.keys.empty());
  EXPECT_EQ(con.releases, 1);
  EXPECT_EQ(con.cursor_shape, cursor_normal);
  // Nothing follows the last prompt but its erasure.
  EXPECT_EQ(con.stream_log.substr(con.stream_log.size() - erase.size()), erase);
}

TEST_F(LinePager, TheStarBlinksEveryHundredMillisecondsUntilAKeyComes) {
  con.place_cursor(1, 25);
  con.press('k', 350);
  pager_prompt(prompt.c_str());
  ASSERT_EQ(con.at_delay.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const console_snapshot& d = con.at_delay[i];
    EXPECT_EQ(d.clock_ms, 100L * static_cast<long>(i));
    EXPECT_EQ(model_row_text(d.screen, 25).substr(0, 3), i % 2 ? "<*>" : "< >");
    EXPECT_EQ(d.cursor_shape, cursor_hidden);
  }
  // The key came at 350 and was seen at the test after the second blink.
  ASSERT_FALSE(con.at_read.empty());
  EXPECT_EQ(con.at_read[0].clock_ms, 400);
  EXPECT_EQ(rstrip(model_row_text(con.screen, 25)), "");
  EXPECT_EQ(con.cursor_shape, cursor_normal);
}

TEST(PagerPrompt, APageIsTheScreenLessThePromptRow) {
  struct scenario {
    int rows;
    int page;  // lines a page
  };
  for (const scenario& s : {scenario{10, 9}, scenario{40, 39}, scenario{2, 1}}) {
    SCOPED_TRACE(s.rows);
    memory_console con(s.rows, 40);
    set_console(&con);
    // The first lines of the screen were there before: they scroll away.
    con.write_text("before\r\n");
    const std::string text = numbered_text(50);
    con.press('k', 150);
    con.press('q', 1000);
    line_pager(text.c_str());
    set_console(nullptr);
    ASSERT_GE(con.at_delay.size(), 2u);
    const screen_model& first = con.at_delay[0].screen;
    EXPECT_EQ(model_row_text(first, s.rows).substr(0, 3), "< >");
    EXPECT_EQ(model_row_text(con.at_delay[1].screen, s.rows).substr(0, 3), "<*>");
    for (int r = 1; r < s.rows; ++r)
      EXPECT_EQ(rstrip(model_row_text(first, r)), "p" + std::to_string(r - 1));
    // After the key the next page stands in the same rows, filled up with
    // empty ones when it is the last.
    ASSERT_EQ(con.at_read.size(), 2u);
    for (int r = 1; r < s.rows; ++r) {
      const int line = s.page + r - 1;
      EXPECT_EQ(rstrip(model_row_text(con.at_read[1].screen, r)),
                line < 50 ? "p" + std::to_string(line) : "");
    }
    EXPECT_EQ(count_of(con.stream_log, prompt), 2);
  }
}

TEST(PagerPrompt, LinesWiderThanTheScreenCountTheRowsTheyTake) {
  memory_console con(10, 20);  // pages of 9 rows
  set_console(&con);
  const std::string text = std::string(5, 'a') + "\n" + std::string(45, 'b') + "\n" +
                           std::string(20, 'c') + "\n" + std::string(21, 'd') + "\n" +
                           std::string(40, 'e') + "\n" + std::string(60, 'f') + "\n" +
                           std::string(200, 'g') + "\n";
  for (int k = 1; k <= 3; ++k) con.press(' ', 1000L * k);
  line_pager(text.c_str());
  set_console(nullptr);
  ASSERT_EQ(con.at_read.size(), 3u);
  auto rows_at = [&](int read) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 10; ++r)
      rows.push_back(rstrip(model_row_text(con.at_read[read].screen, r)));
    return rows;
  };
  const std::string b20(20, 'b'), d20(20, 'd'), e20(20, 'e'), f20(20, 'f'), g20(20, 'g');
  // The first page fills its nine rows exactly.
  EXPECT_EQ(rows_at(0), (std::vector<std::string>{"aaaaa", b20, b20, "bbbbb",
                                                  std::string(20, 'c'), d20, "d",
                                                  e20, e20, ""}));
  // The next line would not fit below the f's: they make a page filled up
  // with empty rows, as the last page is.
  EXPECT_EQ(rows_at(1), (std::vector<std::string>{f20, f20, f20, "", "", "", "", "",
                                                  "", ""}));
  // A line taller than a page stands alone; its top scrolls off.
  std::vector<std::string> tall(9, g20);
  tall.push_back("");
  EXPECT_EQ(rows_at(2), tall);
  // The prompt, cut short of the last column, stays on the bottom row.
  ASSERT_FALSE(con.at_test.empty());
  for (const console_snapshot& t : con.at_test)
    EXPECT_EQ(rstrip(model_row_text(t.screen, 10)), "<*>Press any key (q");
}

TEST_F(LinePager, ARedrawWhileThePromptWaitsWritesItAgainForTheNewSize) {
  const std::string text = numbered_text(30);
  con.resize(20, 60, 250);
  con.press('x', 1000);
  con.press('q', 2000);
  line_pager(text.c_str());
  // The first prompt twice; the next page is the new screen's 19 lines.
  EXPECT_EQ(count_of(con.stream_log, prompt), 3);
  ASSERT_EQ(con.at_read.size(), 3u);
  EXPECT_EQ(rstrip(model_row_text(con.at_read[2].screen, 1)), "p24");
  EXPECT_EQ(rstrip(model_row_text(con.at_read[2].screen, 6)), "p29");
  EXPECT_EQ(rstrip(model_row_text(con.at_read[2].screen, 19)), "");
  bool rewritten = false;
  for (const console_snapshot& t : con.at_test)
    rewritten |= t.clock_ms > 250 && t.clock_ms < 1000 &&
                 rstrip(model_row_text(t.screen, t.screen.rows)) == prompt;
  EXPECT_TRUE(rewritten);
}

TEST_F(LinePager, AKeyAlreadyWaitingSkipsTheBlinking) {
  con.press('k');
  EXPECT_EQ(pager_prompt(prompt.c_str()), 'k');
  EXPECT_TRUE(con.at_delay.empty());
  EXPECT_EQ(con.stream_log, prompt + "\r" + erase);
}

// Keys of one scenario, the keys that pager_prompt hands back in turn.
struct typed_key {
  int code;
  long at_ms;
};

TEST(PagerPrompt, TakesOneKeyAndLeavesWhatWasTypedAheadForTheNext) {
  struct scenario {
    const char* name;
    std::vector<typed_key> keys;
    std::vector<int> results;
  };
  const std::vector<scenario> scenarios = {
      {"type-ahead", {{'a', 0}, {'b', 0}, {'c', 0}, {'d', 500}}, {'a', 'b', 'c', 'd'}},
      // The scan code goes with its 0.
      {"extended", {{0, 0}, {72, 0}, {'x', 0}, {0, 500}, {81, 500}}, {0, 'x', 0}},
      {"keys at once then later", {{'1', 100}, {'2', 100}, {'3', 900}}, {'1', '2', '3'}},
  };
  for (const scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    memory_console con(25, 80);
    set_console(&con);
    for (const typed_key& k : s.keys) con.press(k.code, k.at_ms);
    std::vector<int> results;
    for (std::size_t i = 0; i < s.results.size(); ++i)
      results.push_back(static_cast<unsigned char>(pager_prompt(prompt.c_str())));
    EXPECT_EQ(results, s.results);
    EXPECT_TRUE(con.keys.empty());
    set_console(nullptr);
  }
}

TEST_F(LinePager, KeysTypedAheadEachGoOnByOnePage) {
  const std::string text = numbered_text(113);
  con.press('a', 0);
  con.press_extended(72, 0);
  con.press('q', 3000);
  line_pager(text.c_str());
  EXPECT_EQ(count_of(con.stream_log, prompt), 3);
  ASSERT_EQ(con.at_read.size(), 4u);  // a; 0 and 72; q
  EXPECT_EQ(top_rows(con.at_read[0].screen), page_rows(0, 113));
  EXPECT_EQ(top_rows(con.at_read[1].screen), page_rows(1, 113));
  EXPECT_EQ(top_rows(con.at_read[3].screen), page_rows(2, 113));
  // The prompts with a key waiting were written and erased at once: the
  // pager waited only on the third page.
  ASSERT_FALSE(con.at_delay.empty());
  for (const console_snapshot& d : con.at_delay)
    EXPECT_EQ(top_rows(d.screen), page_rows(2, 113));
  EXPECT_EQ(con.stream_log.find("p72\r\n"), std::string::npos);
}

TEST_F(LinePager, QuitKeysEndThePagingWithTheirLineFeeds) {
  struct scenario {
    int prompt_number;  // the prompt (from 1) at which the key comes
    int key;
    std::string tail;   // what the stream ends with
    int prompts;
  };
  const std::vector<scenario> scenarios = {
      {1, 'q', erase + "\n\n", 1},
      {3, 'Q', erase + "\n\n", 3},
      {5, 'q', erase + "\n", 5},
      {5, 'Q', erase + "\n", 5},
      {5, 'x', erase, 5},
  };
  const std::string text = numbered_text(113);
  for (const scenario& s : scenarios) {
    SCOPED_TRACE(std::to_string(s.prompt_number) + " " + char(s.key));
    memory_console con(25, 80);
    set_console(&con);
    for (int k = 1; k < s.prompt_number; ++k) con.press(' ', 1000L * k);
    con.press(s.key, 1000L * s.prompt_number);
    line_pager(text.c_str());
    EXPECT_EQ(count_of(con.stream_log, prompt), s.prompts);
    ASSERT_GE(con.stream_log.size(), s.tail.size());
    EXPECT_EQ(con.stream_log.substr(con.stream_log.size() - s.tail.size()), s.tail);
    // A quit after a full page shows no further line of the text.
    const std::string next = "p" + std::to_string(24 * s.prompt_number) + "\r";
    if (s.prompt_number < 5) {
      EXPECT_EQ(con.stream_log.find(next), std::string::npos);
    } else {
      // The short last page is filled up so that its prompt is on row 25.
      EXPECT_NE(con.stream_log.find("p112\r\n" + std::string(7, '\n') + prompt),
                std::string::npos);
    }
    EXPECT_EQ(con.releases, 1);
    set_console(nullptr);
  }
}

TEST_F(LinePager, AnEmptyTextClearsNothingAndGivesTheLonePrompt) {
  model_cell(con.screen, 1, 1).ch = '#';
  con.press('x');
  line_pager("");
  EXPECT_EQ(con.stream_log, std::string(24, '\n') + prompt + "\r" + erase);
  EXPECT_EQ(model_cell(con.screen, 1, 1).ch, '#');
}

TEST_F(LinePager, WithoutAScreenAndKeysTheTextIsWrittenUnpaged) {
  const std::string text = numbered_text(113);
  con.can_interact = 0;
  con.press('x');
  console_capture out;
  line_pager(text.c_str());
  EXPECT_EQ(out.text(), text);
  EXPECT_EQ(con.stream_log, "");
  EXPECT_TRUE(con.at_read.empty());
  EXPECT_TRUE(con.at_delay.empty());
  EXPECT_EQ(con.keys.size(), 1u);
}

TEST_F(LinePager, WhenTheKeysRunOutTheRestIsWrittenUnpaged) {
  const std::string text = numbered_text(113);
  con.press('x', 500);
  console_capture out;
  line_pager(text.c_str());
  EXPECT_EQ(count_of(con.stream_log, prompt), 1);
  EXPECT_EQ(out.text(), text.substr(text.find("p24\n")));
}

TEST_F(LinePager, PrintLineWritesOneLineAndMovesOn) {
  const char text[] = "first\nlast";
  const char* p = text;
  pager_print_line(0, p);
  EXPECT_EQ(p, text + 6);
  pager_print_line(1, p);
  EXPECT_EQ(*p, '\0');
  pager_print_line(1, p);
  EXPECT_EQ(con.stream_log, "firstlast");
  const char two[] = "a\nb\n";
  p = two;
  pager_print_line(1, p);
  EXPECT_EQ(p, two + 2);
  EXPECT_EQ(con.stream_log, "firstlasta\r\n");
}

}  // namespace
