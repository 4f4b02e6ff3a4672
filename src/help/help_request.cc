#include "help/help_request.h"

// Interim: the requests arrive with the help viewer.
int answer_help_request(const char*, const char*) { return 0; }
