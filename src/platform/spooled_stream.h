// A stream that reads another (a pipe, a FIFO, a terminal) and keeps every
// byte it gives in a spool file, so that the input can be read again from
// its start without holding it in memory.
#pragma once

#include <cstdio>
#include <string>

// A stream giving the bytes of under, each also written to a new spool
// file after first (bytes already read from under, which its reader takes
// before the stream's). Null when no spool file can be had; under is then
// left as it was. Closing the stream closes under.
std::FILE* open_spooled_stream(std::FILE* under, const std::string& first);

// The stream a spooled stream reads (for what only it can tell, as a
// section cut short); any other stream itself.
std::FILE* spooled_under(std::FILE* stream);

// Reads what under still holds into the spool and returns a stream of the
// spool from its first byte, the spooled stream closed. Null (the spooled
// stream closed all the same) when a read or a spool write failed, or when
// stream is no spooled stream.
std::FILE* replay_spooled_stream(std::FILE* stream);
