#include "encode/encoding.h"

#include <cstring>

int encoding_named(const char* word) {
  if (std::strcmp(word, "ascii85") == 0) return encode_ascii85;
  if (std::strcmp(word, "flate") == 0) return encode_flate;
  return encode_none;
}

const char* loader_line(int method) {
  return method == encode_flate
             ? "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec"
             : "currentfile /ASCII85Decode filter cvx exec";
}
