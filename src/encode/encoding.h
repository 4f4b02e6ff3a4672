// What the encoder and the decoder read from a form's row of the
// encodings table (options/encodings.h): the line between the header and
// the data, which runs the data through the filters that undo the
// encoding, and whether the data is Flate-compressed.
#pragma once

#include "options/encodings.h"

// The loader line of a form that carries a file whole (encode_ascii85 if
// the form carries none).
const char* loader_line(int form);

// Whether the form's data is compressed before its ASCII85 encoding.
inline bool form_deflated(int form) {
  return has_filter(encoding_of(form), data_filter::flate);
}
