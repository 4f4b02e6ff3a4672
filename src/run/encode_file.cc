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

// One file's encoding under way: the writer of its records, the encoder,
// the counts shown and the rows drawn so far.
struct encoding {
  file_rec& input;
  file_rec& output;
  run_counters& counts;
  output_writer w;
  file_encoder e;
  std::int64_t next_row = 50;
  int write_error = 0;
};

// What ended an encoding early.
enum class encode_fault { none, read, memory, write };

// The input's bytes in, n at a time: counted as a conversion counts them,
// and the records made so far handed over.
encode_fault count_and_write(encoding& s, const unsigned char* block, std::size_t n,
                             bool last) {
  s.counts.in_lines += line_feeds(block, n);
  s.counts.char_count += static_cast<std::int64_t>(n);
  if (!write_records(s.e, s.w, s.output, s.counts, s.next_row, last, s.write_error))
    return encode_fault::write;
  return encode_fault::none;
}

// Encodes the input from its first block (n bytes, whole when the input
// ended within it) to the end of its records.
encode_fault encode_blocks(encoding& s, const run_options& options, encode_input& in,
                           unsigned char* block, std::size_t n) {
  bool whole = n < header_look;
  if (!encoder_start(s.e, options.encode, static_cast<std::size_t>(options.record_length),
                     block, n, whole))
    return encode_fault::memory;
  if (const encode_fault f = count_and_write(s, block, n, false); f != encode_fault::none)
    return f;
  while (!whole) {
    n = read_block(in, block, block_size);
    if (std::ferror(s.input.stream)) return encode_fault::read;
    whole = n < block_size;
    if (!encoder_put(s.e, block, n)) return encode_fault::memory;
    if (const encode_fault f = count_and_write(s, block, n, false); f != encode_fault::none)
      return f;
  }
  if (!encoder_finish(s.e)) return encode_fault::memory;
  ++s.counts.in_lines;  // the end of the text, as a conversion counts it
  return count_and_write(s, block, 0, true);
}

// A failure: reported after the closing line (when the rows were shown),
// the input closed and the output's new file removed; nothing handed over
// may still be being written when the output goes.
template <class Report>
file_outcome give_up(encoding& s, bool after_rows, Report report) {
  writer_drain(s.w);
  if (after_rows) std::fputs(closing_line().c_str(), console_out());
  report();
  return abandon_file(s.input, s.output);
}

// A failed write: its report has a closing line of its own.
file_outcome write_stop(encoding& s, int error) {
  return give_up(s, false, [&] { report_write_failure(s.output, error); });
}

file_outcome fault_end(encoding& s, encode_fault fault) {
  if (fault == encode_fault::write) return write_stop(s, s.write_error);
  if (fault == encode_fault::memory) return give_up(s, true, report_no_file_buffer);
  return give_up(s, true, [&] { report_input_read_error(s.input); });
}

// Every record written: the final row, the closing line and its notes, and
// the output put in place.
file_outcome finish_encoding(encoding& s, carry_reason why) {
  if (!writer_drain(s.w)) return write_stop(s, s.w.error);
  if (std::fflush(s.output.stream) != 0) return write_stop(s, errno);
  progress_line(s.counts, false);
  std::fputs(closing_line().c_str(), console_out());
  note_carried(s.input, why);
  // A DOS EPS file's preview did not come into the section.
  report_input_start(s.input);
  close_file(s.input);
  if (!commit_output(s.output)) {
    // The input is closed: only the failure is left to report.
    report_write_failure(s.output, errno);
    return file_outcome::failed;
  }
  return file_outcome::converted;
}

}  // namespace

file_outcome encode_file(const run_options& options, encode_input in, file_rec& output,
                         run_counters& counts, bool empty_refused, carry_reason why) {
  file_rec& input = *in.file;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[block_size]);
  std::unique_ptr<char[]> out_storage(
      new (std::nothrow) char[writer_buffers * out_buffer_size]);
  if (!block || !out_storage) {
    report_no_file_buffer();
    return abandon_file(input, output);
  }
  encoding s{input, output, counts, {}, {}};
  writer_start(s.w, out_storage.get(), out_buffer_size);
  s.e.flate_threads = flate_threads(options);
  s.e.text.lend(s.w.current, out_buffer_size);

  show_first_reading_notice();
  const std::size_t n = read_block(in, block.get(), header_look);
  clear_first_reading_notice();
  if (std::ferror(input.stream)) return fault_end(s, encode_fault::read);
  if (n == 0 && empty_refused)
    return give_up(s, false, [&] { report_empty_input(input.name); });
  progress_line(counts, true);
  const encode_fault fault = encode_blocks(s, options, in, block.get(), n);
  if (fault != encode_fault::none) return fault_end(s, fault);
  return finish_encoding(s, why);
}
