// Text from a file or a file name made safe for the console: control
// characters are shown as visible characters instead of reaching the
// terminal, which would act on them.
#pragma once

#include <string>
#include <string_view>

// Each C0 control and DEL in caret notation (ESC as "^[", DEL as "^?");
// each C1 control in hexadecimal: on a UTF-8 console its two-byte form
// (C2 80 to C2 9F, as "\xC2\x9B"), on any other console the single byte
// 0x80 to 0x9F (as "\x9B"). Every other byte passes unchanged.
std::string visible_text_for(std::string_view text, bool utf8);

// The same for the console in use (console_is_utf8).
std::string visible_text(std::string_view text);
