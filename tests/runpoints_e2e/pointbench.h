#pragma once
// The seam between the tables of the first dwell and of a recorded point and the benches of the three
// applications: one small interface (start a run of a kind with a dwell, run its timers, what the
// generator and the operator saw, what the run recorded) over each application's end-to-end bench, so
// each table is one list of rows whatever bench runs a row.
#include "model/app.h"
#include "tests/support/benchview.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::runpoints {

using model::App;

// The runs a row starts: a test from a level table, a levelled (closed-loop) test, the automotive
// stripline test from its table, a calibration.
enum class RunKind { TableTest, LevelledTest, StriplineTest, Calibration };

class PointBench : public testsupport::BenchView {
public:
    // Opens the window on the bench and starts a run of `kind` whose dwell is `dwellMs`; returns when
    // the start has returned (false: the run is not on).
    virtual bool start(RunKind kind, float dwellMs) = 0;
    // The generator commands the simulator had received when the run's START was pressed (those of a
    // calibration made first not counted).
    int commandsAtStart = 0;
    // The message a finished run of `kind` shows last.
    virtual QString finishedText(RunKind kind) const = 0;
    // The lines of the run's data log where the application keeps one (the radiated measurement log,
    // its two header lines first); nullopt where it has none.
    virtual std::optional<QStringList> dataLog() const = 0;
    // What the application's own tests of a short first dwell expected of the whole run.
    virtual void expectWholeRun(RunKind kind) = 0;
};

std::unique_ptr<PointBench> makeRadiatedBench();
std::unique_ptr<PointBench> makeConductedBench();
std::unique_ptr<PointBench> makeAutomotiveBench();
std::unique_ptr<PointBench> makeBench(App app);

// An application's whole-run bench as a PointBench.
template <class Bench>
using PointBenchOver = testsupport::SeamOver<Bench, PointBench>;

// A table's rows, each on a fresh bench of its application.
template <class Case>
class OnBench : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        bench = makeBench(this->GetParam().app);
        bench->setUp();
    }
    void TearDown() override {
        if (bench) bench->tearDown();
    }
    std::string boxes() const { return bench->messages().join(QStringLiteral(" | ")).toStdString(); }

    std::unique_ptr<PointBench> bench;
};


// The points the run has recorded in its trace (its breaks not counted).
int recordedPoints();
// The generator commands from `from` on that start with `word` ("#SCLV", "#SRFO OFF").
int commandsHolding(const QStringList& commands, const QString& word, int from = 0);

}  // namespace tarvo::runpoints
