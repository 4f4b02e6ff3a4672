#include "encode/encoding.h"

const char* loader_line(int method) {
  return method == encode_flate
             ? "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec"
             : "currentfile /ASCII85Decode filter cvx exec";
}
