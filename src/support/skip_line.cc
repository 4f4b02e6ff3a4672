/*
 * Of a CR LF pair only the CR is consumed.
 */
#include "support/skip_line.h"

int skip_rest_of_line(std::FILE* stream) {
  for (;;) {
    const int c = std::getc(stream);
    if (c == EOF) return 0;
    if (c == '\r' || c == '\n') return 1;
  }
}
