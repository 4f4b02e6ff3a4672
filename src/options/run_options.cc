/*
 * Turns command-line words into run_options fields, one option per call. take_option steps past
 * the option word, compares it with the known spellings in turn, and finds a value either in the
 * same word or in the next argument. Numbers go through number_of, which writes the field only on
 * success. A refusal comes back as text in refused, for the caller to show.
 */
#include "options/run_options.h"

#include <cstring>

#include "options/shown_word.h"

namespace {

// A decimal number from low to high, digits only, into value.
bool number_of(const char* text, int low, int high, int& value) {
  if (!*text) return false;
  int n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
    // Checking after every digit also keeps n from overflowing: with high at 255, "99999" stops at
    // 999.
    if (n > high) return false;
  }
  if (n < low) return false;
  // Written only once every check has passed, so a refused number leaves the option's earlier
  // value in place.
  value = n;
  return true;
}

}  // namespace

namespace {

// "-w" alone or with its digits in the same word ("-w60"); "-wide" is no
// width, and so an unknown option.
bool is_width_word(const char* word) {
  return std::strncmp(word, "-w", 2) == 0 &&
         (word[2] == '\0' || (word[2] >= '0' && word[2] <= '9'));
}

}  // namespace

bool is_option_word(const char* word) { return word[0] == '-' && word[1] != '\0'; }

option_outcome take_option(int argc, char** argv, int& at, run_options& options,
                std::string& refused) {
  const char* word = argv[at++];
  if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0)
    return option_help;
  if (std::strcmp(word, "--version") == 0) return option_version;
  if (std::strcmp(word, "--keep-comments") == 0 || std::strcmp(word, "-k") == 0) {
    options.keep_comments = 1;
    return option_taken;
  }
  if (std::strcmp(word, "--quiet") == 0 || std::strcmp(word, "-q") == 0) {
    options.quiet = 1;
    return option_taken;
  }
  const bool short_width = is_width_word(word);
  if (short_width || std::strcmp(word, "--width") == 0 ||
      std::strncmp(word, "--width=", 8) == 0) {
    std::string given = word;
    const char* value = nullptr;
    if (short_width && word[2] != '\0') {
      value = word + 2;
    } else if (!short_width && word[7] == '=') {
      // Index 7 is within the word here: "--width" has its NUL there and "--width=60" its equals
      // sign, which puts the value at index 8.
      value = word + 8;
    } else if (at < argc) {
      // The next argument is taken whatever it looks like: "-w -q" is refused as a width, and the
      // message shows both words.
      value = argv[at++];
      given += std::string(" ") + value;
    }
    if (value && number_of(value, min_record_length, max_record_length, options.record_length))
      return option_taken;
    refused = "Record width must be a number from " + std::to_string(min_record_length) +
              " to " + std::to_string(max_record_length) + ": " + shown_word(given);
    return option_refused;
  }
  if (std::strcmp(word, "--each") == 0) {
    options.each = 1;
    return option_taken;
  }
  const int long_jobs =
      std::strcmp(word, "--jobs") == 0 || std::strncmp(word, "--jobs=", 7) == 0;
  // Any word beginning with "-j" is read as a job count, so "-jx" gets the jobs message, not the
  // one for unknown options.
  if (long_jobs || std::strncmp(word, "-j", 2) == 0) {
    // --jobs N, --jobs=N, -j N, -jN
    std::string given = word;
    const char* value = nullptr;
    if (long_jobs && word[6] == '=')
      value = word + 7;
    else if (!long_jobs && word[2])
      value = word + 2;
    else if (at < argc) {
      value = argv[at++];
      given += std::string(" ") + value;
    }
    options.jobs_given = 1;
    if (value && number_of(value, 1, max_jobs, options.jobs)) return option_taken;
    refused = "Jobs must be a number from 1 to 1024: " + shown_word(given);
    return option_refused;
  }
  if (std::strcmp(word, "--decode") == 0) {
    options.decode = 1;
    return option_taken;
  }
  if (std::strcmp(word, "--encode") == 0 || std::strncmp(word, "--encode=", 9) == 0) {
    std::string given = word;
    const char* value = nullptr;
    if (word[8] == '=') {
      value = word + 9;
    } else if (at < argc) {
      value = argv[at++];
      given += std::string(" ") + value;
    }
    // A missing value leaves null, and "--encode=" gives an empty word that matches no row; both
    // end in the refusal below.
    const encoding_row* named = value ? encoding_named(value) : nullptr;
    if (named) {
      options.encode = named->form;
      return option_taken;
    }
    refused = "Encoding must be " + encoding_words() + ": " + shown_word(given);
    return option_refused;
  }
  refused = "Unknown option " + shown_word(word);
  return option_refused;
}
