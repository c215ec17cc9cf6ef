// The read-outs of the three test windows opened from the launcher, locked as a run locks them: each
// is drawn as it was before the lock (its text in its own colour, not greyed), while the window's
// other controls take the disabled look.
#include <gtest/gtest.h>

#include "automotive/run/parts.h"
#include "driverlink/windowadapter.h"
#include "platform/forms/control.h"
#include "store/store.h"
#include "tests/support/launcherwindows.h"
#include "windows/readouts.h"

#include <QApplication>
#include <QImage>

#include <algorithm>

using namespace tarvo;
using model::App;

namespace {

struct WindowCase {
    const char* name;
    App app;
};

class LockedReadOuts : public ::testing::TestWithParam<WindowCase>, protected testsupport::LauncherWindows {
protected:
    void SetUp() override { ASSERT_TRUE(setUpWindows("readouts_e2e")); }
    void TearDown() override { tearDownWindows(); }
    // The lock of the window's run.
    static void lock(Form& w, App app) {
        if (app == App::Automotive)
            automotive::AutoRun::of(w)->parts().lock.AutoLockFormControls(false, automotive::automotiveRunControls());
        else
            driverlink::LockFormControls(w, false, store().KeepEnabledNames);
        QApplication::processEvents();
    }
    static QImage drawn(const forms::Control& c) { return c.widget()->grab().toImage(); }
};

TEST_P(LockedReadOuts, KeepTheirLookWhileTheWindowsOtherControlsGrey) {
    const WindowCase& c = GetParam();
    Form* w = openWindow(c.app);
    ASSERT_NE(w, nullptr);
    // every read-out shows a value, in view
    std::vector<forms::Control*> readOuts;
    for (forms::Control* ctl : w->controls())
        if (windows::readOutNames().contains(ctl->name()) && ctl->widget()) readOuts.push_back(ctl);
    for (const char* name : {"lbCurrFreq", "lbCurrLevel", "lbMonitorMeas", "lbFwdMeas", "lbRevMeas", "lbStatus"})
        EXPECT_TRUE(std::any_of(readOuts.begin(), readOuts.end(), [&](const forms::Control* r) {
            return r->name() == QLatin1String(name);
        })) << name;
    std::vector<QImage> before;
    for (forms::Control* ctl : readOuts) {
        ctl->setCaption(QStringLiteral("-12.3 dBm"));
        if (auto* box = qobject_cast<forms::TextBox*>(ctl)) box->setText(QStringLiteral("-12.3 dBm"));
        ctl->widget()->resize(ctl->widget()->size().expandedTo(QSize(120, 24)));
        before.push_back(drawn(*ctl));
    }
    forms::Control* entry = w->find(QStringLiteral("tbDwell"));
    ASSERT_NE(entry, nullptr);

    lock(*w, c.app);
    int locked = 0;
    for (std::size_t i = 0; i < readOuts.size(); ++i) {
        const forms::Control& ctl = *readOuts[i];
        const QWidget& widget = *ctl.widget();
        if (widget.isEnabled()) continue;  // a run control the lock keeps
        ++locked;
        for (auto role : {QPalette::WindowText, QPalette::Text})
            EXPECT_EQ(widget.palette().color(QPalette::Disabled, role), widget.palette().color(QPalette::Active, role))
                << ctl.displayName().toStdString();
        EXPECT_EQ(drawn(ctl), before[i]) << ctl.displayName().toStdString() << " is drawn as before the lock";
    }
    EXPECT_GE(locked, 3);
    // an entry of the set-up is greyed
    ASSERT_FALSE(entry->widget()->isEnabled());
    EXPECT_NE(entry->widget()->palette().color(QPalette::Disabled, QPalette::Text),
              entry->widget()->palette().color(QPalette::Active, QPalette::Text));
}

INSTANTIATE_TEST_SUITE_P(Windows, LockedReadOuts,
                         ::testing::Values(WindowCase{"Radiated", App::Radiated},
                                           WindowCase{"Conducted", App::Conducted},
                                           WindowCase{"Automotive", App::Automotive}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return i.param.name; });

}  // namespace
