// Fuzz target: the command line's name rules on any words. A name splits
// into base and extension that give it back whole; the output name and a
// directory run's extensions follow the naming tables; letter case changes
// ASCII letters only; an output named as its input is always refused.
//
// Input: up to four words separated by NUL bytes (the input name first).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "files/file_names.h"
#include "files/output_names.h"
#include "files/same_file.h"
#include "platform/console_out.h"
#include "support/case_text.h"

const char fuzz_target_name[] = "name rules";

namespace {

// The last path component: everything after the last "/".
std::string last_component(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void check_split(const std::string& name) {
  std::string base = "x", ext = "y";
  split_name(name, base, ext);
  require(base + ext == name, "base and extension do not give the name back");
  const std::string last = last_component(name);
  require(last.size() >= ext.size(), "the extension reaches past the last component");
  if (last.find('.') == std::string::npos) {
    require(ext.empty(), "an extension without a dot in the last component");
  } else {
    require(!ext.empty() && ext[0] == '.', "an extension that is not from a dot");
    require(ext.find('.', 1) == std::string::npos,
            "the split is not at the last dot of the last component");
  }
  const bool extension = !name.empty() && name[0] == '.' &&
                         name.find('/') == std::string::npos;
  require(is_extension(name) == extension, "is_extension");
}

void check_case(const std::string& word) {
  std::string up = word, down = word;
  upcase_text(up);
  downcase_text(down);
  require(up.size() == word.size() && down.size() == word.size(), "case changed a length");
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    require(up[i] == (lower ? c - 'a' + 'A' : c), "upcase_text");
    require(down[i] == (upper ? c - 'A' + 'a' : c), "downcase_text");
  }
  std::string again = up;
  downcase_text(again);
  require(again == down, "downcase of upcase is not downcase");
}

// argv for "ruvek" followed by the words.
struct command_words {
  std::vector<std::string> text;
  std::vector<char*> argv;
  explicit command_words(const std::vector<std::string>& words) : text(words) {
    text.insert(text.begin(), "ruvek");
    for (std::string& s : text) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(text.size()); }
};

void check_output_name(const std::vector<std::string>& words) {
  command_words w(words);
  run_names names;
  names.default_in_ext = ".ps";
  names.default_out_ext = ".out";
  split_name(words[0], names.in_base, names.in_ext);
  const std::string in_base = names.in_base;
  single_output_name(w.argc(), w.argv.data(), names);
  std::string want;
  struct stat st;
  const bool exists_unlike_a_file =
      words.size() >= 2 && stat(words[1].c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (words.size() < 2) {
    want = in_base + ".out";
  } else if (exists_unlike_a_file && S_ISDIR(st.st_mode)) {
    // An existing folder: the output in it, under the input's last part.
    want = words[1] + (words[1].back() == '/' ? "" : "/") + last_component(in_base) + ".out";
  } else if (exists_unlike_a_file) {
    want = words[1];  // a device, a FIFO or a socket, as named
  } else if (is_extension(words[1])) {
    want = in_base + words[1];
  } else if (last_component(words[1]).find('.') == std::string::npos) {
    want = words[1] + ".out";
  } else {
    want = words[1];
  }
  require(names.out_base + names.out_ext == want, "single-file output name");
  require(names.in_base == in_base, "the output name changed the input's base");
}

void check_directory_extensions(const std::vector<std::string>& words) {
  command_words w(words);
  run_names names;
  names.default_in_ext = ".ps";
  names.default_out_ext = ".out";
  directory_extensions(w.argc(), w.argv.data(), names);
  std::string in_ext = ".ps", out_ext = ".out";
  if (words.size() >= 2 && is_extension(words[1])) {
    if (words.size() >= 3 && is_extension(words[2])) {
      in_ext = words[1];
      out_ext = words[2];
    } else {
      out_ext = words[1];
    }
  }
  require(names.default_in_ext == in_ext && names.out_ext == out_ext,
          "directory run extensions");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_console_out(null_console());
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      words.back() += static_cast<char>(data[i]);
    } else if (words.size() < 4) {
      words.emplace_back();
    }
  }
  for (const std::string& word : words) {
    check_split(word);
    check_case(word);
  }
  check_output_name(words);
  check_directory_extensions(words);
  // Equal names are refused whatever they name; nothing is opened.
  const file_rec input{nullptr, words[0]};
  require(output_allowed(words[0], input, nullptr) == 0, "an output named as its input");
  return 0;
}
