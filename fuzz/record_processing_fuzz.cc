// Fuzz target: any bytes through the comment stripping and the record
// breaker, in the run's own loop or in fills of any size, with a record
// window of any width. Every record holds at most window - 1 characters
// (79 by default) and ends in CR LF, every input character is counted
// once, fills of any size give the run's output, and where the earlier
// reading still describes the text, output and counts agree with it, the
// break error included.
//
// Input: the first byte is the fill size (0: the run's loop with its fills
// of 54000 characters), the second the window (0: the default 80, else 2 to
// 256 as 1 to 255 give), the rest is the text to convert.
// The fast path runs in the form the input's length picks (fast_form.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <iterator>

#include "fuzz_check.h"
#include "platform/console_out.h"
#include "common/fast_form.h"
#include "reference/file_buffer.h"
#include "reference/record_breaker.h"
#include "run/conversion_setup.h"
#include "run/conversion_stop.h"
#include "run/convert_file.h"
#include "run/display.h"
#include "support/file_rec.h"
#include "support/reference_conversion.h"
#include "support/visible_text.h"

const char fuzz_target_name[] = "record processing";

namespace {

conversion c;
file_rec input, output;

// The run's loop over fills of maximum characters, checking the line
// buffer's bound at every step and that every record takes input. Returns
// whether it converted to the end (else it met the break error, which the
// run's stop_conversion ends).
bool convert_in_fills(std::uint32_t maximum, std::size_t input_size) {
  fill_file_buff(input.stream, ftype_binary, maximum, c.file, c.end_of_text,
                 c.comment_count, c.fill);
  c.counts.char_count += c.comment_count;
  for (;;) {
    if (c.line.length < c.line.window) {
      refill_line_buff(input.stream, ftype_binary, c.file, maximum,
                       c.line.window - c.line.length, c.line, nullptr, c.end_of_text,
                       c.comment_count, c.fill);
      c.counts.char_count += c.comment_count;
    }
    require(c.line.length <= 2 * c.line.window, "line buffer past two windows");
    require(c.file.cursor <= c.file.length && c.file.length <= maximum,
            "file cursor or fill outside the file buffer");
    if (!emit_record(c.line, output, c.counts, c.end_of_text,
                     lookahead{&c.file, input.stream, &c.fill}, c.error)) {
      require(c.error.kind == conversion_break, "a failed write on memory");
      stop_conversion(c.error, input, output);
      return false;
    }
    require(static_cast<std::size_t>(c.counts.out_lines) <= input_size + 1,
            "more records than input characters: the loop does not end");
    if (c.end_of_text && fill_input_ended(input.stream, c.fill)) break;
  }
  std::fclose(input.stream);
  std::fclose(output.stream);
  return true;
}

// Records of at most window - 1 characters, each ended by CR LF and holding
// no CR; after a break error a last piece of a window and a bare LF.
void check_records(const std::string& out, bool broken, std::size_t window) {
  std::size_t end = out.size();
  if (broken) {
    require(out.size() >= window + 1 && out.back() == '\n', "no offending text at the end");
    end -= window + 1;
  }
  std::size_t start = 0;
  while (start < end) {
    std::size_t cr = out.find('\r', start);
    require(cr != std::string::npos && cr + 1 < out.size() && out[cr + 1] == '\n',
            "a record without CR LF");
    require(cr - start <= window - 1, "a record longer than the window allows");
    start = cr + 2;
  }
  require(start == end, "records run into the offending text");
}

// For the report of a failing input: where the output leaves the reference.
void show_difference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  auto escaped = [&](const std::string& s) {
    std::string e;
    for (std::size_t i = from; i < s.size() && i < at + 40; ++i) {
      char hex[8];
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c < 0x7f && c != '\\') e += static_cast<char>(c);
      else { std::snprintf(hex, sizeof hex, "\\x%02x", c); e += hex; }
    }
    return e;
  };
  std::fprintf(stderr, "output differs at byte %zu of %zu (reference %zu)\n got: %s\nwant: %s\n",
               at, got.size(), want.size(), escaped(got).c_str(), escaped(want).c_str());
}

// One conversion of text, in the run's loop (maximum 0) or in fills of
// maximum characters.
struct run_outcome {
  std::string out, shown;
  bool broken = false;  // ended by the break error
  run_counters counts;
};

run_outcome convert_text(const std::string& text, std::uint32_t maximum,
                         std::size_t window) {
  char* console_data = nullptr;
  std::size_t console_size = 0;
  std::FILE* console = open_memstream(&console_data, &console_size);
  set_console_out(console);
  char* out_data = nullptr;
  std::size_t out_size = 0;
  input = file_rec{fmemopen(const_cast<char*>(text.data()), text.size(), "rb"), "in.ps"};
  output = file_rec{open_memstream(&out_data, &out_size), "in.out"};
  require(input.stream && output.stream && console, "no stream");
  // The buffers are taken once and kept, as a directory run keeps them
  // from file to file: taking and clearing megabytes for each input of a
  // few hundred bytes was nearly all the target's time.
  c.counts = run_counters{};
  c.fill = fill_state{};
  c.comment_count = 0;
  run_options options;
  options.record_length = static_cast<int>(window) - 1;
  require(set_up_conversion(c, options) == setup_done, "no memory for the buffers");
  start_file(c);

  run_outcome r;
  if (maximum == 0) {
    read_first_fill(c, input, console_display());
    if (convert_file(c, input, output) != file_outcome::converted) {
      require(c.error.kind == conversion_break, "a read error or a failed write on memory");
      r.broken = true;
    }
  } else {
    r.broken = !convert_in_fills(maximum, text.size());
  }
  set_console_out(nullptr);
  std::fclose(console);
  r.shown.assign(console_data, console_size);
  r.out.assign(out_data, out_size);
  r.counts = c.counts;
  std::free(console_data);
  std::free(out_data);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return -1;
  const std::uint32_t maximum = data[0];
  const std::size_t window = data[1] == 0 ? default_window : std::size_t{data[1]} + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  // Each form of the fast path in turn, by the input's length (a form the
  // processor lacks gives the fastest it runs).
  set_fast_form(every_fast_form[size % std::size(every_fast_form)]);
  const run_outcome got = convert_text(text, maximum, window);
  check_records(got.out, got.broken, window);
  if (!got.broken)
    require(got.counts.char_count == static_cast<std::int64_t>(text.size()),
            "char_count is not the input's size");
  if (maximum != 0) {
    const run_outcome whole = convert_text(text, 0, window);
    require(whole.broken == got.broken && whole.out == got.out,
            "fills of another size convert differently");
  }
  if (!old_rules_hold(text, window)) return 0;

  const reference_result want = reference_conversion(text, window);
  require(got.broken == want.broken, got.broken ? "broke text the rules can cut"
                                                : "cut text the rules cannot");
  if (got.out != want.output) show_difference(got.out, want.output);
  require(got.out == want.output, "output differs from the reference reading");
  if (got.broken) {
    const std::string tail =
        "\a\n\nError!\nUnable to break input line number " +
        std::to_string(want.break_line + 1) +  // counted from 1
        " into pieces less than " + std::to_string(window) +
        " bytes!\nOffending piece of text is\n" +
        visible_text(want.offending) + "\nCheck last line of output file for context.\n";
    require(got.shown.size() >= tail.size() &&
                got.shown.compare(got.shown.size() - tail.size(), tail.size(), tail) == 0,
            "break error message");
  } else {
    require(got.counts.out_lines == want.out_lines, "out_lines");
    require(got.counts.in_lines == want.in_lines, "in_lines");
  }
  return 0;
}
