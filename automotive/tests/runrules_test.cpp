// The automotive run's rules: the levelling arithmetic as tables, and what the run's controls do on the
// real window before any instrument is linked (the START's refusals, the calibration's limit range, the
// window's lock, break-point entries, the CW button).
#include "autotest.h"

#include "automotive/panel/autopanel.h"
#include "automotive/run/levelrules.h"
#include "automotive/run/parts.h"
#include "model/conversions.h"
#include "model/leveltables.h"
#include "platform/forms/controls.h"
#include "shell/progresswindow.h"

#include <cmath>

namespace tarvo::automotive::testing {
namespace {

// ---- the levelling arithmetic -------------------------------------------------------------------------

TEST(automotive_LevelRules, TargetWindowOpensToTheToleranceAfterTheFirstOvershoot) {
    struct Case {
        const char* name;
        qint16 overshoots, option;
        float lower, upper;
    } cases[] = {
        {"no overshoot yet: the limit itself", 0, -1, 5.0f, 5.0f},
        {"below", 1, -1, 4.5f, 5.0f},
        {"centred", 1, 0, 4.75f, 5.25f},
        {"above", 2, 1, 5.0f, 5.5f},
        {"an option the record should not hold: below", 1, 7, 4.5f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit of 0.1 A stands for 5 V (a factor of 50), and 10 % of that is a window 0.5 V
        // wide. Option -1 puts it below the target (4.5 to 5), 0 puts half on each side (4.75 to
        // 5.25) and 1 puts it above (5 to 5.5). With no overshoot counted the window has no width,
        // whatever the option.
        const TargetWindow w = targetWindow(0.1f, c.overshoots, 10, c.option);  // 100 mA, 10 %
        EXPECT_FLOAT_EQ(w.lower, c.lower);
        EXPECT_FLOAT_EQ(w.upper, c.upper);
    }
    model::LimitRecord limit;
    // The stored position is not the option itself: 0 is centred, 1 is above, and 2 has to become
    // -1, below.
    for (auto [position, option] : {std::pair{0, 0}, {1, 1}, {2, -1}}) {
        limit.TolerancePosition = qint16(position);
        EXPECT_EQ(toleranceOptionOf(limit), option) << position;
    }
}

TEST(automotive_LevelRules, StepRulesOnTheCurrentAndTheField) {
    struct Case {
        const char* name;
        float reading, target;
        float step;
        bool coarse;
    } cases[] = {
        {"5.2 V against 5 V overshoots by a fine step", 5.2f, 5.0f, -0.1f, false},
        {"4.9 V rises by a fine step", 4.9f, 5.0f, 0.1f, false},
        {"no reading: +10 dB", 0.0f, 5.0f, 10.0f, true},
        {"far below: at most +10 dB", 0.01f, 5.0f, 10.0f, true},
        {"far above: the whole correction down", 50.0f, 5.0f, float(20 * std::log(0.1) / 2.3), true},
        {"95 V/m against 100 V/m", 95.0f, 100.0f, 0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Small errors give a fixed 0.1 dB: 5.2 against 5 is 0.34 dB too high, 95 against 100 is
        // 0.45 dB too low. Large ones give the computed correction, limited to 10 dB upwards only:
        // 0.01 against 5 would need 54 dB and gets 10, while 50 against 5 falls at once. That fall
        // is 20 * ln(0.1) / 2.3 = -20.02 dB, not -20, because 2.3 stands in for ln(10), and the
        // tolerance of 1e-4 tells the two apart.
        const LevelStep s = levelStepTo(c.reading, c.target);
        EXPECT_NEAR(s.db, c.step, 1e-4);
        EXPECT_EQ(s.coarse, c.coarse);
    }
}

TEST(automotive_LevelRules, ClosedLoopRiseIsCutAtTheForwardPowerLimit) {
    // The limit in dBm comes from the model's own conversion, not from a literal, so that zero
    // headroom below means exactly the value the rules work out for 25 W.
    const float limitW = 25, limitDbm = float(model::RadWattToDbm(25));
    struct Case {
        const char* name;
        float reading;
        float fwdBelowLimit;  // dB
        float step;           // of the rule (-1: +0.1 or 0, as the two powers round)
        float applied;        // after the cut at the limit
    } cases[] = {
        {"2 V against 5 V, 6 dB of headroom: coarse, cut to 6 dB", 2.0f, 6, 7.968f, 6.0f},
        {"2 V against 5 V, 1 dB of headroom: +0.1 dB", 2.0f, 1, 0.1f, 0.1f},
        {"4.9 V with 10 dB of headroom: the graded +0.1 dB", 4.9f, 10, 0.1f, 0.1f},
        {"4 V (about 2 dB below) with 10 dB of headroom: +0.5 dB", 4.0f, 10, 0.5f, 0.5f},
        {"3 V (about 4.4 dB below) with 10 dB of headroom: +1 dB", 3.0f, 10, 1.0f, 1.0f},
        {"at the limit: no rise", 2.0f, 0, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float fwd = limitDbm - c.fwdBelowLimit;
        // The rise depends on the reading and on the headroom. For 2 V against 5 V the correction
        // is 20 * ln(2.5) / 2.3 = 7.968 dB; 6 dB of headroom lets the rule return it whole and
        // leaves the cut to the next call, while 1 dB of headroom already brings the rule down to
        // 0.1 dB. Nearer the target the steps are graded: 1 dB at 3 V, 0.5 dB at 4 V, 0.1 dB at
        // 4.9 V.
        const LevelStep s = levelStepPower(c.reading, 5.0f, limitW, fwd);
        // A negative expected step marks the case whose step is not fixed; there only the rise
        // after the cut is checked, which must be 0.
        if (c.step >= 0) {
            EXPECT_NEAR(s.db, c.step, 0.005);
        }
        EXPECT_NEAR(capRiseAtPowerLimit(s.db, limitDbm, fwd), c.applied, 0.005);
        // the level sent never passes the headroom above the level sent now
        const float next = levelAfterCappedRise(-10.0f, s.db, limitDbm, fwd);
        // The level is rounded to 0.1 dB before the comparison, because rounding up could carry it
        // past the headroom. From -10 with 6 dB left, the 7.968 dB rise may end at -4.0 at most;
        // the 1e-4 only absorbs float error.
        EXPECT_LE(std::round(next * 10) / 10 - (-10.0f), c.fwdBelowLimit + 1e-4);
    }
    EXPECT_FLOAT_EQ(capRiseAtPowerLimit(-0.5f, limitDbm, limitDbm), -0.5f);  // a fall is never cut
}

TEST(automotive_LevelRules, ForwardPowerLimitAndNetPower) {
    model::TestSettings s;
    s.PowerLimitInWatt = 1;
    // The conversion puts 1 W at 29.9897 dBm, 0.0103 below the exact 30, and 4 W and 25 W show the
    // same offset. The expected values must keep it, as the tolerance is finer than the offset.
    // With the limit given in watts, the forward power passed as 0 plays no part.
    for (auto [watts, dbm] : {std::pair{1, 29.9897}, {4, 36.0103}, {25, 43.9691}}) {
        s.PowerLimit = qint16(watts);
        EXPECT_NEAR(model::RadWattToDbm(forwardPowerLimitWatts(s, 0)), dbm, 1e-4) << watts << " W";
    }
    // by factor: the table's forward power times the factor, 4 (6.02 dB) by default
    s.PowerLimitInWatt = 0;
    s.PowerLimitFactor = 4;
    // Both sides go through the same conversion, so its constant offset cancels and only the
    // factor remains: 10 * log10(4) = 6.0206 dB.
    EXPECT_NEAR(model::RadWattToDbm(forwardPowerLimitWatts(s, 40)) - model::RadWattToDbm(model::DbmToWatt(40)), 6.0206,
                1e-3);
    // The net power is a difference in watts, not in dB: 40 dBm is 10 W, 30 dBm is 1 W, which
    // leaves 9 W.
    EXPECT_NEAR(model::DbmDiffWatt(40, 30), 9.0f, 1e-5);
}

TEST(automotive_LevelRules, TableLevelPlayedWithPeakConservation) {
    struct Case {
        const char* name;
        bool peak;
        int mod;
        float played;
    } cases[] = {
        {"AM 80 %: 5.1 dB lower", true, 1, -5.1f}, {"AM 400 Hz", true, 4, -5.1f},
        {"a pulse: 6 dB lower", true, 7, -6.0f},   {"external: 6 dB lower", true, 12, -6.0f},
        {"modulation off", true, 0, 0.0f},         {"no peak conservation", false, 1, 0.0f},
    };
    // A carrier with 80 % AM peaks at 1.8 times its amplitude, 20 * log10(1.8) = 5.105 dB higher,
    // so playing it about 5.1 dB lower keeps the peak where the plain carrier had it. The depth of
    // 80 is passed in every case, but the pulse and the external modulation drop by a fixed 6 dB.
    for (const Case& c : cases) EXPECT_NEAR(AutoNextLevel(0, c.peak, c.mod, 80), c.played, 0.01) << c.name;
}

// ---- the instruments a run takes into its settings -----------------------------------------------------

TEST(automotive_RunSettings, ATakenInstrumentFillsItsOwnFieldsOnly) {
    model::Instrument instrument;
    instrument.FileName = QStringLiteral("DRV17");
    instrument.InstrName = QStringLiteral("Bench unit");
    instrument.BusType = QStringLiteral("GPIB");
    instrument.ComPNum = 3;
    instrument.BusAddr = 17;
    using Pick = InstrumentFields (*)(model::TestSettings&);
    // Each entry returns pointers to one role's five fields inside the settings it is given, so
    // takeInstrument needs no knowledge of the role. The settings must outlive those pointers.
    const std::pair<const char*, Pick> roles[] = {
        {"generator",
         [](model::TestSettings& s) {
             return InstrumentFields{&s.GenDriver, &s.GenName, &s.GenBusType, &s.GenComPort, &s.GenBusAddr};
         }},
        {"power meter",
         [](model::TestSettings& s) {
             return InstrumentFields{&s.PmDriver, &s.PmName, &s.PmBusType, &s.PmComPort, &s.PmBusAddr};
         }},
        {"field meter",
         [](model::TestSettings& s) {
             return InstrumentFields{&s.MeterDriver, &s.MeterName, &s.MeterBusType, &s.MeterComPort, &s.MeterBusAddr};
         }},
    };
    for (const auto& [role, pick] : roles) {
        SCOPED_TRACE(role);
        // The settings are new for each role; a name left by the role before would make the check
        // for empty names fail.
        model::TestSettings s;
        takeInstrument(instrument, pick(s));
        const InstrumentFields taken = pick(s);
        EXPECT_EQ(taken.driver->trimmed(), QStringLiteral("DRV17"));
        EXPECT_EQ(taken.name->trimmed(), QStringLiteral("Bench unit"));
        EXPECT_EQ(taken.bus->trimmed(), QStringLiteral("GPIB"));
        EXPECT_EQ(*taken.comPort, 3);
        EXPECT_FLOAT_EQ(*taken.busAddr, 17.0f);
        for (const auto& [other, pickOther] : roles) {
            // The lambdas capture nothing and convert to plain function pointers, so comparing the
            // pointers is enough to leave out the role just filled.
            if (pickOther == pick) continue;
            EXPECT_TRUE(pickOther(s).name->trimmed().isEmpty()) << other;
        }
    }
}

// ---- on the window ------------------------------------------------------------------------------------

class AutomotiveRunControls : public AutomotiveWindowTest {
protected:
    // Call this first in each test of this fixture: it writes the instrument list before the
    // window opens and then looks up the window's run, which stays null until then.
    VurizorMainUi& openWithInstruments() {
        writeInstrumentList();
        VurizorMainUi& w = open();
        run = AutoRun::of(w);
        // An EXPECT is used because ASSERT macros return without a value and cannot stand in a
        // function that returns a reference. The test therefore goes on after a failure here.
        EXPECT_NE(run, nullptr);
        return w;
    }
    AutoRun* run = nullptr;
};

TEST_F(AutomotiveRunControls, RunControlListHoldsTheSixtyOneNamesAndTheLinkHasTheRun) {
    VurizorMainUi& w = openWithInstruments();
    EXPECT_EQ(automotiveRunControls().size(), 61);
    EXPECT_EQ(automotiveRunControls().first(), QStringLiteral("cmdExec"));
    EXPECT_EQ(automotiveRunControls().last(), QStringLiteral("mnuView"));
    EXPECT_TRUE(automotiveRunControls().contains(QStringLiteral("lbHx750")));
    // The link has to call back into this very run, so the two are compared by address, both as
    // RunHooks.
    EXPECT_EQ(&w.link().run(), static_cast<driverlink::RunHooks*>(run));
    EXPECT_EQ(run->phase(), RunPhase::Idle);
    EXPECT_FALSE(run->isRunOn());
    // These methods are looked up by name at run time, so renaming one would still compile and
    // shows up only here.
    for (const char* method : {"EseguiScansione", "AbilitaControlliAttuali", "setPause", "saveSweepCal", "SetStatus"})
        EXPECT_TRUE(w.hasMethod(QString::fromLatin1(method))) << method;
}

TEST_F(AutomotiveRunControls, LockAndUnlockLeaveWhatWasDisabledBeforeDisabled) {
    VurizorMainUi& w = openWithInstruments();
    const QStringList keep = automotiveRunControls();
    auto* depth = w.textBox(QStringLiteral("tbDepth"));
    auto* start = w.textBox(QStringLiteral("tbFreqStart"));
    depth->setEnabled(false);
    start->setEnabled(true);
    // The first argument is the state wanted: false locks, true unlocks. The lock records which
    // controls it disabled itself, so that tbDepth, already off, stays off after the unlock. The
    // names in the keep list are left as they are.
    run->parts().lock.AutoLockFormControls(false, keep);
    EXPECT_FALSE(start->enabled());
    EXPECT_TRUE(w.button(QStringLiteral("cmdExec"))->enabled());       // a run control
    EXPECT_TRUE(w.label(QStringLiteral("lbGenerale"), 0)->enabled());  // the drawing's names stay readable
    EXPECT_FALSE(isSet(store().ControlsEnabled));
    run->parts().lock.AutoLockFormControls(true, keep);
    EXPECT_TRUE(start->enabled());
    EXPECT_FALSE(depth->enabled());  // disabled before the lock
    EXPECT_TRUE(isSet(store().ControlsEnabled));
    // each lock remembers afresh: a control enabled since is not disabled again by the next unlock
    depth->setEnabled(true);
    run->parts().lock.AutoLockFormControls(false, keep);
    run->parts().lock.AutoLockFormControls(true, keep);
    EXPECT_TRUE(depth->enabled());
    // timers are never touched
    auto* dwell = w.timer(QStringLiteral("TimerDwell"));
    // The timer is off when the lock comes and is switched on during it. An unlock that treated
    // timers like other controls would interfere with that state, so it must still be on
    // afterwards.
    run->parts().lock.AutoLockFormControls(false, keep);
    EXPECT_FALSE(dwell->enabled());
    dwell->setEnabled(true);
    run->parts().lock.AutoLockFormControls(true, keep);
    EXPECT_TRUE(dwell->enabled());
    dwell->setEnabled(false);
}

TEST_F(AutomotiveRunControls, StartRefusesABulkCurrentInjectionTestWithoutALimit) {
    VurizorMainUi& w = openWithInstruments();
    struct Case {
        const char* name;
        bool stripline;
        const char* firstMessage;
    } cases[] = {
        {"bulk current injection", false, "The limit is not selected."},
        {"stripline: no limit needed, the instruments are checked", true, "Power Meter must be dual."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.option(c.stripline ? QStringLiteral("optStripLineAuto") : QStringLiteral("optAuto06"))->operatorClick();
        w.textBox(QStringLiteral("tbLimit"))->setText(QString());
        // Records are cleared after the setup clicks, so the first message box read below belongs
        // to the START.
        dialogs.clearRecords();
        w.button(QStringLiteral("cmdExec"))->click();
        ASSERT_GE(dialogs.count(QStringLiteral("MsgBox")), 1);
        // The first message shows how far the START came. The stripline case has an empty limit as
        // well, yet gets the message about the power meter, so the limit check was not applied to
        // it.
        EXPECT_EQ(dialogs.recordsOf(QStringLiteral("MsgBox")).first().text, QString::fromLatin1(c.firstMessage));
        EXPECT_EQ(run->phase(), RunPhase::Idle);
        EXPECT_FALSE(isSet(store().MeasureActive));
    }
}

// An automotive level table is a grid in percent: a test that replays it point after point in MHz steps
// would play each step at another frequency's level. Such a START is refused before anything is checked
// or sent; a CW test, which does not step, is not.
TEST_F(AutomotiveRunControls, StartRefusesATableTestSteppedInMHz) {
    VurizorMainUi& w = openWithInstruments();
    struct Case {
        const char* name;
        bool stripline;
        int method;
        bool cw;
        const char* firstMessage;
    } cases[] = {
        {"BCI from the table", false, 2, false, "Test needs the frequency step in %"},
        {"BCI in closed loop", false, 3, false, "Test needs the frequency step in %"},
        {"stripline test", true, 5, false, "Test needs the frequency step in %"},
        {"a CW test does not step", false, 2, true, "Power Meter must be dual."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.option(c.stripline ? QStringLiteral("optStripLineAuto") : QStringLiteral("optAuto06"))->operatorClick();
        // The pair is disabled under the stripline standard, whose own click already gives method
        // 5, so the method option is clicked for the other standard only.
        if (!c.stripline) w.option(QStringLiteral("optVurizor"), c.method)->operatorClick();
        ASSERT_EQ(store().TestMethod, c.method);
        model::TestSettings& s = store().AutoSettings;
        // These values are set after the clicks because choosing a standard or a method writes
        // defaults into the same settings. CondStepInPercent stays at 1 on purpose: the START is
        // refused on StepInPercent alone.
        s.StepInPercent = 0;
        s.CondStepInPercent = 1;
        s.StepFreq = 10;
        s.CWOn = c.cw ? kTrue : kFalse;
        s.MultiScan = kFalse;
        w.textBox(QStringLiteral("tbLimit"))->setText(QStringLiteral("FLAT100"));
        // The question about the modulation is answered with yes, so that it cannot end a START
        // before the check under test.
        dialogs.whenText(QStringLiteral("modulation is off")).answer(vbYes);
        dialogs.clearRecords();
        w.button(QStringLiteral("cmdExec"))->click();
        ASSERT_GE(dialogs.count(QStringLiteral("MsgBox")), 1);
        const auto first = dialogs.recordsOf(QStringLiteral("MsgBox")).first();
        EXPECT_EQ(first.text.toStdString(), c.firstMessage);
        EXPECT_EQ(first.title, QStringLiteral("Tarvo Fendra"));
        EXPECT_EQ(run->phase(), RunPhase::Idle);
        EXPECT_FALSE(isSet(store().MeasureActive));
        EXPECT_FALSE(isSet(store().CurrentProbeRun));
    }
}

TEST_F(AutomotiveRunControls, CalibrationStartChecksTheNameTheLimitRangeAndThePercentStep) {
    VurizorMainUi& w = openWithInstruments();
    w.option(QStringLiteral("optAuto06"))->operatorClick();
    GlobalStore& g = store();
    g.LimitData.MinFreq = 1;
    g.LimitData.MaxFreq = 400;
    // Method 4 is set after the standard click, which would otherwise put the method of the
    // selected pair option back.
    g.TestMethod = 4;
    model::TestSettings& s = g.AutoSettings;
    s.StepInPercent = 1;
    struct Case {
        const char* name;
        const char* table;
        float start, stop;
        const char* message;  // the first box; "" for a start that reaches the instrument checks
    } cases[] = {
        {"no name", "  ", 1, 400, "No table name selected"},
        {"none in any case", "nOnE", 1, 400, "No table name selected"},
        {"start below the limit", "t1", 0.9f, 400,
         "Calibration's Start Frequency must be equal or higher than Limit's Start Frequency."},
        {"stop above the limit", "t1", 1, 401,
         "Calibration's Stop Frequency must be equal or lower than Limit's Stop Frequency."},
        {"the limit's own range: on to the instrument checks", "t1", 1, 400, "No Device selected"},
    };
    // The limit's range includes both ends: 0.9 and 401 are refused, 1 and 400 pass. A name of
    // blanks and "none" in any letter case both count as no name. The last case is recognised by
    // its message, which comes from a check further on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.StartFreq = c.start;
        s.StopFreq = c.stop;
        w.textBox(QStringLiteral("tbMakeFile"))->setText(QString::fromLatin1(c.table));
        dialogs.clearRecords();
        w.button(QStringLiteral("cmdMakeExec"))->click();
        ASSERT_GE(dialogs.count(QStringLiteral("MsgBox")), 1);
        EXPECT_EQ(dialogs.recordsOf(QStringLiteral("MsgBox")).first().text, QString::fromLatin1(c.message));
        // a refused start arms nothing
        EXPECT_FALSE(isSet(g.MakingTable));
        EXPECT_FALSE(isSet(g.MakeTableStart));
        EXPECT_EQ(run->phase(), RunPhase::Idle);
    }
    // a name the settings cannot keep as it is would name the table of its first 50 letters: refused with why
    w.textBox(QStringLiteral("tbMakeFile"))->setText(QString(50, 'T') + " 3 V-m");
    dialogs.clearRecords();
    w.button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_GE(dialogs.count(QStringLiteral("MsgBox")), 1);
    // The 50 letters and the six characters of " 3 V-m" make the 56 that the message reports.
    EXPECT_TRUE(dialogs.last().text.contains("it is 56 characters long in the settings file"))
        << dialogs.last().text.toStdString();
    EXPECT_FALSE(isSet(g.MakingTable));
    // A valid name is put back so that the step unit is the only thing left to refuse.
    w.textBox(QStringLiteral("tbMakeFile"))->setText(QStringLiteral("t1"));
    // a calibration in MHz steps would make a table read in percent: refused
    s.StartFreq = 1;
    s.StopFreq = 400;
    s.StepInPercent = 0;
    s.CondStepInPercent = 1;
    dialogs.clearRecords();
    w.button(QStringLiteral("cmdMakeExec"))->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Calibration needs the frequency step in %"));
    EXPECT_FALSE(isSet(g.MakingTable));
}

TEST_F(AutomotiveRunControls, OverwriteQuestionNoLeavesTheTableNameAlone) {
    VurizorMainUi& w = openWithInstruments();
    w.option(QStringLiteral("optAuto06"))->operatorClick();
    GlobalStore& g = store();
    g.LimitData.MinFreq = 1;
    g.LimitData.MaxFreq = 400;
    g.TestMethod = 4;
    g.AutoSettings.StartFreq = 1;
    g.AutoSettings.StopFreq = 400;
    g.AutoSettings.StepInPercent = 1;
    // This name marks the state before the click. It must survive the answer no, so the new name
    // may be stored only after the question has been answered.
    g.AutoSettings.TableName.set(QStringLiteral("before"));
    // The existing file differs from the entry in letter case and lacks its trailing blanks, and
    // still counts as the same table. Its content does not matter here, only that it exists.
    writeFile(QStringLiteral("Calibrations/OLD.a4t"), QByteArray(model::AutoTable::Size, '\0'));
    w.textBox(QStringLiteral("tbMakeFile"))->setText(QStringLiteral("old  "));
    // The text has to match the message letter by letter, including its spelling, or the prepared
    // answer is not used.
    dialogs.whenText(QStringLiteral("allready exists")).answer(vbNo);
    w.button(QStringLiteral("cmdMakeExec"))->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("old    allready exists !   \r\n Overwrite it?"));
    EXPECT_EQ(g.AutoSettings.TableName.trimmed(), QStringLiteral("before"));
    EXPECT_FALSE(isSet(g.MakingTable));
}

TEST_F(AutomotiveRunControls, BreakPointEntriesAndTheCwButton) {
    VurizorMainUi& w = openWithInstruments();
    model::TestSettings& s = store().AutoSettings;
    s.BreakFreq = {};
    auto* freq = w.textBox(QStringLiteral("TxtStop"), 0);
    // A comma is accepted as the decimal sign: "12,5" is stored as 12.5 and the box then shows it
    // with a point. The value is taken on Enter, key code 13, whereas the comment below is taken
    // when its box loses the focus.
    freq->operatorType(QStringLiteral("12,5"));
    EventArgs enter;
    enter.keyAscii = 13;
    freq->fire(Event::KeyPress, enter);
    EXPECT_FLOAT_EQ(s.BreakFreq[0], 12.5f);
    auto* comment = w.textBox(QStringLiteral("TxtCommentStop"), 0);
    comment->operatorType(QStringLiteral("Look at the EUT"));
    comment->fire(Event::LostFocus);
    EXPECT_EQ(s.BreakComment[0].trimmed(), QStringLiteral("Look at the EUT"));
    EXPECT_EQ(w.textBox(QStringLiteral("TxtStop"), 0)->text().trimmed(), QStringLiteral("12.5"));

    const qint16 before = s.CWOn;
    auto* cw = w.check(QStringLiteral("cmdCW"));
    cw->fire(Event::Click);
    // The flag is toggled by a bitwise not, which turns 0 into -1 and -1 back into 0, so a second
    // click restores the first value. The cast is needed because ~ widens the operand to int.
    EXPECT_EQ(s.CWOn, qint16(~before));
    EXPECT_EQ(cw->caption(), s.CWOn ? QStringLiteral("CW ON") : QStringLiteral("CW OFF"));
    cw->fire(Event::Click);
    EXPECT_EQ(s.CWOn, before);
}

TEST_F(AutomotiveRunControls, PanelShowsAStriplineTablesLevelAndKeepsTheAttenuatorInRange) {
    VurizorMainUi& w = openWithInstruments();
    w.option(QStringLiteral("optStripLineAuto"))->operatorClick();
    model::AutoTable t;
    t.TestLevel = 3;
    AutoShowTableData(w, t, QStringLiteral("tab_3"));
    EXPECT_EQ(w.textBox(QStringLiteral("tbTableData"), 3)->text(), QStringLiteral("3.0 V"));
    // The refresh limits the attenuation to 0 to 40 and writes the result back into the settings:
    // 45 becomes 40, -1 becomes 0 and 12 stays.
    for (auto [entered, kept] : {std::pair{45.0f, 40.0f}, {-1.0f, 0.0f}, {12.0f, 12.0f}}) {
        store().AutoSettings.Attenuation = entered;
        AutoShowScanParameters(w, false);
        EXPECT_FLOAT_EQ(store().AutoSettings.Attenuation, kept) << entered;
    }
    EXPECT_EQ(store().AutoStandardTitle, QStringLiteral("ISO 11452_5"));
}

// The depth entry follows the modulation while no run is on; a run's refresh leaves it as the run's lock
// left it. The run's phase decides, never the START button's caption.
TEST_F(AutomotiveRunControls, PanelLeavesTheDepthEntryAloneWhileARunIsOn) {
    VurizorMainUi& w = openWithInstruments();
    store().AutoSettings.ModIndex = 1;  // an AM modulation: its depth is used
    struct Case {
        bool runOn;
        const char* exec;
        bool depthEnabled;
    };
    // The caption contradicts the run state in both cases, so a panel that went by the caption
    // would fail both.
    for (const Case& c : {Case{true, "Start Test", false}, Case{false, "Abort Test", true}}) {
        w.button(QStringLiteral("cmdExec"))->setCaption(QString::fromLatin1(c.exec));
        // The entry is disabled anew in each round, as a run's lock would leave it. Only the
        // refresh without a run may enable it again.
        w.setEnabled(QStringLiteral("tbDepth"), false);
        AutoShowScanParameters(w, c.runOn);
        EXPECT_EQ(w.isEnabled(QStringLiteral("tbDepth")), c.depthEnabled) << c.runOn;
    }
}

TEST_F(AutomotiveRunControls, SpaceBarOutsideARunDoesNothing) {
    VurizorMainUi& w = openWithInstruments();
    EventArgs space;
    space.keyAscii = 32;
    // The key is sent to the window itself, not to a control. With no run on it must neither ask
    // for a pause nor open the waiting window.
    w.fireWindowKey(Event::KeyPress, space);
    EXPECT_FALSE(isSet(store().PauseRequest));
    EXPECT_EQ(shell::openWaitingUi(), nullptr);
}

}  // namespace
}  // namespace tarvo::automotive::testing
