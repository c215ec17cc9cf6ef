// A calibration paused at each moment of a point's dwell and reading, through the windows of the three
// applications on the simulated bench (the real TarvoQ51 on the generator simulator, the bench's meter
// programs): the operator's Pause and Continue, an Abort Cal answered Cancel, an interlock opened and shut
// again, and an Abort Cal in the pause. The operator's press reaches the window where its events come in:
// within a step (each command and reading of the driver link lets them in) or between two steps.
//
// Whatever the moment, the pause changes no level: the generator holds, from the pause's RF off to the
// continue's RF on, the level it held when RF went off, and the continue sends the frequency and level of
// the point held before RF on; the calibration then runs to its end, every row it records agrees with a
// reading the meter took with RF on at the row's level, the rows are the sweep's points once each, and its
// table is the one the same calibration makes without a pause, within the levelling's window.
//
// An Abort Cal in the pause keeps it: while "Sure you want to FINISH?" is asked, and after Cancel until the
// operator's Continue, the run stays paused, RF off, nothing but RF off sent and no point recorded. Answered
// OK, the calibration ends where it was paused, sending nothing but RF and modulation off, no row after its
// End, its table made of the points it recorded.
#include "levellingbench.h"

#include "driverlink/driverlink.h"
#include "driverlink/hooks.h"
#include "model/results.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "runcore/runcontext.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunContext;
using runcore::RunPhase;

// Where in a point the operator acts, or the door opens: within a step, or between two as a timer of the
// run is about to fall due.
enum class Moment {
    FrequencyOut,    // within the step that sent the point's frequency, right after it went out
    ReadingDue,      // the point's first reading falling due 50 ms later
    ReadingTaken,    // within the point's first reading: the meter has measured, its reply not taken yet
    AfterLevelStep,  // within the levelling's tick, right after it sent the point a new level
    NextReadingDue,  // after a level step, the next reading falling due 50 ms later
    MidDwell,        // the point accepted, half its dwell gone
    DwellEnds,       // the point's dwell ending 50 ms later
    AfterRecord,     // within a step, the point recorded, its next frequency not sent yet
};
const char* const kMomentNames[] = {"FrequencyOut",   "ReadingDue", "ReadingTaken", "AfterLevelStep",
                                    "NextReadingDue", "MidDwell",   "DwellEnds",    "AfterRecord"};
// How long before a timer falls due the operator presses.
constexpr qint64 kAheadMs = 50;

// What comes at that moment.
enum class Act {
    Pause,           // the operator's Pause, a Continue later
    PauseByHand,     // ... RF, the frequency and the level stepped by hand in the pause
    AbortCancelled,  // Abort Cal, "Sure you want to FINISH?" answered Cancel
    Interlock,       // the door opens; shut again, the operator's Continue
    PauseAndAbort,   // the operator's Pause and right after it Abort Cal (within a step both wait for its end)
};
const char* const kActNames[] = {"Pause", "PauseByHand", "AbortCancelled", "Interlock", "PauseAndAbort"};

// An Abort Cal in the pause the act brought (for PauseAndAbort: the one pressed with the Pause), its
// question answered Cancel (then the operator's Continue) or OK.
enum class AbortInPause { None, Cancel, Ok };
const char* const kAbortNames[] = {"", "AbortCancelled", "AbortFinished"};

// The levelling the calibration runs with.
enum class How { Stepped, Computed, Paced };
const char* const kHowNames[] = {"", "Computed", "Paced"};

model::LevellingChoices choicesOf(How how) {
    switch (how) {
        case How::Stepped: return {};
        case How::Computed: {
            model::LevellingChoices c;
            c.levelling = model::LevellingMethod::Computed;
            return c;
        }
        case How::Paced: return fastChoices(model::CalibrationPace::Instruments, 100);
    }
    return {};
}

