// The simulated EUT: what reaches it through the bench model, its verdict against its susceptibility curve,
// how it follows the generator over time (driven by the published time stamps, never by waiting), and the
// demo bench's weak frequencies.
#include "testbench/benchmodel/eut.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace tarvo::testbench;

namespace {

BenchConfig benchWith(const QString& eutSection) {
    QString error;
    const auto bench = parseBench(QStringLiteral("[eut]\n") + eutSection, &error);
    EXPECT_TRUE(bench) << qPrintable(error);
    return bench.value_or(BenchConfig{});
}

// The generator with RF on at a frequency and level.
GeneratorState on(double mhz, double dbm, quint64 sequence = 0) {
    return {mhz, dbm, true, false, 1, 80, false, sequence};
}

}  // namespace

// ---- the [eut] section ---------------------------------------------------------------------------------

TEST(testbench_EutFile, TheSectionMakesTheEutWithItsValues) {
    EXPECT_FALSE(parseBench(QString())->eut) << "the default bench has no EUT";
    const BenchConfig b = benchWith(
        "quantity = loop-current\nsusceptibility = 80:30, 150:8\nrecovery-ms = 250\nlatch-up = yes\n"
        "reset = 7\nsupply = 5\nfailed-supply = 0.1\n");
    ASSERT_TRUE(b.eut);
    EXPECT_EQ(b.eut->quantity, EutQuantity::LoopCurrent);
    EXPECT_DOUBLE_EQ(b.eut->susceptibility.at(80), 30);
    EXPECT_DOUBLE_EQ(b.eut->susceptibility.at(150), 8);
    EXPECT_EQ(b.eut->recoveryMs, 250);
    EXPECT_TRUE(b.eut->latchUp);
    EXPECT_EQ(b.eut->reset, "7");
    EXPECT_DOUBLE_EQ(b.eut->supplyV, 5);
    EXPECT_DOUBLE_EQ(b.eut->failedSupplyV, 0.1);
    // a section with one value: the rest as the EUT's defaults
    const BenchConfig d = benchWith("quantity = voltage\n");
    ASSERT_TRUE(d.eut);
    EXPECT_TRUE(d.eut->susceptibility.points.empty());
    EXPECT_EQ(d.eut->recoveryMs, 500);
    EXPECT_FALSE(d.eut->latchUp);
    EXPECT_DOUBLE_EQ(d.eut->supplyV, 12.0);
    EXPECT_DOUBLE_EQ(d.eut->failedSupplyV, 0.4);
}

TEST(testbench_EutFile, AValueItCannotTakeIsNamedByItsLine) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"quantity = power", "line 3: bad value \"power\""},
        {"susceptibility = 80:30, 50:8", "line 3: bad value \"80:30, 50:8\""},  // not ascending
        {"susceptibility = 80:-1", "line 3: bad value \"80:-1\""},
        {"recovery-ms = -1", "line 3: bad value \"-1\""},
        {"recovery-ms = 0.5", "line 3: bad value \"0.5\""},
        {"latch-up = sometimes", "line 3: bad value \"sometimes\""},
        {"supply = twelve", "line 3: bad value \"twelve\""},
        {"colour = red", "line 3: unknown key \"colour\""},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(parseBench(QStringLiteral("[eut]\nquantity = field\n") + QLatin1String(c.line), &error)) << c.line;
        EXPECT_EQ(error, QLatin1String(c.error)) << c.line;
    }
    // a flat curve is one number, as the file's other curves
    EXPECT_DOUBLE_EQ(benchWith("susceptibility = 80\n").eut->susceptibility.at(1000), 80);
}

// ---- what reaches it, and its verdict --------------------------------------------------------------------

