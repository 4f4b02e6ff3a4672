// Which character set the console shows: code page 437 bytes, or UTF-8 when
// the locale's character set is UTF-8.
#pragma once

// Reads the locale from the environment (LC_ALL, LC_CTYPE, LANG) and
// remembers whether its codeset is UTF-8.
void detect_console_charset();

bool console_is_utf8();
void set_console_utf8(bool utf8);