// A calibration of the bench, cut short to a few points.
struct Calibration {
    const char* name;
    App app;
    Kind kind;
    double stopMhz;
    // The levelling's window, dB: the table of a paused calibration lies this close to one made without.
    double windowDb;
};
// 4 positions of 80-84 MHz (6 points each) levelled into 18-19 V/m.
const Calibration kRadiated{"Radiated", App::Radiated, Kind::Calibration, 84, 0.47};
// 10-11 MHz in 1 % (10 points) levelled into 10-12.5 V.
const Calibration kConducted{"Conducted", App::Conducted, Kind::Calibration, 11, 1.9};
// Bulk current injection of 1-2 MHz in 10 % (8 points) levelled under its current limit.
const Calibration kAutomotive{"Automotive", App::Automotive, Kind::Calibration, 2, 0.9};
// The stripline's field of 1-2 MHz in 10 % (8 points) levelled into 100-110 V/m.
const Calibration kStripline{"Stripline", App::Automotive, Kind::StriplineCalibration, 2, 0.83};

struct PauseCase {
    Calibration calibration;
    How how;
    Moment moment;
    Act act;
    AbortInPause abort = AbortInPause::None;
    int positions = 4;  // a radiated calibration's
    // The rows recorded before the point the moment is at (-1: the moment's own choice: the first point,
    // which climbs from the start level, for a level step; the third otherwise).
    int rowsBefore = -1;
    App app = calibration.app;  // the bench (OnBench)
};

int rowsBeforeOf(const PauseCase& c) {
    if (c.rowsBefore >= 0) return c.rowsBefore;
    return c.moment == Moment::AfterLevelStep || c.moment == Moment::NextReadingDue ? 0 : 2;
}

std::string caseName(const ::testing::TestParamInfo<PauseCase>& info) {
    const PauseCase& c = info.param;
    std::string name = std::string(c.calibration.name) + kHowNames[int(c.how)];
    if (c.calibration.app == App::Radiated && c.positions != 4)
        name += std::to_string(c.positions) + (c.positions == 1 ? "Position" : "Positions");
    name += kMomentNames[int(c.moment)];
    if (c.rowsBefore >= 0) name += "After" + std::to_string(c.rowsBefore) + "Rows";
    return name + kActNames[int(c.act)] + kAbortNames[int(c.abort)];
}

int rowsRecorded() { return int(model::theResults().points().size()); }

// A generator command: a frequency ("#SCFR 80.000*"), a level ("#SCLV -10.0 dBm*").
bool isFrequency(const QString& c) { return c.startsWith(QLatin1String("#SCFR ")); }
bool isLevel(const QString& c) { return c.startsWith(QLatin1String("#SCLV ")); }
// A command that gives the field nothing: RF off, the modulation off, or a question ("#?...").
bool givesNoField(const QString& c) {
    return c.startsWith(QLatin1String("#SRFO OFF")) || c.startsWith(QLatin1String("#SMON OFF")) ||
           c.startsWith(QLatin1String("#?"));
}
// The first RF off of `sent` from command `from` on (its size: none).
qsizetype firstRfOff(const QStringList& sent, qsizetype from) {
    while (from < sent.size() && !sent[from].startsWith(QLatin1String("#SRFO OFF"))) ++from;
    return from;
}
// The commands of `sent` that give the field something (a frequency, a level, RF or the modulation on).
QStringList givingField(const QStringList& sent) {
    QStringList out;
    for (const QString& c : sent)
        if (!givesNoField(c)) out << c;
    return out;
}

// The frequency and level commands the generator held before command `at` (its driver sends a frequency or
// level only when it changed).
struct InForce {
    QString frequency, level;
    bool operator==(const InForce&) const = default;
};
InForce inForceBefore(const QStringList& sent, qsizetype at) {
    InForce held;
    for (qsizetype i = 0; i < at && i < sent.size(); ++i) {
        if (isFrequency(sent[i])) held.frequency = sent[i];
        if (isLevel(sent[i])) held.level = sent[i];
    }
    return held;
}
std::ostream& operator<<(std::ostream& os, const InForce& f) {
    return os << f.frequency.toStdString() << " " << f.level.toStdString();
}

// Watches a calibration from within its steps (each yield of the driver link, where the window's events come
// in) and between them (the test's loop), and acts once at the case's moment of its point: the point at
// `pointMhz` measured after `rowsBefore` rows.
class AtTheMoment {
public:
    AtTheMoment(LevellingBench& bench, const PauseCase& c, double pointMhz, std::function<void()> act)
        : bench_(bench),
          case_(c),
          pointMhz_(pointMhz),
          act_(std::move(act)),
          link_(driverlink::driverLink(c.app)),
          meterLog_(bench.testBench().meterLogPath(bench.meterProgram(c.calibration.kind))),
          yieldBefore_(driverlink::services().yield) {
        driverlink::services().yield = [this] {
            look(true);
            yieldBefore_();
        };
    }
    ~AtTheMoment() { driverlink::services().yield = yieldBefore_; }
    AtTheMoment(const AtTheMoment&) = delete;
    AtTheMoment& operator=(const AtTheMoment&) = delete;