// Each quantity is what the bench's meters give from the same state: the field where the probe stands,
// U0 of the 150 ohm system, the harness's current and the loop's current (mA).
TEST(testbench_EutVerdict, WhatReachesItIsWhatTheMetersRead) {
    BenchConfig bench = benchWith("quantity = field\n");
    bench.probePosition = 4;
    const BenchModel model(bench);
    const GeneratorState s = on(103, -20);
    const struct {
        EutQuantity quantity;
        double expected;
    } cases[] = {
        {EutQuantity::Field, *model.probeField(BenchKind::Radiated, s)},
        {EutQuantity::Voltage, model.conductedVoltage(103, -20, true)},
        {EutQuantity::Current, 1000 * model.bciCurrent(103, -20)},
        {EutQuantity::LoopCurrent, 1000 * model.conductedCurrent(103, -20)},
    };
    for (const auto& c : cases) {
        EutConfig eut;
        eut.quantity = c.quantity;
        const auto exposure = eutExposure(model, eut, s);
        ASSERT_TRUE(exposure);
        EXPECT_DOUBLE_EQ(*exposure, c.expected) << qPrintable(eutUnit(c.quantity));
    }
    EXPECT_NE(model.radiatedField(103, -20, 4), model.radiatedField(103, -20, 1)) << "the position tells";
}

// Below, at and above the curve at its points and between them (interpolated over log frequency), for
// every quantity; nothing reaches it with RF off or the interlock open.
TEST(testbench_EutVerdict, FailsExactlyWhereWhatReachesItExceedsTheCurve) {
    const BenchModel model(benchWith("quantity = field\n"));
    const double f = 100, level = -15;  // 100 MHz: the log middle of 10 and 1000 MHz
    for (const EutQuantity q :
         {EutQuantity::Field, EutQuantity::Voltage, EutQuantity::Current, EutQuantity::LoopCurrent}) {
        const double e = eutExposure(model, q, f, level);
        const struct {
            const char* name;
            QString curve;
            bool over;
        } cases[] = {
            {"below a point", QStringLiteral("100:%1").arg(e * 1.001, 0, 'g', 17), false},
            {"at a point", QStringLiteral("100:%1").arg(e, 0, 'g', 17), false},
            {"above a point", QStringLiteral("100:%1").arg(e * 0.999, 0, 'g', 17), true},
            {"below, between points",
             QStringLiteral("10:%1, 1000:%2").arg(0.2 * e, 0, 'g', 17).arg(1.81 * e, 0, 'g', 17), false},
            {"above, between points",
             QStringLiteral("10:%1, 1000:%2").arg(0.2 * e, 0, 'g', 17).arg(1.79 * e, 0, 'g', 17), true},
            {"held beyond the last point", QStringLiteral("10:%1, 50:%2").arg(e * 9).arg(e * 0.9), true},
            {"held before the first point", QStringLiteral("200:%1, 500:%2").arg(e * 1.1).arg(e * 0.1), false},
        };
        for (const auto& c : cases) {
            const auto parsed = parseBench(QStringLiteral("[eut]\nsusceptibility = ") + c.curve);
            ASSERT_TRUE(parsed) << qPrintable(c.curve);
            EutConfig eut = *parsed->eut;
            eut.quantity = q;
            EXPECT_EQ(eutOverCurve(model, eut, on(f, level)), c.over) << qPrintable(eutUnit(q)) << ": " << c.name;
        }
    }
    EutConfig fragile;
    fragile.susceptibility.points = {{100, 0}};
    EXPECT_TRUE(eutOverCurve(model, fragile, on(f, level)));
    GeneratorState off = on(f, level);
    off.rfOn = false;
    EXPECT_FALSE(eutOverCurve(model, fragile, off)) << "RF off";
    GeneratorState interlock = on(f, level);
    interlock.interlock = true;
    EXPECT_FALSE(eutOverCurve(model, fragile, interlock)) << "interlock open";
    EXPECT_FALSE(eutExposure(model, fragile, off));
    EXPECT_FALSE(eutOverCurve(model, EutConfig{}, on(f, 10))) << "no curve: nothing makes it fail";
}

// ---- over time ---------------------------------------------------------------------------------------------

