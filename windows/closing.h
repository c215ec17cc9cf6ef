#pragma once
// The close of a test window, alike in the three: the order of its exit question, the end of a run and
// the window's own files.
#include "driverlink/hooks.h"

#include <functional>

namespace tarvo::windows {

// A window's answer to a close request (true keeps it open). `saveFiles` writes the window's files
// (its instrument list of Var), telling a failure by the file's path; `confirmExit(ask)` is the window's
// exit: its question when `ask`, then the end of a run and the drivers' "EXIT" (true: the operator
// stayed).
// - No run on: the files first, so they are kept whatever the answer, then the question.
// - A run on: the run held for the question as Abort's question holds it (paused, RF off:
//   RunHooks::holdForExitQuestion), then the question; on exit the run ends as Abort ends it (RF and
//   modulation off, confirmed) before any file is written, so no box waits with the field on. Cancel
//   leaves the run paused, RF off (only its Continue goes on), and writes nothing.
bool closeTestWindow(driverlink::LinkWindow& link, const std::function<void()>& saveFiles,
                     const std::function<bool(bool ask)>& confirmExit);

}  // namespace tarvo::windows