    void betweenSteps() { look(false); }
    bool acted() const { return commandsAtAct_.has_value(); }
    // The generator's commands before the act.
    qsizetype commandsAtAct() const { return commandsAtAct_.value_or(0); }

private:
    // The meter's readings so far (its log read again only when it grew).
    int readings() {
        const qint64 size = QFileInfo(meterLog_).size();
        if (size != meterLogSize_) {
            meterLogSize_ = size;
            readings_ = int(bench_.testBench().meterReadings(bench_.meterProgram(case_.calibration.kind)).size());
        }
        return readings_;
    }

    void actNow() {
        commandsAtAct_ = bench_.testBench().simulatorCommands().size();
        act_();
    }
    // The run's timer armed: the clock taken on to `part` of the time left before it falls due (0: to
    // kAheadMs before), then the act.
    void actBefore(const char* timer, double part = 0) {
        const forms::Timer* t = bench_.form().timer(QLatin1String(timer));
        if (!t || !t->enabled()) return;
        const qint64 left = t->dueAtMs() - bench_.nowMs();
        const qint64 wait = part > 0 ? qint64(double(left) * part) : left - kAheadMs;
        if (wait > 0) Wait(double(wait));
        actNow();
    }
    void look(bool inStep) {
        if (acted() || looking_) return;
        looking_ = true;
        lookAt(inStep);
        looking_ = false;
    }
    void lookAt(bool inStep) {
        const Moment m = case_.moment;
        const int rows = rowsRecorded(), before = rowsBeforeOf(case_);
        if (rows < before) return;
        if (!pointOut_) {
            // the point's frequency is out (the first point's with the start, before the watch began)
            if (std::fabs(link_.lastSentFrequency() - pointMhz_) > 5e-4) return;
            pointOut_ = true;
            readingsAtFrequency_ = readings();
            if (inStep && m == Moment::FrequencyOut) actNow();
            return;
        }
        if (rows > before) {
            if (inStep && m == Moment::AfterRecord) actNow();
            return;
        }
        if (inStep) {
            const int r = readings();
            if (r > readingsAtFrequency_ && !readAtPoint_) {
                readAtPoint_ = true;
                levelAtReading_ = link_.lastSentLevel();
                if (m == Moment::ReadingTaken) return actNow();
            }
            if (readAtPoint_ && link_.lastSentLevel() != levelAtReading_ && !levelStepped_) {
                levelStepped_ = true;
                if (m == Moment::AfterLevelStep) return actNow();
            }
            return;
        }
        const bool levelling = bench_.phase() == RunPhase::Levelling, dwelling = bench_.phase() == RunPhase::Dwelling;
        if (m == Moment::ReadingDue && levelling && !readAtPoint_) return actBefore("TimerProbe");
        if (m == Moment::NextReadingDue && levelling && levelStepped_) return actBefore("TimerProbe");
        if (m == Moment::MidDwell && dwelling) return actBefore("TimerDwell", 0.5);
        if (m == Moment::DwellEnds && dwelling) return actBefore("TimerDwell");
    }

    LevellingBench& bench_;
    const PauseCase& case_;
    double pointMhz_;
    std::function<void()> act_;
    driverlink::DriverLink& link_;
    QString meterLog_;
    std::function<void()> yieldBefore_;
    qint64 meterLogSize_ = -1;
    int readings_ = 0;
    bool looking_ = false;
    bool pointOut_ = false;
    int readingsAtFrequency_ = 0;
    std::optional<float> levelAtReading_;
    bool readAtPoint_ = false;
    bool levelStepped_ = false;
    std::optional<qsizetype> commandsAtAct_;
};

// What Abort Cal's question saw while it was open (the clock running a while: a run that went on meanwhile
// would step, send and record).
struct Question {
    bool pausedThroughout = true;
    bool rfOffThroughout = true;
    int rowsAtOpen = 0;
    int rowsWhileOpen = 0;
    QStringList sentWhileOpen;
};
// How long the operator takes to answer it.
constexpr qint64 kQuestionOpenMs = 8000;

