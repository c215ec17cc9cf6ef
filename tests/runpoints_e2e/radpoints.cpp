// The radiated bench behind the tables: 80-100 MHz in 1 % steps, a test from the level table TA read on
// the coupler pair, or a closed-loop test levelled on the field probe.
#include "pointbench.h"
#include "tests/radiated_e2e/radbench.h"

#include "model/tracefile.h"

namespace tarvo::radiated::e2e {
namespace {

using runpoints::RunKind;

class RadPoints : public runpoints::PointBenchOver<RadBench> {
public:
    bool start(RunKind kind, float dwellMs) override {
        const bool tableRun = kind == RunKind::TableTest;
        if (kind != RunKind::TableTest && kind != RunKind::LevelledTest) {
            ADD_FAILURE() << "no radiated row of this kind";
            return false;
        }
        RadSetup r;
        r.stop = 100;
        r.dwell = dwellMs;
        r.tableStandard = tableRun;
        r.meterKind = tableRun ? 1 : 0;
        r.tableName = tableRun ? QStringLiteral("TA") : QStringLiteral("None");
        writeSettings(r);
        if (tableRun) writeFlatTable(QStringLiteral("TA"), -30);
        open();
        chooseBench(tableRun);
        dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Would you like to use this setting for the test?")).answer(vbNo);
        commandsAtStart = commandCount();
        click(QStringLiteral("cmdExec"));
        infoDone();
        return !idle();
    }
    QString finishedText(RunKind) const override { return QStringLiteral("Test Finished"); }
    std::optional<QStringList> dataLog() const override { return window->run().state().RunDataLines; }

    // Each frequency the generator held recorded once, in order, up to the stop; RF off at the end.
    void expectWholeRun(RunKind) override {
        std::vector<float> got;
        for (const model::TracePoint& p : model::theTrace().Points)
            if (!p.isBreak()) got.push_back(p.GenFreq);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(qsizetype(got.size()), generatorCommands().filter(QStringLiteral("#SCFR")).size());
        for (std::size_t i = 1; i < got.size(); ++i) EXPECT_GT(got[i], got[i - 1]) << i;
        EXPECT_NEAR(got.back(), 100, 0.001);
        EXPECT_TRUE(rfLastOff());
    }
};

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::runpoints {

std::unique_ptr<PointBench> makeRadiatedBench() { return std::make_unique<tarvo::radiated::e2e::RadPoints>(); }

}  // namespace tarvo::runpoints
