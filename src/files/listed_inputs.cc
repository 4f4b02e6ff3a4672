#include "files/listed_inputs.h"

#include <sys/stat.h>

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
