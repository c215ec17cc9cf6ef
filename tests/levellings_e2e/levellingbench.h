#pragma once
// The seam between the table of readings a levelling cannot take and the benches of the three
// applications: one small interface (start a levelled run of a kind with the levelling choices, name the
// meter program it reads) over each application's end-to-end bench (the real window, the real TarvoQ51 on
// the generator simulator, the bench's meter programs).
#include "model/app.h"
#include "model/eutmonitoring.h"
#include "model/levellingchoices.h"
#include "model/leveltables.h"
#include "shell/eventlog.h"
#include "testbench/benchmodel/benchmodel.h"
#include "tests/support/benchview.h"
#include "tests/support/rowsagree.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::levellings {

using model::App;

// The runs a row starts: a calibration that levels each point, a closed-loop test, the automotive
// stripline's calibration on the field, and a test from a level table read on the power meter.
enum class Kind { Calibration, ClosedLoop, StriplineCalibration, TableTest };

class LevellingBench : public testsupport::BenchView {
public:
    // Opens the window on the bench, writes `choices` beside its settings file and starts a run levelled
    // as `which`; false when the run is not on.
    virtual bool start(Kind which, const model::LevellingChoices& choices) = 0;
    // Starts the bench's calibration (as Kind::Calibration) in the window a run before left open, as the
    // operator presses Start Cal after a test; false when it is not on.
    virtual bool calibrateInTheOpenWindow() = 0;
    // The bench's meter program (its section in the bench file) the levelling reads.
    virtual QString meterProgram(Kind which) const = 0;
    // The levels of the table a calibration of the bench (Kind::Calibration, StriplineCalibration) wrote,
    // dB; NaN for a point without one, empty when the table cannot be read.
    virtual std::vector<double> calibrationTableDb(Kind which) = 0;
    // ... and of the table an Abort Cal answered OK made of the points measured (the radiated: its table
    // made anyway), as calibrationTableDb.
    virtual std::vector<double> abortedTableDb(Kind which) = 0;
    // The lowest level the run's generator takes, dBm.
    virtual float generatorMinimum() const = 0;
    // The EUT monitoring the run is started with (off unless a test sets a channel).
    model::EutMonitoring monitoring;
    // A test from the table: each odd point of its level table this many dB over its level as the bench
    // lays it out (0: none), so the level rises from every even point to the next.
    double tableStepUpDb = 0;
    // A closed-loop test starts each point this many dB under its table level where the application lets
    // the lab choose its start (the conducted current probe's start mode; 0: the bench's own start).
    int closedLoopStartUnderDb = 0;
    // The modulation (the settings' index) a test runs with where a case names one (none: the bench's own).
    std::optional<qint16> modulation;
    // How many commands the generator had before the run started (a bench that calibrates first).
    qsizetype commandsBeforeRun = 0;
    // A calibration's sweep ends here, MHz (0: the bench's own stop), and a radiated one measures this many
    // positions (4, 9 or 16).
    double calibrationStopMhz = 0;
    int radiatedPositions = 4;
    // A closed-loop test's stop frequency, MHz, where a shorter sweep than the bench's shows what a test asks
    // (0: the bench's own stop).
    float closedLoopStopMhz = 0;
    // A closed-loop test's table written from the bench's own numbers (the level that gives the test level
    // on the jig at each point) where the application calibrates it through the window first (the conducted).
    bool closedLoopTableFromBench = false;
    // A closed-loop test's bench where it differs from the one its table was calibrated on (the EUT's loop
    // in place of the jig): bench-file keys and values, set once the table is in place, before the START.
    std::vector<std::pair<QString, QString>> closedLoopBench;
    bool setClosedLoopBench() {
        for (const auto& [key, value] : closedLoopBench)
            if (!testBench().set(key, value)) return false;
        return true;
    }
    // The levelling choices and the monitoring written beside the settings file in use (the monitoring only
    // when on); false when one could not be written.
    bool writeRunFiles(const QString& settingsPath, const model::LevellingChoices& choices) const {
        if (!model::writeLevellingChoices(model::levellingChoicesPath(settingsPath), choices)) return false;
        return !monitoring.on() || model::writeEutMonitoring(model::eutMonitoringPath(settingsPath), monitoring);
    }
    // The operator's continue of a paused test.
    virtual void continueRun() = 0;
    // The columns of a closed-loop test's results rows and the meter readings each shows (RowWatch).
    virtual std::vector<testsupport::RowColumn> closedLoopColumns() const = 0;
    // ... and of a test's from the table.
    virtual std::vector<testsupport::RowColumn> tableTestColumns() const = 0;
    // ... and of a calibration's (Kind::Calibration, StriplineCalibration).
    virtual std::vector<testsupport::RowColumn> calibrationColumns(Kind which) const = 0;
};

