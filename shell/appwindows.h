#pragma once
// The three applications' main windows as the launcher sees them: made by a replaceable factory
// (the application windows register theirs; until then a small stand-in window is made), opened as
// child windows of the launcher, closing through the close contract below.

#include "platform/forms/form.h"

#include <functional>

namespace tarvo::shell {

enum AppIndex : int { AppRadiated = 0, AppConducted = 1, AppAutomotive = 2 };

// "AerixMainUi", "WirixMainUi", "VurizorMainUi".
QString appWindowName(int app);
// "\Var\RadInstrumentsData.asc" ...
QString instrumentListFile(int app);

using AppWindowFactory = std::function<Form*(int app, QWidget* parent)>;
// Installs the factory of the application windows (an empty one restores the stand-ins).
void setAppWindowFactory(AppWindowFactory factory);
Form* createAppWindow(int app, QWidget* parent);

// The close contract of a main window (its answer to a close request, true to cancel): with
// ExitAccepted set it closes at once, without a question, without telling the drivers "EXIT" and
// without calling the launcher's EnableButton. Otherwise it asks "Are You Sure you " / "  want to
// EXIT  ?" (OK and Cancel), or takes OK when told not to ask; on OK it tells the application's
// drivers "EXIT" and calls EnableButton.
bool confirmApplicationExit(int app, bool ask);

// The stand-in main window: opens, closes by the contract (saving its instrument list first),
// closes the progress window when activated, and offers the public methods the shared dialogs call
// by name (each call is recorded).
class AppWindowStandIn : public Form {
    Q_OBJECT
public:
    AppWindowStandIn(int app, QWidget* parent = nullptr);
    int app() const { return app_; }
    const QStringList& calls() const { return calls_; }

private:
    int app_;
    bool listReadable_ = true;
    QStringList calls_;
};

}  // namespace tarvo::shell
