#include "files/run_options.h"

#include <cstring>

namespace {

// A decimal number from min_record_length to max_record_length, digits only.
int record_length_of(const char* text, int& length) {
  if (!*text) return 0;
  int n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (*p - '0');
    // Testing after each digit keeps n at 255 or less before the next multiplication, so a long
    // number cannot overflow: "2559" stops at 2559.
    if (n > max_record_length) return 0;
  }
  if (n < min_record_length) return 0;
  length = n;
  return 1;
}

}  // namespace

int is_option_word(const char* word) {
  return std::strncmp(word, "--", 2) == 0 || std::strcmp(word, "-h") == 0;
}

int take_option(int argc, char** argv, int& at, run_options& options,
                std::string& refused) {
  const char* word = argv[at++];
  if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0)
    return option_help;
  if (std::strcmp(word, "--version") == 0) return option_version;
  if (std::strcmp(word, "--keep-comments") == 0) {
    options.keep_comments = 1;
    return option_taken;
  }
  if (std::strcmp(word, "--width") == 0 || std::strncmp(word, "--width=", 8) == 0) {
    std::string given = word;
    const char* value = nullptr;
    if (word[7] == '=') {
      value = word + 8;
    } else if (at < argc) {
      value = argv[at++];
      given += std::string(" ") + value;
    }
    if (value && record_length_of(value, options.record_length))
      return option_taken;
    refused = "Record width must be a number from " + std::to_string(min_record_length) +
              " to " + std::to_string(max_record_length) + ": " + given;
    return option_refused;
  }
  refused = "Unknown option " + std::string(word);
  return option_refused;
}
