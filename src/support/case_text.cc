/*
 * Compares against the ASCII ranges directly, so the locale plays no part.
 */
#include "support/case_text.h"

void upcase_text(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void downcase_text(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}
