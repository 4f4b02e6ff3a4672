#include "run/encode_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "encode/file_encoder.h"
#include "encode/flate_threads.h"
#include "encode/ps_lines.h"
#include "files/input_start.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "platform/box_text.h"
#include "platform/console_out.h"
#include "platform/write_back.h"
#include "common/output_writer.h"
#include "run/conversion_stop.h"
#include "run/display.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

// Input is read and encoded in blocks of this size; the first block holds
// the header that is looked for.
constexpr std::size_t block_size = 128 * 1024;
constexpr std::size_t header_look = 64 * 1024;

// Reads up to n bytes: what was read ahead first, then the stream, until n
// or the end. A read error shows in the stream's error indicator.
std::size_t read_block(encode_input& in, unsigned char* to, std::size_t n) {
  std::size_t got = 0;
  if (in.ahead && in.ahead_used < in.ahead->size()) {
    got = std::min(n, in.ahead->size() - in.ahead_used);
    std::memcpy(to, in.ahead->data() + in.ahead_used, got);
    in.ahead_used += got;
  }
  // An input that has ended is not read again (a terminal after Ctrl-D).
  while (got < n && !std::feof(in.file->stream)) {
    const std::size_t r = std::fread(to + got, 1, n - got, in.file->stream);
    if (r == 0) break;
    got += r;
  }
  return got;
}

// The records are made in the writer's buffers, each handed over to its
// thread once it holds hand_over_size: the writes overlap the encoding.
constexpr std::size_t out_buffer_size = 512 * 1024;
constexpr std::size_t hand_over_size = 256 * 1024;

// Hands the records made over to be written (all of them when last), and
// writes the progress row for each 50 of them. next_row: the count of
// records that the next row comes after. False when a write failed, its
// errno in error.
bool write_records(file_encoder& e, output_writer& w, file_rec& output,
                   run_counters& counts, std::int64_t& next_row, bool last,
                   int& error) {
  record_text_buffer& t = e.text;
  if (t.data != w.current) {
    // The encoder outgrew the buffer lent to it: its own is written here.
    if (!writer_drain(w)) {
      error = w.error;
      return false;
    }
    if (std::fwrite(t.data, 1, t.size, output.stream) != t.size ||
        (output.write_back && !begin_write_back(output.stream, t.size))) {
      error = errno;
      return false;
    }
    t.lend(w.current, out_buffer_size);
  } else if (t.size >= hand_over_size || (last && t.size > 0)) {
    if (!writer_hand_over(w, output.stream, t.size, output.write_back)) {
      error = w.error;
      return false;
    }
    t.lend(w.current, out_buffer_size);
  }
  const std::int64_t records = encoder_records(e);
  for (; next_row < records; next_row += 50) {
    counts.out_lines = next_row;
    progress_line(counts, true);
  }
  counts.out_lines = records;
  return true;
}

// After the closing line of a file that --encode auto carries whole: why.
void note_carried(const file_rec& input, carry_reason why) {
  if (why == carry_reason::none) return;
  const std::string text = std::string("holds ") + carry_reason_text(why) +
                           ": carried whole as ASCII85 data";
  if (!report_quiet_line(input.name, no_line, "note: " + text))
    std::fprintf(console_out(), "Note: %s %s.\n", visible_text(input.name).c_str(),
                 text.c_str());
}

}  // namespace

int encode_file(const run_options& options, encode_input in, file_rec& output,
                run_counters& counts, bool empty_refused, carry_reason why) {
  file_rec& input = *in.file;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[block_size]);
  std::unique_ptr<char[]> out_storage(
      new (std::nothrow) char[writer_buffers * out_buffer_size]);
  if (!block || !out_storage) {
    report_no_file_buffer();
    close_file(input);
    discard_output(output);
    return 0;
  }
  output_writer w;
  writer_start(w, out_storage.get(), out_buffer_size);
  file_encoder e;
  e.flate_threads = flate_threads(options);
  e.text.lend(w.current, out_buffer_size);
  // A failure: reported after the closing line (when the rows were shown),
  // the input closed and the output's new file removed; nothing handed over
  // may still be being written when the output goes.
  auto stop = [&](bool after_rows, auto report) {
    writer_drain(w);
    if (after_rows) std::fputs(closing_line().c_str(), console_out());
    report();
    close_file(input);
    discard_output(output);
    return 0;
  };
  auto read_error = [&] { return stop(true, [&] { report_input_read_error(input); }); };
  // A failed write: its report has a closing line of its own.
  int write_error = 0;
  auto write_stop = [&](int error) {
    return stop(false, [&] { report_write_failure(output, error); });
  };
  auto no_memory = [&](bool after_rows) { return stop(after_rows, report_no_file_buffer); };

  show_first_reading_notice();
  std::size_t n = read_block(in, block.get(), header_look);
  clear_first_reading_notice();
  if (std::ferror(input.stream))
    return read_error();
  if (n == 0 && empty_refused)
    return stop(false, [&] {
      report_empty_input(input.name);
    });
  progress_line(counts, true);
  bool whole = n < header_look;
  std::int64_t next_row = 50;
  if (!encoder_start(e, options.encode, static_cast<std::size_t>(options.record_length),
                     block.get(), n, whole))
    return no_memory(true);
  counts.in_lines += line_feeds(block.get(), n);
  counts.char_count += static_cast<std::int64_t>(n);
  if (!write_records(e, w, output, counts, next_row, false, write_error))
    return write_stop(write_error);
  while (!whole) {
    n = read_block(in, block.get(), block_size);
    if (std::ferror(input.stream))
      return read_error();
    whole = n < block_size;
    if (!encoder_put(e, block.get(), n))
      return no_memory(true);
    counts.in_lines += line_feeds(block.get(), n);
    counts.char_count += static_cast<std::int64_t>(n);
    if (!write_records(e, w, output, counts, next_row, false, write_error))
      return write_stop(write_error);
  }
  if (!encoder_finish(e))
    return no_memory(true);
  ++counts.in_lines;  // the end of the text, as a conversion counts it
  if (!write_records(e, w, output, counts, next_row, true, write_error))
    return write_stop(write_error);

  if (!writer_drain(w)) return write_stop(w.error);
  if (std::fflush(output.stream) != 0) return write_stop(errno);
  progress_line(counts, false);
  std::fputs(closing_line().c_str(), console_out());
  note_carried(input, why);
  // A DOS EPS file's preview did not come into the section.
  report_input_start(input);
  close_file(input);
  if (!commit_output(output)) {
    // The input is closed: only the failure is left to report.
    report_write_failure(output, errno);
    return 0;
  }
  return 1;
}
