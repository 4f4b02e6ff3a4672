#include "files/input_start.h"

#include <sys/stat.h>

#include "files/dos_eps.h"
#include "files/openfile.h"
#include "platform/console_out.h"
#include "platform/section_stream.h"
#include "platform/spooled_stream.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

// Puts back what was read from the start of in, into the stream's buffer
// (which it still holds when it came in one read): no file is read twice.
bool put_back(std::FILE* in, const std::string& read) {
  for (std::size_t i = read.size(); i-- > 0;)
    if (std::ungetc(static_cast<unsigned char>(read[i]), in) == EOF) return false;
  return true;
}

constexpr const char* outside_quiet = "the DOS EPS header points outside the file";

std::string outside_framed(const file_rec& input) {
  return "\nThe DOS EPS header of " + visible_text(input.name) + " points outside the file!\n";
}

int outside_the_file(file_rec& input) {
  report_message(input.name, outside_quiet, outside_framed(input) + "\n");
  close_file(input);
  return 0;
}

// A line after the closing line: "Note: NAME framed." on the console, or
// "ruvek: NAME: note: quiet_text" in a quiet run.
void note(const file_rec& input, const std::string& quiet_text,
          const std::string& framed) {
  if (!report_quiet_line(input.name, no_line, "note: " + quiet_text))
    std::fprintf(console_out(), "Note: %s %s.\n", visible_text(input.name).c_str(),
                 framed.c_str());
}

int read_error(file_rec& input) {
  report_read_error(input.name);
  close_file(input);
  return 0;
}

// The size of a regular file, or -1.
std::int64_t file_size(std::FILE* in) {
  struct stat st;
  const int fd = stream_descriptor(in);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// Passes over n bytes: by a seek in a file, else by reading.
bool pass_over(std::FILE* in, bool seek, std::uint64_t n) {
  if (seek) return std::fseek(in, static_cast<long>(n), SEEK_CUR) == 0;
  char bytes[4096];
  while (n > 0) {
    const std::size_t want = n < sizeof bytes ? static_cast<std::size_t>(n) : sizeof bytes;
    const std::size_t got = std::fread(bytes, 1, want, in);
    if (got == 0) return false;
    n -= got;
  }
  return true;
}

// A DOS EPS file becomes its PostScript section: 1, or 1 with nothing
// changed for any other input; 0 after a message.
int take_section(file_rec& input) {
  std::FILE* in = input.stream;
  const int first = std::getc(in);
  if (first == EOF) return 1;  // the reader finds the end, or the error
  unsigned char bytes[dos_eps_header_size];
  bytes[0] = static_cast<unsigned char>(first);
  std::size_t got = 1;
  if (bytes[0] == dos_eps_magic[0])
    got += std::fread(bytes + 1, 1, dos_eps_header_size - 1, in);
  dos_eps_header h;
  if (got < dos_eps_header_size || !read_dos_eps_header(bytes, h)) {
    // Not one: a short file is not at its end yet for the reader.
    if (std::ferror(in)) return read_error(input);
    std::clearerr(in);
    return put_back(in, std::string(reinterpret_cast<char*>(bytes), got))
               ? 1
               : read_error(input);
  }
  // A file given as standard input may be read from within it on.
  const std::int64_t size = file_size(in);
  const long at = size < 0 ? -1 : std::ftell(in);
  if (size >= 0 && at < 0) return read_error(input);
  const std::int64_t header_at = at - static_cast<long>(dos_eps_header_size);
  if (!dos_eps_section_fits(h, size < 0 ? -1 : size - header_at))
    return outside_the_file(input);
  if (!pass_over(in, size >= 0, h.ps_offset - dos_eps_header_size))
    return std::ferror(in) ? read_error(input) : outside_the_file(input);
  std::FILE* section = open_section_stream(in, h.ps_length);
  if (!section) return read_error(input);
  input.stream = section;
  input.dos_eps = true;
  input.dos_eps_previews = dos_eps_previews(h);
  return 1;
}

}  // namespace

int read_input_start(file_rec& input) {
  input.dos_eps = false;
  input.dos_eps_previews.clear();
  return take_section(input);
}

void report_input_start(const file_rec& input) {
  if (input.dos_eps) {
    const std::string& p = input.dos_eps_previews;
    const std::string what = p.empty() ? "its binary header was"
                             : p.find(" and ") == p.npos ? "its " + p + " was"
                                                         : "its " + p + " were";
    note(input, "a DOS EPS file; " + what + " dropped",
         "is a DOS EPS file; " + what + " dropped");
  }
}

void report_input_read_error(const file_rec& input) {
  if (input.stream && section_cut_short(spooled_under(input.stream)))
    report_message(input.name, outside_quiet, outside_framed(input));
  else
    report_read_error(input.name);
}
