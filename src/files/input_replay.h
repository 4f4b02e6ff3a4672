// An input made readable again from where its conversion begins, so that a
// file found unsafe as text can be converted again from its start: a
// regular file by a seek, a pipe or a FIFO from a spool file kept while
// it is read (platform/spooled_stream.h).
#pragma once

#include <cstdint>
#include <string>

#include "support/file_rec.h"

struct input_replay {
  std::int64_t start = -1;  // a seekable input: where its reading begins
  bool spooled = false;     // else input.stream is a spooled stream
};

// Readies input to be read again. ahead: the bytes already read from its
// stream that its reader takes first (they are spooled before the rest).
// Returns false when the input can be read only once (a device, which may
// never end; no spool file), the input then as it was.
bool prepare_replay(file_rec& input, const std::string& ahead, input_replay& r);

// Sets input.stream to read again from where prepare_replay found it, with
// what the reader takes first included (no ahead any more). Returns false
// when it cannot (a read or a seek failed, the spool did), input.stream
// then closed and cleared.
bool replay_input(file_rec& input, input_replay& r);