namespace {

// A generator that the EUT follows: each step is a change at a time (ms), each check the EUT's condition
// at a time, after it took every change published until then (as a reader does, now and then).
class Timeline {
public:
    // The EUT's section: its curve 1 (V/m) at every frequency, and these values.
    explicit Timeline(std::initializer_list<std::pair<const char*, const char*>> values) : model_(benchWith({})) {
        for (const auto& [key, value] : values) values_[QLatin1String(key)] = QLatin1String(value);
        reparse();
    }

    // A change at `timeMs`: RF on at `dbm` at 100 MHz (the curve there is 1 V/m), or RF off.
    void level(qint64 timeMs, std::optional<double> dbm) {
        GeneratorState s = on(100, dbm.value_or(-100), ++sequence_);
        s.rfOn = dbm.has_value();
        changes_.push_back({timeMs, s});
    }
    EutCondition at(qint64 nowMs) {
        record_ = followGenerator(record_, changes_, model_, *bench_.eut);
        return eutCondition(*record_, *bench_.eut, nowMs);
    }
    // A value of the bench file changed at run time.
    void set(const char* key, const char* value) {
        values_[QLatin1String(key)] = QLatin1String(value);
        reparse();
    }
    const std::optional<EutRecord>& record() const { return record_; }

private:
    void reparse() {
        QString section = QStringLiteral("susceptibility = 1\n");
        for (auto v = values_.cbegin(); v != values_.cend(); ++v) section += v.key() + " = " + v.value() + '\n';
        bench_ = benchWith(section);
    }

    QMap<QString, QString> values_;
    BenchConfig bench_;
    BenchModel model_;
    std::vector<StateChange> changes_;
    std::optional<EutRecord> record_;
    quint64 sequence_ = 0;
};

// Levels that put 100 MHz's field under and over 1 V/m.
constexpr double Under = -40, Over = 0;
using C = EutCondition;

}  // namespace

TEST(testbench_EutOverTime, FailsWhileOverAndRecoversTheRecoveryTimeAfterTheDisturbanceFell) {
    const BenchModel model(benchWith("susceptibility = 1\n"));
    ASSERT_LT(model.radiatedField(100, Under), 1);
    ASSERT_GT(model.radiatedField(100, Over), 1);

    Timeline t({{"recovery-ms", "500"}});
    t.level(0, Under);
    EXPECT_EQ(t.at(50), C::Working);
    t.level(100, Over);
    EXPECT_EQ(t.at(100), C::Over);
    EXPECT_EQ(t.at(5000), C::Over) << "over as long as the generator holds it there";
    t.level(6000, Under);
    EXPECT_EQ(t.at(6000), C::Recovering);
    EXPECT_EQ(t.at(6499), C::Recovering);
    EXPECT_EQ(t.at(6500), C::Working) << "500 ms after the disturbance fell";
    // RF off ends the disturbance as a lower level does
    t.level(7000, Over);
    t.level(7100, std::nullopt);
    EXPECT_EQ(t.at(7200), C::Recovering);
    EXPECT_EQ(t.at(7600), C::Working);
}

// A reader that comes by after the generator went over and back still sees it: the recovery counts from
// when the disturbance fell, not from when the reader came.
TEST(testbench_EutOverTime, AChangeBetweenTwoReadersIsSeen) {
    Timeline t({{"recovery-ms", "500"}});
    t.level(0, Under);
    EXPECT_EQ(t.at(0), C::Working);
    t.level(100, Over);
    t.level(150, Under);
    t.level(300, std::nullopt);  // and a change after it fell
    EXPECT_EQ(t.at(400), C::Recovering);
    EXPECT_EQ(t.at(649), C::Recovering);
    EXPECT_EQ(t.at(650), C::Working);
    // the changes it took are not taken again
    EXPECT_EQ(t.record()->clearedAtMs, 150);
    EXPECT_EQ(t.at(650), C::Working);
    EXPECT_EQ(t.record()->clearedAtMs, 150);
}

