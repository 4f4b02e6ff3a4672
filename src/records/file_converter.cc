#include "records/file_converter.h"

#include <cerrno>
#include <cstdio>

#include "reference/record_breaker.h"

namespace {

// A top-up's reads, handed on to the observer.
void top_up_begins(const void* observer) {
  const auto& o = *static_cast<const conversion_observer*>(observer);
  o.reading(o.context, reading_step::top_up_begins);
}
void top_up_ends(const void* observer) {
  const auto& o = *static_cast<const conversion_observer*>(observer);
  o.reading(o.context, reading_step::top_up_ends);
}

// The reference path's steps: fill_file_buff, its top-up and the record
// breaker, one character at a time, writing straight to the output.
struct reference_steps {
  conversion& c;
  file_rec& input;

  std::uint64_t first_fill() {
    return fill_file_buff(input.stream, ftype_binary, file_buff_size, c.file,
                          c.end_of_text, c.comment_count, c.fill);
  }
  void top_up(const reading_notice& notice) {
    c.comment_count = 0;
    if (c.line.length < c.line.window)
      refill_line_buff(input.stream, ftype_binary, c.file, file_buff_size,
                       c.line.window - c.line.length, c.line, &notice,
                       c.end_of_text, c.comment_count, c.fill);
  }
  // A read error ends the input as its end does but never sets the
  // end-of-file indicator, so the loop would not end on its own.
  bool read_failed() const { return std::ferror(input.stream) != 0; }
  bool emit(file_rec& output) {
    return emit_record(c.line, output, c.counts, c.end_of_text,
                       lookahead{&c.file, input.stream, &c.fill}, c.error);
  }
  bool input_ended() const { return fill_input_ended(input.stream, c.fill); }
  // Every record is written as it is made.
  bool write_out(file_rec&, conversion_error&) { return true; }
};

// The fast path's steps: a batch of records at a time, a batch ending
// where the reference path would show a progress row or make a fill.
struct fast_steps {
  conversion& c;
  file_rec& input;

  std::uint64_t first_fill() {
    return fast_first_fill(c.fast, input.stream, c.end_of_text, c.comment_count,
                           c.fill.scan);
  }
  void top_up(const reading_notice& notice) {
    fast_top_up(c.fast, input.stream, &notice, c.end_of_text, c.comment_count,
                c.fill.scan);
  }
  bool read_failed() const { return c.fast.in.failed; }
  bool emit(file_rec& output) {
    return fast_emit_records(c.fast, output, c.counts, c.end_of_text, c.fill.scan,
                             c.error);
  }
  bool input_ended() const { return input_used_up(c.fast.in); }
  bool write_out(file_rec& output, conversion_error& error) {
    return fast_write_output(c.fast, output, error);
  }
};

bool runs_fast(const conversion& c, conversion_path path) {
  return path == conversion_path::fastest && c.use_fast;
}

// Whether the file, ended so, is to be carried whole: c.carry set.
bool to_carry(conversion& c, text_outcome outcome) {
  if (!c.carry_ready) return false;
  c.carry = reason_to_carry(c.fill.scan, outcome);
  return c.carry != carry_reason::none;
}

// A break error in a file to be carried whole hands it on, every record
// made so far written out for the output to be dropped.
template <class Steps>
records_end stopped_or_carried(conversion& c, Steps& steps, file_rec& output) {
  if (c.error.kind != conversion_break || !to_carry(c, text_outcome::break_error))
    return records_end::stopped;
  conversion_error ignored;
  steps.write_out(output, ignored);
  return records_end::to_carry;
}

records_end finished(conversion& c, file_rec& output) {
  if (to_carry(c, text_outcome::converted)) return records_end::to_carry;
  // The output is buffered: a full disk may only show now.
  if (std::fflush(output.stream) != 0) {
    write_failure(c.error, errno);
    return records_end::stopped;
  }
  return records_end::converted;
}

template <class Steps>
std::uint64_t first_fill_with(conversion& c, Steps steps, const conversion_observer& observer) {
  observer.reading(observer.context, reading_step::first_begins);
  const std::uint64_t taken = steps.first_fill();
  observer.reading(observer.context, reading_step::first_ends);
  c.counts.char_count += c.comment_count;
  return taken;
}

template <class Steps>
records_end convert_with(conversion& c, Steps steps, file_rec& output,
                         const conversion_observer& observer) {
  const reading_notice notice{&observer, top_up_begins, top_up_ends};
  for (;;) {
    if (c.counts.out_lines % 50 == 0) observer.progress(observer.context, c.counts);
    steps.top_up(notice);
    c.counts.char_count += c.comment_count;
    if (steps.read_failed()) break;
    if (!steps.emit(output)) return stopped_or_carried(c, steps, output);
    if (steps.read_failed()) break;
    if (c.end_of_text && steps.input_ended()) break;
  }
  if (!steps.write_out(output, c.error)) return records_end::stopped;
  if (steps.read_failed()) return records_end::read_failed;
  return finished(c, output);
}

}  // namespace

void start_file(conversion& c) {
  c.file.length = 0;
  c.file.cursor = 0;
  c.file.data[0] = '\0';
  c.line.length = 0;
  c.line.text[0] = '\0';
  c.line.front_line_start = 1;
  start_fill_state(c.fill);
  c.end_of_text = 0;
  c.error = conversion_error{};
  c.carry_ready = false;
  c.carry = carry_reason::none;
  if (c.use_fast) fast_start_file(c.fast);
}

bool give_back_ahead(conversion& c, file_rec& input, const std::string& ahead) {
  if (ahead.empty()) return true;
  if (c.use_fast) {
    c.fast.in.ahead = ahead;
    return true;
  }
  for (std::size_t i = ahead.size(); i-- > 0;)
    if (std::ungetc(static_cast<unsigned char>(ahead[i]), input.stream) == EOF)
      return false;
  return true;
}

std::uint64_t read_first_fill(conversion& c, file_rec& input,
                              const conversion_observer& observer, conversion_path path) {
  if (runs_fast(c, path)) return first_fill_with(c, fast_steps{c, input}, observer);
  return first_fill_with(c, reference_steps{c, input}, observer);
}

records_end convert_records(conversion& c, file_rec& input, file_rec& output,
                            const conversion_observer& observer, conversion_path path) {
  if (runs_fast(c, path)) return convert_with(c, fast_steps{c, input}, output, observer);
  return convert_with(c, reference_steps{c, input}, output, observer);
}