// What a calibration left: its rows (frequency, position) and its table.
struct Made {
    std::vector<std::pair<double, int>> rows;
    std::vector<double> tableDb;
};

Made madeOf(LevellingBench& bench, Kind kind) {
    Made m;
    for (const model::ResultPoint& p : model::theResults().points()) m.rows.emplace_back(p.freq, p.position);
    m.tableDb = bench.calibrationTableDb(kind);
    return m;
}

std::string rowsText(const std::vector<std::pair<double, int>>& rows) {
    std::string out;
    for (const auto& [mhz, position] : rows) out += std::to_string(mhz) + "/" + std::to_string(position) + " ";
    return out;
}

class CalibrationPaused : public OnBench<PauseCase> {
protected:
    void prepare() {
        const PauseCase& c = GetParam();
        bench->calibrationStopMhz = c.calibration.stopMhz;
        bench->radiatedPositions = c.positions;
    }
    bool start() {
        prepare();
        return bench->start(GetParam().calibration.kind, choicesOf(GetParam().how));
    }
    bool runToEnd() {
        return bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000);
    }
    // The same calibration without a pause, on a fresh bench; the case then runs on another.
    Made madeWithoutAPause() {
        Made clean;
        EXPECT_TRUE(start()) << boxes();
        EXPECT_TRUE(runToEnd()) << boxes();
        clean = madeOf(*bench, GetParam().calibration.kind);
        bench->tearDown();
        bench = makeBench(GetParam().app);
        bench->setUp();
        return clean;
    }
    // The act of the case, as the operator (or the door) does it.
    void act() {
        Form& w = bench->form();
        switch (GetParam().act) {
            case Act::Pause:
            case Act::PauseByHand: w.find(QStringLiteral("cmdMakePause"))->fire(Event::Click); break;
            case Act::AbortCancelled:
                bench->boxes().whenText(QStringLiteral("Sure you want ")).answer(vbCancel);
                w.find(QStringLiteral("cmdMakeExec"))->fire(Event::Click);
                break;
            case Act::Interlock:
                ASSERT_TRUE(bench->testBench().set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("1")));
                break;
            case Act::PauseAndAbort:
                w.find(QStringLiteral("cmdMakePause"))->fire(Event::Click);
                w.find(QStringLiteral("cmdMakeExec"))->fire(Event::Click);
                break;
        }
    }
    // Abort Cal's question in the pause answered as the case says, once the operator has looked at it a
    // while; the radiated calibration's table made anyway.
    void answerAbortInPause() {
        const int answer = GetParam().abort == AbortInPause::Ok ? vbOK : vbCancel;
        bench->boxes().whenText(QStringLiteral("Sure you want ")).answer(answer).whileOpen([this] {
            const qsizetype from = bench->testBench().simulatorCommands().size();
            question.rowsAtOpen = rowsRecorded();
            const qint64 until = bench->nowMs() + kQuestionOpenMs;
            bench->runUntil(
                [&] {
                    question.pausedThroughout = question.pausedThroughout && bench->phase() == RunPhase::Paused;
                    question.rfOffThroughout = question.rfOffThroughout && !bench->testBench().generatorState()->rfOn;
                    return bench->nowMs() >= until;
                },
                kQuestionOpenMs + 1000);
            question.rowsWhileOpen = rowsRecorded() - question.rowsAtOpen;
            question.sentWhileOpen = bench->testBench().simulatorCommands().mid(from);
        });
        bench->boxes().whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
    }
    // The question was asked once, and the run stayed paused while it was open: RF off, nothing sent, no
    // point recorded.
    void expectPausedWhileAsked() {
        EXPECT_EQ(bench->messages().filter(QStringLiteral("Sure you want ")).size(), 1) << boxes();
        EXPECT_TRUE(question.pausedThroughout) << "the run left its pause while asked";
        EXPECT_TRUE(question.rfOffThroughout) << "RF on while asked";
        EXPECT_EQ(question.rowsWhileOpen, 0) << "points recorded while asked";
        EXPECT_EQ(givingField(question.sentWhileOpen), QStringList()) << "sent while asked";
    }
    Question question;
    // The calibration started, and the case's act at its moment of the point measured after its rows before
    // (`clean`: the same calibration without a pause); the generator's commands before the act, none when
    // the moment never came.
    std::optional<qsizetype> startAndActAtTheMoment(const Made& clean) {
        const PauseCase& c = GetParam();
        if (int(clean.rows.size()) <= rowsBeforeOf(c)) {
            ADD_FAILURE() << "the calibration has no such point: " << rowsText(clean.rows);
            return std::nullopt;
        }
        if (!start()) {
            ADD_FAILURE() << "the calibration did not start: " << boxes();
            return std::nullopt;
        }
        AtTheMoment moment(*bench, c, clean.rows[std::size_t(rowsBeforeOf(c))].first, [this] { act(); });
        bench->runUntil(
            [&] {
                moment.betweenSteps();
                return moment.acted() || bench->phase() == RunPhase::Idle;
            },
            12LL * 3600 * 1000);
        if (!moment.acted()) {
            ADD_FAILURE() << "the moment never came: " << boxes();
            return std::nullopt;
        }
        return moment.commandsAtAct();
    }
    // The operator's buttons of a pause: RF switched on, the frequency stepped up, the level stepped up
    // twice.
    void stepByHand() {
        Form& w = bench->form();
        const auto press = [&w](const char* name) {
            forms::Control* c = w.find(QLatin1String(name));
            ASSERT_TRUE(c && c->enabled() && c->visible()) << name << " is not offered in the pause";
            c->fire(Event::Click);
        };
        if (auto* rf = w.check(QStringLiteral("cmdRF"))) rf->setValue(1);
        press("cmdRF");
        press("cmdFreqSpinUp");
        press("cmdLevelSpinUp");
        press("cmdLevelSpinUp");
    }
    // The clock time a pause is left alone.
    void leaveAlone(qint64 ms) {
        const qint64 until = bench->nowMs() + ms;
        bench->runUntil([&] { return bench->nowMs() >= until || bench->phase() == RunPhase::Idle; }, ms + 1000);
    }
};

