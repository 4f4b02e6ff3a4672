#include "help/help_texts.h"

const char usage_text[] =
    "\n"
    "\n"
    "Help:  ruvek  ?\n"
    "Write help to a file named \"help\":  ruvek ??\n"
    "\n"
    "Use:   ruvek  infile[.ps]  [outfile[.out]]\n"
    "       ruvek  infile[.ps]  [.out]\n"
    "       ruvek  dirfile      [.out]\n"
    "       ruvek  dirfile      [.ps  .out]\n";

// The help text is written with the help viewer.
const char help_text[] = "";
