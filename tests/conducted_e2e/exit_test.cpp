// Closing the conducted window, or the launcher, while a test or a calibration runs on the bench: the
// run ends as Abort ends it, RF off and confirmed, before any driver hears "EXIT"; a calibration keeps
// what it measured.
#include "tests/conducted_e2e/benchrun.h"

#include "platform/exchange/client.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace tarvo::conducted::testing {
namespace {

struct ExitCase {
    const char* name;
    bool launcher;     // the launcher's exit, else the window's
    bool calibration;  // a calibration runs, else a method-0 test
};

// A run on the 10-30 MHz sweep, and what its closing must leave behind.
class CondClosing : public CondBench {
protected:
    CondClosing() {
        start = 10;
        stop = 30;
    }
    static bool serves(const char* driver) {
        exchange::Link probe;
        return probe.open(QString::fromLatin1(driver), "FORM1", 2000) == 0;
    }
    // The generator heard RF off while its driver still had the port, and no frequency, level or RF on
    // after it; then both drivers heard "EXIT" and went, and no communication error was told.
    void expectRfOffThenTheDriversGone() {
        const QStringList commands = bench->simulatorCommands();
        const int off = int(commands.lastIndexOf("#SRFO OFF*"));
        ASSERT_GE(off, 0);
        for (const QString& later : commands.mid(off + 1))
            EXPECT_TRUE(later.startsWith("#SMON") || later.startsWith("#?")) << later.toStdString();
        EXPECT_FALSE(bench->generatorState()->rfOn);
        QElapsedTimer waited;
        waited.start();
        while ((serves("TarvoQ51") || serves("TarvoM42CdnTER")) && waited.elapsed() < 10000) QThread::msleep(20);
        EXPECT_FALSE(serves("TarvoQ51")) << "the generator's driver heard EXIT";
        EXPECT_FALSE(serves("TarvoM42CdnTER")) << "the meter's driver heard EXIT";
        EXPECT_EQ(messages().filter("comunication error").size(), 0) << messages().join(" / ").toStdString();
        EXPECT_FALSE(isSet(store().MeasureActive));
    }
};

class CondExit : public CondClosing, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CondExit, EndsTheRunWithRfOffBeforeTheDriversHearExit) {
    const ExitCase& c = GetParam();
    startOnBench(c.calibration);
    ASSERT_TRUE(runUntil([&] { return store().PointIndex >= 12; })) << messages().join(" / ").toStdString();
    ASSERT_TRUE(bench->generatorState()->rfOn);
    ASSERT_TRUE(serves("TarvoQ51"));

    QPointer<WirixMainUi> w = window;
    if (c.launcher) {
        dialogs.whenText("Would you like to exit to the Fendra?").answer(vbYes);
        EXPECT_TRUE(launcher->close());
    } else {
        dialogs.whenText("want to EXIT").answer(vbOK);
        EXPECT_TRUE(window->parentWidget()->close());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = nullptr;
    EXPECT_TRUE(w.isNull()) << "the window has gone";

    expectRfOffThenTheDriversGone();
    // a calibration keeps the points it measured
    EXPECT_EQ(QFile::exists(path("Calibrations/tabc_10_Aborted.FCT")), c.calibration);
}

INSTANTIATE_TEST_SUITE_P(Closing, CondExit,
                         ::testing::Values(ExitCase{"WindowMidTest", false, false},
                                           ExitCase{"WindowMidCalibration", false, true},
                                           ExitCase{"LauncherMidTest", true, false},
                                           ExitCase{"LauncherMidCalibration", true, true}),
                         [](const ::testing::TestParamInfo<ExitCase>& i) { return i.param.name; });

// Where the close arrives: inside a driver exchange's yield while the step timer works (the operator's
// click taken by the event pass after a poke), or from a message box the step handler shows.
enum class Inside { StepExchange, LevellingExchange, BreakPointBox };

struct NestedCase {
    const char* name;
    bool launcher;
    Inside inside;
};

class CondNestedExit : public CondClosing, public ::testing::WithParamInterface<NestedCase> {
protected:
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.BreakFreq[0] = 20;
        s.BreakComment[0].set(QStringLiteral("change the clamp"));
    }
    // Asks the window, or the launcher, to close as the operator's click on its close box would.
    void postClose(bool viaLauncher) {
        QWidget* target = viaLauncher ? static_cast<QWidget*>(launcher.get()) : window->parentWidget();
        QMetaObject::invokeMethod(
            target, [target] { target->close(); }, Qt::QueuedConnection);
    }
};

TEST_P(CondNestedExit, EndsTheRunWithRfOffAndLeavesNothingBehind) {
    const NestedCase& c = GetParam();
    dialogs.whenText("Would you like to exit to the Fendra?").answer(vbYes);
    dialogs.whenText("want to EXIT").answer(vbOK);
    bool posted = false;
    // the close arrives once the run is well under way, in the first event pass of the chosen kind
    auto wanted = [&] {
        if (posted || store().PointIndex < 5 || !window) return false;
        return c.inside == Inside::StepExchange ? phase() == RunPhase::Stepping : phase() == RunPhase::Levelling;
    };
    const auto realYield = driverlink::services().yield;
    driverlink::services().yield = [&, realYield] {
        if (c.inside != Inside::BreakPointBox && wanted()) {
            posted = true;
            postClose(c.launcher);
        }
        realYield();
    };
    dialogs.whenTitle("Break point  1").whileOpen([&] {
        if (c.inside != Inside::BreakPointBox) return;
        posted = true;
        postClose(c.launcher);
        QApplication::processEvents();
    });
    startOnBench(c.inside == Inside::LevellingExchange);
    QPointer<WirixMainUi> w = window;
    ASSERT_TRUE(runUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    })) << messages().join(" / ").toStdString();
    driverlink::services().yield = realYield;
    window = nullptr;
    EXPECT_TRUE(posted);

    expectRfOffThenTheDriversGone();
    // no timer of the gone window is left to tick
    EXPECT_TRUE(runUntil([] { return false; }, 5000) == false);
}

INSTANTIATE_TEST_SUITE_P(ClosingInsideAStep, CondNestedExit,
                         ::testing::Values(NestedCase{"WindowInStepExchange", false, Inside::StepExchange},
                                           NestedCase{"LauncherInStepExchange", true, Inside::StepExchange},
                                           NestedCase{"WindowInLevellingExchange", false, Inside::LevellingExchange},
                                           NestedCase{"LauncherInLevellingExchange", true, Inside::LevellingExchange},
                                           NestedCase{"WindowFromBreakPointBox", false, Inside::BreakPointBox},
                                           NestedCase{"LauncherFromBreakPointBox", true, Inside::BreakPointBox}),
                         [](const ::testing::TestParamInfo<NestedCase>& i) { return i.param.name; });

}  // namespace
}  // namespace tarvo::conducted::testing