TEST_P(CalibrationPaused, ChangesNoLevelAndMakesTheTableOfACalibrationWithoutIt) {
    const PauseCase& c = GetParam();
    const Made clean = madeWithoutAPause();
    ASSERT_FALSE(clean.rows.empty()) << boxes();

    testsupport::RowWatch rows(bench->testBench());
    if (c.abort != AbortInPause::None) answerAbortInPause();
    const std::optional<qsizetype> acted = startAndActAtTheMoment(clean);
    ASSERT_TRUE(acted.has_value());
    {
        const qsizetype atAct = *acted;
        qsizetype atContinue = atAct;  // an Abort Cal answered Cancel continues at once
        qint64 continuedAtMs = bench->nowMs();
        if (c.act != Act::AbortCancelled) {
            ASSERT_TRUE(bench->runUntil([&] { return atRest(); })) << boxes();
            ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
            leaveAlone(5000);
            ASSERT_EQ(bench->phase(), RunPhase::Paused) << "the run left its pause by itself: " << boxes();
            if (c.act == Act::PauseByHand) stepByHand();
            if (c.act == Act::Interlock) {
                ASSERT_TRUE(bench->testBench().set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("0")));
            }
            if (c.abort == AbortInPause::Cancel) {
                // Abort Cal answered Cancel: paused, RF off, until the operator's Continue
                const qsizetype atAbort = bench->testBench().simulatorCommands().size();
                if (c.act != Act::PauseAndAbort) bench->form().find(QStringLiteral("cmdMakeExec"))->fire(Event::Click);
                expectPausedWhileAsked();
                leaveAlone(5000);
                ASSERT_EQ(bench->phase(), RunPhase::Paused) << "Cancel left the pause: " << boxes();
                EXPECT_EQ(givingField(bench->testBench().simulatorCommands().mid(atAbort)), QStringList())
                    << "sent between Abort Cal and the Continue";
                EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
            }
            atContinue = bench->testBench().simulatorCommands().size();
            continuedAtMs = bench->nowMs();
            bench->form().find(QStringLiteral("cmdMakePause"))->fire(Event::Click);
        }
        // the first point recorded after the continue, and when
        const int rowsAtContinue = rowsRecorded();
        std::optional<qint64> firstRowAtMs;
        ASSERT_TRUE(bench->runUntil(
            [&] {
                if (!firstRowAtMs && rowsRecorded() > rowsAtContinue) firstRowAtMs = bench->nowMs();
                return bench->phase() == RunPhase::Idle;
            },
            12LL * 3600 * 1000))
            << boxes();
        // no point recorded before its reading a settled wait after RF came on again: the first reading of
        // a new frequency (1 s), or the settle time at the instruments' pace
        ASSERT_TRUE(firstRowAtMs.has_value());
        EXPECT_GE(*firstRowAtMs - continuedAtMs, c.how == How::Paced ? 100 : RunContext::FirstTickMs)
            << "a point recorded without its reading after the continue";

        // the pause's RF off, the continue's RF on, and what the generator was sent between
        const QStringList sent = bench->testBench().simulatorCommands();
        const auto firstFrom = [&sent](qsizetype from, const char* command) {
            for (qsizetype i = from; i < sent.size(); ++i)
                if (sent[i].startsWith(QLatin1String(command))) return i;
            return qsizetype(-1);
        };
        const qsizetype off = firstFrom(atAct, "#SRFO OFF");
        ASSERT_GE(off, 0) << "no RF off after the act";
        const qsizetype on = firstFrom(std::max(off + 1, atContinue), "#SRFO ON");
        ASSERT_GT(on, off) << "RF never on again";
        // RF back on at the point's frequency and level as RF went off; no other level in between (but the
        // operator's own, before the continue)
        const InForce held = inForceBefore(sent, off);
        const std::string shown = sent.mid(atAct, on - atAct + 1).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(inForceBefore(sent, on), held) << shown;
        const qsizetype from = c.act == Act::PauseByHand ? atContinue : off + 1;
        for (const QString& level : sent.mid(from, on - from).filter(QStringLiteral("#SCLV ")))
            EXPECT_EQ(level, held.level) << "a level the pause changed: " << shown;
    }

    EXPECT_TRUE(rows.agree(bench->calibrationColumns(c.calibration.kind)));
    const Made paused = madeOf(*bench, c.calibration.kind);
    EXPECT_EQ(paused.rows, clean.rows) << "paused: " << rowsText(paused.rows) << "\nclean: " << rowsText(clean.rows);
    ASSERT_EQ(paused.tableDb.size(), clean.tableDb.size());
    EXPECT_LE(widestDifference(paused.tableDb, clean.tableDb), c.calibration.windowDb);
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
}

