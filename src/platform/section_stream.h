// A stream that reads a section of another: the next bytes of an open
// stream, up to a byte count (the PostScript section of a DOS EPS file).
#pragma once

#include <cstdint>
#include <cstdio>

// A stream that reads the next length bytes of under and ends there, or
// null when none can be made (under is left open then). Closing it closes
// under. A read error of under is one of the section; under ending before
// the section does is a read error too, which section_cut_short tells.
std::FILE* open_section_stream(std::FILE* under, std::uint64_t length);

// Whether stream is a section stream whose file ended before the section.
bool section_cut_short(std::FILE* stream);

// The descriptor that stream reads: fileno's, or for a section stream the
// descriptor of the stream it reads (-1 when there is none).
int stream_descriptor(std::FILE* stream);
