#include "files/same_file.h"

#include <sys/stat.h>

#include "platform/section_stream.h"
#include "support/run_report.h"

namespace {

// The identity of an open record: its stream when it has one, else its name.
int identify(const file_rec& rec, struct stat& st) {
  if (rec.stream) return fstat(stream_descriptor(rec.stream), &st) == 0;
  return stat(rec.name.c_str(), &st) == 0;
}

int same_file(const std::string& out_name, int out_known,
              const struct stat& out, const file_rec& rec) {
  if (out_name == rec.name) return 1;
  struct stat st;
  return out_known && identify(rec, st) && st.st_dev == out.st_dev &&
         st.st_ino == out.st_ino;
}

}  // namespace

bool output_stream_allowed(std::FILE* out, const file_rec& input) {
  struct stat st;
  // A terminal or a pipe may well be both; only a file is written over.
  if (fstat(fileno(out), &st) == 0 && S_ISREG(st.st_mode) &&
      same_file("", 1, st, input)) {
    report_problem("-", no_line, "cannot allow infile = outfile",
                   "\nCannot allow infile = outfile\n\n");
    return false;
  }
  return true;
}

bool output_allowed(const std::string& out_name, const file_rec& input,
                    const file_rec* directory) {
  struct stat out;
  // An output that does not exist yet can only clash by name.
  const int out_known = stat(out_name.c_str(), &out) == 0;
  if (same_file(out_name, out_known, out, input) ||
      (directory && same_file(out_name, out_known, out, *directory))) {
    report_problem(out_name, no_line, "cannot allow infile = outfile",
                   "\nCannot allow infile = outfile\n\n");
    return false;
  }
  return true;
}