std::unique_ptr<LevellingBench> makeRadiatedBench();
std::unique_ptr<LevellingBench> makeConductedBench();
std::unique_ptr<LevellingBench> makeAutomotiveBench();
std::unique_ptr<LevellingBench> makeBench(App app);

// A table's rows, each on a fresh bench of its application (the row's `app`).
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
    // The run stands still: idle, or paused for the operator.
    bool atRest() const {
        return bench->phase() == runcore::RunPhase::Idle || bench->phase() == runcore::RunPhase::Paused;
    }
    std::unique_ptr<LevellingBench> bench;
};

// The levels of a table's words, dB (NaN for an empty point).
inline std::vector<double> tableWordsDb(const std::vector<qint16>& words) {
    std::vector<double> levels;
    for (qint16 w : words) levels.push_back(model::tableWordEmpty(w) ? NAN : model::tableWordLevel(w) / 10.0);
    return levels;
}

// A level table's words with each odd point `upDb` over its level (empty points left empty).
template <class Words>
void stepUpOddPoints(Words& words, double upDb) {
    for (std::size_t i = 1; i < words.size(); i += 2)
        if (!model::tableWordEmpty(words[i]))
            words[i] = model::encodeTableWord(model::tableWordLevel(words[i]) / 10.0 + upDb);
}

// The fast choices of a calibration: computed levelling on confirmed settling at `settleMs`, at `pace`.
inline model::LevellingChoices fastChoices(model::CalibrationPace pace, int settleMs) {
    model::LevellingChoices c;
    c.levelling = model::LevellingMethod::Computed;
    c.settling = model::SettlingMethod::Confirmed;
    c.settleMs = settleMs;
    c.pace = pace;
    return c;
}

// The value of a generator command as the simulator logged it: "#SCFR 80.000*" its MHz, "#SCLV -10.0 dBm*"
// its dBm.
inline double commandValue(const QString& command) {
    return command.mid(6).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('*')).toDouble();
}

// The settings that gave a frequency more than the highest level the meter read it at (with RF on), each
// described: a level "#SCLV <dBm>*" sent at a frequency, the level in force when a frequency "#SCFR <MHz>*"
// went out with RF on, and the level in force when RF came on ("#SRFO ON*"). A level never read at a
// frequency is another point's: a lower next start goes out before its frequency, a higher one after it.
// Without `atFrequencies` the frequencies are not looked at (a test's closed loop takes its level on to the
// next frequency, where its start rule holds).
inline QStringList levelsOverWhatWasRead(const QStringList& commands, const QList<testbench::BenchReading>& readings,
                                         bool atFrequencies = true) {
    const auto kHz = [](double mhz) { return qRound64(mhz * 1000); };
    std::map<qint64, double> highestRead;
    for (const testbench::BenchReading& r : readings) {
        if (!r.generator.hasSignal()) continue;
        auto [at, added] = highestRead.emplace(kHz(r.generator.freqMhz), r.generator.levelDbm);
        if (!added) at->second = std::max(at->second, r.generator.levelDbm);
    }
    QStringList over;
    double mhz = 0;
    std::optional<double> level;
    bool rfOn = false;
    for (const QString& c : commands) {
        bool gives = false;
        if (c.startsWith(QLatin1String("#SCFR "))) {
            mhz = commandValue(c);
            gives = rfOn && atFrequencies;
        } else if (c.startsWith(QLatin1String("#SCLV "))) {
            level = commandValue(c);
            gives = true;
        } else if (c.startsWith(QLatin1String("#SRFO "))) {
            rfOn = c.startsWith(QLatin1String("#SRFO ON"));
            gives = rfOn;
        }
        if (!gives || !level) continue;
        const auto read = highestRead.find(kHz(mhz));
        if (read != highestRead.end() && *level > read->second + 1e-6)
            over << QStringLiteral("%1 at %2 MHz: %3 dBm in force, read at %4 dBm at most")
                        .arg(c.trimmed())
                        .arg(mhz, 0, 'f', 3)
                        .arg(*level, 0, 'f', 1)
                        .arg(read->second, 0, 'f', 1);
    }
    return over;
}

