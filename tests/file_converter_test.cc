/*
 * Runs the record conversion over in-memory text on both the fast and the reference path and holds
 * the two to the same expectations: the output, the way the conversion ended, the observer's calls
 * and a silent console. The tests go through convert, which sets up a conversion, reads the first
 * fill and then converts the records, handing the same observer to both steps. What a test checks
 * is copied into a converted before the conversion and its recording go out of scope.
 */
#include "records/file_converter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "run/conversion_setup.h"
#include "support/console_capture.h"

namespace {

// Writes down, in order, what the conversion tells its observer.
struct recording {
  std::vector<std::string> told;
  // The observer carries this as its context pointer, so the recording must stay alive and in
  // place for as long as the conversion may call back.
  conversion_observer observer() { return {this, record_progress, record_reading}; }

  static void record_progress(void* r, const run_counters& n) {
    static_cast<recording*>(r)->told.push_back("row " + std::to_string(n.in_lines) + " " +
                                               std::to_string(n.out_lines) + " " +
                                               std::to_string(n.char_count));
  }
  static void record_reading(void* r, reading_step step) {
    // Indexed by the numeric value of the step, so the order here must follow that of
    // reading_step, and a step added there needs a name here.
    static const char* const names[] = {"first [", "first ]", "top-up [", "top-up ]"};
    static_cast<recording*>(r)->told.push_back(names[static_cast<int>(step)]);
  }
};

struct converted {
  records_end end = records_end::converted;
  std::string output, console;
  std::vector<std::string> told;
  conversion_error error;
  carry_reason carry = carry_reason::none;
};

// Converts input as a run's first file over path; carry_ready as a run
// sets it for a file that may still be carried whole.
converted convert(const std::string& input, conversion_path path, bool carry_ready = false) {
  conversion c;
  EXPECT_EQ(set_up_conversion(c, run_options{}), setup_done);
  const std::string out_path = temp_path("converter_out");
  file_rec in{stream_of(input), "in.ps"};
  file_rec out{std::fopen(out_path.c_str(), "wb"), out_path};
  recording record;
  const conversion_observer observer = record.observer();
  converted r;
  {
    console_capture console;
    start_file(c);
    // Set before the first byte is read, so that the whole file is converted under the choice of
    // the test.
    c.carry_ready = carry_ready;
    read_first_fill(c, in, observer, path);
    r.end = convert_records(c, in, out, observer, path);
    // Taken while the capture is still in place; the end of the block closes it before the files
    // are closed and the results gathered.
    r.console = console.text();
  }
  close_file(in);
  close_file(out);
  // Read only after out is closed, since stdio may hold the last bytes in its buffer until then.
  r.output = read_file(out_path);
  std::remove(out_path.c_str());
  r.told = record.told;
  r.error = c.error;
  r.carry = c.carry;
  return r;
}

std::string lines(int count, const std::string& line) {
  std::string s;
  for (int i = 0; i < count; ++i) s += line;
  return s;
}

constexpr conversion_path both_paths[] = {conversion_path::fastest, conversion_path::reference};

const char* name_of(conversion_path path) {
  return path == conversion_path::fastest ? "fast path" : "reference path";
}

TEST(FileConverter, TellsTheFirstReadAndARowBeforeEvery50thRecordAndShowsNothing) {
  // 120 records of 4 characters give rows at 0, 50 and 100. The third number of a row counts the
  // characters before it: 50 * 4 = 200 and 100 * 4 = 400.
  const std::string input = lines(120, "ab\r\n");
  for (conversion_path path : both_paths) {
    const converted r = convert(input, path);
    EXPECT_EQ(r.end, records_end::converted) << name_of(path);
    EXPECT_EQ(r.told, (std::vector<std::string>{"first [", "first ]", "row 0 0 0",
                                                "row 50 50 200", "row 100 100 400"}))
        << name_of(path);
    // The end of the text ends the last record, empty after the last CR LF.
    EXPECT_TRUE(r.output == input + "\r\n") << name_of(path);
    EXPECT_EQ(r.console, "") << name_of(path);
  }
}

TEST(FileConverter, TellsTheReadOfATopUpWhereTheFirstFillRunsOut) {
  // 41 characters a line: the first fill's 54000 end in line 1318.
  const std::string input = lines(2000, std::string(39, 'a') + "\r\n");
  std::vector<std::string> fast_told;
  for (conversion_path path : both_paths) {
    const converted r = convert(input, path);
    EXPECT_EQ(r.end, records_end::converted) << name_of(path);
    EXPECT_TRUE(r.output == input + "\r\n") << name_of(path);
    std::vector<std::string> reads;
    // The size of told stands for "no top-up found"; the assertion after the loop then fails on
    // top_up + 2 and leaves the test before told is indexed out of range.
    std::size_t top_up = r.told.size();
    for (std::size_t i = 0; i < r.told.size(); ++i) {
      if (r.told[i].rfind("row", 0) == 0) continue;
      reads.push_back(r.told[i]);
      if (r.told[i] == "top-up [" && top_up == r.told.size()) top_up = i;
    }
    EXPECT_EQ(reads, (std::vector<std::string>{"first [", "first ]", "top-up [", "top-up ]"}))
        << name_of(path);
    ASSERT_TRUE(top_up > 0 && top_up + 2 < r.told.size()) << name_of(path);
    // 1317 records take 53997 characters, so the fill runs out 3 characters into the next one. The
    // top-up's two entries must therefore sit between the rows for 1300 (1300 * 41 = 53300) and
    // 1350 (1350 * 41 = 55350).
    EXPECT_EQ(r.told[top_up - 1], "row 1300 1300 53300") << name_of(path);
    EXPECT_EQ(r.told[top_up + 2], "row 1350 1350 55350") << name_of(path);
    // A row before every 50th record, 0 to 2000 (the last before the empty
    // record the end of the text makes), and the reads.
    EXPECT_EQ(r.told.size(), 41u + 4u) << name_of(path);
    EXPECT_EQ(r.told.back(), "row 2000 2000 82000") << name_of(path);
    // both_paths lists the fast path first, so fast_told is filled by the time the reference path
    // is compared with it; the other order would compare with an empty list.
    if (path == conversion_path::fastest) fast_told = r.told;
    else EXPECT_EQ(r.told, fast_told);
  }
}

TEST(FileConverter, EndsAFileToCarryOrStopsAtABreakError) {
  const std::string solid(80, '#');
  struct row {
    const char* name;
    std::string input;
    bool carry_ready;
    records_end end;
    carry_reason carry;
    conversion_error_kind error;
    std::string output;
  };
  // For the same binary bytes carry_ready alone decides between to_carry and converted, and the
  // output is alike. In "a\x01z" the hex escape stops at z, which is no hex digit; a letter from a
  // to f there would become part of the escape.
  const row rows[] = {
      {"binary bytes, may be carried", "a\x01z\r\nb\r\n", true, records_end::to_carry,
       carry_reason::binary_bytes, conversion_ok, "a\x01z\r\nb\r\n\r\n"},
      {"binary bytes, kept as text", "a\x01z\r\nb\r\n", false, records_end::converted,
       carry_reason::none, conversion_ok, "a\x01z\r\nb\r\n\r\n"},
      {"a break error in text stays one", "ok\r\n" + solid + "\r\n", true,
       records_end::stopped, carry_reason::none, conversion_break, "ok\r\n"},
      {"a break error after binary bytes", "a\x01z\r\n" + solid + "\r\n", true,
       records_end::to_carry, carry_reason::binary_break, conversion_break, "a\x01z\r\n"},
      {"a break error after binary bytes, kept as text", "a\x01z\r\n" + solid + "\r\n",
       false, records_end::stopped, carry_reason::none, conversion_break, "a\x01z\r\n"},
  };
  for (const row& r : rows) {
    for (conversion_path path : both_paths) {
      SCOPED_TRACE(std::string(r.name) + ", " + name_of(path));
      const converted got = convert(r.input, path, r.carry_ready);
      EXPECT_EQ(got.end, r.end);
      EXPECT_EQ(got.carry, r.carry);
      EXPECT_EQ(got.error.kind, r.error);
      // Every record before the end written out, and nothing shown.
      EXPECT_EQ(got.output, r.output);
      EXPECT_EQ(got.console, "");
      if (r.error == conversion_break) {
        // The window spans the whole run of 80 without its CR LF. in_lines is 1 in these rows
        // because just one record, text or binary, was finished before it.
        EXPECT_EQ(std::string(got.error.text, got.error.window), solid);
        EXPECT_EQ(got.error.in_lines, 1);
      }
    }
  }
}

}  // namespace
