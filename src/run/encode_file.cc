#include "run/encode_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "encode/file_encoder.h"
#include "files/output_file.h"
#include "platform/console_out.h"
#include "platform/write_back.h"
#include "records/record_breaker.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "platform/box_text.h"
#include "support/visible_text.h"

namespace {

// Input is read and encoded in blocks of this size; the first block holds
// the header that is looked for.
constexpr std::size_t block_size = 256 * 1024;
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
  while (got < n) {
    const std::size_t r = std::fread(to + got, 1, n - got, in.file->stream);
    if (r == 0) break;
    got += r;
  }
  return got;
}

std::int64_t line_ends(const unsigned char* p, std::size_t n) {
  std::int64_t lines = 0;
  const unsigned char* end = p + n;
  while ((p = static_cast<const unsigned char*>(std::memchr(p, '\n', end - p)))) {
    ++lines;
    ++p;
  }
  return lines;
}

void close_input(file_rec& input) {
  std::fclose(input.stream);
  input.stream = nullptr;
}

int fail(const std::string& message, bool after_rows, file_rec& input,
         file_rec& output) {
  if (after_rows) std::fputs(closing_line().c_str(), console_out());
  bell_message(1, console_out(), message);
  close_input(input);
  discard_output(output);
  return 0;
}

// Writes the records made, and the progress row for each 50 of them.
// next_row: the count of records that the next row comes after.
void write_records(file_encoder& e, file_rec& output, run_counters& counts,
                   std::int64_t& next_row) {
  record_text_buffer& t = e.text;
  if (t.size && std::fwrite(t.data.get(), 1, t.size, output.stream) != t.size)
    write_failed(output);
  if (t.size && output.write_back && !begin_write_back(output.stream, t.size))
    write_failed(output);
  t.size = 0;
  const std::int64_t records = encoder_records(e);
  for (; next_row < records; next_row += 50) {
    counts.out_lines = next_row;
    progress_line(counts, true);
  }
  counts.out_lines = records;
}

}  // namespace

int encode_file(const run_options& options, encode_input in, file_rec& output,
                run_counters& counts, bool empty_refused) {
  file_rec& input = *in.file;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[block_size]);
  file_encoder e;
  if (!block)
    return fail("\nNot enough memory for file buffer!\n", false, input, output);

  std::FILE* console = console_out();
  std::fputs("\r% % % % % reading input file % % % % %"
             "                   \r", console);
  std::size_t n = read_block(in, block.get(), header_look);
  std::fputs("\r                                       ", console);
  if (std::ferror(input.stream))
    return fail("\nError reading from " + visible_text(input.name) + "!\n",
                true, input, output);
  if (n == 0 && empty_refused)
    return fail("\nfill_file_buff:  input file " + visible_text(input.name) +
                    " is empty!\n",
                false, input, output);
  progress_line(counts, true);
  bool whole = n < header_look;
  std::int64_t next_row = 50;
  if (!encoder_start(e, options.encode, static_cast<std::size_t>(options.record_length),
                     block.get(), n, whole))
    return fail("\nNot enough memory for file buffer!\n", true, input, output);
  counts.in_lines += line_ends(block.get(), n);
  counts.char_count += static_cast<std::int64_t>(n);
  write_records(e, output, counts, next_row);
  while (!whole) {
    n = read_block(in, block.get(), block_size);
    if (std::ferror(input.stream))
      return fail("\nError reading from " + visible_text(input.name) + "!\n",
                  true, input, output);
    whole = n < block_size;
    if (!encoder_put(e, block.get(), n))
      return fail("\nNot enough memory for file buffer!\n", true, input, output);
    counts.in_lines += line_ends(block.get(), n);
    counts.char_count += static_cast<std::int64_t>(n);
    write_records(e, output, counts, next_row);
  }
  if (!encoder_finish(e))
    return fail("\nNot enough memory for file buffer!\n", true, input, output);
  ++counts.in_lines;  // the end of the text, as a conversion counts it
  write_records(e, output, counts, next_row);

  if (std::fflush(output.stream) != 0) write_failed(output);
  progress_line(counts, false);
  std::fputs(closing_line().c_str(), console);
  close_input(input);
  if (!commit_output(output)) write_failed(output);
  return 1;
}