// Abort Cal in the calibration's pause answered OK.
class CalibrationAbortedInItsPause : public CalibrationPaused {};

TEST_P(CalibrationAbortedInItsPause, EndsThereSendingNothingButRfAndModulationOff) {
    const PauseCase& c = GetParam();
    const Made clean = madeWithoutAPause();
    ASSERT_FALSE(clean.rows.empty()) << boxes();

    answerAbortInPause();
    const std::optional<qsizetype> atAct = startAndActAtTheMoment(clean);
    ASSERT_TRUE(atAct.has_value());
    ASSERT_TRUE(bench->runUntil([&] { return atRest(); })) << boxes();
    if (c.act != Act::PauseAndAbort) {
        ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
        leaveAlone(5000);
        if (c.act == Act::Interlock) {
            ASSERT_TRUE(bench->testBench().set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("0")));
        }
        bench->form().find(QStringLiteral("cmdMakeExec"))->fire(Event::Click);
    }
    ASSERT_EQ(bench->messages().filter(QStringLiteral("Sure you want ")).size(), 1) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    expectPausedWhileAsked();

    // from the pause's RF off on nothing but RF and modulation off
    const QStringList sent = bench->testBench().simulatorCommands();
    const qsizetype off = firstRfOff(sent, *atAct);
    EXPECT_EQ(givingField(sent.mid(off)), QStringList()) << "sent after the pause's RF off";
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    // no row after the question, the End last, where the calibration was paused
    EXPECT_EQ(rowsRecorded(), question.rowsAtOpen) << "points recorded after the question";
    const std::vector<model::RunResults::Entry> entries = model::theResults().byTime();
    ASSERT_FALSE(entries.empty());
    const model::ResultEvent* end = entries.back().event;
    ASSERT_TRUE(end && end->kind == model::kEndEvent) << "the results do not end with the End";
    ASSERT_TRUE(end->freq.has_value());
    EXPECT_NEAR(*end->freq, commandValue(inForceBefore(sent, off).frequency), 5e-4)
        << "ended elsewhere than where it was paused";
    // its table, made of the points recorded (the radiated one made anyway, the positions not measured copied)
    const std::vector<double> table = bench->abortedTableDb(c.calibration.kind);
    ASSERT_FALSE(table.empty()) << "no table of the points measured";
    if (c.app == App::Radiated) return;
    const auto measured = std::count_if(table.begin(), table.end(), [](double db) { return !std::isnan(db); });
    EXPECT_EQ(measured, rowsRecorded()) << "the table is not made of the points recorded";
}