TEST(testbench_EutOverTime, LatchedUpItStaysFailedUntilReset) {
    Timeline t({{"recovery-ms", "0"}, {"latch-up", "yes"}});
    t.level(0, Under);
    EXPECT_EQ(t.at(0), C::Working);
    t.level(100, Over);
    t.level(200, Under);
    EXPECT_EQ(t.at(100000), C::LatchedUp);
    t.set("reset", "1");
    EXPECT_EQ(t.at(100001), C::Working) << "reset";
    // a reset while over holds it failed, and latched once the disturbance falls
    t.level(200000, Over);
    EXPECT_EQ(t.at(200001), C::Over);
    t.set("reset", "2");
    EXPECT_EQ(t.at(200002), C::Over);
    t.level(200003, Under);
    EXPECT_EQ(t.at(300000), C::LatchedUp);
    t.set("reset", "3");
    EXPECT_EQ(t.at(300001), C::Working);
}

TEST(testbench_EutOverTime, AResetEndsARecoveryUnderWay) {
    Timeline t({{"recovery-ms", "60000"}});
    t.level(0, Under);
    EXPECT_EQ(t.at(0), C::Working);
    t.level(5, Over);
    t.level(10, Under);
    EXPECT_EQ(t.at(20), C::Recovering);
    t.set("reset", "1");
    EXPECT_EQ(t.at(30), C::Working);
}

// An EUT comes onto the bench as the generator stands: what the generator did before it was first read
// is not its past.
TEST(testbench_EutOverTime, AFreshEutTakesTheGeneratorAsItStandsNow) {
    Timeline t({{"recovery-ms", "60000"}, {"latch-up", "yes"}});
    t.level(0, Over);
    t.level(10, Under);
    EXPECT_EQ(t.at(20), C::Working);
    Timeline over({{"recovery-ms", "500"}});
    over.level(0, Under);
    over.level(10, Over);
    EXPECT_EQ(over.at(20), C::Over);
}

TEST(testbench_EutOverTime, ARestartedSimulatorsChangesAreTakenByTheirTime) {
    Timeline t({{"recovery-ms", "0"}});
    t.level(1000, Under);
    EXPECT_EQ(t.at(1000), C::Working);
    // a new simulator counts its changes from 1 again, later on the clock
    BenchConfig bench = benchWith("susceptibility = 1\nrecovery-ms = 0\n");
    const BenchModel model(bench);
    const EutRecord next = followGenerator(t.record(), {{2000, on(100, Over, 1)}}, model, *bench.eut);
    EXPECT_EQ(eutCondition(next, *bench.eut, 2001), C::Over);
}

// ---- the record and its file ---------------------------------------------------------------------------

TEST(testbench_EutRecord, TextRoundTripsAndABadLineIsNamed) {
    EutRecord r;
    r.seen = {123456, on(80.5, -10, 42)};
    r.over = true;
    r.clearedAtMs = 123000;
    r.latched = true;
    r.reset = QStringLiteral("after lunch");
    EXPECT_EQ(parseEutRecord(eutRecordText(r)), r);
    r.clearedAtMs.reset();
    EXPECT_EQ(parseEutRecord(eutRecordText(r)), r);

    const struct {
        QByteArray text;
        const char* error;
    } bad[] = {
        {eutRecordText(r).replace("over 1", "over 2"), "line 3: bad value \"2\""},
        {eutRecordText(r).replace("cleared none", "cleared soon"), "line 4: bad value \"soon\""},
        {eutRecordText(r) + "over 0\n", "line 7: \"over\" is given again"},
        {eutRecordText(r).replace("latched 1\n", ""), "\"latched\" is missing"},
        {eutRecordText(r).replace("seen time=", "seen when="),
         "line 2: bad value \"when=123456 freq=80.5 level=-10 rf=1 "
         "mod=0 type=1 depth=80 interlock=0 seq=42\""},
        {eutRecordText(r) + "mood 1\n", "line 7: unknown key \"mood\""},
    };
    for (const auto& b : bad) {
        QString error;
        EXPECT_FALSE(parseEutRecord(b.text, &error)) << b.text.constData();
        EXPECT_EQ(error, QLatin1String(b.error));
    }
}

