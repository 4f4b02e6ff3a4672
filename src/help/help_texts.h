// The program's two fixed texts: the usage reminder and the help text.
#pragma once

extern const char usage_text[];
extern const char help_text[];
