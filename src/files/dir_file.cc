#include "files/dir_file.h"

#include <sys/stat.h>

#include "files/input_start.h"
#include "files/listed_inputs.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "files/same_file.h"
#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/case_text.h"
#include "support/run_report.h"
#include "support/skip_line.h"
#include "support/visible_text.h"

namespace {

int is_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int is_line_end(int c) { return c == '\r' || c == '\n'; }
int is_digit(int c) { return c >= '0' && c <= '9'; }
int is_name_char(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) ||
         c == '.' || c == '_' || c == '$';
}

// Reads past white space; the first other character, or EOF.
int skip_white(std::FILE* in) {
  int c;
  do c = std::getc(in);
  while (c != EOF && is_white(c));
  return c;
}

// One character of the look at a file's start, kept in looked.
int look(std::FILE* in, std::string& looked) {
  const int c = std::getc(in);
  if (c != EOF) looked += static_cast<char>(c);
  return c;
}

int look_past_white(std::FILE* in, std::string& looked) {
  int c;
  do c = look(in, looked);
  while (c != EOF && is_white(c));
  return c;
}

// skip_rest_of_line, keeping what it reads.
int look_past_line(std::FILE* in, std::string& looked) {
  for (;;) {
    const int c = look(in, looked);
    if (c == EOF) return 0;
    if (c == '\r' || c == '\n') return 1;
  }
}

void close_rec(file_rec& rec) {
  if (rec.stream) std::fclose(rec.stream);
  rec.stream = nullptr;
}

// The start of the input ended before it was told apart: by its end, or by
// a read error.
int report_empty(file_rec& input, file_rec& directory) {
  if (std::ferror(input.stream))
    report_read_error(input.name);
  else
    report_message(input.name, "is empty",
                   "\nInput file " + visible_text(input.name) +
                       " is empty!\n\n");
  if (directory.stream == input.stream) directory.stream = nullptr;
  close_rec(input);
  return 0;
}

// Plain PostScript: its reading must begin at its first character. A file
// that can be is rewound; for any other (a pipe, a terminal, a device that
// only seems to seek) the characters looked at are handed to its reader.
int give_back(file_rec& input, std::string& looked, std::string& ahead) {
  struct stat st;
  const int fd = fileno(input.stream);
  const int stream_like =
      fd >= 0 && fstat(fd, &st) == 0 &&
      (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
  if (!stream_like && std::fseek(input.stream, 0, SEEK_SET) == 0) return 1;
  ahead = std::move(looked);
  return 1;
}

// The summary line of a listing, as its first nine characters show it
// upper-cased: a count of up to three digits, one blank, FILE(S). The count
// and FILE(S) must stand on one line.
int is_count_word(const std::string& word) {
  if (!is_digit(word[0])) return 0;
  std::size_t i = 0;
  while (i < word.size() && !is_white(word[i])) ++i;
  if (i == word.size() || is_line_end(word[i])) return 0;
  const std::string rest = word.substr(i + 1);
  return rest == "FILE(" || rest == "FILE(S" || rest == "FILE(S)";
}

// An output may be written neither over its own input or the directory
// file nor over any other file the list names as an input.
int pair_allowed(const std::string& out_name, const file_rec& input,
                 const file_rec& directory, const listed_inputs& listed) {
  if (!output_allowed(out_name, input, &directory)) return 0;
  if (!is_listed_input(out_name, listed) && !is_written_output(out_name, listed))
    return 1;
  report_problem(out_name, no_line, "cannot allow infile = outfile",
                 "\nCannot allow infile = outfile\n\n");
  return 0;
}

}  // namespace

int detect_dir_file(file_rec& input, file_rec& directory, int& dir_mode,
                    std::string& ahead) {
  std::FILE* in = input.stream;
  std::string looked;
  ahead.clear();
  for (;;) {
    int c = look_past_white(in, looked);
    if (c == EOF) return report_empty(input, directory);
    std::string word(1, static_cast<char>(c));
    while (word.size() < 9) {
      if ((c = look(in, looked)) == EOF) return report_empty(input, directory);
      word += static_cast<char>(c);
    }
    upcase_text(word);
    if (word == "DIRECTORY") {
      dir_mode = 1;
      directory = input;
      if (!look_past_line(in, looked)) return report_empty(input, directory);
      return 1;
    }
    if (word != "VOLUME IN" && !is_count_word(word)) break;
    if (!look_past_line(in, looked)) return report_empty(input, directory);
  }
  dir_mode = 0;
  return give_back(input, looked, ahead);
}

