// The conducted bench behind the tables: a method-0 test from the flat table tabc_10, or the operator's
// calibration, both 10-30 MHz in 1 % steps, the meter TarvoM42CdnTER.
#include "pointbench.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

using runpoints::RunKind;

class CondPoints : public runpoints::PointBenchOver<CondBench> {
public:
    CondPoints() {
        CondBench::start = 10;
        stop = 30;
    }

    bool start(RunKind kind, float dwellMs) override {
        dwell = dwellMs;
        commandsAtStart = commandCount();
        dialogs.whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Calibration Finished")).answer(vbOK);
        startOnBench(kind == RunKind::Calibration);
        return !idle();
    }
    QString finishedText(RunKind kind) const override {
        return kind == RunKind::Calibration ? QStringLiteral("Calibration Finished") : QStringLiteral("Test Finished");
    }
    std::optional<QStringList> dataLog() const override { return std::nullopt; }

    // One frequency command for each point of the grid, RF off only at the end.
    void expectWholeRun(RunKind kind) override {
        EXPECT_EQ(count(finishedText(kind)), 1) << messages().join(" / ").toStdString();
        const std::vector<float> grid = model::CalGrid{10, 30, 1, true}.points();
        EXPECT_EQ(generatorSteps().size(), grid.size());
        // (before RF first came on, the start took the generator with RF off)
        const QStringList commands = bench->simulatorCommands();
        EXPECT_EQ(commands.mid(commands.indexOf(QStringLiteral("#SRFO ON*"))).filter("#SRFO OFF").size(), 1)
            << "RF went off only at the end";
        EXPECT_FALSE(bench->generatorState()->rfOn);
    }
};

}  // namespace
}  // namespace tarvo::conducted::testing

namespace tarvo::runpoints {

std::unique_ptr<PointBench> makeConductedBench() { return std::make_unique<tarvo::conducted::testing::CondPoints>(); }

}  // namespace tarvo::runpoints
