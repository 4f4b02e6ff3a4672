#include "files/openfile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/offset_vector.h"
#include "support/run_report.h"
#include "support/visible_text.h"

void report_message(const std::string& name, const std::string& quiet_text,
                    const std::string& text) {
  if (report_quiet_line(name, no_line, quiet_text)) return;
  offset_vector<char> buff =
      char_vector(0, static_cast<long>(text.size()));
  if (buff) {
    std::memcpy(buff.data(), text.c_str(), text.size() + 1);
    bell_message(1, console_out(), std::string_view(buff.data(), text.size()));
    free_char_vector(buff, 0);
  } else {
    // The allocator has reported its own failure; the message still shows.
    bell_message(1, console_out(), text);
  }
}

bool openfile(file_rec& rec, int ftype, int mode) {
  static const char* const modes[2][3] = {{"r", "w", "a"},
                                          {"rb", "wb", "ab"}};
  if (ftype != ftype_text && ftype != ftype_binary) {
    report_problem(rec.name, no_line, "illegal file type",
                   "\n* * * openfile: Illegal file type! * * *\n\n");
    return false;
  }
  if (mode < mode_read || mode > mode_append) {
    report_problem(rec.name, no_line, "illegal mode",
                   ftype == ftype_text
                       ? "\n* * * openfile: Illegal read/write request! * * *\n\n"
                       : "\n* * * openfile: Illegal mode request! * * *\n\n");
    return false;
  }
  rec.stream = std::fopen(rec.name.c_str(), modes[ftype][mode]);
  int error = errno;
  if (rec.stream && mode == mode_read) {
    // A directory opens for reading here but holds no text to read.
    struct stat st;
    if (fstat(fileno(rec.stream), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::fclose(rec.stream);
      rec.stream = nullptr;
      error = EISDIR;
    }
  }
  if (!rec.stream) {
    report_open_failure(rec.name, error);
    return false;
  }
  return true;
}

void report_read_error(const std::string& name) {
  report_message(name, "error reading",
                 "\nError reading from " + visible_text(name) + "!\n");
}

void report_open_failure(const std::string& name, int error) {
  const std::string why = std::strerror(error);
  report_message(name, "Unable to open: " + why,
                 "\n* * * openfile: Unable to open " + visible_text(name) +
                     ": " + why + " * * * \n\n");
}
