/*
 * Turns a name into a full path plus device and inode, so that two names can be compared even
 * before their file is made. key_of settles an existing file at once and otherwise follows links
 * by hand, as realpath fails on a missing file; keys_meet compares two such keys.
 */
#include "files/file_key.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

std::string real_path(const std::string& name) {
  char* full = realpath(name.c_str(), nullptr);
  if (!full) return "";
  std::string path = full;
  std::free(full);
  return path;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

file_key key_of(const std::string& name) {
  file_key key;
  struct stat st;
  if (stat(name.c_str(), &st) == 0) {
    key.exists = true;
    key.dev = st.st_dev;
    key.ino = st.st_ino;
    key.path = real_path(name);
    return key;
  }
  // A name not (yet) there, or a link to one: the path it would be made at.
  std::string path = name;
  // readlink fails on a name that is not a link, which ends the walk; the bound ends it for links
  // that form a circle.
  for (int depth = 0; depth < 40; ++depth) {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) break;
    const std::string to(target, static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: /a/l leading to b/c gives /a/b/c.
    path = to[0] == '/' ? to : folder_of(path) + "/" + to;
  }
  const std::string folder = real_path(folder_of(path));
  // The root folder is dropped here so that its files read /x, not //x.
  if (!folder.empty()) key.path = (folder == "/" ? "" : folder) + "/" + last_part(path);
  return key;
}

bool keys_meet(const file_key& a, const file_key& b) {
  if (a.path.empty() || b.path.empty() || a.path == b.path) return true;
  return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
}
