#include "run/conversion_setup.h"

#include <cstdlib>

#include "support/offset_vector.h"

int set_up_conversion(conversion& c, const run_options& options) {
  if (!c.line_data) {
    offset_vector<char> line = char_vector(0, line_buff_high);
    if (!line) return setup_no_line_buffer;
    // Its block, from malloc, is the vector itself (low 0).
    c.line_data.reset(line.data());
  }
  if (!c.file_data)
    c.file_data.reset(static_cast<char*>(std::malloc(file_buff_size + 1)));
  if (!c.classes)
    c.classes.reset(static_cast<unsigned char*>(
        std::malloc(file_buff_size + 1 + line_buff_high + 1)));
  if (!c.file_data || !c.classes) {
    // Given back before the run says so, as the memory is short.
    c.file_data.reset();
    c.classes.reset();
    c.line_data.reset();
    return setup_no_file_buffer;
  }
  c.file.data = c.file_data.get();
  c.line.text = c.line_data.get();
  c.file.cls = c.classes.get();
  c.line.cls = c.classes.get() + file_buff_size + 1;
  c.fill.scan.keep_comments = options.keep_comments;
  // A record holds record_length characters; its cut is sought in one more.
  c.line.window = c.fast.text.window =
      static_cast<std::size_t>(options.record_length) + 1;
  c.use_fast = fast_prepare(c.fast);
  c.auto_carry = options.encode == encode_auto && options.record_length >= min_encode_width;
  return setup_done;
}
