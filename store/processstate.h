#pragma once
// The application-wide singletons of the test program, each with its one home, and the one reset that
// gives a whole-run test the state of a freshly started program.
//
//   home                     singleton                                   reset
//   store/store.h            store(), with the grid width memories       resetStore()
//   model/instruments.h      instruments(): collections and Sel*         an empty set
//   model/levelling.h        levelWindow()                               emptied
//   model/tracefile.h        theTrace()                                  an empty trace
//   model/results.h          theResults()                                empty results
//   model/numtext.h          ReadingTexts()                              cleared
//   model/textfiles.h        DebugLogOn, TableLogLines()                 off, cleared
//   charts/chartstate.h      chart()                                     registers its reset
//   driverlink/              services() with the link time-out,          register their resets
//                            clientBoxes(), driverLink(app)
//   shell/appwindows.h       the window makers                           registers its reset
//   dialogs/dialogstate.h    the open set-up dialogs (multi-scan, limit  registers its reset (deletes them)
//                            editor, closed-loop start level)
//
// The layers above the store register the reset of their singletons the first time the singleton is
// used, so a singleton never touched needs no reset. Platform wiring that a test installs itself (the
// dialog service, the clock, the program folder) is left to the test.

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvo {

// Puts every application-wide singleton back to its start value, in the order of registration after the
// store's own (the store first). Whole-run tests call it in their set-up and tear-down.
void resetProcessState();

// Hands in the reset of a singleton that lives above the store. A second registration under the same
// name replaces the first.
void registerStateReset(const QString& name, std::function<void()> reset);

// The names of the resets registered so far (the store's own first).
QStringList stateResetNames();

}  // namespace tarvo
