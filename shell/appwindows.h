#pragma once
// The three applications' main windows as the launcher sees them: made by one window maker per
// application (the program's main installs the real windows as they land; an empty maker makes the
// small stand-in window), opened as child windows of the launcher, closing through the close contract
// below.

#include "model/app.h"
#include "platform/forms/form.h"

#include <functional>

namespace tarvo::shell {

using model::App;

// "AerixMainUi", "WirixMainUi", "VurizorMainUi".
QString appWindowName(App app);
// "\Var\RadInstrumentsData.asc" ...
QString instrumentListFile(App app);

// Makes an application's main window, as a child of `parent` (nullptr: the launcher places it).
using AppWindowMaker = std::function<Form*(QWidget* parent)>;

// One window maker per application; an empty maker makes the stand-in.
struct AppWindowMakers {
    AppWindowMaker radiated;
    AppWindowMaker conducted;
    AppWindowMaker automotive;

    const AppWindowMaker& of(App app) const;
    // The main window of `app` by its maker, or the stand-in.
    Form* make(App app, QWidget* parent) const;
};

// The maker of the stand-in window of an application.
AppWindowMaker standInWindowMaker(App app);

// The question a window asks before it exits: its own text (CR alone where the window has it), buttons
// and icon, title, and the answer that exits.
struct ExitQuestion {
    QString text;
    int style = vbOKCancel;
    QString title = DefaultMsgTitle;
    int exitAnswer = vbOK;
};

// Asks the question; true when the operator chose to exit.
bool askExit(const ExitQuestion& question);

// The stand-in's question: "Are You Sure you " CR LF "  want to EXIT  ?", OK and Cancel.
ExitQuestion standInExitQuestion();

// The close contract of a main window (its answer to a close request, true to cancel): with
// ExitAccepted set it closes at once, without a question, without telling the drivers "EXIT" and
// without calling the launcher's EnableButton. Otherwise it asks `question`, or takes the exit answer
// when told not to ask; on exit a run that is on ends first through its run hooks with RF off confirmed,
// then the application's drivers are told "EXIT" (DriverLink::exitWithRfOff), and EnableButton runs.
bool confirmApplicationExit(App app, const ExitQuestion& question, bool ask = true);

// The stand-in main window: opens, closes by the contract (saving its instrument list first),
// closes the progress window when activated, and offers the public methods the shared dialogs call
// by name (each call is recorded).
class AppWindowStandIn : public Form {
    Q_OBJECT
public:
    AppWindowStandIn(App app, QWidget* parent = nullptr);
    App app() const { return app_; }
    const QStringList& calls() const { return calls_; }

private:
    App app_;
    bool listReadable_ = true;
    QStringList calls_;
};

}  // namespace tarvo::shell
