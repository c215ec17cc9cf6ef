// The levelling choices file beside a settings file: read strictly (a bad file is the defaults with a
// message naming the file and line), written whole, and the settings file beside it untouched.
#include "model/levellingchoices.h"

#include "model/results.h"
#include "platform/files/fileio.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::model;

namespace {

LevellingChoices allOn() {
    LevellingChoices c;
    c.levelling = LevellingMethod::Computed;
    c.settling = SettlingMethod::Confirmed;
    c.settleMs = 40;
    c.carrierLevelling = true;
    c.pace = CalibrationPace::Instruments;
    return c;
}

TEST(model_LevellingChoices, TheDefaultsAreAllOff) {
    EXPECT_TRUE(LevellingChoices{}.allOff());
    EXPECT_FALSE(allOn().allOff());
    EXPECT_EQ(levellingChoicesPath(QStringLiteral("/lab/Var/RadDefault.tst")),
              QStringLiteral("/lab/Var/RadDefault.tst.levelling"));
}

TEST(model_LevellingChoices, WrittenWholeAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RadDefault.tst.levelling"));
    for (const LevellingChoices& c : {LevellingChoices{}, allOn()}) {
        ASSERT_TRUE(writeLevellingChoices(path, c));
        const ChoicesRead r = readLevellingChoices(path);
        EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        EXPECT_EQ(r.choices, c);
    }
    // only the file itself: no temporary left beside it
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("RadDefault.tst.levelling")});
}

TEST(model_LevellingChoices, AMissingFileIsTheDefaultsWithoutAMessage) {
    QTemporaryDir dir;
    const ChoicesRead r = readLevellingChoices(dir.filePath(QStringLiteral("none.levelling")));
    EXPECT_TRUE(r.problem.isEmpty());
    EXPECT_TRUE(r.choices.allOff());
}

struct FileCase {
    const char* name;
    QStringList lines;
    LevellingChoices expected;  // when no problem
    const char* problem;        // a part of the message, "" for none
};

TEST(model_LevellingChoices, ReadStrictly) {
    LevellingChoices computed;
    computed.levelling = LevellingMethod::Computed;
    LevellingChoices confirmed;
    confirmed.settling = SettlingMethod::Confirmed;
    confirmed.settleMs = 0;
    LevellingChoices paced = confirmed;
    paced.levelling = LevellingMethod::Computed;
    paced.pace = CalibrationPace::Instruments;
    const FileCase cases[] = {
        {"comments and blanks", {"; a comment", "", "# another"}, {}, ""},
        {"one key, any case", {"levelling = COMPUTED"}, computed, ""},
        {"settling with a settle time", {"Settling = confirmed", "SettleTime = 0"}, confirmed, ""},
        {"not key = value", {"Levelling computed"}, {}, "line 1: \"Levelling computed\" is not \"key = value\""},
        {"an unknown key", {"Levelling = stepped", "Speed = fast"}, {}, "line 2: \"Speed\" is not a levelling choice"},
        {"a key twice", {"Levelling = stepped", "LEVELLING = computed"}, {}, "line 2: \"LEVELLING\" is given again"},
        {"a value not listed",
         {"CarrierLevelling = maybe"},
         {},
         "line 1: \"maybe\" is not a value of CarrierLevelling"},
        {"a settle time over the most", {"SettleTime = 10001"}, {}, "\"10001\" is not a value of SettleTime"},
        {"a negative settle time", {"SettleTime = -1"}, {}, "\"-1\" is not a value of SettleTime"},
        {"a settle time that is no number", {"SettleTime = 5 ms"}, {}, "\"5 ms\" is not a value of SettleTime"},
        {"the prescribed pace alone", {"CalibrationPace = Prescribed"}, {}, ""},
        {"the instruments' pace on computed confirmed settling",
         {"Levelling = computed", "Settling = confirmed", "SettleTime = 0", "CalibrationPace = instruments"},
         paced,
         ""},
        {"the instruments' pace alone",
         {"CalibrationPace = instruments"},
         {},
         "the calibration pace \"instruments\" needs \"Levelling = computed\" and \"Settling = confirmed\""},
        {"the instruments' pace on the stepped levelling",
         {"Settling = confirmed", "CalibrationPace = instruments"},
         {},
         "needs \"Levelling = computed\""},
        {"the instruments' pace on the prescribed waits",
         {"CalibrationPace = instruments", "Levelling = computed"},
         {},
         "and \"Settling = confirmed\""},
        {"a pace not listed", {"CalibrationPace = fast"}, {}, "\"fast\" is not a value of CalibrationPace"},
    };
    for (const FileCase& c : cases) {
        const ChoicesRead r = parseLevellingChoices(c.lines, QStringLiteral("X.levelling"));
        if (*c.problem == '\0') {
            EXPECT_TRUE(r.problem.isEmpty()) << c.name << ": " << r.problem.toStdString();
            EXPECT_EQ(r.choices, c.expected) << c.name;
        } else {
            EXPECT_TRUE(r.problem.startsWith(QStringLiteral("X.levelling")))
                << c.name << ": " << r.problem.toStdString();
            EXPECT_TRUE(r.problem.contains(QLatin1String(c.problem))) << c.name << ": " << r.problem.toStdString();
            EXPECT_TRUE(r.problem.contains(QLatin1String("the levelling choices are the defaults"))) << c.name;
            // a bad file is the defaults whole, never half of what it said
            EXPECT_TRUE(r.choices.allOff()) << c.name;
        }
    }
}

