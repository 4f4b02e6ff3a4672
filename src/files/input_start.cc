#include "files/input_start.h"

#include <sys/stat.h>

#include "files/dos_eps.h"
#include "files/foreign_format.h"
#include "files/openfile.h"
#include "options/run_options.h"
#include "platform/console_out.h"
#include "platform/section_stream.h"
#include "platform/spooled_stream.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

int run_encoding = encode_auto;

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

// The bytes put back are all a stream holds that has ended (a terminal
// after Ctrl-D, a pipe): it becomes a stream of them alone, so that the
// end is final and nothing more is read from the terminal. A regular file
// gives its end again itself. False when no stream could be made.
bool ends_there(file_rec& input, bool ended, std::size_t n) {
  if (!ended) return true;
  const int fd = fileno(input.stream);
  struct stat st;
  // A section stream (no descriptor of its own) ends for good already.
  if (fd < 0 || (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))) return true;
  std::FILE* rest = open_section_stream(input.stream, n);
  if (!rest) return false;
  input.stream = rest;
  return true;
}

// "NAME is gzip data, not PostScript": an input that carries the signature
// of another format is refused unless the run carries any bytes.
int refuse_foreign(file_rec& input, std::string_view start) {
  const char* format = foreign_format(start);
  if (!format || !foreign_format_refused(run_encoding)) return 1;
  const std::string what = std::string("is ") + format + ", not PostScript";
  report_message(input.name, what, "\n" + visible_text(input.name) + " " + what + "\n\n");
  close_file(input);
  return 0;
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
    const bool ended = std::feof(in);
    std::clearerr(in);
    if (!put_back(in, std::string(reinterpret_cast<char*>(bytes), got)))
      return read_error(input);
    return ends_there(input, ended, got) ? 1 : read_error(input);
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

bool read_input_start(file_rec& input) {
  input.dos_eps = false;
  input.dos_eps_previews.clear();
  if (!take_section(input)) return false;
  // As far as a signature of another format may still be read: no more is
  // waited for from a terminal or a pipe.
  std::FILE* in = input.stream;
  std::string start;
  for (int c; (c = std::getc(in)) != EOF;) {
    start += static_cast<char>(c);
    if (!may_begin_foreign(start)) break;
  }
  if (std::ferror(in)) return read_error(input);
  if (!refuse_foreign(input, start)) return false;
  const bool ended = std::feof(in);
  std::clearerr(in);
  if (!put_back(in, start)) return read_error(input);
  return ends_there(input, ended, start.size()) ? 1 : read_error(input);
}

void set_start_encoding(int encode) { run_encoding = encode; }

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
