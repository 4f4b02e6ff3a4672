/*
 * Finds the file a list entry means by trying the lower-cased name, then the written one, then a
 * map of the current folder that ignores case.
 */
#include "files/listed_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include "support/case_text.h"

namespace {

int name_exists(const std::string& name) {
  struct stat st;
  // lstat counts a link as existing even when its target is missing.
  return lstat(name.c_str(), &st) == 0;
}

void read_folder(folder_names& folder) {
  // Set before opendir, so that a folder that cannot be opened is not tried again for the same
  // map.
  folder.read = true;
  DIR* d = opendir(".");
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    std::string lowered = e->d_name;
    downcase_text(lowered);
    auto& [count, name] = folder.by_lowered[lowered];
    if (++count == 1) name = e->d_name;
  }
  closedir(d);
}

}  // namespace

std::string listed_file_name(const std::string& lowered, const std::string& written,
                             folder_names* folder) {
  if (name_exists(lowered)) return lowered;
  if (written != lowered && name_exists(written)) return written;
  folder_names fresh;
  folder_names& names = folder ? *folder : fresh;
  if (!names.read) read_folder(names);
  const auto found = names.by_lowered.find(lowered);
  // With Foo.ps and FOO.ps both there the count is 2, so neither is picked and lowered is
  // returned.
  if (found == names.by_lowered.end() || found->second.first != 1) return lowered;
  return found->second.second;
}

std::string listed_base(const std::string& name) {
  return name.substr(0, name.find('.'));
}
