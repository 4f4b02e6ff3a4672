// Where a name leads: the file it stands for (links followed) as a full
// path, and that file's device and inode when it exists. Two names whose
// keys meet may be the same file, now or once one of them is written.
#pragma once

#include <sys/types.h>

#include <string>

struct file_key {
  std::string path;  // full, without links; "" when it cannot be told
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

file_key key_of(const std::string& name);

// Whether the keys name the same path, or the same existing file, or when
// either could not be told (no harm in taking two files for one).
bool keys_meet(const file_key& a, const file_key& b);
