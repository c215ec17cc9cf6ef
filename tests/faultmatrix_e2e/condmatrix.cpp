// The conducted bench behind the matrix: a method-0 test from the flat table tabc_10 or the operator's
// calibration, both 10-30 MHz, the meter TarvoM42CdnTER.
#include "matrixbench.h"
#include "tests/conducted_e2e/benchrun.h"

#include <QPointer>

namespace tarvo::conducted::testing {
namespace {

using faultmatrix::MatrixBench;
using faultmatrix::RunKind;

// Puts the conducted bench behind the matrix's common interface, mostly by forwarding to
// CondBench. The constructor fixes the frequency range before start() uses the bench; the waits
// then end on the store's point count or the run's phase, and closeWindow() reports whether the
// window was really destroyed.
class CondMatrix : public conducted::testing::CondBench, public MatrixBench {
public:
    CondMatrix() {
        // Qualified because this class's start() hides the base's field of that name; stop has no
        // such clash.
        CondBench::start = 10;
        stop = 30;
    }
    void TestBody() override {}
    void setUp() override { SetUp(); }
    void tearDown() override { TearDown(); }
    testbench::TestBench& testBench() override { return *bench; }
    QString meterProgram(RunKind) const override { return QStringLiteral("TarvoM42CdnTER"); }

    bool start(RunKind kind) override {
        startOnBench(kind == RunKind::Calibration);
        return !idle();
    }
    bool runToPoint(int points) override {
        return runUntil([this, points] { return store().PointIndex >= points || idle(); });
    }
    bool runToRest() override { return runUntil([this] { return idle() || paused(); }); }
    // The qualified call matters: a plain idle() here would call itself without end.
    bool idle() override { return CondBench::idle(); }
    bool paused() override { return phase() == RunPhase::Paused; }
    bool usable() override {
        return idle() && window->find(QStringLiteral("cmdExec"))->enabled() && isSet(store().ControlsEnabled) &&
               !isSet(store().SweepActive) && !isSet(store().MeasureActive);
    }
    bool closeWindow() override {
        dialogs.whenText(QStringLiteral("Would you like to exit to the Fendra?")).answer(vbYes);
        dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
        QPointer<conducted::WirixMainUi> w = window;
        window->parentWidget()->close();
        // Delivers a deletion the close only posted, without waiting for an event loop; otherwise
        // w could still be set and the close be taken for a refused one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (w.isNull()) window = nullptr;
        return w.isNull();
    }
    QStringList messages() const override { return CondBench::messages(); }
};

}  // namespace
}  // namespace tarvo::conducted::testing

namespace tarvo::faultmatrix {

std::unique_ptr<MatrixBench> makeConductedBench() { return std::make_unique<tarvo::conducted::testing::CondMatrix>(); }

}  // namespace tarvo::faultmatrix
