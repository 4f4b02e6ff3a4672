/*
 * Builds a conversion error by hand, hands it to stop_conversion with two real open files, and
 * checks what is left on disk, on the console and in the quiet reports. An unbreakable line keeps
 * the new output and puts it in place, while a failed write throws it away and leaves the earlier
 * file. Both streams must come back null. The console encoding, report file name and quiet stream
 * outlive a single call, so the tests set them around it and put them back.
 */
#include "run/conversion_stop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/output_file.h"
#include "platform/console_charset.h"
#include "support/console_capture.h"
#include "support/run_report.h"
#include "support/scratch_dir.h"

namespace {

// A run's two files in a scratch folder: in.ps open for reading, and
// out.out, which held "earlier\r\n", open as a run opens its output (a new
// file beside it, put in place at the end).
struct run_files {
  scratch_dir dir;
  file_rec input, output;
  run_files() {
    write_file("in.ps", "text");
    write_file("out.out", "earlier\r\n");
    input = file_rec{std::fopen("in.ps", "rb"), "in.ps"};
    output.name = "out.out";
    EXPECT_EQ(open_output(output, ftype_binary), 1);
  }
  // stop_conversion nulls the streams it closes, so the null check prevents a second close of the
  // input. This body runs before dir is destroyed, while the folder still exists.
  ~run_files() {
    if (input.stream) std::fclose(input.stream);
    discard_output(output);
  }
};

// The error gets a pointer into text, so text has to outlive the use of the error. A temporary
// passed inside the stop_conversion call does, since it lives to the end of that full expression.
conversion_error break_of(const std::string& text, std::int64_t in_lines) {
  conversion_error e;
  break_found(e, text.data(), text.size(), in_lines);
  return e;
}

conversion_error write_of(int error) {
  conversion_error e;
  write_failure(e, error);
  return e;
}

// The quiet lines of a quiet run, caught in memory.
struct quiet_lines {
  // data and size come before stream because members are initialised in this order, and
  // open_memstream is given their addresses.
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&data, &size);
  quiet_lines() { set_quiet_reports(stream); }
  // Reports are detached before the stream closes, and the buffer is freed last because fclose may
  // still update it.
  ~quiet_lines() {
    set_quiet_reports(nullptr);
    std::fclose(stream);
    std::free(data);
  }
  std::string text() {
    // data and size are only current after a flush.
    std::fflush(stream);
    return std::string(data, size);
  }
};

}  // namespace

TEST(StopConversion, TheBreakErrorEndsTheOutputWithTheTextAndPutsItInPlace) {
  struct row {
    std::string text;
    std::int64_t lines_before;
    std::string message;
  };
  const std::string solid = std::string(80, '#');
  const row rows[] = {
      {solid, 0,
       "\a\n\nError!\nUnable to break input line number 1 into pieces less than 80 "
       "bytes!\nOffending piece of text is\n" + solid +
           "\nCheck last line of output file for context.\n"},
      // Another window, and bytes the console shows in their visible form.
      {std::string("ab\x1b") + std::string(14, 'c'), 41,
       "\a\n\nError!\nUnable to break input line number 42 into pieces less than 17 "
       "bytes!\nOffending piece of text is\nab^[" + std::string(14, 'c') +
           "\nCheck last line of output file for context.\n"},
  };
  for (const row& r : rows) {
    run_files f;
    std::fputs("done\r\n", f.output.stream);
    console_capture console;
    EXPECT_EQ(stop_conversion(break_of(r.text, r.lines_before), f.input, f.output),
              file_outcome::failed);
    EXPECT_EQ(console.text(), r.message);
    EXPECT_EQ(f.input.stream, nullptr);
    EXPECT_EQ(f.output.stream, nullptr);
    // The file gets the raw bytes, even where the console shows ESC as ^[, and the piece ends in a
    // bare LF.
    EXPECT_EQ(read_file("out.out"), "done\r\n" + r.text + "\n");
    EXPECT_EQ(f.dir.names(), (std::vector<std::string>{"in.ps", "out.out"}));
  }
}

TEST(StopConversion, AFailedWriteShowsTheClosingLineAndLeavesTheEarlierOutput) {
  struct row {
    int error;
    bool utf8;
    std::string closing, reason;
  };
  // Each of the 59 bars takes three bytes in UTF-8 but one in code page 437.
  std::string double_line;
  for (int i = 0; i < 59; ++i) double_line += "\u2550";
  const std::string cp437 = "\n\xC8" + std::string(59, '\xCD') + "\xBC\n";
  const std::string utf8 = "\n\u255A" + double_line + "\u255D\n";
  const row rows[] = {
      {ENOSPC, false, cp437, "Disk full?"},
      {ENOSPC, true, utf8, "Disk full?"},
      {EPIPE, false, cp437, "Its reader has gone"},
      {EIO, false, cp437, std::strerror(EIO)},
  };
  for (const row& r : rows) {
    run_files f;
    std::fputs("records\r\n", f.output.stream);
    set_console_utf8(r.utf8);
    console_capture console;
    EXPECT_EQ(stop_conversion(write_of(r.error), f.input, f.output), file_outcome::failed);
    set_console_utf8(false);
    EXPECT_EQ(console.text(), r.closing + "\a\nError writing to out.out!  " + r.reason + "\n");
    EXPECT_EQ(f.input.stream, nullptr);
    EXPECT_EQ(f.output.stream, nullptr);
    EXPECT_EQ(read_file("out.out"), "earlier\r\n");
    EXPECT_EQ(f.dir.names(), (std::vector<std::string>{"in.ps", "out.out"}));
  }
}

TEST(StopConversion, AQuietRunSaysEachInOneQuietLine) {
  console_capture console;
  quiet_lines quiet;
  set_report_file("in.ps");
  {
    run_files f;
    stop_conversion(break_of(std::string(80, 'x'), 6), f.input, f.output);
    EXPECT_EQ(read_file("out.out"), std::string(80, 'x') + "\n");
  }
  {
    run_files f;
    stop_conversion(write_of(ENOSPC), f.input, f.output);
    EXPECT_EQ(read_file("out.out"), "earlier\r\n");
  }
  set_report_file("");
  EXPECT_EQ(quiet.text(),
            "ruvek: in.ps: line 7: cannot be cut into records of at most 79 characters\n"
            "ruvek: out.out: error writing: Disk full?\n");
  EXPECT_EQ(console.text(), "");
}
