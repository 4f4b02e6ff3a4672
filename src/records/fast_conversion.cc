#include "records/fast_conversion.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "fast/fast_layout.h"
#include "reference/file_buffer.h"

namespace {

using fast_layout::head_room;

// Moves the text not yet taken in front of the fill area and fills it.
std::uint64_t fill_after_rest(fast_conversion& f, std::FILE* in, int& end_flag,
                              std::int64_t& comment_count, ps_scan& s) {
  fast_text& t = f.text;
  f.in.stream = in;
  std::size_t rest = t.end - t.start;
  // The rest carried in front of the fill is shorter than a record: fewer
  // than a window of characters, each with at most an added CR before it.
  assert(rest < 2 * max_window && rest <= head_room);
  std::memmove(t.text + head_room - rest, t.text + t.start, rest);
  std::memmove(t.cls + head_room - rest, t.cls + t.start, rest);
  t.added_until = t.added_until > t.start ? t.added_until - t.start + head_room - rest : 0;
  t.span = t.start = head_room - rest;
  std::size_t stored = 0;
  std::uint64_t taken = fast_fill(f.in, t.text + head_room, t.cls + head_room,
                                  stored, end_flag, comment_count, s);
  assert(stored < fast_layout::fill_room);
  t.end = head_room + stored;
  if (f.in.found_read_data) s.found_read_data = 1;
  return taken;
}

}  // namespace

bool fast_prepare(fast_conversion& f) {
  if (f.storage) return true;
  // From malloc (a heap_buffer), which says when there is no room, so that
  // the reference path can take over.
  f.storage.reset(static_cast<char*>(std::malloc(fast_layout::total_size)));
  if (!f.storage) return false;
  // Not cleared: every byte is written before it is taken (the bytes read
  // past an end are never taken, fast_layout.h), so a page becomes resident
  // only when the run first uses it, and a small file touches few of them.
  f.text.text = f.storage.get();
  f.text.cls = reinterpret_cast<unsigned char*>(f.storage.get()) +
               fast_layout::classes_offset;
  f.in.block = f.storage.get() + fast_layout::block_offset;
  writer_start(f.text.writer, f.storage.get() + fast_layout::out_offset,
               fast_layout::out_size);
  fast_start_file(f);
  return true;
}

void fast_start_file(fast_conversion& f) {
  char* block = f.in.block;
  f.in = fast_input{};
  f.in.block = block;
  f.text.span = f.text.start = f.text.end = head_room;
  f.text.out_used = 0;
  f.text.front_line_start = 1;
  f.text.added_until = 0;
  f.text.write_failed = false;
  f.text.write_errno = 0;
}

std::uint64_t fast_first_fill(fast_conversion& f, std::FILE* in, int& end_flag,
                              std::int64_t& comment_count, ps_scan& s) {
  return fill_after_rest(f, in, end_flag, comment_count, s);
}

void fast_top_up(fast_conversion& f, std::FILE* in, const reading_notice* notice,
                 int& end_flag, std::int64_t& comment_count, ps_scan& s) {
  comment_count = 0;
  while (waiting_length(f.text, f.in, f.text.start) < f.text.window) {
    // The file buffer is used up.
    if (input_used_up(f.in)) {
      end_flag = 1;
      return;
    }
    if (notice) notice->show(notice->context);
    std::int64_t dropped = 0;
    std::uint64_t taken = fill_after_rest(f, in, end_flag, dropped, s);
    if (notice) notice->clear(notice->context);
    comment_count += dropped;
    if (end_flag || taken == 0) return;
  }
}

bool fast_emit_records(fast_conversion& f, file_rec& output, run_counters& counts,
                       int& end_of_text, ps_scan& s, conversion_error& error) {
  const bool emitted =
      emit_fast_records(f.text, f.in, s, output, counts, end_of_text, error) != 0;
  // The records' look ahead may have read on.
  if (f.in.found_read_data) s.found_read_data = 1;
  return emitted;
}

bool fast_write_output(fast_conversion& f, file_rec& output, conversion_error& error) {
  if (write_fast_records(f.text, output)) return true;
  write_failure(error, f.text.write_errno);
  return false;
}
