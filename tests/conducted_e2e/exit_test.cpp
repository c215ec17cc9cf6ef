// Closing the conducted window, or the launcher, while a test or a calibration runs on the bench: the
// run ends as Abort ends it, RF off and confirmed, before any driver hears "EXIT"; a calibration keeps
// what it measured.
#include "tests/conducted_e2e/benchrun.h"

#include "model/modelmessages.h"
#include "platform/exchange/client.h"
#include "platform/files/fileio.h"
#include "testbench/fixture/smallfolder.h"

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
    QByteArray bytesOf(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

// The window closed mid-run with Var read-only: the exit question comes first, and on exit the run ends
// with RF and modulation off before the instrument list is written, so the one box that names the list
// waits with the field off; the old list stays. The run is held while the question is asked (paused, RF off);
// Cancel leaves it paused, as Abort's Cancel does, and writes nothing.
class CondExitVarReadOnly : public CondClosing, public ::testing::WithParamInterface<int> {
protected:
    const QString kExitQuestion = QStringLiteral("Are You Sure you \r  want to EXIT  ?");
};

TEST_P(CondExitVarReadOnly, AsksFirstAndEndsTheRunBeforeTheListIsWritten) {
    const bool exits = GetParam() == vbOK;
    startOnBench(false);
    ASSERT_TRUE(runUntil([&] { return store().PointIndex >= 12; })) << messages().join(" / ").toStdString();
    ASSERT_TRUE(bench->generatorState()->rfOn);
    const QByteArray list = bytesOf("Var/CondInstrumentsData.asc");
    QString whyNot;
    auto readOnly = testbench::SmallFolder::over(path("Var"), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
    if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
    bool fieldOnAtTheBox = false;
    dialogs.whenText("could not be written and was not saved").answer(vbOK).whileOpen([&] {
        const auto state = bench->generatorState();
        fieldOnAtTheBox = !state || state->rfOn || state->modOn;
    });
    dialogs.whenText("want to EXIT").answer(GetParam());
    dialogs.clearRecords();

    QPointer<WirixMainUi> w = window;
    EXPECT_EQ(window->parentWidget()->close(), exits);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    readOnly.reset();
    EXPECT_EQ(bytesOf("Var/CondInstrumentsData.asc"), list) << "the old list stays";
    if (!exits) {
        EXPECT_EQ(messages(), QStringList{kExitQuestion}) << "nothing written, nothing told";
        EXPECT_FALSE(bench->generatorState()->rfOn) << "the run held for the question goes on";
        EXPECT_EQ(phase(), runcore::RunPhase::Paused) << "only its Continue goes on";
        EXPECT_TRUE(isSet(store().MeasureActive));
        return;
    }
    window = nullptr;
    EXPECT_TRUE(w.isNull()) << "the window has gone";
    const QString notSaved =
        model::fileNotSavedText(path("Var/CondInstrumentsData.asc"), files::makeFileError(files::ErrPermissionDenied));
    EXPECT_EQ(messages(), (QStringList{kExitQuestion, notSaved}));
    EXPECT_FALSE(fieldOnAtTheBox) << "RF or modulation on while the box waited";
    expectRfOffThenTheDriversGone();
}

INSTANTIATE_TEST_SUITE_P(Closing, CondExitVarReadOnly, ::testing::Values(vbOK, vbCancel),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == vbOK ? std::string("Exit") : std::string("Cancel");
                         });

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
