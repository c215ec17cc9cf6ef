// The automotive bench behind the matrix: a bulk-current-injection test from the flat table with the
// dual meter (TarvoM42DUAL), or a calibration with the BCI meter (TarvoM42TER), both 1-400 MHz at 10 %.
#include "matrixbench.h"
#include "tests/autorun_e2e/autorunbench.h"

#include <QPointer>

namespace tarvo::automotive::testing {
namespace {

using faultmatrix::MatrixBench;
using faultmatrix::RunKind;

// Lets the fault matrix drive the automotive bench through the common interface: start() works the
// window's own controls, then the waits run the timer scheduler until the store's point count or
// the run's phase meets a condition. setUp() comes first, then start(), whose open() precedes
// every use of the window.
class AutoMatrix : public automotive::testing::AutoRunBench, public MatrixBench {
public:
    // Empty, but needed: googletest leaves it pure virtual, and this fixture is built by hand,
    // outside a TEST.
    void TestBody() override {}
    void setUp() override { SetUp(); }
    void tearDown() override { TearDown(); }
    testbench::TestBench& testBench() override { return *bench; }
    QString meterProgram(RunKind kind) const override {
        return kind == RunKind::Test ? QStringLiteral("TarvoM42DUAL") : QStringLiteral("TarvoM42TER");
    }

    bool start(RunKind kind) override {
        if (kind == RunKind::Test) writeBciTable();
        open();
        bciSettings();
        if (kind == RunKind::Test) {
            store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
            choose(automotive::testing::kDualMeter);
            startTest();
        } else {
            choose(automotive::testing::kTerMeter);
            window->option(QStringLiteral("optTable"), 1)->operatorClick();
            window->button(QStringLiteral("cmdMakeExec"))->click();
        }
        return run().isRunOn();
    }
    // An idle run also ends the wait: with points 5, a run that stops at PointIndex 3 returns here
    // too, so the caller must ask idle() to tell the two apart.
    bool runToPoint(int points) override {
        return forms::TimerScheduler::instance().runUntil(
            [this, points] { return store().PointIndex >= points || idle(); }, 3600 * 1000);
    }
    bool runToRest() override {
        return forms::TimerScheduler::instance().runUntil([this] { return idle() || paused(); }, 6 * 3600 * 1000);
    }
    bool idle() override { return run().phase() == RunPhase::Idle; }
    bool paused() override { return run().phase() == RunPhase::Paused; }
    // The idle phase alone is not enough: caption, frequency box, both timers and the store's
    // flags must agree, so a window left half in a run gives false.
    bool usable() override {
        return idle() && !run().isRunOn() && isSet(store().ControlsEnabled) &&
               window->button(QStringLiteral("cmdExec"))->caption() == QLatin1String("Start Test") &&
               window->textBox(QStringLiteral("tbFreqStart"))->enabled() &&
               !window->timer(QStringLiteral("TimerDwell"))->enabled() &&
               !window->timer(QStringLiteral("TimerProbe"))->enabled() && !isSet(store().MeasureActive);
    }
    bool closeWindow() override {
        // Both answers must be in place before ExitWindow() raises its questions.
        dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
        dialogs.whenText(QStringLiteral("Would you like to exit")).answer(vbYes);
        window->ExitWindow();
        QApplication::processEvents();
        const bool gone = launcher->childWindow(QStringLiteral("VurizorMainUi")) == nullptr;
        // Cleared only once the launcher has no such child, so a refused close keeps the pointer.
        if (gone) window = nullptr;
        return gone;
    }
    QStringList messages() const override { return texts(); }
};

}  // namespace
}  // namespace tarvo::automotive::testing

namespace tarvo::faultmatrix {

std::unique_ptr<MatrixBench> makeAutomotiveBench() { return std::make_unique<tarvo::automotive::testing::AutoMatrix>(); }

}  // namespace tarvo::faultmatrix
