#include "platform/console_charset.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace {
bool utf8_console = false;
}

void detect_console_charset() {
  // Only the character classification is taken from the environment, so
  // number formats stay those of the C locale.
  const char* set = std::setlocale(LC_CTYPE, "");
  const char* codeset = set ? nl_langinfo(CODESET) : nullptr;
  utf8_console = codeset && (std::strcmp(codeset, "UTF-8") == 0 ||
                             std::strcmp(codeset, "utf8") == 0);
}

bool console_is_utf8() { return utf8_console; }

void set_console_utf8(bool utf8) { utf8_console = utf8; }
