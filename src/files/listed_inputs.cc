/*
 * Files are remembered by device and inode, not by name, so a link or another spelling of the same
 * file still matches.
 */
#include "files/listed_inputs.h"

#include <sys/stat.h>

#include "files/dir_file.h"

int note_listed_inputs(file_rec& directory, const std::string& run_in_ext,
                       listed_inputs& listed) {
  std::FILE* in = directory.stream;
  const long start = in ? std::ftell(in) : -1;
  // A pipe has no position to return to, so its entries are left unread here.
  if (start < 0) return 1;
  std::string name, base;
  for (int first = 1; read_dir_entry(directory, run_in_ext, name, base);
       first = 0) {
    // With run_in_ext ".ps", a first entry "a.eps" is noted as "a.ps".
    if (first) name = base + run_in_ext;
    struct stat st;
    if (stat(name.c_str(), &st) == 0) listed.files.insert({st.st_dev, st.st_ino});
  }
  // A read error also ends the loop; it must be tested before clearerr wipes the indicator.
  if (std::ferror(in)) return 0;
  std::clearerr(in);
  return std::fseek(in, start, SEEK_SET) == 0;
}

int is_listed_input(const std::string& out_name, const listed_inputs& listed) {
  struct stat st;
  return stat(out_name.c_str(), &st) == 0 &&
         listed.files.count({st.st_dev, st.st_ino}) != 0;
}

void note_written_output(const std::string& out_name, listed_inputs& listed) {
  struct stat st;
  if (stat(out_name.c_str(), &st) == 0) listed.written.insert({st.st_dev, st.st_ino});
}

int is_written_output(const std::string& out_name, const listed_inputs& listed) {
  struct stat st;
  return stat(out_name.c_str(), &st) == 0 &&
         listed.written.count({st.st_dev, st.st_ino}) != 0;
}
