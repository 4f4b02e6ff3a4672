/*
 * Forwards to visible_text, so words and names share one form.
 */
#include "options/shown_word.h"

#include "support/visible_text.h"

std::string shown_word(std::string_view word) { return visible_text(word); }
