#include "encode/flate_threads.h"

#include <sched.h>

#include <thread>

unsigned usable_cores() {
  // The cores this process may run on (taskset, a container's share), not
  // all the machine has.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

unsigned flate_threads(const run_options& options) {
  const unsigned cores = usable_cores();
  if (!options.jobs_given || options.jobs < 1) return cores;
  const unsigned asked = static_cast<unsigned>(options.jobs);
  // More threads than cores would only add blocks waiting in memory.
  return asked < cores ? asked : cores;
}
