#pragma once
// A main window for tests: a form with the controls the driver link needs of an application (built from
// the link's own control list), the window adapter on it, and the no-run stand-in until a test gives it
// a run (RunStandIn).

#include <vector>

#include "driverlink/windowadapter.h"
#include "platform/forms/form.h"

namespace tarvo::driverlink::testing {

// The rows of a window with every control of the link's list of `app`, in its order.
inline ControlTable linkControlTable(App app) {
    ControlTable table;
    double top = 0;
    for (const LinkControl& c : linkControls(app)) {
        ControlSpec row(c.kind.value_or(ControlKind::Label), c.name, c.index);
        row.at(120, top += 300, 1500, 285);
        if (row.kind() == ControlKind::Timer) row = ControlSpec(ControlKind::Timer, c.name, c.index).disabled();
        table.add(row);
    }
    return table;
}

// A run as the link asks it: on or not, paused or not, levelling (it replays no table). Its end and
// an exit end it.
struct RunStandIn final : RunHooks {
    bool on = true;
    bool paused = false;
    int endRuns = 0;
    bool isRunOn() const override { return on; }
    bool holdsSettings() const override { return on; }
    bool isPaused() const override { return paused; }
    void holdForExitQuestion() override {}
    void abortForExit() override { on = false; }
    bool isTableLevelRun() const override { return false; }
    void endRun() override {
        ++endRuns;
        on = false;
    }
    void unlockControls() override {}
    void setPause() override {}
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool) override {}
    bool takesRefusedReading() const override { return false; }
};

class LinkTestWindow : public Form {
public:
    explicit LinkTestWindow(App app, const QString& name = QStringLiteral("TestMainUi"))
        : Form(name), link(app, *this) {
        build(linkControlTable(app));
    }
    FormLinkWindow link;
};

}  // namespace tarvo::driverlink::testing
