#include "run/decode_run.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "encode/file_decoder.h"
#include "encode/ps_lines.h"
#include "files/dir_file.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "files/same_file.h"
#include "platform/box_text.h"
#include "platform/console_out.h"
#include "platform/pipe_size.h"
#include "run/conversion_stop.h"
#include "help/help_texts.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

constexpr std::size_t block_size = 256 * 1024;

// The file decoded, a block at a time, each block's text handed to the
// decoder in the pieces its LFs cut it into: no record is held whole.
struct decode_state {
  file_decoder d;
  run_counters counts;
  bool in_record = false;  // a piece of the record has been taken
  int write_error = 0;     // a write of the bytes failed: its errno
};

// What a pass over the input gives: the bytes decoded, the rows shown.
enum class decode_pass { checked, refused, read_failed, write_failed };

// A failure after the file box: the closing line, the report, the file
// abandoned (standard input left open), and the run's status.
template <class Report>
int stop(file_rec& input, file_rec& output, Report report) {
  std::fputs(closing_line().c_str(), console_out());
  report();
  if (input.stream == stdin) input.stream = nullptr;
  abandon_file(input, output);
  return 1;
}

// A failed write: its report has a closing line of its own.
int write_stop(file_rec& input, file_rec& output, int error) {
  report_write_failure(output, error);
  if (input.stream == stdin) input.stream = nullptr;
  abandon_file(input, output);
  return 1;
}

int refused(file_rec& input, file_rec& output, const std::string& fault) {
  return stop(input, output, [&] {
    report_problem(input.name, no_line, "cannot decode: " + fault,
                   "\nCannot decode " + visible_text(input.name) + ": " + fault + ".\n");
  });
}

// Reads the input to its end through the decoder, handing the bytes to
// sink; shows the progress rows when rows is set.
template <class Sink>
decode_pass decode_input(file_rec& input, char* block, decode_state& s, bool rows,
                         Sink sink) {
  auto piece = [&](const char* text, std::size_t n) {
    if (!s.in_record && rows && s.counts.in_lines % 50 == 0) progress_line(s.counts, true);
    s.in_record = true;
    s.counts.char_count += static_cast<std::int64_t>(n);
    return decoder_piece(s.d, text, n, sink);
  };
  auto record_end = [&] {
    ++s.counts.in_lines;
    ++s.counts.char_count;  // its LF
    s.in_record = false;
    return decoder_end_record(s.d);
  };
  for (;;) {
    const std::size_t n = std::fread(block, 1, block_size, input.stream);
    if (std::ferror(input.stream)) return decode_pass::read_failed;
    const char* at = block;
    const char* const end = at + n;
    while (at < end) {
      const char* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));
      if (!piece(at, static_cast<std::size_t>((lf ? lf : end) - at))) return decode_pass::refused;
      if (s.write_error) return decode_pass::write_failed;
      if (!lf) break;
      if (!record_end()) return decode_pass::refused;
      at = lf + 1;
    }
    if (n < block_size) break;
  }
  // The last record, without an LF after it.
  if (s.in_record) {
    ++s.counts.in_lines;
    s.in_record = false;
  }
  return decoder_finish(s.d) ? decode_pass::checked : decode_pass::refused;
}

// A directory list is no encoded file: --decode takes one file and its
// output, as with --each it refuses a run over several (a usage error). Read
// by the run's own test of a list, on a regular file, which it rewinds; a
// list from a pipe is refused as the encoded file it is not. Returns 0 for
// an encoded file to decode; else the run's status, the input closed.
int refuse_a_list(file_rec& input) {
  struct stat st;
  if (input.stream == stdin || fstat(fileno(input.stream), &st) != 0 || !S_ISREG(st.st_mode))
    return 0;
  file_rec directory;
  int dir_mode = 0;
  std::string ahead;
  if (!detect_dir_file(input, directory, dir_mode, ahead)) return 1;
  if (!dir_mode) return 0;
  close_file(input);
  const std::string refused =
      "--decode cannot be given a directory list: it takes one encoded file and its output";
  show_usage(refused, "\n" + refused + "\n" + usage_text);
  return 2;
}

int open_input(const command_line& line, file_rec& input) {
  if (line.names[0] == pipe_name) {
    input.name = pipe_name;
    input.stream = stdin;
    return 1;
  }
  input.name = line.names[0];
  return openfile(input, ftype_binary, mode_read);
}

