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

class CondExit : public CondBench, public ::testing::WithParamInterface<ExitCase> {
protected:
    CondExit() {
        start = 10;
        stop = 30;
    }
    static bool serves(const char* driver) {
        exchange::Link probe;
        return probe.open(QString::fromLatin1(driver), "FORM1", 2000) == 0;
    }
};

TEST_P(CondExit, EndsTheRunWithRfOffBeforeTheDriversHearExit) {
    const ExitCase& c = GetParam();
    if (!c.calibration) {
        writeTable("tabc_10", -22, 10, 30);
        tableName = QStringLiteral("tabc_10");
    }
    openOnBench();
    if (c.calibration) {
        window->tabStrip("SSTMain")->setTab(0);
        window->option("optTable", 1)->setValue(true);
        click("optTable", 1);
        click("cmdMakeExec");
    } else {
        startTest(0);
    }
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

    // the generator heard RF off while its driver still had the port, and no frequency, level or RF on
    // after it; then the driver went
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
    // a calibration keeps the points it measured
    EXPECT_EQ(QFile::exists(path("Calibrations/tabc_10_Aborted.FCT")), c.calibration);
    EXPECT_FALSE(isSet(store().MeasureActive));
}

INSTANTIATE_TEST_SUITE_P(Closing, CondExit,
                         ::testing::Values(ExitCase{"WindowMidTest", false, false},
                                           ExitCase{"WindowMidCalibration", false, true},
                                           ExitCase{"LauncherMidTest", true, false},
                                           ExitCase{"LauncherMidCalibration", true, true}),
                         [](const ::testing::TestParamInfo<ExitCase>& i) { return i.param.name; });

}  // namespace
}  // namespace tarvo::conducted::testing
