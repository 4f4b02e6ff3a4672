/*
 * Draws a run's boxes, progress rows and reading notices on console_out(), and words its buffer,
 * empty-input and usage problems. Two file-level flags link the calls: file_box clears row_shown
 * for each file, and progress_line sets it and consults every_row to decide whether a row is
 * drawn. So file_box has to come before a file's first row. A conversion reaches the rows and
 * notices through the observer from console_display, while encode_file calls them directly.
 */
#include "run/display.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "help/help_texts.h"
#include "platform/box_text.h"
#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

bool every_row = true;
bool row_shown = false;  // the file box's first row

std::string glyph(char c) { return box_text(std::string(1, c)); }

// A count in decimal, left-aligned in a field of width (wider when longer),
// as "%-5li" and its kind would print it.
char* put_count(char* at, std::int64_t n, int width) {
  // Twenty characters hold any 64-bit count: the longest, -9223372036854775808, has exactly
  // twenty. No terminating null is written; the caller goes on from the returned end.
  char* end = std::to_chars(at, at + 20, n).ptr;
  while (end - at < width) *end++ = ' ';
  return end;
}

void show_reading_notice() {
  std::fputs("\r % % % % % Reading input file % % % % %"
             "                    \r", console_out());
}

// Ends with a CR, so whatever is written next starts at the left edge of the blanked row.
void clear_reading_notice() {
  std::fputs("\r                                                           \r",
             console_out());
}

char* put_text(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace

void title_box(const std::string& a, const std::string& b) {
  std::FILE* out = console_out();
  // Two blanks on each side of the text: a name of 10 bytes gets a border of 14.
  const int la = static_cast<int>(a.size()) + 4;
  const int lb = static_cast<int>(b.size()) + 4;
  const std::string bar = glyph(box::vertical);
  // Each text starts as a std::string: g++ 12 at -O3 warns (-Wrestrict)
  // wrongly on a literal added to a temporary string.
  std::string text(1, '\n');
  text += glyph(box::top_left) + box_run(box::horizontal, la);
  if (!b.empty()) {
    text += glyph(box::down_tee) + box_run(box::horizontal, lb) +
            glyph(box::top_right) + "\n" + bar + "  " + a + "  " +
            glyph(box::single_vertical) + "  " + b + "  " + bar + "\n" +
            glyph(box::bottom_left) + box_run(box::horizontal, la) +
            glyph(box::up_tee_single) + box_run(box::horizontal, lb);
  } else {
    text += glyph(box::top_right) + "\n" + bar + "  " + a + "  " + bar +
            "\n" + glyph(box::bottom_left) + box_run(box::horizontal, la);
  }
  text += glyph(box::bottom_right) + "\n";
  std::fwrite(text.data(), 1, text.size(), out);
}

void file_box(const std::string& in_name, const std::string& out_name,
              run_counters& counts) {
  counts = run_counters{};
  // Without this, a run that shows only first and final rows would drop the first row of every
  // file after the first.
  row_shown = false;
  std::FILE* out = console_out();
  const std::string bar = glyph(box::vertical);
  std::string top(1, '\n');
  top += glyph(box::top_left) + box_run(box::horizontal, 31) +
         glyph(box::top_right) + "\n" + bar + "  Input file:  ";
  std::fwrite(top.data(), 1, top.size(), out);
  // The 15 columns of the label, 15 of the name and one blank fill the border's 31. A longer name
  // is not cut; it pushes the right edge out.
  std::fprintf(out, "%-15s ", visible_text(in_name).c_str());
  std::string mid = bar + "\n" + bar + " Output file:  ";
  std::fwrite(mid.data(), 1, mid.size(), out);
  std::fprintf(out, "%-15s ", visible_text(out_name).c_str());
  std::string bottom = bar + "\n" + glyph(box::left_tee) +
                       box_run(box::horizontal, 31) + glyph(box::up_tee) +
                       box_run(box::horizontal, 27) + glyph(box::top_right) +
                       "\n";
  std::fwrite(bottom.data(), 1, bottom.size(), out);
}

// Written every 50 records, so it is assembled by hand and written at once.
void set_every_progress_row(bool every) { every_row = every; }

void progress_line(const run_counters& counts, bool trailing_cr) {
  // The final row comes with trailing_cr false, so it is never held back and the last counts stay
  // on the console.
  if (trailing_cr && !every_row && row_shown) return;
  row_shown = true;
  const std::string bar = glyph(box::vertical);
  // Room for the longest row: labels, blanks and CRs take 44 bytes and three counts at most 60,
  // which leaves 56 for the two bars.
  char row[160];
  char* at = row;
  *at++ = '\r';
  at = put_text(at, bar);
  at = put_text(at, " Input line: ");
  at = put_count(at, counts.in_lines, 5);
  at = put_text(at, "  Output line: ");
  at = put_count(at, counts.out_lines, 5);
  at = put_text(at, "  Character: ");
  // With counts within their fields the row is 59 columns between its bars, as is the file box's
  // lower border (31 + 1 + 27).
  at = put_count(at, counts.char_count, 7);
  *at++ = ' ';
  at = put_text(at, bar);
  if (trailing_cr) *at++ = '\r';
  std::fwrite(row, 1, static_cast<std::size_t>(at - row), console_out());
}

namespace {

void show_progress(void*, const run_counters& counts) { progress_line(counts, true); }

void show_reading(void*, reading_step step) {
  switch (step) {
    case reading_step::first_begins:
      return show_first_reading_notice();
    case reading_step::first_ends:
      return clear_first_reading_notice();
    case reading_step::top_up_begins:
      return show_reading_notice();
    case reading_step::top_up_ends:
      return clear_reading_notice();
  }
}

}  // namespace

const conversion_observer& console_display() {
  // Both functions ignore their context argument, so it is null. The object is static, so the
  // reference stays valid after the call.
  static const conversion_observer display{nullptr, show_progress, show_reading};
  return display;
}

void show_first_reading_notice() {
  std::fputs("\r% % % % % reading input file % % % % %"
             "                   \r", console_out());
}

// The cursor stays after the blanks; progress_line begins with its own CR and so draws over them.
void clear_first_reading_notice() {
  std::fputs("\r                                       ", console_out());
}

void report_empty_input(const std::string& name) {
  report_problem(name, no_line, "is empty",
                 "\nfill_file_buff:  input file " + visible_text(name) + " is empty!\n");
}

void report_no_line_buffer() {
  report_problem("", no_line, "not enough memory for the line buffer",
                 "\nNot enough memory for line buffer!\n");
}

void report_no_file_buffer() {
  report_problem("", no_line, "not enough memory for the file buffer",
                 "\nNot enough memory for file buffer!\n");
}

// A false result from report_quiet_line means the run is not quiet, and the framed text goes to
// the console instead.
void show_usage(const std::string& problem, const std::string& framed) {
  if (!report_quiet_line("", no_line, problem)) {
    bell_message(1, console_out(), framed);
    return;
  }
  // Skips the line feeds that usage_text may begin with, so the usage follows the quiet line
  // directly.
  std::fputs(usage_text + std::strspn(usage_text, "\n"), stderr);
}