// Whether the output is a file that must be written in place, where a
// fault found halfway would leave it partly written: the whole input is
// then checked first.
bool checked_first(const command_line& line) {
  return line.names[1] != pipe_name && output_written_in_place(line.names[1]);
}

int open_output_of(const command_line& line, file_rec& input, file_rec& output) {
  if (line.names[1] == pipe_name) {
    if (!output_stream_allowed(stdout, input)) return 0;
    output.name = pipe_name;
    output.stream = stdout;
    return 1;
  }
  output.name = line.names[1];
  return output_allowed(output.name, input, nullptr) && open_output(output, ftype_binary);
}

// The first pass of a decoding into a file written in place: the input
// decoded to nowhere, checked, and read again from its start. Returns 1
// to go on; else the run's status, the refusal shown.
int check_before_writing(file_rec& input, file_rec& output, char* block) {
  if (std::fseek(input.stream, 0, SEEK_SET) != 0)
    return refused(input, output,
                   visible_text(output.name) +
                       " can only be written in place (its folder takes no new "
                       "file), and the input cannot be read twice to check it first");
  auto s = std::make_unique<decode_state>();
  const decode_pass pass =
      decode_input(input, block, *s, false, [](const unsigned char*, std::size_t) {});
  if (pass == decode_pass::read_failed)
    return stop(input, output, [&] { report_read_error(input.name); });
  if (pass == decode_pass::refused) return refused(input, output, s->d.fault);
  std::clearerr(input.stream);
  if (std::fseek(input.stream, 0, SEEK_SET) != 0)
    return stop(input, output, [&] { report_read_error(input.name); });
  return 0;
}

// After the closing line of a file that carries no check (encoded before
// files carried one).
void note_unchecked(const file_rec& input) {
  report_warning(input.name,
                 "carries no check of its data (an earlier encoding): its bytes "
                 "could not be checked",
                 "Note: " + visible_text(input.name) +
                     " carries no check of its data (an earlier encoding): its "
                     "bytes could not be checked.\n");
}

}  // namespace

int decode_run(const command_line& line) {
  file_rec input, output;
  if (!open_input(line, input)) return 1;
  if (const int status = refuse_a_list(input)) return status;
  const bool check_first = checked_first(line);
  if (check_first) {
    // Its name as the box shows it; the file is opened after the check.
    output.name = line.names[1];
    if (!output_allowed(output.name, input, nullptr)) {
      if (input.stream != stdin) close_file(input);
      return 1;
    }
  } else if (!open_output_of(line, input, output)) {
    if (input.stream != stdin) close_file(input);
    return 1;
  }
  auto s = std::make_unique<decode_state>();
  std::unique_ptr<char[]> block(new (std::nothrow) char[block_size]);
  file_box(input.name, output.name, s->counts);
  if (!block)
    return stop(input, output, [] {
      report_no_file_buffer();
    });
  widen_pipe(input.stream);
  if (check_first) {
    if (const int status = check_before_writing(input, output, block.get())) return status;
    if (!open_output(output, ftype_binary)) {
      close_file(input);
      return 1;
    }
  }
  widen_pipe(output.stream);
  const decode_pass pass =
      decode_input(input, block.get(), *s, true, [&](const unsigned char* b, std::size_t m) {
        if (s->write_error) return;
        if (std::fwrite(b, 1, m, output.stream) != m) s->write_error = errno;
        s->counts.out_lines += line_feeds(b, m);
      });
  if (pass == decode_pass::write_failed) return write_stop(input, output, s->write_error);
  if (pass == decode_pass::read_failed)
    return stop(input, output, [&] { report_read_error(input.name); });
  if (pass == decode_pass::refused) return refused(input, output, s->d.fault);
  ++s->counts.out_lines;  // the end of the bytes, as a line
  if (std::fflush(output.stream) != 0) return write_stop(input, output, errno);
  progress_line(s->counts, false);
  std::fputs(closing_line().c_str(), console_out());
  if (s->d.check == decode_check::none_found) note_unchecked(input);
  if (input.stream != stdin) close_file(input);
  if (!commit_output(output)) {
    // The input is closed: only the failure is left to report.
    report_write_failure(output, errno);
    return 1;
  }
  if (s->counts.char_count > 100000) bell_message(1, console_out(), "\n\nDone\n");
  return 0;
}
