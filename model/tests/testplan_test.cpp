// The plan file read strictly (each kind of line it refuses, by its line number) and written whole, its
// state beside it taken only for the very plan it was written for, and the templates' steps.
#include "model/testplan.h"

#include "model/testsettings.h"
#include "platform/files/programfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <string>

namespace tarvo::model {
namespace {

// The plan most tests below start from. Its first step ends its lines in CR LF and its second in a
// bare LF, so both line ends have to be read; it also has a ";" comment, a blank line, a letter
// beyond ASCII, and a second step with no table or prompt. The PlanStateFile tests count on its
// two steps: step 1 is taken as done there and step 2 as still to do.
const QByteArray kGoodPlan =
    "; Tarvo Fendra test plan\r\n"
    "Title = Controller X\r\n"
    "Standard = IEC 61000-4-3\r\n"
    "EUT = Contr\xC3\xB4leur X\r\n"
    "[Step 1]\r\n"
    "Application = radiated\r\n"
    "Run = test\r\n"
    "Settings = Var/Front.tst\r\n"
    "Table = TA\r\n"
    "Title = front, horizontal\r\n"
    "Prompt = Turn the EUT so its front side faces the antenna\r\n"
    "\r\n"
    "[Step 2]\n"
    "Application = conducted\n"
    "Run = calibration\n"
    "Settings = /lab/Cond.tsc\n"
    "Title = port 1\n";

// Goes from bytes to a plan, to bytes and to a plan again, and compares the two plans, not the two
// texts: the comment line and the mixed line ends of kGoodPlan need not come back.
TEST(TestPlanFile, AGoodPlanReadsAsWrittenAndWritesBackTheSameSteps) {
    const PlanRead read = parseTestPlan(kGoodPlan, QStringLiteral("x.plan"));
    ASSERT_TRUE(read.plan) << read.problem.toStdString();
    const TestPlan& p = *read.plan;
    EXPECT_EQ(p.title, QStringLiteral("Controller X"));
    EXPECT_EQ(p.eut, QString::fromUtf8("Contr\xC3\xB4leur X"));
    ASSERT_EQ(p.steps.size(), 2u);
    EXPECT_EQ(p.steps[0].app, App::Radiated);
    EXPECT_EQ(p.steps[0].table, QStringLiteral("TA"));
    EXPECT_EQ(p.steps[1].app, App::Conducted);
    EXPECT_EQ(p.steps[1].run, PlanRun::Calibration);
    EXPECT_TRUE(p.steps[1].prompt.isEmpty());
    // The report's title is joined from the plan's and the step's with " - ", three bytes that
    // count towards the length limit tested further down.
    EXPECT_EQ(stepReportTitle(p, p.steps[0]), QStringLiteral("Controller X - front, horizontal"));

    // Another file name is given on purpose: the name serves the problem's text and must not
    // become part of the plan, or the comparison below would fail.
    const PlanRead again = parseTestPlan(testPlanBytes(p), QStringLiteral("y.plan"));
    ASSERT_TRUE(again.plan) << again.problem.toStdString();
    EXPECT_EQ(*again.plan, p);
}

// One plan that must be refused. The name becomes the end of the GoogleTest test name, so it must
// be unique in the table and hold letters, digits and underscores only; the problem is looked for
// inside the whole message, so it may be just a part of it.
struct BadLine {
    const char* name;
    QByteArray text;
    const char* problem;  // what the problem holds, its line number first
};

// A fault is told at the line it belongs to, which is not where it is noticed: a step that lacks a
// key is named by its "[Step 1]" line, even when the next section or the end of the text shows the
// lack. A plan with no step, or bytes that are not UTF-8, have no line to name. In the long table
// name the ".FAC" is not counted: 50 letters and the 6 of " 3 V-m" make 56. The "d" starts a
// literal of its own because it is a hex digit and would be taken into the escape before it.
const BadLine kBadLines[] = {
    {"UnknownKey", "Title = T\n[Step 1]\nApplication = radiated\nColour = red\n",
     "line 4: a step has no key \"Colour\""},
    {"KeyTwice", "Title = T\nTitle = U\n", "line 2: \"Title\" is given twice"},
    {"UnknownApplication", "Title = T\n[Step 1]\nApplication = acoustic\n", "line 3: \"Application\" is not taken"},
    {"UnknownRun", "Title = T\n[Step 1]\nRun = sweep\n", "line 3: \"Run\" is not taken"},
    {"StepOutOfOrder", "Title = T\n[Step 2]\n", "line 2: the steps are numbered in order"},
    {"NotAKeyLine", "Title = T\njust words\n", "line 2: \"just words\" is neither"},
    {"NotAStepSection", "Title = T\n[Channel 1]\n", "line 2: \"[Channel 1]\" is not a step's"},
    {"StepKeyBeforeSteps", "Title = T\nSettings = a.tst\n", "line 2: a plan has no key \"Settings\""},
    {"StepWithoutTitle", "Title = T\n[Step 1]\nApplication = radiated\nRun = test\nSettings = a.tst\n[Step 2]\n",
     "line 2: step 1 has no \"Title\""},
    {"LastStepWithoutSettings", "Title = T\n[Step 1]\nApplication = radiated\nRun = test\nTitle = a\n",
     "line 2: step 1 has no \"Settings\""},
    {"EmptyValue", "Title = T\n[Step 1]\nPrompt =\n", "line 3: \"Prompt\" is not taken: it is empty"},
    {"ControlCharacter", "Title = T\x01U\n", "line 1: \"Title\" is not taken: it holds a control character"},
    {"NoTitle", "Standard = X\n[Step 1]\n", "line 2: the plan has no \"Title\""},
    {"NoStep", "Title = T\n", "the plan has no step"},
    {"NotUtf8", "Title = \xFF\xFE\n", "it is not UTF-8 text"},
    // a title names its report's files (the plan's: the plan report's; a step's with the plan's), which the
    // file system takes up to 255 bytes: 200 accented letters are 400
    {"TitleTooLongForItsFiles", "Title = " + QByteArray("\xC3\xA9").repeated(200) + "\n",
     "line 1: \"Title\" is not taken: the plan's title is too long: it takes 400 bytes"},
    {"StepTitleTooLongWithThePlans",
     "Title = " + QByteArray(150, 'P') +
         "\n[Step 1]\nApplication = radiated\nRun = test\nTitle = " + QByteArray(100, 'S') + "\n",
     "line 5: \"Title\" is not taken: the step's report title \"PPP"},
    // a step's table is named in its settings, which keep 50 Windows-1252 letters: a longer name or another
    // letter would name another table there
    {"TableNameLongerThanTheSettingsKeep", "Title = T\n[Step 1]\nTable = " + QByteArray(50, 'T') + " 3 V-m.FAC\n",
     "line 3: \"Table\" is not taken: the settings cannot keep the table's name: it is 56 characters long in the "
     "settings file, which holds 50"},
    {"TableNameOutsideWindows1252",
     "Title = T\n[Step 1]\nTable = Komora \xC5\x81\xC3\xB3"
     "d\xC5\xBA\n",
     "line 3: \"Table\" is not taken: the settings cannot keep the table's name: the settings file holds its "
     "letters in Windows-1252, which has no \"\xC5\x81\""},
};

class TestPlanBadLine : public ::testing::TestWithParam<BadLine> {};

// One bad line costs the whole plan, with no steps handed back, so a caller cannot run the part
// that read well. The text comes as bytes and "Plans/p.plan" is never made: it is only the name
// the message has to begin with.
TEST_P(TestPlanBadLine, RefusesTheWholePlanNamingTheLine) {
    const PlanRead read = parseTestPlan(GetParam().text, QStringLiteral("Plans/p.plan"));
    EXPECT_FALSE(read.plan);
    EXPECT_TRUE(read.problem.startsWith(QStringLiteral("Plans/p.plan"))) << read.problem.toStdString();
    EXPECT_TRUE(read.problem.contains(QString::fromUtf8(GetParam().problem))) << read.problem.toStdString();
}

// The generator gives each row its own test name, so a failure is told by the row's word instead
// of its index.
INSTANTIATE_TEST_SUITE_P(Lines, TestPlanBadLine, ::testing::ValuesIn(kBadLines),
                         [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

// A step's table is named by its 50 letters in the settings, its extension aside: the extension of the step's
// own application's tables (either automotive one, whichever the window's standard takes), in either case and
// whether the step names its application before or after its table. Another application's extension is part
// of the name, as the settings would keep it.
TEST(TestPlanFile, AStepsTableIsCountedWithoutItsApplicationsExtension) {
    // Exactly at the limit of 50, so that a single letter counted too many or too few turns a
    // row's result.
    const QByteArray name50(50, 'T');
    // The rows cross four things: the extension, its case, a folder before the name, and which of
    // the two keys comes first. A folder and the application's own extension are not counted, so
    // "Calibrations/" + 50 letters + ".FAC" is taken for a radiated step; a conducted one would
    // count the ".FAC" and come to 54.
    const struct {
        const char* app;
        QByteArray table;
        bool tableFirst;
        bool taken;
    } cases[] = {
        {"radiated", name50, false, true},
        {"radiated", name50 + ".FAC", false, true},
        {"radiated", name50 + ".fac", true, true},
        {"radiated", "Calibrations/" + name50 + ".FAC", false, true},
        {"conducted", name50 + ".FCT", false, true},
        {"conducted", name50 + ".Fct", true, true},
        {"automotive", name50 + ".A4T", false, true},
        {"automotive", name50 + ".a5t", true, true},
        {"radiated", name50 + "T", false, false},
        {"radiated", name50 + ".FCT", false, false},
        {"conducted", name50 + ".FAC", true, false},
        {"automotive", name50 + ".FAC", false, false},
    };
    for (const auto& c : cases) {
        const QByteArray app = QByteArray("Application = ") + c.app + "\n";
        const QByteArray table = "Table = " + c.table + "\n";
        const QByteArray text = "Title = T\n[Step 1]\n" + (c.tableFirst ? table + app : app + table) +
                                "Run = test\nSettings = a.tst\nTitle = t\n";
        SCOPED_TRACE(text.toStdString());
        const PlanRead read = parseTestPlan(text, QStringLiteral("p.plan"));
        EXPECT_EQ(read.plan.has_value(), c.taken) << read.problem.toStdString();
        if (!c.taken) {
            // The text stops after "it is 5" because the refused rows differ in the next digit: 51
            // characters with one more letter, 54 with another application's extension.
            EXPECT_TRUE(read.problem.contains(QStringLiteral("line %1: \"Table\" is not taken: the settings cannot "
                                                             "keep the table's name: it is 5")
                                                  .arg(c.tableFirst ? 3 : 4)))
                << read.problem.toStdString();
        }
        if (!read.plan) continue;
        // The table is kept as the plan wrote it, folder and extension included; leaving them out
        // is only for the counting.
        EXPECT_EQ(read.plan->steps[0].table, QString::fromUtf8(c.table));
        // The editor's check has to agree with the reader: what parseTestPlan took,
        // testPlanProblem must not refuse.
        EXPECT_FALSE(testPlanProblem(*read.plan)) << testPlanProblem(*read.plan)->toStdString();
    }
    // The same rule on a plan built in memory, which no parser has seen: a conducted step with a
    // radiated extension, 54 characters. With no file there is no line to tell, so the problem
    // names the step and the key instead.
    TestPlan p;
    p.title = QStringLiteral("T");
    p.steps.push_back({App::Conducted,
                       PlanRun::Test,
                       QStringLiteral("a.tst"),
                       QString::fromUtf8(name50 + ".FAC"),
                       QStringLiteral("t"),
                       {}});
    ASSERT_TRUE(testPlanProblem(p));
    EXPECT_TRUE(testPlanProblem(p)->startsWith(QStringLiteral("Step 1, Table: the settings cannot keep")))
        << testPlanProblem(p)->toStdString();
}

// A step's table with a blank before its extension ("Cal 1 .A4T") is the name "Cal 1 ", which the settings cannot
// keep: refused in every application, as its windows refuse it (never read as the table "Cal 1").
TEST(TestPlanFile, AStepsTableWithABlankBeforeItsExtensionIsRefusedInEveryApplication) {
    // One row for each extension, automotive with its two, in upper and lower case. The names are
    // short, so the length limit plays no part and the blank alone is what gets them refused.
    const struct {
        const char* app;
        const char* table;
    } cases[] = {{"radiated", "Cal 1 .FAC"},
                 {"conducted", "Cal 1 .fct"},
                 {"automotive", "Cal 1 .A4T"},
                 {"automotive", "Cal 1 .a5t"}};
    for (const auto& c : cases) {
        const QByteArray text = QByteArray("Title = T\n[Step 1]\nApplication = ") + c.app + "\nTable = " + c.table +
                                "\nRun = test\nSettings = a.tst\nTitle = t\n";
        SCOPED_TRACE(text.toStdString());
        const PlanRead read = parseTestPlan(text, QStringLiteral("p.plan"));
        EXPECT_FALSE(read.plan);
        EXPECT_TRUE(
            read.problem.contains(QStringLiteral("line 4: \"Table\" is not taken: the settings cannot keep the "
                                                 "table's name: it begins or ends with a blank")))
            << read.problem.toStdString();
    }
}

// Changes one plan step by step between refused and accepted, so that each check differs from the
// one before by a single fault or its mending.
TEST(TestPlanFile, APlanTheFileWouldRefuseIsToldBeforeItIsWritten) {
    TestPlan p;
    p.title = QStringLiteral("T");
    EXPECT_TRUE(testPlanProblem(p));  // no step
    // Only the title is missing: application, run and settings are given, and table and prompt may
    // be left empty. The problem must therefore be the title's.
    p.steps.push_back({App::Radiated, PlanRun::Test, QStringLiteral("a.tst"), {}, {}, {}});
    ASSERT_TRUE(testPlanProblem(p));
    EXPECT_TRUE(testPlanProblem(p)->contains(QStringLiteral("Step 1, Title")));
    p.steps[0].title = QStringLiteral("t");
    EXPECT_FALSE(testPlanProblem(p));
    // judged as the file holds it, without outer blanks: blanks alone are no title, and a table of blanks none
    p.steps[0].title = QStringLiteral("   ");
    EXPECT_TRUE(testPlanProblem(p));
    // Blanks around a title do no harm, and a table of blanks counts as no table, so the plan is
    // accepted although its strings are not what the file will give back.
    p.steps[0].title = QStringLiteral(" t ");
    p.steps[0].table = QStringLiteral("  ");
    EXPECT_FALSE(testPlanProblem(p));
    // Writing and reading shows what the check above assumed: " t " comes back as "t" and the
    // table of blanks as none.
    const PlanRead back = parseTestPlan(testPlanBytes(p), QStringLiteral("back.plan"));
    ASSERT_TRUE(back.plan) << back.problem.toStdString();
    EXPECT_EQ(back.plan->steps[0].title, QStringLiteral("t"));
    // Qt holds a null and an empty string equal, so this asks only that the table is empty.
    EXPECT_EQ(back.plan->steps[0].table, QString());
}

// A step's report is "<plan title> - <step title>": the longest its files take is read, one more letter is
// refused at the step's title; the plan's editor is told the same before it writes the plan.
TEST(TestPlanFile, AStepsReportTitleIsTakenUpToWhatItsFilesTake) {
    const auto plan = [](int stepTitle) {
        return "Title = " + QByteArray(100, 'P') + "\n[Step 1]\nApplication = radiated\nRun = test\n" +
               "Settings = a.tst\nTitle = " + QByteArray(stepTitle, 'S') + "\n";
    };
    const PlanRead longest = parseTestPlan(plan(126), QStringLiteral("p.plan"));  // 100 + 3 + 126 = 229 bytes
    ASSERT_TRUE(longest.plan) << longest.problem.toStdString();
    EXPECT_FALSE(testPlanProblem(*longest.plan));
    // One letter more: 100 + 3 + 127 = 230 bytes. Neither title is too long by itself, so the
    // fault is the step's, whose line completes the joined title.
    const PlanRead tooLong = parseTestPlan(plan(127), QStringLiteral("p.plan"));
    EXPECT_FALSE(tooLong.plan);
    EXPECT_TRUE(
        tooLong.problem.startsWith(QStringLiteral("p.plan, line 6: \"Title\" is not taken: the step's report "
                                                  "title")))
        << tooLong.problem.toStdString();
    EXPECT_TRUE(tooLong.problem.contains(QStringLiteral("at most 229 bytes"))) << tooLong.problem.toStdString();
    // The longest plan with one letter added in memory comes to the same 230 bytes, and the
    // editor's check must stop it just as the reader did.
    TestPlan edited = *longest.plan;
    edited.steps[0].title += QLatin1Char('S');
    ASSERT_TRUE(testPlanProblem(edited));
    EXPECT_TRUE(testPlanProblem(edited)->startsWith(QStringLiteral("Step 1, Title: the step's report title")))
        << testPlanProblem(edited)->toStdString();
}

// Gives each test a temporary program folder with a Reports folder, the plan of kGoodPlan and the
// path of its state file. Tests use writePlanState for a state as the program writes it, and
// writeState for bytes of their own choosing, then read both back with readPlanState.
class PlanStateFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps GoogleTest from running the test's body, so no test goes on
        // without its folder.
        ASSERT_TRUE(dir.isValid());
        // Must come before a state is written or read: report paths in a state are taken relative
        // to the Reports folder of the program folder set here.
        files::setProgramFolder(dir.path());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Reports")));
        // Takes the plan without asking whether there is one, so kGoodPlan has to stay a plan the
        // reader accepts; the first test of this file tells when it is not.
        plan = *parseTestPlan(kGoodPlan, QStringLiteral("x.plan")).plan;
        statePath = planStatePath(dir.filePath(QStringLiteral("x.plan")));
    }
    // The full path of a report, which is how a PlanState in memory holds it; the state file holds
    // only the name inside Reports.
    QString reports(const QString& name) const { return dir.filePath(QStringLiteral("Reports/") + name); }
    // A state as the program leaves it: step 1 done, step 2 running.
    PlanState stoppedState() const {
        // Starting from freshState ties the state to this plan and gives it one entry for each
        // step, so the indexes below exist.
        PlanState s = freshState(plan);
        // The values go in by position, so the order of the step result's members matters here: a
        // member added in the middle would shift those after it. The step is given a verdict, a
        // count, a threshold, a report, a note and both times, so that a round trip has something
        // to lose in each.
        s.steps[0] = {StepState::Done,
                      QStringLiteral("NOGO"),
                      3,
                      -12.5f,
                      reports(QStringLiteral("a.txt")),
                      {},
                      {QStringLiteral("The run ended without its report.")},
                      QDateTime::fromString(QStringLiteral("2026-12-14T09:00:00"), Qt::ISODate),
                      QDateTime::fromString(QStringLiteral("2026-12-14T09:20:00"), Qt::ISODate)};
        // A running step has its start but no end and no verdict: this is what a program stopped
        // in the middle of a step leaves on the disk.
        s.steps[1].state = StepState::Running;
        s.steps[1].started = s.steps[0].ended;
        return s;
    }
    // Puts bytes on the disk as they are, past writePlanState, so that a test can store a damaged
    // or an older state. The file is closed when f goes out of scope, which makes the bytes
    // readable to the readPlanState that follows.
    void writeState(const QByteArray& bytes) const {
        QFile f(statePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir dir;
    TestPlan plan;
    QString statePath;
};

// Part-way means begun and not finished: a fresh state is not, one with a step done is.
TEST_F(PlanStateFile, ReadsBackAsWrittenAndResumesAtTheFirstStepNotDone) {
    EXPECT_FALSE(freshState(plan).partWay());
    const PlanState s = stoppedState();
    ASSERT_TRUE(writePlanState(statePath, s));
    QString problem;
    const std::optional<PlanState> read = readPlanState(statePath, plan, &problem);
    ASSERT_TRUE(read) << problem.toStdString();
    EXPECT_EQ(*read, s);
    EXPECT_TRUE(read->partWay());
    // The index counts from 0, so 1 is step 2. That step is marked as running, and a running step
    // counts as not done: a resumed plan runs it again from its start.
    EXPECT_EQ(read->firstNotDone(), 1);
}

// A state says whether the plan's report was made; a step whose run watched no EUT is "not monitored". A
// state an older program wrote (a step's "Verdict = GO" without monitoring, no word of the report, which
// that program made at once after the last step) is read as it was written.
TEST_F(PlanStateFile, SaysWhetherThePlansReportWasMadeAndAStepNotMonitoredAndReadsOlderStates) {
    PlanState s = stoppedState();
    // Both steps are now done, which the checks of ranToItsEnd and reportDue below need; with step
    // 2 still running no report would be due.
    s.steps[1] = s.steps[0];
    s.steps[1].verdict = StepNotMonitored;
    // A run that watched no EUT has no NOGO points and no threshold, so the values copied from
    // step 1 are cleared.
    s.steps[1].nogoPoints = 0;
    s.steps[1].lowestThresholdDbm.reset();
    for (const bool made : {false, true}) {
        s.reportMade = made;
        const QByteArray bytes = planStateBytes(s);
        // The line ends on both sides make sure that the whole line is matched, not a part of a
        // longer one.
        EXPECT_TRUE(bytes.contains(made ? "\r\nPlanReportMade = yes\r\n" : "\r\nPlanReportMade = no\r\n"));
        EXPECT_TRUE(bytes.contains("\r\nVerdict = not monitored\r\n")) << bytes.toStdString();
        writeState(bytes);
        QString problem;
        const std::optional<PlanState> read = readPlanState(statePath, plan, &problem);
        ASSERT_TRUE(read) << problem.toStdString();
        EXPECT_EQ(*read, s);
        EXPECT_TRUE(read->ranToItsEnd());
        // The plan's report is due when the plan ran to its end and the report is not made yet; as
        // the first holds in both passes, only the flag decides here.
        EXPECT_EQ(read->reportDue(), !made);
    }
    // as an older program wrote it: no word of the report, a step without monitoring "GO"
    s.steps[1].verdict = QStringLiteral("GO");
    // The loop above ended with reportMade true, so the line to cut out is "PlanReportMade = yes"
    // with its line end, the length given here. With "no" the cut would be one byte too long and
    // take the first letter of the next line.
    QByteArray older = planStateBytes(s);
    older.remove(older.indexOf("PlanReportMade = "), int(std::strlen("PlanReportMade = yes\r\n")));
    writeState(older);
    QString problem;
    const std::optional<PlanState> read = readPlanState(statePath, plan, &problem);
    ASSERT_TRUE(read) << problem.toStdString();
    EXPECT_EQ(read->steps[1].verdict, QStringLiteral("GO"));
    // A state that says nothing of the report is read as one whose report was made. Read the other
    // way, each finished plan of an older program would have its report made a second time.
    EXPECT_TRUE(read->reportMade);
    EXPECT_FALSE(read->reportDue());
}

TEST_F(PlanStateFile, IsNotTakenForAnEditedPlanNorWhenItIsNotOne) {
    PlanState s = freshState(plan);
    s.steps[0].state = StepState::Done;
    ASSERT_TRUE(writePlanState(statePath, s));
    // The edit is in step 2, which has not run. The state is refused all the same: it belongs to
    // the plan as a whole, not to the steps already done.
    TestPlan edited = plan;
    edited.steps[1].settings = QStringLiteral("/lab/Other.tsc");
    QString problem;
    EXPECT_FALSE(readPlanState(statePath, edited, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("changed"))) << problem.toStdString();

    QFile f(statePath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Plan = x\n[Step 1]\nState = half\n");
    // Closed by hand because f lives on to the end of the test: what it still buffers has to be on
    // the disk before the state is read.
    f.close();
    EXPECT_FALSE(readPlanState(statePath, plan, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("line 3"))) << problem.toStdString();

    // No file is no fault: nothing is read and no reason is given. The string still holds the
    // refusal before it, so readPlanState has to clear it.
    EXPECT_FALSE(readPlanState(dir.filePath(QStringLiteral("none.state")), plan, &problem));
    EXPECT_TRUE(problem.isEmpty());
}

// A state that cannot be taken, made of the bytes the program wrote, and the reason it is refused with.
struct RefusedState {
    const char* name;
    // Makes the damaged bytes out of the good ones. The plan is passed along for the row that
    // needs the key of a plan slightly different from this one.
    std::function<QByteArray(const QByteArray& written, const TestPlan& plan)> bytes;
    const char* reason;
};

// Replaces the first line that holds the key, up to but not including its line end, so the rest of
// the state stays well formed. The key must occur in the bytes. For a step's key the first place
// is step 1, the done one: "Nogo = " turns its count of 3 into whatever the new line says.
QByteArray withLine(QByteArray bytes, const QByteArray& key, const QByteArray& line) {
    const qsizetype at = bytes.indexOf(key);
    return bytes.replace(at, bytes.indexOf("\r\n", at) - at, line);
}

// The cuts come at places where the text still looks whole: before "[Step 2]" the last line is
// complete, so only the number of steps gives it away, and before "Verdict = " only the fact that
// a done step needs one. The thresholds cover three ways to be no usable number; 1e39 is finite as
// a double but beyond the largest float, about 3.4e38.
const RefusedState kRefusedStates[] = {
    {"CutInHalf", [](const QByteArray& b, const TestPlan&) { return b.left(b.size() / 2); },
     "it is cut short: its last line is not whole"},
    {"CutBeforeItsLastStep", [](const QByteArray& b, const TestPlan&) { return b.left(b.indexOf("[Step 2]")); },
     "it is cut short: it holds 1 of the plan's 2 steps"},
    {"CutInsideADoneStep", [](const QByteArray& b, const TestPlan&) { return b.left(b.indexOf("Verdict = ")); },
     "it is cut short: step 1 is done without its \"Verdict\""},
    {"CutBeforeItsPlan", [](const QByteArray& b, const TestPlan&) { return b.left(b.indexOf("Plan = ")); },
     "it is cut short: it names no plan"},
    {"AnotherPlans",
     [](const QByteArray& b, const TestPlan& p) {
         // One changed step title is enough to change the plan's key, and the key is all that
         // differs from a good state.
         TestPlan other = p;
         other.steps[0].title = QStringLiteral("another");
         return withLine(b, "Plan = ", "Plan = " + planKey(other).toLatin1());
     },
     "another plan's state"},
    {"ThresholdNotANumber",
     [](const QByteArray& b, const TestPlan&) { return withLine(b, "LowestThreshold = ", "LowestThreshold = nan"); },
     "\"LowestThreshold = nan\" is not taken: it is not a finite number"},
    {"ThresholdMinusInfinity",
     [](const QByteArray& b, const TestPlan&) { return withLine(b, "LowestThreshold = ", "LowestThreshold = -inf"); },
     "it is not a finite number"},
    {"ThresholdBeyondAFloat",
     [](const QByteArray& b, const TestPlan&) { return withLine(b, "LowestThreshold = ", "LowestThreshold = 1e39"); },
     "it is not a finite number"},
    {"NogoNegative", [](const QByteArray& b, const TestPlan&) { return withLine(b, "Nogo = ", "Nogo = -2"); },
     "it is not a count"},
    {"VerdictUnknown", [](const QByteArray& b, const TestPlan&) { return withLine(b, "Verdict = ", "Verdict = fine"); },
     "a verdict is GO, NOGO, channel failed or not monitored"},
    {"ReportMadeNeitherYesNorNo",
     [](const QByteArray& b, const TestPlan&) { return withLine(b, "PlanReportMade = ", "PlanReportMade = maybe"); },
     "\"PlanReportMade = maybe\" is not taken: the plan's report was made: yes or no"},
    {"ReportMadeTwice",
     [](const QByteArray& b, const TestPlan&) {
         // Works on a copy, as replace changes the array it is called on. The second line goes in
         // just before the first step, still among the plan's own keys, so it is refused for being
         // there twice and not for its place in a step.
         return QByteArray(b).replace("[Step 1]", "PlanReportMade = yes\r\n[Step 1]");
     },
     "the plan's report is told once, after its plan"},
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PlanStateRefused : public PlanStateFile, public ::testing::WithParamInterface<RefusedState> {};

TEST_P(PlanStateRefused, WithItsTrueReason) {
    // The good state has a done and a running step and is accepted in the test above, so a refusal
    // here comes from the row's change alone.
    writeState(GetParam().bytes(planStateBytes(stoppedState()), plan));
    QString problem;
    EXPECT_FALSE(readPlanState(statePath, plan, &problem));
    EXPECT_TRUE(problem.contains(QString::fromUtf8(GetParam().reason))) << problem.toStdString();
    EXPECT_FALSE(problem.contains(QStringLiteral("as it was before"))) << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, PlanStateRefused, ::testing::ValuesIn(kRefusedStates),
                         [](const ::testing::TestParamInfo<RefusedState>& info) {
                             return std::string(info.param.name);
                         });

// A report path that is not accepted does not cost the state: the steps are read and only the
// report is left empty, so a plan can still be resumed. What is accepted must also survive being
// written and read again.
TEST_F(PlanStateFile, AReportIsTakenOnlyInsideTheReportsFolderAndEachValueIsWrittenOnOneLine) {
    struct Case {
        QString value;   // the state's "Report ="
        QString report;  // the step's report read
    };
    // A full path in the program folder but beside Reports, to show that being in the program
    // folder is not enough.
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("Elsewhere/other.txt"));
    // Names count from the Reports folder, ".." may not lead out of it, and a backslash separates
    // folders as a slash does. Values lose their outer blanks in the file, which decides the last
    // rows: " a.txt" would come back as "a.txt" and " .." as "..", so both are refused, while the
    // blank in "sub/ c.txt" is inside the value and stays.
    const Case cases[] = {
        {QStringLiteral("a.txt"), reports(QStringLiteral("a.txt"))},
        {reports(QStringLiteral("b.txt")), reports(QStringLiteral("b.txt"))},  // as older states wrote it
        {outside, {}},
        {QStringLiteral("../Elsewhere/other.txt"), {}},
        {QStringLiteral("/etc/passwd"), {}},
        {QStringLiteral(".."), {}},
        {QStringLiteral("sub\\c.txt"), reports(QStringLiteral("sub/c.txt"))},
        // a path that begins with ":" is one of Qt's resources to Qt, no file of the lab
        {QStringLiteral(":/1txt"), {}},
        {QStringLiteral(":."), {}},
        {QStringLiteral(":a.txt"), {}},
        // a name the state would write without its blanks, and so read back as another (or none)
        {QStringLiteral("./ .."), {}},
        {reports(QStringLiteral(" a.txt")), {}},
        {QStringLiteral("sub/ c.txt"), reports(QStringLiteral("sub/ c.txt"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        PlanState s = stoppedState();
        // Swaps only step 1's report in an otherwise good state, so that the path is the one thing
        // under test.
        writeState(withLine(planStateBytes(s), "Report = ", "Report = " + c.value.toUtf8()));
        QString problem;
        const std::optional<PlanState> read = readPlanState(statePath, plan, &problem);
        ASSERT_TRUE(read) << problem.toStdString();
        EXPECT_EQ(read->steps[0].report, c.report);
        // written again, the step has the same report
        writeState(planStateBytes(*read));
        const std::optional<PlanState> again = readPlanState(statePath, plan, &problem);
        ASSERT_TRUE(again) << problem.toStdString();
        EXPECT_EQ(again->steps[0].report, c.report);
    }
    // the report by its name in the folder; a fault's text of several lines on one
    PlanState s = stoppedState();
    s.steps[1].state = StepState::Failed;
    s.steps[1].ended = s.steps[1].started;
    // CR and LF each become a blank when written, hence the two blanks expected below. Written as
    // they are, the text after them would be a line of its own, with no key, and the state could
    // not be read.
    s.steps[1].why = QStringLiteral("The generator did not answer.\r\nCheck its cable.");
    s.steps[0].lowestThresholdDbm = -12.345678f;  // to its last digit
    const QByteArray bytes = planStateBytes(s);
    EXPECT_TRUE(bytes.contains("\r\nReport = a.txt\r\n")) << bytes.toStdString();
    writeState(bytes);
    QString problem;
    const std::optional<PlanState> read = readPlanState(statePath, plan, &problem);
    ASSERT_TRUE(read) << problem.toStdString();
    EXPECT_EQ(read->steps[1].why, QStringLiteral("The generator did not answer.  Check its cable."));
    // Compares the whole step, so the threshold must come back as the very same float and the
    // report as its full path, although the file holds only its name.
    EXPECT_EQ(read->steps[0], s.steps[0]);
}

// A plan can read well and still be unable to run. Each text here passes parseTestPlan, and only
// planRunProblem, which looks at the disk and at the kind of run, turns it down.
TEST(TestPlanRun, EveryStepThatCannotRunIsToldByItsFileAndLineBeforeAnythingRuns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    files::setProgramFolder(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Var")));
    // The file is left empty and the good plan at the end still passes: this check asks whether
    // the settings file is there, not what it holds.
    QFile settings(dir.filePath(QStringLiteral("Var/Front.tst")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    const QByteArray header =
        "Title = T\n[Step 1]\nApplication = radiated\nRun = test\nSettings = Var/Front.tst\n"
        "Title = a\n[Step 2]\nApplication = radiated\n";
    struct Case {
        QByteArray step2;  // from its line 9
        const char* problem;
    };
    // The middle case is a calibration: the reader takes it, as kGoodPlan shows, but a plan's run
    // does not. In the last, "Var" exists but is a folder, which is no settings file either.
    const Case cases[] = {
        {"Run = test\nSettings = Var/Missing.tst\nTitle = b\n", "p.plan, line 10: step 2 (\"b\"): the settings file"},
        {"Run = calibration\nSettings = Var/Front.tst\nTitle = b\n",
         "p.plan, line 9: step 2 (\"b\"): a plan runs tests"},
        {"Run = test\nSettings = Var\nTitle = b\n", "p.plan, line 10: step 2 (\"b\"): the settings file"},
    };
    for (const Case& c : cases) {
        const PlanRead read = parseTestPlan(header + c.step2, QStringLiteral("p.plan"));
        ASSERT_TRUE(read.plan) << read.problem.toStdString();
        const std::optional<QString> problem = planRunProblem(read);
        ASSERT_TRUE(problem) << c.problem;
        EXPECT_TRUE(problem->startsWith(QString::fromUtf8(c.problem))) << problem->toStdString();
    }
    // The file on the disk is Var/Front.tst: folder and name are found whatever the case of their
    // letters, also where the file system tells the cases apart.
    const PlanRead good =
        parseTestPlan(header + "Run = test\nSettings = var/front.TST\nTitle = b\n", QStringLiteral("p.plan"));
    EXPECT_FALSE(planRunProblem(good)) << planRunProblem(good).value_or(QString()).toStdString();
}

// With no operator a step must end by itself: a single scan in CW holds its frequency until an operator
// aborts the test, so an unattended plan refuses it before anything runs, naming its settings' line; a CW row of
// a multi-scan test ends after its CW time (the dialog's, or the 30 s it shows when none is set) and runs.
TEST(TestPlanRun, AnUnattendedPlanRefusesAStepHeldInCwUntilAnOperatorAbortsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    files::setProgramFolder(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Var")));
    struct Case {
        const char* name;
        App app;
        bool multiScan;
        bool cwOn;      // the single scan's CW
        bool cwRow;     // row 2 of the multi-scan test is CW
        qint16 cwTime;  // the rows' CW time (-1: none)
        bool refused;
    };
    // Three rows show that the application makes no difference to a single scan in CW. The last
    // shows that the single scan's CW setting does not count once multi-scan is on.
    const Case cases[] = {
        {"a conducted single scan in CW", App::Conducted, false, true, false, -1, true},
        {"a radiated single scan in CW", App::Radiated, false, true, false, -1, true},
        {"an automotive single scan in CW", App::Automotive, false, true, false, -1, true},
        {"a conducted sweep", App::Conducted, false, false, false, -1, false},
        {"a conducted CW row with its CW time", App::Conducted, true, false, true, 3, false},
        {"a conducted CW row without a CW time", App::Conducted, true, false, true, -1, false},
        {"a multi-scan test over a single scan in CW", App::Conducted, true, true, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSettings s;
        // Starts from the application's defaults and changes only what the case is about, since
        // the settings must be free of faults when they are checked below.
        setDefaultSettings(c.app, s, {}, dir.filePath(QStringLiteral("Calibrations/")));
        s.ModIndex = 1;  // modulated, as the IEC 61000-4-6 test is
        s.Depth = 80;
        s.CWOn = c.cwOn ? -1 : 0;
        // Not the frequency of the CW row, 11.041 MHz, so the 11.951 MHz in the problem can only
        // come from the single scan.
        s.CWFreq = 11.951f;
        s.CWTime = c.cwTime;
        s.MultiScan = c.multiScan ? -1 : 0;
        s.MsRowCount = c.multiScan ? 3 : 0;
        // Fills the rows with 10 to 11, 11 to 12 and 12 to 13 MHz, also when multi-scan is off.
        // Only the middle one can be in CW, at a frequency inside its own range.
        for (std::size_t i = 0; i < 3; ++i) {
            s.MsStartFreq[i] = 10 + float(i);
            s.MsStopFreq[i] = 11 + float(i);
            s.MsModIndex[i] = 1;
            s.MsCWOn[i] = c.cwRow && i == 1 ? -1 : 0;
            s.MsCWFreq[i] = 11.041f;
        }
        // With no fault in the settings, a refusal further down can only be for the CW.
        ASSERT_EQ(countSettingsFaults(c.app, s), 0);
        ASSERT_TRUE(writeSettingsFile(dir.filePath(QStringLiteral("Var/Step.set")), s));
        const QByteArray plan =
            "Title = T\n[Step 1]\nApplication = radiated\nRun = test\nSettings = Var/Missing.tst\n"
            "Title = a\n[Step 2]\nApplication = " +
            planAppWord(c.app).toUtf8() + "\nRun = test\nSettings = Var/Step.set\nTitle = b\n";
        const PlanRead read = parseTestPlan(plan, QStringLiteral("p.plan"));
        ASSERT_TRUE(read.plan) << read.problem.toStdString();
        // The number is the index, from 0, of the first step that will run: 1 judges step 2 alone,
        // as for a plan resumed there, and 2 is past the last step and leaves nothing to judge.
        const std::optional<QString> problem = planUnattendedRunProblem(read, 1);
        if (!c.refused) {
            EXPECT_FALSE(problem) << problem.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->startsWith(QStringLiteral("p.plan, line 10: step 2 (\"b\"): its settings file ")))
            << problem->toStdString();
        EXPECT_TRUE(
            problem->contains(QStringLiteral("Step.set runs in CW at 11.951 MHz, held until an operator "
                                             "aborts the test")))
            << problem->toStdString();
        EXPECT_FALSE(planUnattendedRunProblem(read, 2)) << "a plan resumed past the step does not run it";
    }
}

TEST(PlanTemplates, EachFillsItsStepsWithTheSettingsTheLabPicked) {
    // Of the two settings files the first goes to the horizontal steps and the second to the
    // vertical ones, so the order in which they are passed matters.
    const auto iec3 = planTemplateSteps(PlanTemplate::Iec61000_4_3, {QStringLiteral("H.tst"), QStringLiteral("V.tst")},
                                        QStringLiteral("TA"));
    ASSERT_EQ(iec3.size(), 8u);
    int vertical = 0;
    for (const PlanStep& s : iec3) {
        EXPECT_EQ(s.app, App::Radiated);
        EXPECT_FALSE(s.prompt.isEmpty());
        EXPECT_EQ(s.table, QStringLiteral("TA"));
        const bool v = s.title.endsWith(QStringLiteral("vertical"));
        // Adds 1 for each vertical step; four of the eight, checked after the loop, means that
        // each polarisation has its half.
        vertical += v;
        EXPECT_EQ(s.settings, v ? QStringLiteral("V.tst") : QStringLiteral("H.tst")) << s.title.toStdString();
    }
    EXPECT_EQ(vertical, 4);
    EXPECT_EQ(iec3[0].title, QStringLiteral("front, horizontal"));

    // This template makes one step for each port named, in the order given, and all share the one
    // settings file.
    const auto iec6 = planTemplateSteps(PlanTemplate::Iec61000_4_6, {QStringLiteral("C.tsc")}, {},
                                        {QStringLiteral("mains"), QStringLiteral("CAN")});
    ASSERT_EQ(iec6.size(), 2u);
    EXPECT_EQ(iec6[1].title, QStringLiteral("port CAN"));
    EXPECT_EQ(iec6[1].app, App::Conducted);

    const auto bci = planTemplateSteps(PlanTemplate::Iso11452_4, {QStringLiteral("B.tsa")}, {});
    ASSERT_EQ(bci.size(), 3u);
    EXPECT_TRUE(bci[2].prompt.contains(QStringLiteral("750 mm")));
    EXPECT_EQ(planTemplateSteps(PlanTemplate::Iso11452_5, {QStringLiteral("S.tsa")}, {}).size(), 1u);
    // Goes through kPlanTemplates, so a template added to that list is checked here too. Each gets
    // two settings files and a port whether it uses them or not, and what it makes must be a plan
    // the editor would write.
    for (PlanTemplate t : kPlanTemplates) {
        TestPlan p;
        p.title = QStringLiteral("T");
        p.steps = planTemplateSteps(t, {QStringLiteral("a"), QStringLiteral("b")}, {}, {QStringLiteral("p")});
        EXPECT_FALSE(testPlanProblem(p)) << planTemplateName(t).toStdString();
    }
}

}  // namespace
}  // namespace tarvo::model
