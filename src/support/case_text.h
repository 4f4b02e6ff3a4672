// Letter case of 8-bit texts, changed in place: ASCII letters only, every
// other byte (0x80 to 0xFF included) left as it is.
#pragma once

#include <string>

void upcase_text(std::string& text);
void downcase_text(std::string& text);