int read_dir_entry(file_rec& directory, const std::string& ext,
                   std::string& name, std::string& base) {
  std::FILE* in = directory.stream;
  if (!in) return 0;
  for (;;) {
    // After a read error nothing more of the list is trusted.
    if (std::feof(in) || std::ferror(in)) return 0;
    int c = skip_white(in);
    if (c == EOF) return 0;
    name.assign(1, static_cast<char>(c));
    while ((c = std::getc(in)) != EOF && is_name_char(c))
      name += static_cast<char>(c);
    // A word that ends at a line end has ended its line: the skip below
    // must not pass over the next one (lists with LF line ends).
    int line_open = c != EOF && !is_line_end(c);
    if (name == "Volume") {
      if (line_open && !skip_rest_of_line(in)) return 0;
      continue;
    }
    if (is_digit(name[0]) && line_open) {
      // A count line reads "<count> File(s) ..."; a digit name with nothing
      // after it on its line is an entry.
      do c = std::getc(in);
      while (c != EOF && c != '\n' && is_white(c));
      std::string second;
      while (c != EOF && !is_white(c)) {
        second += static_cast<char>(c);
        c = std::getc(in);
      }
      line_open = c != EOF && !is_line_end(c);
      if (second == "File(s)") {
        if (line_open && !skip_rest_of_line(in)) return 0;
        continue;
      }
    }
    if (line_open) skip_rest_of_line(in);
    if (std::ferror(in)) return 0;
    const std::size_t dot = name.find('.');
    base = name.substr(0, dot);
    if (dot == std::string::npos) name += ext;
    downcase_text(name);
    downcase_text(base);
    return 1;
  }
}

int note_listed_inputs(file_rec& directory, const std::string& run_in_ext,
                       listed_inputs& listed) {
  std::FILE* in = directory.stream;
  const long start = in ? std::ftell(in) : -1;
  if (start < 0) return 1;
  std::string name, base;
  for (int first = 1; read_dir_entry(directory, run_in_ext, name, base);
       first = 0) {
    if (first) name = base + run_in_ext;
    struct stat st;
    if (stat(name.c_str(), &st) == 0) listed.files.insert({st.st_dev, st.st_ino});
  }
  if (std::ferror(in)) return 0;
  std::clearerr(in);
  return std::fseek(in, start, SEEK_SET) == 0;
}

int first_dir_entry(file_rec& directory, file_rec& input, file_rec& output,
                    int ftype, const std::string& run_in_ext,
                    const std::string& out_ext, std::string& in_base,
                    listed_inputs& listed) {
  const int noted = note_listed_inputs(directory, run_in_ext, listed);
  if (!noted || !read_dir_entry(directory, run_in_ext, input.name, in_base)) {
    if (!noted || std::ferror(directory.stream))
      report_read_error(directory.name);
    else
      report_message(directory.name, "names no input file",
                     "\nDirectory file " + visible_text(directory.name) +
                     " is empty or doesn't contain a valid input "
                     "file name!\n\n");
    if (input.stream == directory.stream) input.stream = nullptr;
    close_rec(directory);
    return 0;
  }
  input.name = in_base + run_in_ext;
  output.name = in_base + out_ext;
  if (!openfile(input, ftype, mode_read) || !read_input_start(input)) return 0;
  if (!pair_allowed(output.name, input, directory, listed)) {
    close_rec(input);
    close_rec(directory);
    return 0;
  }
  return 1;
}

int next_dir_entry(file_rec& directory, file_rec& input, file_rec& output,
                   int ftype, const std::string& default_in_ext,
                   std::string& in_base, const std::string& out_ext,
                   const listed_inputs& listed, int& list_done) {
  list_done = 0;
  if (!read_dir_entry(directory, default_in_ext, input.name, in_base)) {
    if (directory.stream && std::ferror(directory.stream))
      report_read_error(directory.name);
    else
      list_done = 1;
    close_rec(directory);
    return 0;
  }
  if (!openfile(input, ftype, mode_read) || !read_input_start(input)) return 0;
  output.name = in_base + out_ext;
  if (!pair_allowed(output.name, input, directory, listed)) {
    close_rec(input);
    close_rec(directory);
    return 0;
  }
  return open_output(output, ftype);
}
