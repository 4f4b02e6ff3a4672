/*
 * Keeps sets of files by device and inode, so that different spellings of a name, or links to one
 * file, count as the same. Identity comes from the file system, so a name that leads to no file is
 * neither noted nor found; an output has to exist by the time it is noted.
 */
#include "files/listed_inputs.h"

#include <sys/stat.h>

namespace {

int identity_of(const std::string& name, std::pair<dev_t, ino_t>& id) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return 0;
  id = {st.st_dev, st.st_ino};
  return 1;
}

}  // namespace

void note_listed_input(const std::string& name, listed_inputs& listed) {
  std::pair<dev_t, ino_t> id;
  if (identity_of(name, id)) listed.files.insert(id);
}

bool is_listed_input(const std::string& out_name, const listed_inputs& listed) {
  std::pair<dev_t, ino_t> id;
  return identity_of(out_name, id) && listed.files.count(id) != 0;
}

void note_written_output(const std::string& out_name, listed_inputs& listed) {
  std::pair<dev_t, ino_t> id;
  if (identity_of(out_name, id)) listed.written.insert(id);
}

bool is_written_output(const std::string& out_name, const listed_inputs& listed) {
  std::pair<dev_t, ino_t> id;
  return identity_of(out_name, id) && listed.written.count(id) != 0;
}

bool note_pair_input(const file_rec& input, listed_inputs& listed) {
  struct stat st;
  // An open stream is asked in place of the name, which may lead to another file by now.
  const int known = input.stream ? fstat(fileno(input.stream), &st) == 0
                                 : stat(input.name.c_str(), &st) == 0;
  if (!known) return false;
  // insert reports false for a pair already in the set, so a file's first call returns false and
  // its next one true.
  return !listed.paired.insert({st.st_dev, st.st_ino}).second;
}