// The prescribed pace writes no line of its own: a file of choices made with it is the file it always was.
TEST(model_LevellingChoices, ThePrescribedPaceLeavesTheFileAsItWas) {
    LevellingChoices c = allOn();
    c.pace = CalibrationPace::Prescribed;
    const QStringList written = levellingChoicesLines(c);
    EXPECT_EQ(written, (QStringList{"; Tarvo Fendra levelling choices", "Levelling = computed", "Settling = confirmed",
                                    "SettleTime = 40", "CarrierLevelling = on"}));
    EXPECT_EQ(levellingChoicesLines(allOn()).last(), QStringLiteral("CalibrationPace = instruments"));
}

TEST(model_LevellingChoices, ABadFileOnDiskIsTheDefaultsAndKeptAsItIs) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AutoDefault.TSA.levelling"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Levelling = computed\r\nSettling = sometimes\r\n");
    f.close();
    const ChoicesRead r = readLevellingChoices(path);
    EXPECT_TRUE(r.problem.contains(QLatin1String("line 2"))) << r.problem.toStdString();
    EXPECT_TRUE(r.choices.allOff());
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("Levelling = computed\r\nSettling = sometimes\r\n"));
}

}  // namespace

// What a report states of the choices a run ran with: every choice by its label and value, the settle
// time in ms, the calibration pace in a calibration only (a test keeps its dwell whatever it is).
TEST(model_LevellingChoices, AReportStatesEveryChoiceARunRanWith) {
    LevellingChoices paced;
    paced.levelling = LevellingMethod::Computed;
    paced.settling = SettlingMethod::Confirmed;
    paced.settleMs = 200;
    paced.carrierLevelling = true;
    paced.pace = CalibrationPace::Instruments;
    struct Case {
        LevellingChoices choices;
        bool calibration;
        const char* line;
    };
    const Case cases[] = {
        {{}, false, "Levelling: stepped; Settling: prescribed; Settle time: prescribed; Carrier levelling: off"},
        {{},
         true,
         "Levelling: stepped; Settling: prescribed; Settle time: prescribed; Carrier levelling: off; Calibration pace: "
         "prescribed"},
        {paced, false, "Levelling: computed; Settling: confirmed; Settle time: 200 ms; Carrier levelling: on"},
        {paced, true,
         "Levelling: computed; Settling: confirmed; Settle time: 200 ms; Carrier levelling: on; Calibration pace: "
         "instruments"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levellingStatementLine(c.choices, c.calibration), QLatin1String(c.line));
        EXPECT_EQ(levellingStatement(c.choices, c.calibration).size(), c.calibration ? 5u : 4u);
    }
}

// What a report names as deviations from the method, from the results the run left (as its results file
// reads back): the choices its levelling event states other than the prescribed ones, and the settle time
// the run ended with when its instruments settled slower, said lengthened.
TEST(model_LevellingChoices, TheDeviationsAreTheChoicesOtherThanPrescribedAndTheSettleTimeTheRunEndedWith) {
    LevellingChoices computed;
    computed.levelling = LevellingMethod::Computed;
    LevellingChoices paced = computed;
    paced.settling = SettlingMethod::Confirmed;
    paced.settleMs = 100;
    paced.pace = CalibrationPace::Instruments;
    LevellingChoices longest = paced;
    longest.settleMs = LevellingChoices::MostSettleMs;
    struct Case {
        const char* name;
        LevellingChoices choices;
        bool calibration;
        std::vector<int> lengthenedTo;  // the settle times of the run's "Settling" events
        QStringList deviations;
    };
    const Case cases[] = {
        {"AllPrescribed", {}, true, {}, {}},
        {"ComputedTest", computed, false, {}, {"Levelling: computed"}},
        {"PacedCalibration",
         paced,
         true,
         {},
         {"Levelling: computed", "Settling: confirmed", "Settle time: 100 ms", "Calibration pace: instruments"}},
        {"PacedCalibrationOnASlowProbe",
         paced,
         true,
         {200, 400, 800, 1600, 3200, 6400},
         {"Levelling: computed", "Settling: confirmed",
          "Settle time: 6400 ms (lengthened from 100 ms: the instruments settled slower)",
          "Calibration pace: instruments"}},
        // found slower at the longest settle time, which nothing lengthens: no lengthening is stated, but that
        // the instruments needed more
        {"PacedCalibrationAtTheLongestSettleTime",
         longest,
         true,
         {10000, 10000},
         {"Levelling: computed", "Settling: confirmed",
          "Settle time: 10000 ms (the instruments needed more: 10000 ms is the longest settle time the program gives)",
          "Calibration pace: instruments"}},
        {"PacedCalibrationLengthenedToTheLongestAndSlowerStill",
         paced,
         true,
         {200, 400, 800, 1600, 3200, 6400, 10000, 10000},
         {"Levelling: computed", "Settling: confirmed",
          "Settle time: 10000 ms (lengthened from 100 ms: the instruments settled slower, and needed more than 10000 "
          "ms, the longest settle time the program gives)",
          "Calibration pace: instruments"}},
    };
    for (const Case& c : cases) {
        RunResults results;
        results.begin();
        results.addEvent({{}, kLevellingEvent, {}, {}, levellingStatementLine(c.choices, c.calibration)});
        int was = c.choices.settleMs.value_or(0);
        for (int now : c.lengthenedTo) {
            // a settle time that stays where it was is the longest: the event says the instruments need more
            results.addEvent({{},
                              kSettlingEvent,
                              {},
                              {},
                              now == was ? settlingBeyondLongestText(was) : slowerSettlingText(was, now)});
            was = now;
        }
        // as the results file keeps them
        RunResults read;
        ASSERT_TRUE(parseResultsCsv(resultsCsv(results), read)) << c.name;
        EXPECT_EQ(levellingDeviations(read), c.deviations) << c.name;
    }
    EXPECT_TRUE(levellingDeviations(RunResults{}).isEmpty()) << "results that name no choices";
}
