#include "files/dir_file.h"

#include <sys/stat.h>

#include "files/input_start.h"
#include "files/list_chars.h"
#include "files/listed_name.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "files/same_file.h"
#include "support/case_text.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {


// One character of the look at a file's start, kept in looked.
int look(std::FILE* in, std::string& looked) {
  const int c = std::getc(in);
  if (c != EOF) looked += static_cast<char>(c);
  return c;
}

int look_past_white(std::FILE* in, std::string& looked) {
  int c;
  do c = look(in, looked);
  while (c != EOF && list_white(c));
  return c;
}

// Up to and including the first CR or LF, keeping what it reads: true, or
// false when the input ended first.
bool look_past_line(std::FILE* in, std::string& looked) {
  for (;;) {
    const int c = look(in, looked);
    if (c == EOF) return false;
    if (c == '\r' || c == '\n') return true;
  }
}

// The start of the input ended before it was told apart: by its end, or by
// a read error.
bool report_empty(file_rec& input, file_rec& directory) {
  if (std::ferror(input.stream))
    report_read_error(input.name);
  else
    report_message(input.name, "is empty",
                   "\nInput file " + visible_text(input.name) +
                   " is empty!\n\n");
  if (directory.stream == input.stream) directory.stream = nullptr;
  close_file(input);
  return false;
}

// Plain PostScript: its reading must begin at its first character. A file
// that can be is rewound; for any other (a pipe, a terminal, a device that
// only seems to seek) the characters looked at are handed to its reader.
bool give_back(file_rec& input, std::string& looked, std::string& ahead) {
  struct stat st;
  const int fd = fileno(input.stream);
  const int stream_like =
      fd >= 0 && fstat(fd, &st) == 0 &&
      (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
  if (!stream_like && std::fseek(input.stream, 0, SEEK_SET) == 0) return true;
  ahead = std::move(looked);
  return true;
}

// The summary line of a listing, as its first nine characters show it
// upper-cased: a count of up to three digits, one blank, FILE(S). The count
// and FILE(S) must stand on one line.
bool is_count_word(const std::string& word) {
  if (!list_digit(word[0])) return false;
  std::size_t i = 0;
  while (i < word.size() && !list_white(word[i])) ++i;
  if (i == word.size() || list_line_end(word[i])) return false;
  const std::string rest = word.substr(i + 1);
  return rest == "FILE(" || rest == "FILE(S" || rest == "FILE(S)";
}

// An output may be written neither over its own input or the directory
// file nor over any other file the list names as an input.
// A pair whose input an earlier pair had is refused so, as a name listed
// twice.
bool pair_allowed(const std::string& out_name, const file_rec& input,
                 const file_rec& directory, listed_inputs& listed) {
  if (!output_allowed(out_name, input, &directory)) return false;
  const bool twice = note_pair_input(input, listed);
  const bool written = is_written_output(out_name, listed);
  if (!written && !is_listed_input(out_name, listed)) return true;
  if (written && twice)
    report_problem(input.name, no_line, "is listed twice",
                   "\n" + visible_text(input.name) + " is listed twice\n\n");
  else
    report_problem(out_name, no_line, "cannot allow infile = outfile",
                   "\nCannot allow infile = outfile\n\n");
  return false;
}

// The rest of the directory stream: 1, or 0 after a read error, -1 when
// it is longer than max_list_size.
int read_whole_list(std::FILE* in, std::string& text) {
  text.clear();
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) {
    if (text.size() + n > max_list_size) return -1;
    text.append(block, n);
  }
  return std::ferror(in) ? 0 : 1;
}

// Every file the list names as an input, as its pair would open it (the
// first with run_in_ext after its base, the others as written); names that
// no file has are passed over.
void note_listed_inputs(dir_list list, const std::string& run_in_ext,
                        listed_inputs& listed) {
  folder_names folder;
  list_entry e;
  for (int first = 1; read_list_entry(list, run_in_ext, e); first = 0) {
    const std::string name =
        first ? listed_file_name(e.base + run_in_ext,
                                 listed_base(e.written) + run_in_ext, &folder)
              : listed_file_name(e.name, e.written, &folder);
    note_listed_input(name, listed);
  }
}

}  // namespace

