#include "files/run_options.h"

#include <cstring>
#include <string>

#include "platform/console_out.h"
#include "support/bell_message.h"

int take_options(int argc, char** argv, run_options& options, int& first_word) {
  first_word = 1;
  while (first_word < argc && std::strncmp(argv[first_word], "--", 2) == 0) {
    const char* word = argv[first_word++];
    if (std::strcmp(word, "--") == 0) break;
    if (std::strcmp(word, "--keep-comments") == 0) {
      options.keep_comments = 1;
      continue;
    }
    bell_message(1, console_out(), "\nUnknown option " + std::string(word) + "\n");
    return 0;
  }
  return 1;
}
