// The name buffers of a run: the default extensions and the parts of the
// input and output names, owned by the conversion run and lent to the Run
// files routines.
#pragma once

#include <string>

#include "files/list_entries.h"
#include "files/listed_inputs.h"

struct run_names {
  std::string default_in_ext;   // the run sets ".ps"; a directory run replaces it with the run's input extension
  std::string default_out_ext;  // the run sets ".out"
  std::string in_base, in_ext, out_base, out_ext;
  dir_list list;  // a directory run's list, read whole
  listed_inputs listed;  // a directory run's inputs, kept from being written over
  std::string input_ahead;  // the start of an input that cannot be rewound
};
