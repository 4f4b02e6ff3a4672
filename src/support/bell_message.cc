/*
 * Writes by length, so NUL bytes in the text also pass.
 */
#include "support/bell_message.h"

void bell_message(int bell, std::FILE* stream, std::string_view text) {
  if (bell) std::fputc('\a', stream);
  std::fwrite(text.data(), 1, text.size(), stream);
}
