// The last wait of an ending process, for work that it would lose (records still to be written):
// it lasts until the work is done or a deadline passes, and a termination signal ends it at once.
// By then no main loop dispatches the signals, and the handler that one left behind would take
// them for nothing. One such wait at a time in the process.
#pragma once

#include <chrono>

namespace qs {

// From this call on, SIGTERM, SIGINT and SIGHUP do no more than end the exit wait, the current
// one or the next: the process is ending already.
void take_exit_signals();

// Ends the current or the next exit wait; from any thread.
void end_exit_wait();

// Waits until end_exit_wait, a signal taken over, or the deadline, whichever comes first.
void exit_wait(std::chrono::steady_clock::time_point deadline);

}  // namespace qs
