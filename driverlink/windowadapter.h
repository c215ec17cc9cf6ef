#pragma once
// A main window as the driver link sees it: FormLinkWindow implements the link's window interface
// (LinkWindow, hooks.h) on a window built from a control table, by control name, and holds the run of
// the application (RunHooks); until the run lands, a NoRun serves. The link's control list says which
// controls each application's window must have; checkLinkControls names the ones it lacks.
//
//   class ConductedWindow : public Form {
//       driverlink::FormLinkWindow link_{App::Conducted, *this};
//       ...  build(table); link_.attachTo(driverlink::driverLink(App::Conducted));
//   };
//   // the window's test:  EXPECT_EQ(checkLinkControls(window, App::Conducted), QStringList());

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "driverlink/apptraits.h"
#include "driverlink/hooks.h"
#include "platform/forms/control.h"

namespace tarvo {
class Form;
}

namespace tarvo::driverlink {

class DriverLink;

// One control the driver link reads or writes in a main window.
struct LinkControl {
    QString name;
    int index = -1;                          // -1: a single control
    std::optional<forms::ControlKind> kind;  // the kind the link's use needs; none: any kind
    QString use;                             // what the link does with it
};

// The controls the link needs in the application's main window, in the order the list gives them.
const std::vector<LinkControl>& linkControls(App app);

// One text per control of the list that `window` lacks ("tbMakePM(1) is missing") or holds with another
// kind ("cmdRF must be a CheckBox (a toggle button), not a CommandButton"); empty when all are there.
QStringList checkLinkControls(const Form& window, App app);

// Locks a main window while a run owns it, or unlocks it: every control but the timers, lines, shapes
// and the controls named in `keepNames` (exact names; all members of an array share theirs) is enabled
// or disabled; ControlsEnabled records the state.
void LockFormControls(Form& window, bool enable, const QStringList& keepNames);

// The link's window interface on a form. The form outlives the adapter (the window owns it); the
// adapter detaches itself from its link when it goes.
class FormLinkWindow final : public LinkWindow {
public:
    FormLinkWindow(App app, Form& window);
    ~FormLinkWindow() override;
    FormLinkWindow(const FormLinkWindow&) = delete;
    FormLinkWindow& operator=(const FormLinkWindow&) = delete;

    App app() const { return app_; }
    Form& form() const { return window_; }

    // Makes this the window `link` reports to (the application's link in the program).
    void attachTo(DriverLink& link);
    void detach();

    // The run the window holds; nullptr goes back to the no-run stand-in (unlocks on endRun).
    void setRun(RunHooks* run) { run_ = run; }
    bool hasRun() const { return run_ != nullptr; }

    // LinkWindow
    LinkSettings settings() const override;
    void setStatus(const QString& text) override;
    QString caption(const QString& control) const override;
    void setCaption(const QString& control, const QString& text) override;
    void setText(const QString& control, int index, const QString& text) override;
    void setPressed(const QString& button, bool pressed) override;
    bool isEnabled(const QString& control) const override;
    void setEnabled(const QString& control, bool on) override;
    void setInterval(const QString& timer, int ms) override;
    void setBackColor(const QString& control, int paletteColour) override;
    bool optionValue(const QString& option, int index) const override;
    void focus(const QString& control) override;
    void setWaitCursor(bool on) override;
    RunHooks& run() override { return run_ ? *run_ : noRun_; }

private:
    App app_;
    Form& window_;
    RunHooks* run_ = nullptr;
    NoRun noRun_;
    DriverLink* link_ = nullptr;
};

}  // namespace tarvo::driverlink
