#pragma once

namespace korvidex {

// SIGTERM, SIGHUP, SIGINT and SIGQUIT ask the run to end: their handler only notes which one
// came, and the idle loop ends the run in normal code after keeping the recovery copy. A
// run that has no idle loop to end it (the key test) keeps the usual handling.
void InstallEndingSignals();
// A file-size limit (SIGXFSZ) turns into a failed write instead of ending the program.
void IgnoreFileSizeSignal();
// The signal that asked the run to end, 0 for none.
int EndingSignal();

}  // namespace korvidex
