// A larger kernel buffer for a pipe the conversion reads or writes, so that
// the two ends take turns less often.
#pragma once

#include <cstdio>

// Asks for a pipe buffer of pipe_buffer_size for stream when it is a pipe
// and the system lets its size be set (Linux); a buffer already as large
// stays, and a refusal changes nothing.
void widen_pipe(std::FILE* stream);

inline constexpr int pipe_buffer_size = 1 << 20;  // Linux's limit for any user