// Abort Cal in the pause, answered Cancel (CalibrationPaused) and OK (CalibrationAbortedInItsPause): the
// pause taken within a step (the point's reading) and between steps (its dwell, its row recorded), a Pause
// and Abort Cal pressed together within a step, the interlock's pause, RF switched on by hand (Cancel).
void addAbortsInPause(std::vector<PauseCase>& out, AbortInPause answer) {
    for (const Calibration& cal : {kRadiated, kConducted, kAutomotive}) {
        if (answer == AbortInPause::Cancel)
            out.push_back({cal, How::Stepped, Moment::ReadingTaken, Act::Pause, answer});
        for (Moment m : {Moment::MidDwell, Moment::AfterRecord})
            out.push_back({cal, How::Stepped, m, Act::Pause, answer});
        out.push_back({cal, How::Stepped, Moment::FrequencyOut, Act::PauseAndAbort, answer});
        out.push_back({cal, How::Stepped, Moment::ReadingDue, Act::Interlock, answer});
        if (answer == AbortInPause::Cancel)
            out.push_back({cal, How::Stepped, Moment::AfterLevelStep, Act::PauseByHand, answer});
    }
    out.push_back({kStripline, How::Stepped, Moment::MidDwell, Act::Pause, answer});
}

// Every moment of the stepped calibrations, paused and aborted (answered Cancel), and paused with the level
// stepped by hand; the computed and paced levellings where their path differs (a point's first reading, its
// reading after a computed step, its dwell or paced wait); the interlock; a radiated calibration paused at a
// later position's first point, and over 1, 9 and 16 positions; Abort Cal in the pause answered Cancel.
std::vector<PauseCase> cases() {
    std::vector<PauseCase> out;
    const Moment all[] = {Moment::FrequencyOut,   Moment::ReadingDue, Moment::ReadingTaken, Moment::AfterLevelStep,
                          Moment::NextReadingDue, Moment::MidDwell,   Moment::DwellEnds,    Moment::AfterRecord};
    for (const Calibration& cal : {kRadiated, kConducted, kAutomotive, kStripline}) {
        for (Moment m : all)
            for (Act a : {Act::Pause, Act::AbortCancelled}) out.push_back({cal, How::Stepped, m, a});
        out.push_back({cal, How::Stepped, Moment::AfterLevelStep, Act::PauseByHand});
        for (How how : {How::Computed, How::Paced})
            for (Moment m : {Moment::ReadingDue, Moment::NextReadingDue, Moment::DwellEnds})
                out.push_back({cal, how, m, Act::Pause});
        out.push_back({cal, How::Stepped, Moment::ReadingDue, Act::Interlock});
    }
    addAbortsInPause(out, AbortInPause::Cancel);
    out.push_back({kRadiated, How::Stepped, Moment::ReadingDue, Act::Pause, AbortInPause::None, 4, 6});
    out.push_back({kRadiated, How::Stepped, Moment::NextReadingDue, Act::AbortCancelled, AbortInPause::None, 4, 6});
    out.push_back({kRadiated, How::Stepped, Moment::MidDwell, Act::Pause, AbortInPause::None, 1});
    out.push_back({kRadiated, How::Stepped, Moment::NextReadingDue, Act::AbortCancelled, AbortInPause::None, 9, 30});
    out.push_back({kRadiated, How::Stepped, Moment::ReadingDue, Act::Pause, AbortInPause::None, 16, 50});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Calibrations, CalibrationPaused, ::testing::ValuesIn(cases()), caseName);

std::vector<PauseCase> abortedCases() {
    std::vector<PauseCase> out;
    addAbortsInPause(out, AbortInPause::Ok);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Calibrations, CalibrationAbortedInItsPause, ::testing::ValuesIn(abortedCases()), caseName);

}  // namespace
}  // namespace tarvo::levellings
