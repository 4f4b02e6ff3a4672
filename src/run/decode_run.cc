#include "run/decode_run.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "encode/file_decoder.h"
#include "encode/ps_lines.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "files/same_file.h"
#include "platform/box_text.h"
#include "platform/console_out.h"
#include "platform/pipe_size.h"
#include "run/conversion_stop.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

constexpr std::size_t block_size = 256 * 1024;

// The file decoded, a block at a time, cut into records at each LF.
struct decode_state {
  file_decoder d;
  run_counters counts;
  std::string partial;  // a record that goes on in the next block
  std::int64_t written = 0;
};

// A failure after the file box: the closing line, the report, both files
// closed and the output's new file removed.
template <class Report>
int stop(file_rec& input, file_rec& output, Report report) {
  std::fputs(closing_line().c_str(), console_out());
  report();
  if (input.stream != stdin) close_file(input);
  discard_output(output);
  return 1;
}

int refused(file_rec& input, file_rec& output, const std::string& fault) {
  return stop(input, output, [&] {
    report_problem(input.name, no_line, "cannot decode: " + fault,
                   "\nCannot decode " + visible_text(input.name) + ": " + fault + ".\n");
  });
}

// Takes one record (lf: an LF ended it) and counts it with its characters.
int take_record(decode_state& s, const char* text, std::size_t n, bool lf,
                file_rec& output) {
  if (s.counts.in_lines % 50 == 0) progress_line(s.counts, true);
  const int ok = decoder_record(s.d, text, n, [&](const unsigned char* b, std::size_t m) {
    if (std::fwrite(b, 1, m, output.stream) != m) write_failed(output, errno);
    s.counts.out_lines += line_feeds(b, m);
  });
  ++s.counts.in_lines;
  s.counts.char_count += static_cast<std::int64_t>(n + lf);
  return ok;
}

int open_files(const command_line& line, file_rec& input, file_rec& output) {
  if (line.names[0] == pipe_name) {
    input.name = pipe_name;
    input.stream = stdin;
  } else {
    input.name = line.names[0];
    if (!openfile(input, ftype_binary, mode_read)) return 0;
  }
  if (line.names[1] == pipe_name) {
    if (!output_stream_allowed(stdout, input)) {
      if (input.stream != stdin) close_file(input);
      return 0;
    }
    output.name = pipe_name;
    output.stream = stdout;
    return 1;
  }
  output.name = line.names[1];
  if (!output_allowed(output.name, input, nullptr) ||
      !open_output(output, ftype_binary)) {
    if (input.stream != stdin) close_file(input);
    return 0;
  }
  return 1;
}

}  // namespace

int decode_run(const command_line& line) {
  file_rec input, output;
  if (!open_files(line, input, output)) return 1;
  auto s = std::make_unique<decode_state>();
  std::unique_ptr<char[]> block(new (std::nothrow) char[block_size]);
  file_box(input.name, output.name, s->counts);
  if (!block)
    return stop(input, output, [] {
      report_no_file_buffer();
    });
  widen_pipe(input.stream);
  widen_pipe(output.stream);
  for (;;) {
    const std::size_t n = std::fread(block.get(), 1, block_size, input.stream);
    if (std::ferror(input.stream))
      return stop(input, output, [&] { report_read_error(input.name); });
    const char* at = block.get();
    const char* const end = at + n;
    while (at < end) {
      const char* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));
      if (!lf) {
        s->partial.append(at, end);
        break;
      }
      int ok;
      if (!s->partial.empty()) {
        s->partial.append(at, lf);
        ok = take_record(*s, s->partial.data(), s->partial.size(), true, output);
        s->partial.clear();
      } else {
        ok = take_record(*s, at, static_cast<std::size_t>(lf - at), true, output);
      }
      if (!ok)
        return refused(input, output, s->d.fault);
      at = lf + 1;
    }
    if (n < block_size) break;
  }
  // The last record, without an LF after it.
  if (!s->partial.empty() &&
      !take_record(*s, s->partial.data(), s->partial.size(), false, output))
    return refused(input, output, s->d.fault);
  if (!decoder_finish(s->d))
    return refused(input, output, s->d.fault);
  ++s->counts.out_lines;  // the end of the bytes, as a line
  if (std::fflush(output.stream) != 0) write_failed(output, errno);
  progress_line(s->counts, false);
  std::fputs(closing_line().c_str(), console_out());
  if (input.stream != stdin) close_file(input);
  if (!commit_output(output)) write_failed(output, errno);
  if (s->counts.char_count > 100000) bell_message(1, console_out(), "\n\nDone\n");
  return 0;
}