// The readers' whole step on real files: the generator's publisher, the record beside its state, and a
// record that cannot be read named rather than started afresh.
TEST(testbench_EutRecord, ReadersFollowThePublishedChangesThroughTheRecordFile) {
    QTemporaryDir dir;
    const QString statePath = dir.filePath(QStringLiteral("generator.state"));
    const BenchConfig bench = benchWith("susceptibility = 1\nrecovery-ms = 500\nsupply = 12\nfailed-supply = 0.4\n");
    StatePublisher publisher(statePath);
    ASSERT_TRUE(publisher.publish(on(100, Under, 1), 1000));
    auto read = [&](qint64 now) {
        QString error;
        const auto eut = readEut(bench, statePath, now, &error);
        EXPECT_TRUE(eut) << qPrintable(error);
        return eut.value_or(EutReading{});
    };
    EXPECT_EQ(read(1000).condition, C::Working);
    EXPECT_DOUBLE_EQ(read(1000).supplyV, 12);
    ASSERT_TRUE(publisher.publish(on(100, Over, 2), 1100));
    ASSERT_TRUE(publisher.publish(on(100, Under, 3), 1200));
    const EutReading recovering = read(1300);
    EXPECT_EQ(recovering.condition, C::Recovering);
    EXPECT_DOUBLE_EQ(recovering.supplyV, 0.4);
    EXPECT_EQ(recovering.description(), "failing: recovering, works again in 400 ms");
    EXPECT_EQ(read(1700).condition, C::Working);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("eut.state"))));

    ASSERT_TRUE(publisher.publish(on(100, Over, 4), 2000));
    const EutReading over = read(2000);
    EXPECT_EQ(over.condition, C::Over);
    EXPECT_TRUE(over.description().startsWith(QStringLiteral("failing: %1 V/m at 100.000 MHz, over its curve's 1 V/m")
                                                  .arg(over.exposure.value_or(0), 0, 'g', 4)))
        << qPrintable(over.description());

    QFile record(dir.filePath(QStringLiteral("eut.state")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("; a record someone edited\nover maybe\n");
    record.close();
    QString error;
    EXPECT_FALSE(readEut(bench, statePath, 2100, &error));
    EXPECT_EQ(error, dir.filePath(QStringLiteral("eut.state")) + QStringLiteral(": line 2: bad value \"maybe\""));
    EXPECT_FALSE(readEut(*parseBench(QString()), statePath, 2100, &error)) << "no EUT on the bench";
    EXPECT_EQ(error, "the bench has no EUT (no [eut] section)");
}

// ---- the generator's published changes ---------------------------------------------------------------------

TEST(testbench_PublishedState, TheStateWithItsLastChangesTheMetersReadingTheStateAsBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("generator.state"));
    StatePublisher publisher(path);
    for (int i = 1; i <= StatePublisher::HistorySize + 10; ++i)
        ASSERT_TRUE(publisher.publish(on(i, -double(i), quint64(i)), 1000 + i));
    const std::vector<StateChange> changes = readStateChanges(path);
    ASSERT_EQ(changes.size(), size_t(StatePublisher::HistorySize));
    EXPECT_EQ(changes.front(), (StateChange{1011, on(11, -11, 11)}));
    EXPECT_EQ(changes.back(), (StateChange{1074, on(74, -74, 74)}));
    EXPECT_EQ(readState(path), on(74, -74, 74)) << "the meters' first 512 bytes";
    // a file of the plain publisher: one change, of no known time
    ASSERT_TRUE(publishState(path, on(80, -10, 5)));
    EXPECT_EQ(readStateChanges(path), (std::vector<StateChange>{{0, on(80, -10, 5)}}));
    // a change line that cannot be read: no changes at all, rather than some of them
    QByteArray text = publishedText({{1, on(1, -1, 1)}, {2, on(2, -2, 2)}});
    EXPECT_EQ(parseStateChanges(text).size(), 2u);
    EXPECT_TRUE(parseStateChanges(text.replace("time=2", "time=x")).empty());
    EXPECT_TRUE(readStateChanges(dir.filePath(QStringLiteral("none"))).empty());
}

// ---- the demo bench ---------------------------------------------------------------------------------------