// A setting that gave the field with RF on (a level, a frequency, RF switched on), and the field the bench
// gives there, at the probe's calibration position then.
struct FieldSent {
    QString command;
    double mhz = 0, dbm = 0;
    int position = 1;
    double field = 0;
};

// The generator's commands replayed ("#SCFR <MHz>*", "#SCLV <dBm>*", "#SRFO ON*" / "#SRFO OFF*"): each level
// sent, each frequency sent and each RF on while RF was on, with the field at the probe's position then (a
// sweep that begins again is the next position).
inline std::vector<FieldSent> fieldsSentWithRfOn(const QStringList& commands, const testbench::BenchModel& model) {
    std::vector<FieldSent> out;
    double mhz = 0, dbm = -200;
    int position = 0;
    bool rfOn = false;
    for (const QString& c : commands) {
        bool sent = false;
        if (c.startsWith(QLatin1String("#SCFR "))) {
            const double next = commandValue(c);
            if (next <= mhz || position == 0) ++position;
            mhz = next;
            sent = rfOn;
        } else if (c.startsWith(QLatin1String("#SCLV "))) {
            dbm = commandValue(c);
            sent = rfOn;
        } else if (c.startsWith(QLatin1String("#SRFO "))) {
            rfOn = c.startsWith(QLatin1String("#SRFO ON"));
            sent = rfOn;
        }
        if (sent && mhz > 0) out.push_back({c, mhz, dbm, position, model.radiatedField(mhz, dbm, position)});
    }
    return out;
}

// A response with a ripple over frequency (a coupling device's, an antenna's), as a bench curve ("MHz:dB,
// ..."): `amplitudeDb` up and down around `baseDb` over `periodPoints` points of the calibration's grid,
// the whole creeping `creepDbPerPoint` from each point to the next.
struct Ripple {
    const char* key = nullptr;  // the bench file's curve
    double startMhz = 0, stopMhz = 0, stepPercent = 0;
    double baseDb = 0, amplitudeDb = 0;
    int periodPoints = 1;
    double creepDbPerPoint = 0;
    QString curve() const {
        QStringList points;
        double mhz = startMhz;
        for (int k = 0; mhz <= stopMhz * 1.0001; ++k, mhz *= 1 + stepPercent / 100)
            points << QStringLiteral("%1:%2")
                          .arg(mhz, 0, 'f', 4)
                          .arg(baseDb + creepDbPerPoint * k + amplitudeDb * std::sin(2 * M_PI * k / periodPoints), 0,
                               'f', 3);
        return points.join(QStringLiteral(", "));
    }
};

// The largest difference of two tables at the points both have, dB.
inline double widestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double widest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!std::isnan(a[i]) && !std::isnan(b[i])) widest = std::max(widest, std::fabs(a[i] - b[i]));
    return widest;
}

template <class Bench>
using LevellingBenchOver = testsupport::SeamOver<Bench, LevellingBench>;

}  // namespace tarvo::levellings
