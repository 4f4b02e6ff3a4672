#include "encode/encoding.h"

const char* loader_line(int form) {
  const char* line = encoding_of(form).loader;
  return line ? line : encoding_of(encode_ascii85).loader;
}
