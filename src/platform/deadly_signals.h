// The signals whose default action ends the process and that a handler can
// catch: those after which the program must still clean up behind itself.
#pragma once

#include <vector>

// In a fixed order; the real-time signals last.
std::vector<int> deadly_signals();

// Installs handler, with SA_RESETHAND (so that the handler may raise the
// signal again to end the process as it would have ended without it), for
// each of them that is at its default action: an ignored signal (nohup)
// stays ignored, and a handler someone else has put in place stays.
void catch_deadly_signals(void (*handler)(int));