namespace {

// A walkthrough's sweep: start x (1 + step/100)^i up to its stop.
std::vector<double> sweep(double start, double stop, double stepPercent) {
    std::vector<double> points;
    for (int i = 0;; ++i) {
        const double f = double(float(start) * std::pow(1 + stepPercent / 100, i));
        if (f > stop * (1 + 1e-9)) return points;
        points.push_back(f);
    }
}

}  // namespace

// Its EUT is weak at three frequencies, each one point of the walkthroughs' sweeps: the automotive sweep
// holds all three, the conducted one the first, the radiated closed loop the others. An automotive test
// at 100 mA (and at 90 mA, the table's tolerance below it) reports those three and no other.
TEST(testbench_DemoEut, ThreeWeakFrequenciesOnTheDemosSweeps) {
    const auto demo = parseBench(demoBenchText());
    ASSERT_TRUE(demo && demo->eut);
    const EutConfig& eut = *demo->eut;
    EXPECT_EQ(eut.quantity, EutQuantity::Current);
    EXPECT_FALSE(eut.latchUp);
    const struct {
        const char* walkthrough;
        std::vector<double> points;
        std::vector<double> weak;  // the points in a weak band
    } sweeps[] = {
        {"automotive 1-180 MHz, 5 %", sweep(1, 180, 5), {19.613, 103.035, 152.229}},
        {"conducted 10-30 MHz, 2 %", sweep(10, 30, 2), {19.607}},
        {"radiated 80-200 MHz, 5 %", sweep(80, 200, 5), {102.103, 150.852}},
    };
    for (const auto& s : sweeps) {
        std::vector<double> weak;
        for (const double f : s.points) {
            const double threshold = eut.susceptibility.at(f);
            if (threshold <= 50)
                weak.push_back(std::round(f * 1000) / 1000);
            else
                EXPECT_GE(threshold, 1000) << s.walkthrough << ": " << f << " MHz lies on a weak band's slope";
        }
        EXPECT_EQ(weak, s.weak) << s.walkthrough;
    }
    const BenchModel model(*demo);
    for (const double milliamperes : {100.0, 90.0}) {
        std::vector<double> nogo;
        for (const double f : sweep(1, 180, 5)) {
            const auto level = model.levelFor(Quantity::BciCurrent, milliamperes / 1000, f);
            ASSERT_TRUE(level) << f;
            if (eutOverCurve(model, eut, on(f, *level))) nogo.push_back(std::round(f * 1000) / 1000);
        }
        EXPECT_EQ(nogo, (std::vector<double>{19.613, 103.035, 152.229})) << milliamperes << " mA";
    }
    // the same bands in V/m or V (testbench/README.md): 10 V/m on the radiated closed loop's sweep, 10 V on
    // the conducted walkthrough's
    EutConfig tenfold = eut;
    tenfold.susceptibility =
        parseBench(QStringLiteral("[eut]\nsusceptibility = 19.4:1000, 19.5:5, 19.72:5, 19.82:1000, "
                                  "101.2:1000, 101.7:5, 103.4:5, 103.9:1000, 149.6:1000, 150.3:5, "
                                  "152.8:5, 153.6:1000"))
            ->eut->susceptibility;
    const struct {
        EutQuantity quantity;
        Quantity levelled;
        std::vector<double> points, nogo;
    } others[] = {
        {EutQuantity::Field, Quantity::RadiatedField, sweep(80, 200, 5), {102.103, 150.852}},
        {EutQuantity::Voltage, Quantity::ConductedVoltage, sweep(10, 30, 2), {19.607}},
    };
    for (const auto& o : others) {
        tenfold.quantity = o.quantity;
        std::vector<double> nogo;
        for (const double f : o.points) {
            const auto level = model.levelFor(o.levelled, 10, f);
            ASSERT_TRUE(level) << f;
            if (eutOverCurve(model, tenfold, on(f, *level))) nogo.push_back(std::round(f * 1000) / 1000);
        }
        EXPECT_EQ(nogo, o.nogo) << qPrintable(eutUnit(o.quantity));
    }
}
