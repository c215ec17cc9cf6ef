// The radiated bench behind the matrix: a closed-loop test (80-100 MHz) or a four-position calibration
// (80-84 MHz), the field probe TarvoHx75.
#include "matrixbench.h"
#include "tests/radiated_e2e/radbench.h"

#include <QPointer>

namespace tarvo::radiated::e2e {
namespace {

using faultmatrix::MatrixBench;
using faultmatrix::RunKind;

// RadBench is a GoogleTest fixture, and the empty TestBody() makes it a concrete class that can be
// created outside a TEST_F. The framework therefore does not run its SetUp() and TearDown(); the
// holder must call setUp() and tearDown() around each use.
class RadMatrix : public radiated::e2e::RadBench, public MatrixBench {
public:
    void TestBody() override {}
    void setUp() override { SetUp(); }
    void tearDown() override { TearDown(); }
    testbench::TestBench& testBench() override { return *bench; }
    QString meterProgram(RunKind) const override { return QStringLiteral("TarvoHx75"); }

    bool start(RunKind kind) override {
        radiated::e2e::RadSetup r;
        if (kind == RunKind::Test) {
            r.tableStandard = false;
            r.stop = 100;
        } else {
            r.stop = 84;
            r.positions = 4;
        }
        writeSettings(r);
        open();
        chooseBench(false);
        if (kind == RunKind::Test) {
            click(QStringLiteral("cmdExec"));
            infoDone();
        } else {
            openCalibrationPanel();
            setText(QStringLiteral("tbMakeFile"), QStringLiteral("MATRIX"));
            click(QStringLiteral("cmdMakeExec"));
        }
        // A start that was refused leaves the phase at Idle, which is what gives false here.
        return phase() != RunPhase::Idle;
    }
    bool runToPoint(int points) override {
        // Idle also ends the wait, so true does not prove the points were measured: with points 3,
        // a run that ends at PointIndex 1 satisfies this too.
        return runUntil([this, points] { return store().PointIndex >= points || phase() == RunPhase::Idle; });
    }
    bool runToRest() override { return runUntil([this] { return idle() || paused(); }); }
    bool idle() override { return phase() == RunPhase::Idle; }
    bool paused() override { return phase() == RunPhase::Paused; }
    bool usable() override {
        AerixMainUi& w = *window;
        // An Idle phase is not enough, as one of these timers still enabled could act on the
        // window later.
        for (const char* t : {"TimerDwell", "TimerProbe", "TimerContinue", "TimerStart"})
            if (w.timer(QLatin1String(t))->enabled()) return false;
        return idle() && w.find(QStringLiteral("cmdExec"))->caption() == QLatin1String("Start Test") &&
               w.find(QStringLiteral("cmdMakeExec"))->caption() == QLatin1String("Start Cal") &&
               w.find(QStringLiteral("cmdExec"))->enabled() && isSet(store().ControlsEnabled) &&
               !isSet(store().SweepActive);
    }
    bool closeWindow() override {
        // Both answers are set up before close(), because the questions come up while it runs.
        dialogs.whenText(QStringLiteral("exit to the Fendra")).answer(vbYes);
        dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
        QPointer<AerixMainUi> w = window;
        window->parentWidget() ? window->parentWidget()->close() : window->close();
        QApplication::processEvents();
        // processEvents() does not deliver deletions that deleteLater() posted at this loop level,
        // so they are flushed here before the QPointer is tested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull() || launcher->childWindow(QStringLiteral("AerixMainUi")) == nullptr;
    }
    // Qualified, because a plain messages() would call this override again without end.
    QStringList messages() const override { return RadBench::messages(); }
};

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::faultmatrix {

std::unique_ptr<MatrixBench> makeRadiatedBench() { return std::make_unique<tarvo::radiated::e2e::RadMatrix>(); }

}  // namespace tarvo::faultmatrix
