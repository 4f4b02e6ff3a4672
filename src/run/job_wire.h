// What goes between the run and a process doing its jobs: an order (its
// fields after their length, with the job's console and input as
// descriptors on the socket), and whole writes and reads of bytes.
#pragma once

#include <cstddef>
#include <string>

#include "run/job_source.h"

// Writes or reads all the bytes, through EINTR; false at an end or error.
bool write_all(int fd, const std::string& bytes);
bool read_all(int fd, char* to, std::size_t size);

// Sends the order on the socket with the descriptors of its console and
// input (each -1 when there is none). False when the socket is gone.
bool send_order(int channel, const job_order& order, int console, int input);

enum class received {
  order,       // order set, its input stream open
  unreadable,  // order set, but its input could not be made a stream
  run_over,    // the run sends no more
};

// Receives the next order (console: its descriptor, or -1).
received receive_order(int channel, job_order& order, int& console);