bool detect_dir_file(file_rec& input, file_rec& directory, int& dir_mode,
                    std::string& ahead, int lists) {
  std::FILE* in = input.stream;
  std::string looked;
  ahead.clear();
  for (;;) {
    int c = look_past_white(in, looked);
    if (c == EOF) return report_empty(input, directory);
    std::string word(1, static_cast<char>(c));
    while (word.size() < 9) {
      if ((c = look(in, looked)) == EOF) {
        if (std::ferror(in)) return report_empty(input, directory);
        // Too short for any directory file's head: PostScript ("showpage").
        dir_mode = 0;
        return give_back(input, looked, ahead);
      }
      word += static_cast<char>(c);
    }
    upcase_text(word);
    if (word == "DIRECTORY" && lists) {
      dir_mode = 1;
      directory = input;
      if (!look_past_line(in, looked)) return report_empty(input, directory);
      return true;
    }
    if (word == "DIRECTORY" || (word != "VOLUME IN" && !is_count_word(word)))
      break;
    if (!look_past_line(in, looked)) return report_empty(input, directory);
  }
  dir_mode = 0;
  return give_back(input, looked, ahead);
}

bool first_dir_entry(file_rec& directory, dir_list& list, file_rec& input,
                    file_rec& output, int ftype, const std::string& run_in_ext,
                    const std::string& out_ext, std::string& in_base,
                    listed_inputs& listed) {
  const int read = read_whole_list(directory.stream, list.text);
  list.at = 0;
  if (read == 1) note_listed_inputs(list, run_in_ext, listed);
  list_entry e;
  if (read != 1 || !read_list_entry(list, run_in_ext, e)) {
    if (read == 0)
      report_read_error(directory.name);
    else if (read < 0)
      report_message(directory.name, "is longer than 64 MiB",
                     "\nDirectory file " + visible_text(directory.name) +
                     " is longer than 64 MiB!\n\n");
    else
      report_message(directory.name, "names no input file",
                     "\nDirectory file " + visible_text(directory.name) +
                     " is empty or doesn't contain a valid input "
                     "file name!\n\n");
    if (input.stream == directory.stream) input.stream = nullptr;
    close_file(directory);
    return false;
  }
  input.name = listed_file_name(e.base + run_in_ext,
                                listed_base(e.written) + run_in_ext);
  in_base = listed_base(input.name);
  output.name = in_base + out_ext;
  if (!openfile(input, ftype, mode_read) || !read_input_start(input)) return false;
  if (!pair_allowed(output.name, input, directory, listed)) {
    close_file(input);
    close_file(directory);
    return false;
  }
  return true;
}

bool next_dir_pair(file_rec& directory, dir_list& list, file_rec& input,
                  file_rec& output, int ftype, const std::string& default_in_ext,
                  std::string& in_base, const std::string& out_ext,
                  listed_inputs& listed, int& list_done) {
  list_done = 0;
  list_entry e;
  if (!read_list_entry(list, default_in_ext, e)) {
    list_done = 1;
    close_file(directory);
    return false;
  }
  input.name = listed_file_name(e.name, e.written);
  in_base = listed_base(input.name);
  if (!openfile(input, ftype, mode_read) || !read_input_start(input)) return false;
  output.name = in_base + out_ext;
  if (!pair_allowed(output.name, input, directory, listed)) {
    close_file(input);
    close_file(directory);
    return false;
  }
  return true;
}

bool next_dir_entry(file_rec& directory, dir_list& list, file_rec& input,
                   file_rec& output, int ftype, const std::string& default_in_ext,
                   std::string& in_base, const std::string& out_ext,
                   listed_inputs& listed, int& list_done) {
  return next_dir_pair(directory, list, input, output, ftype, default_in_ext,
                       in_base, out_ext, listed, list_done) &&
         open_output(output, ftype);
}
