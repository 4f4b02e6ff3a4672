// The program's version as the build names it, and what --version writes:
// the one module a new version compiles again.
#pragma once

// "2.73": the project's version in CMakeLists.txt.
extern const char version_number[];
// Written by --version to standard output.
extern const char version_text[];
