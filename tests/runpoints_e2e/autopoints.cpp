// The automotive bench behind the tables: a bulk-current-injection test 1-400 MHz at 10 % from the flat
// table with the dual meter (method 2), or closed loop on the monitoring probe (method 3), and the
// stripline test (method 5) from the table its calibration made first.
#include "pointbench.h"
#include "tests/autorun_e2e/autorunbench.h"

namespace tarvo::automotive::testing {
namespace {

using runpoints::RunKind;

class AutoPoints : public runpoints::PointBenchOver<AutoRunBench> {
public:
    bool start(RunKind kind, float dwellMs) override {
        switch (kind) {
            case RunKind::TableTest: bciTestSetUp(2, dwellMs); break;
            case RunKind::LevelledTest: bciTestSetUp(3, dwellMs); break;
            case RunKind::StriplineTest:
                calibrateStripline();
                striplineSettings();
                store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
                store().AutoSettings.Dwell = dwellMs;
                break;
            case RunKind::Calibration: ADD_FAILURE() << "no automotive calibration row"; return false;
        }
        commandsAtStart = commandCount();
        startTest();
        return run().isRunOn();
    }
    QString finishedText(RunKind) const override { return QStringLiteral("Test Finished"); }
    std::optional<QStringList> dataLog() const override { return std::nullopt; }
    void expectWholeRun(RunKind) override { expectEveryPointWithItsField(); }
};

}  // namespace
}  // namespace tarvo::automotive::testing

namespace tarvo::runpoints {

std::unique_ptr<PointBench> makeAutomotiveBench() { return std::make_unique<tarvo::automotive::testing::AutoPoints>(); }

}  // namespace tarvo::runpoints
