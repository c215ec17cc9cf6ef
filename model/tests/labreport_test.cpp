// The lab's own files for its signed reports: the laboratory profile and a test's facts read back as
// written and refused with the line of a bad key (a report number that is no plain name); report numbers
// that are never given twice (1,000 in a row, over a year's change, over a counter file damaged or beyond
// its bounds, over a program killed while it counts, and over two programs counting on one counter);
// the uncertainty of the shipped example budgets against a hand computation, and a budget with a bad
// line refused with its line number.
#include "model/labprofile.h"
#include "model/reportnumber.h"
#include "model/testfacts.h"
#include "model/uncertainty.h"

#include "model/fuzz/labfileproperties.h"
#include "platform/files/fileio.h"
#include "platform/files/filelock.h"
#include "testsupport.h"

#include <QProcess>
#include <QSet>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

using namespace tarvo;
using namespace tarvo::model;

namespace {

class LabFiles : public model::testing::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        QDir(dir_.path()).mkpath(QStringLiteral("Reports"));
    }
};

LabProfile someLab() {
    LabProfile p;
    p.name = QStringLiteral("Prüflabor Nord EMV");  // UTF-8 kept as it is
    p.address = QStringLiteral("1 Test Street\n12345 Example Town");
    p.accreditationBody = QStringLiteral("National accreditation body");
    p.accreditationNumber = QStringLiteral("D-PL-12345-01-00");
    p.logo = QStringLiteral("Var/logo.png");
    p.reportPrefix = QStringLiteral("EMC-N");
    p.decisionRule = QStringLiteral("Simple acceptance:\nthe uncertainty is not taken into account");
    p.signatories = {{QStringLiteral("Jane Doe"), QStringLiteral("Head of laboratory")},
                     {QStringLiteral("John Roe"), QStringLiteral("Deputy")}};
    return p;
}

TEST_F(LabFiles, TheProfileIsWrittenWholeInUtf8AndReadBack) {
    ASSERT_TRUE(writeLabProfile(someLab()));
    EXPECT_TRUE(fileBytes(QStringLiteral("Laboratory.txt")).contains("Name = Prüflabor Nord EMV\r\n"));
    const LabProfileRead r = readLabProfile();
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.profile, someLab());
    EXPECT_EQ(labLogoPath(r.profile), path(QStringLiteral("Var/logo.png")));
    // no file: the defaults, said to nobody
    QFile::remove(path(QStringLiteral("Laboratory.txt")));
    EXPECT_EQ(readLabProfile().profile, LabProfile{});
    EXPECT_TRUE(readLabProfile().problem.isEmpty());
}

TEST_F(LabFiles, ABadProfileLineIsRefusedByItsNumber) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"Name = A\r\nColour = red\r\n", "line 2: \"Colour\" is not a key"},
        {"Name = A\r\nName = B\r\n", "line 2: \"Name\" is given again"},
        {"; lab\r\n\r\nReportPrefix = TR 1\r\n", "line 3: the report prefix"},
        {"Signatory =  | Head\r\n", "line 1: a signatory is"},
        {"Name A\r\n", "line 1: \"Name A\" is not \"key = value\""},
        // texts are plain: a tab inside a line, another control character
        {"Signatory = John\tRoe | Deputy\r\n", "line 1: the signatory holds a control character"},
        {"Name = Lab\r\nAddress = 1 Street\x01\r\n", "line 2: the line holds a control character"},
        {"ChangeLimit = 1.5\r\nName = A\x7f\r\n", "line 2: the text holds a control character"},
    };
    for (const Case& c : cases) {
        const LabProfileRead r = parseLabProfile(QByteArray(c.text), QStringLiteral("Laboratory.txt"));
        EXPECT_TRUE(r.problem.contains(QLatin1String(c.said))) << c.text << " -> " << r.problem.toStdString();
        EXPECT_EQ(r.profile, LabProfile{});
    }
    LabProfile bad = someLab();
    bad.reportPrefix = QStringLiteral("TR/1");
    EXPECT_FALSE(labProfileProblem(bad).isEmpty());
}

TEST_F(LabFiles, TheFactsOfATestAreKeptBesideItsReport) {
    TestFacts f;
    f.customer = QStringLiteral("Example Radio Ltd");
    f.eutDescription = QStringLiteral("Car radio\n12 V, 2 A");
    f.receiptDate = QStringLiteral("2026-12-01");
    f.deviations = QStringLiteral("Step 2 % instead of 1 %");
    f.reportNumber = QStringLiteral("TR-2026-0001");
    const QString at = testFactsPath(path(QStringLiteral("Reports/RAD1.txt")));
    EXPECT_EQ(at, path(QStringLiteral("Reports/RAD1.facts")));
    ASSERT_TRUE(writeTestFacts(f, at));
    const TestFactsRead r = readTestFacts(at);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.facts, f);
    const TestFactsRead bad =
        parseTestFacts("Customer = A\r\nReceiptDate = 1 December\r\n", QStringLiteral("RAD1.facts"));
    EXPECT_TRUE(bad.problem.contains(QLatin1String("RAD1.facts line 2"))) << bad.problem.toStdString();
}

// A fact of one line is written on one line, whatever line ends came into it (a box's text pasted in): the
// facts read back, the line ends blanks; a fact of lines keeps its lines.
TEST_F(LabFiles, AFactOfOneLineIsWrittenOnOneLine) {
    TestFacts f;
    f.customer = QStringLiteral("Example Radio Ltd\nNorth branch");
    f.testLocation = QStringLiteral("Hall 2\r\n");
    f.performanceCriterion = QStringLiteral("A\rB");
    f.eutDescription = QStringLiteral("Car radio\n12 V, 2 A");
    const QString at = testFactsPath(path(QStringLiteral("Reports/RAD1.txt")));
    ASSERT_TRUE(writeTestFacts(f, at));
    const TestFactsRead r = readTestFacts(at);
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.facts.customer, QStringLiteral("Example Radio Ltd North branch"));
    EXPECT_EQ(r.facts.testLocation, QStringLiteral("Hall 2"));
    EXPECT_EQ(r.facts.performanceCriterion, QStringLiteral("A B"));
    EXPECT_EQ(r.facts.eutDescription, f.eutDescription);
}

// A report number read from the facts names the issued PDF's file: anything but the lab's prefix, year and
// sequence (a path above all) refuses the facts with their line.
TEST_F(LabFiles, AReportNumberInTheFactsIsAPlainNameOrTheFactsAreRefused) {
    struct Case {
        const char* line;
        bool taken;
    };
    const Case cases[] = {
        {"ReportNumber = TR-2026-0042", true},
        {"ReportNumber = EMC_N-2026-12345", true},
        {"Amends = TR-2025-0007", true},
        {"ReportNumber = ../../../ESCAPED", false},
        {"ReportNumber = Issued/TR-2026-0001", false},
        {"ReportNumber = TR 2026 0001", false},
        {"ReportNumber = TR-2026-0001.pdf", false},
        {"ReportNumber = C:\\TR-2026-0001", false},
        {"ReportNumber = TR-2026-000000000000000000000000000000000001", false},
        {"Amends = ../TR-2025-0007", false},
    };
    for (const Case& c : cases) {
        const QByteArray text = QByteArray("; Tarvo Fendra test facts\r\nCustomer = A\r\n") + c.line + "\r\n";
        const TestFactsRead r = parseTestFacts(text, QStringLiteral("Reports/RAD1.facts"));
        EXPECT_EQ(r.problem.isEmpty(), c.taken) << c.line << " -> " << r.problem.toStdString();
        if (c.taken) continue;
        const QString value = QString::fromLatin1(c.line).section(QLatin1Char('='), 1).trimmed();
        EXPECT_TRUE(
            r.problem.startsWith(QStringLiteral("Reports/RAD1.facts line 3: \"%1\" is not a report number").arg(value)))
            << r.problem.toStdString();
        EXPECT_EQ(r.facts, TestFacts{});
    }
}

// A number taken from a file's name (an issued PDF found in Reports/Issued) is as plain as one read from a
// file's line: a line end is no part of it.
TEST(model_ReportNumberText, IsPlainOnlyWithoutALineEnd) {
    EXPECT_TRUE(isPlainReportNumber(QStringLiteral("TR-2026-0001")));
    for (const QString& n :
         {QStringLiteral("TR-2026-0001\n"), QStringLiteral("TR-2026-0001\r"), QStringLiteral("\nTR")})
        EXPECT_FALSE(isPlainReportNumber(n)) << n.toStdString();
    EXPECT_TRUE(reportNumberParts(QStringLiteral("TR-2026-0001")).has_value());
    EXPECT_FALSE(reportNumberParts(QStringLiteral("TR-2026-0001\n")).has_value());
}

// ---- report numbers --------------------------------------------------------------------------------------

TEST_F(LabFiles, AThousandReportNumbersAreEachGivenOnce) {
    QSet<QString> given;
    for (int i = 0; i < 1000; ++i) {
        const ReportNumber n = nextReportNumber(QStringLiteral("TR"), 2026);
        ASSERT_TRUE(n.problem.isEmpty()) << n.problem.toStdString();
        ASSERT_FALSE(given.contains(n.number)) << n.number.toStdString();
        given.insert(n.number);
    }
    EXPECT_TRUE(given.contains(QStringLiteral("TR-2026-0001")));
    EXPECT_TRUE(given.contains(QStringLiteral("TR-2026-1000")));
    // a new year counts from 1 again; a clock set back keeps counting in the counter's year
    EXPECT_EQ(nextReportNumber(QStringLiteral("TR"), 2027).number, QStringLiteral("TR-2027-0001"));
    EXPECT_EQ(nextReportNumber(QStringLiteral("TR"), 2026).number, QStringLiteral("TR-2027-0002"));
}

TEST_F(LabFiles, ADamagedCounterGivesNoNumberAndStaysAsItWas) {
    for (const QByteArray& damaged :
         {QByteArray("Year = 2026\r\nLast = forty\r\n"), QByteArray("Year = 2026\r\n"),
          QByteArray("Year = 2026\r\nLast = 4"), QByteArray("\x01\x02\xff\xfe", 4), QByteArray()}) {
        putFile(QStringLiteral("Reports/ReportNumber.txt"), damaged);
        const ReportNumber n = nextReportNumber(QStringLiteral("TR"), 2026);
        EXPECT_TRUE(n.number.isEmpty()) << n.number.toStdString();
        EXPECT_TRUE(n.problem.contains(QLatin1String("ReportNumber.txt"))) << n.problem.toStdString();
        EXPECT_EQ(fileBytes(QStringLiteral("Reports/ReportNumber.txt")), damaged);
    }
}

// The counter's bounds: a year of four digits at most a year ahead of the clock, a year's numbers up to
// 99999; beyond them no number is given, the refusal says which and the file stays as it was.
TEST_F(LabFiles, ACounterBeyondItsBoundsGivesNoNumberAndSaysWhy) {
    struct Case {
        const char* counter;
        int clockYear;
        const char* said;
    };
    const Case cases[] = {
        {"Year = 2026\r\nLast = 2147483647\r\n", 2026, "line 2: \"2147483647\" is not a whole number from 0 to 99999"},
        {"Year = 2026\r\nLast = 99999999999\r\n", 2026, "line 2: \"99999999999\" is not a whole number from 0"},
        {"Year = 2026\r\nLast = -1\r\n", 2026, "line 2: \"-1\" is not a whole number from 0 to 99999"},
        {"Year = 99999\r\nLast = 1\r\n", 2026, "line 1: \"99999\" is not a whole number from 1 to 9999"},
        {"Year = 0\r\nLast = 1\r\n", 2026, "line 1: \"0\" is not a whole number from 1 to 9999"},
        {"Year = 2099\r\nLast = 1\r\n", 2026, "its year 2099 is ahead of this computer's clock (2026)"},
        {"Year = 2028\r\nLast = 1\r\n", 2026, "its year 2028 is ahead of this computer's clock (2026)"},
        {"Year = 2026\r\nLast = 99999\r\n", 2026, "the numbers of 2026 are all given (the last is 99999)"},
    };
    for (const Case& c : cases) {
        putFile(QStringLiteral("Reports/ReportNumber.txt"), c.counter);
        for (const ReportNumber& n : {nextReportNumber(QStringLiteral("TR"), c.clockYear),
                                      peekReportNumber(QStringLiteral("TR"), c.clockYear)}) {
            EXPECT_TRUE(n.number.isEmpty()) << c.counter << " -> " << n.number.toStdString();
            EXPECT_TRUE(n.problem.contains(QLatin1String("ReportNumber.txt"))) << n.problem.toStdString();
            EXPECT_TRUE(n.problem.contains(QLatin1String(c.said))) << c.counter << " -> " << n.problem.toStdString();
        }
        EXPECT_EQ(fileBytes(QStringLiteral("Reports/ReportNumber.txt")), QByteArray(c.counter));
    }
    // within them: a year a little ahead of the clock (the new year) counts on, the last number of a year
    // is given, and a new year counts from 1 again
    putFile(QStringLiteral("Reports/ReportNumber.txt"), "Year = 2027\r\nLast = 4\r\n");
    EXPECT_EQ(peekReportNumber(QStringLiteral("TR"), 2026).number, QStringLiteral("TR-2027-0005"));
    EXPECT_EQ(nextReportNumber(QStringLiteral("TR"), 2026).number, QStringLiteral("TR-2027-0005"));
    putFile(QStringLiteral("Reports/ReportNumber.txt"), "Year = 2026\r\nLast = 99998\r\n");
    EXPECT_EQ(nextReportNumber(QStringLiteral("TR"), 2026).number, QStringLiteral("TR-2026-99999"));
    EXPECT_EQ(nextReportNumber(QStringLiteral("TR"), 2027).number, QStringLiteral("TR-2027-0001"));
}

// Starts this test program as NumbersChild, counting on `counter`.
void startNumbersChild(QProcess& child, const QString& counter) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_NUMBERS_CHILD"), counter);
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=LabFiles.NumbersChild")});
}

// The child of the tests below: gives numbers as fast as it can, each printed once the counter holds it,
// until it is killed.
TEST_F(LabFiles, NumbersChild) {
    const QByteArray counter = qgetenv("TARVO_NUMBERS_CHILD");
    if (counter.isEmpty()) GTEST_SKIP() << "run by KilledWhileCountingNoNumberIsGivenTwice";
    for (;;) {
        const ReportNumber n = nextReportNumber(QStringLiteral("TR"), 2026, QString::fromLocal8Bit(counter));
        if (n.number.isEmpty()) {
            std::printf("problem %s\n", qPrintable(n.problem));
            std::fflush(stdout);
            std::abort();
        }
        std::printf("%s\n", qPrintable(n.number));
        std::fflush(stdout);
    }
}

TEST_F(LabFiles, KilledWhileCountingNoNumberIsGivenTwice) {
    const QString counter = path(QStringLiteral("Reports/ReportNumber.txt"));
    QSet<QString> given;
    std::mt19937 random(44);
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        startNumbersChild(child, counter);
        ASSERT_TRUE(child.waitForStarted());
        // let it count a while, then kill it wherever it is (often inside the counter's write)
        QByteArray out;
        while (out.count("\nTR-") < 3 && child.waitForReadyRead(5000)) out += child.readAllStandardOutput();
        QThread::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        if (const qint64 pid = child.processId(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
        child.waitForFinished();
        out += child.readAllStandardOutput();
        int inRound = 0;
        for (const QByteArray& line : out.split('\n')) {
            if (!line.startsWith("TR-")) {
                ASSERT_FALSE(line.startsWith("problem")) << line.toStdString();
                continue;
            }
            EXPECT_FALSE(given.contains(QString::fromLatin1(line))) << line.toStdString() << " given twice";
            given.insert(QString::fromLatin1(line));
            ++inRound;
        }
        EXPECT_GE(inRound, 3);
        // the counter is whole after the kill, and the next number is none given before
        const ReportNumber next = nextReportNumber(QStringLiteral("TR"), 2026, counter);
        ASSERT_TRUE(next.problem.isEmpty()) << next.problem.toStdString();
        EXPECT_FALSE(given.contains(next.number)) << next.number.toStdString();
        given.insert(next.number);
    }
}

// Two programs counting on one counter at once (two stations on one shared folder) never give one number
// twice: the counter is read and written under the lock of the report numbers.
TEST_F(LabFiles, TwoProgramsCountingOnOneCounterNeverGiveOneNumberTwice) {
    const QString counter = path(QStringLiteral("Reports/ReportNumber.txt"));
    QProcess children[2];
    for (QProcess& child : children) {
        startNumbersChild(child, counter);
        ASSERT_TRUE(child.waitForStarted());
    }
    QByteArray out[2];
    const auto enough = [&] { return out[0].count("\nTR-") >= 300 && out[1].count("\nTR-") >= 300; };
    for (int guard = 0; guard < 2000 && !enough(); ++guard)
        for (int i = 0; i < 2; ++i)
            if (children[i].waitForReadyRead(50)) out[i] += children[i].readAllStandardOutput();
    for (int i = 0; i < 2; ++i) {
        if (const qint64 pid = children[i].processId(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
        children[i].waitForFinished();
        out[i] += children[i].readAllStandardOutput();
    }
    ASSERT_TRUE(enough()) << out[0].count("\nTR-") << " and " << out[1].count("\nTR-") << " numbers";
    QSet<QByteArray> given;
    for (const QByteArray& o : out)
        for (const QByteArray& line : o.split('\n')) {
            ASSERT_FALSE(line.startsWith("problem")) << line.toStdString();
            if (!line.startsWith("TR-")) continue;
            EXPECT_FALSE(given.contains(line)) << line.toStdString() << " given twice";
            given.insert(line);
        }
}

// While another program holds the lock of the report numbers longer than this one waits, no number is
// given and the counter stays as it was; the refusal names the lock file.
TEST_F(LabFiles, NoNumberIsGivenWhileAnotherProgramHoldsTheNumbers) {
    putFile(QStringLiteral("Reports/ReportNumber.txt"), "Year = 2026\r\nLast = 4\r\n");
    const int waited = reportNumbersWaitMs();
    setReportNumbersWaitMs(100);
    {
        const files::FileLock other(path(QStringLiteral("Reports/.ReportNumber.lock")), 0);
        ASSERT_TRUE(other.held());
        const ReportNumber n = nextReportNumber(QStringLiteral("TR"), 2026);
        EXPECT_TRUE(n.number.isEmpty()) << n.number.toStdString();
        EXPECT_TRUE(n.problem.contains(QStringLiteral("held by another program"))) << n.problem.toStdString();
        EXPECT_TRUE(n.problem.contains(path(QStringLiteral("Reports/.ReportNumber.lock")))) << n.problem.toStdString();
        EXPECT_EQ(fileBytes(QStringLiteral("Reports/ReportNumber.txt")), QByteArray("Year = 2026\r\nLast = 4\r\n"));
    }
    EXPECT_EQ(nextReportNumber(QStringLiteral("TR"), 2026).number, QStringLiteral("TR-2026-0005"));
    // taken again inside its own hold, it is the same lock
    {
        const ReportNumbersLock held;
        ASSERT_TRUE(held.held()) << held.problem().toStdString();
        EXPECT_EQ(nextReportNumber(QStringLiteral("TR"), 2026).number, QStringLiteral("TR-2026-0006"));
    }
    setReportNumbersWaitMs(waited);
}

// ---- uncertainty -------------------------------------------------------------------------------------------

TEST_F(LabFiles, TheShippedExampleBudgetsGiveTheHandComputedUncertainty) {
    layOutExampleBudgets();
    // By hand, each contribution's standard uncertainty is value / divisor (sensitivity 1): normal / 2,
    // rectangular / 1.7321, U-shaped / 1.4142; combined the root of the sum of squares, expanded twice it.
    struct Case {
        BudgetMethod method;
        const char* file;
        double combined, expanded;
    };
    const Case cases[] = {
        // (1.0/2)^2 + (0.5/2)^2 + (0.5/1.7321)^2 * 3 + (0.3/1.7321)^2 * 2 + (0.2/1.7321)^2 + (0.4/1.4142)^2
        //   = 0.25 + 0.0625 + 0.25 + 0.06 + 0.01333 + 0.08 = 0.71583 -> 0.846
        {BudgetMethod::Radiated, "Uncertainty/Radiated.budget", 0.846, 1.692},
        // (0.6/2)^2 + (0.3/2)^2 + (0.2/1.7321)^2 * 2 + (0.5/1.7321)^2 * 2 + (0.3/1.7321)^2 + (0.4/1.4142)^2
        //   = 0.09 + 0.0225 + 0.02667 + 0.16667 + 0.03 + 0.08 = 0.41583 -> 0.645
        {BudgetMethod::Conducted, "Uncertainty/Conducted.budget", 0.645, 1.290},
        // (0.8/2)^2 + (0.3/2)^2 + (0.4/1.7321)^2 + (0.2/1.7321)^2 + (0.5/1.7321)^2 * 2 + (0.5/1.4142)^2
        //   = 0.16 + 0.0225 + 0.05333 + 0.01333 + 0.16667 + 0.125 = 0.54083 -> 0.735
        {BudgetMethod::Bci, "Uncertainty/Automotive.budget", 0.735, 1.471},
        // (0.5/2)^2 + (0.3/2)^2 + (0.4/1.7321)^2 + (0.8/1.7321)^2 + (0.3/1.7321)^2 + (0.5/1.7321)^2 * 2
        //   + (0.5/1.4142)^2 = 0.0625 + 0.0225 + 0.05333 + 0.21333 + 0.03 + 0.16667 + 0.125 = 0.67333 -> 0.821
        {BudgetMethod::Stripline, "Uncertainty/Stripline.budget", 0.821, 1.641},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(uncertaintyBudgetPath(c.method), path(QLatin1String(c.file)));
        ASSERT_TRUE(exists(QLatin1String(c.file)));
        EXPECT_TRUE(fileBytes(QLatin1String(c.file)).contains("EXAMPLE values"));
        const BudgetRead r = readUncertaintyBudget(path(QLatin1String(c.file)));
        ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        EXPECT_TRUE(r.budget.example);
        EXPECT_GE(r.budget.contributions.size(), 7u);
        EXPECT_NEAR(r.budget.combinedDb(), c.combined, 0.01);
        EXPECT_NEAR(r.budget.expandedDb(), c.expanded, 0.01);
    }
    // a lab's own budget is left as it is
    putFile(QStringLiteral("Uncertainty/Radiated.budget"), "Contribution = Probe | 2 | normal | 2 | 0.5\r\n");
    layOutExampleBudgets();
    const UncertaintyBudget own = readUncertaintyBudget(uncertaintyBudgetPath(App::Radiated)).budget;
    ASSERT_EQ(own.contributions.size(), 1u);
    EXPECT_NEAR(own.expandedDb(), 1.0, 1e-9);  // 2 / 2 * 0.5 = 0.5, twice that
}

// The budget a run's report states is its own standard's and method's, whatever else its window offers: the
// automotive window's stripline (its test or its table made) has its own, bulk current injection another,
// and the conducted window under ISO 11452-4 the bulk current injection's; the facts name it and read back.
TEST(BudgetMethods, ARunStatesTheBudgetOfItsOwnStandardAndMethod) {
    using M = TestMethod;
    const qint16 bciOption = qint16(AutoMethodOption::Bci), stripOption = qint16(AutoMethodOption::Stripline);
    const struct {
        App app;
        TestMethod method;
        qint16 option;
        BudgetMethod budget;
    } cases[] = {
        {App::Radiated, M::Conducted, 0, BudgetMethod::Radiated},
        {App::Conducted, M::Conducted, qint16(CondMethodOption::Iec61000_4_6), BudgetMethod::Conducted},
        {App::Conducted, M::MakeTable, qint16(CondMethodOption::Iec61000_4_6), BudgetMethod::Conducted},
        {App::Conducted, M::ConductedProbe, qint16(CondMethodOption::Iso11452_4), BudgetMethod::Bci},
        {App::Automotive, M::Bci, bciOption, BudgetMethod::Bci},
        {App::Automotive, M::MakeTable, bciOption, BudgetMethod::Bci},
        {App::Automotive, M::Stripline, bciOption, BudgetMethod::Stripline},
        {App::Automotive, M::MakeStriplineTable, bciOption, BudgetMethod::Stripline},
        {App::Automotive, M::Stripline, stripOption, BudgetMethod::Stripline},
        {App::Automotive, M::BciClosedLoop, stripOption, BudgetMethod::Bci},
        {App::Automotive, M::Conducted, stripOption, BudgetMethod::Stripline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.method));
        const BudgetMethod m = budgetMethodOf(c.app, c.method, c.option);
        EXPECT_EQ(m, c.budget) << budgetMethodText(m).toStdString();
        EXPECT_EQ(budgetMethodNamed(budgetMethodText(m).toUpper()), m);
    }
    EXPECT_EQ(budgetMethodNamed(QStringLiteral("ISO 11452-2 absorber-lined shielded enclosure")), std::nullopt);
    EXPECT_NE(exampleBudget(BudgetMethod::Stripline).title, exampleBudget(BudgetMethod::Bci).title);
}

// The facts keep the modulations a test ran with (a multi-scan test's rows', each once), and a modulation
// other than its method's is a deviation: IEC 61000-4-3 and -4-6 an 80 % AM at 1 kHz, ISO 11452-4 and -5
// CW, that AM or the pulse of 577 us in 4600 us.
TEST_F(LabFiles, AModulationOtherThanTheMethodsIsADeviation) {
    const std::array<QString, 13>& names = model::testing::kModulationNames;
    struct Row {
        qint16 modIndex;
        float depth;
    };
    const struct {
        BudgetMethod method;
        std::vector<Row> rows;  // one: a single scan; more: a multi-scan's rows
        const char* modulations;
        const char* deviation;
    } cases[] = {
        {BudgetMethod::Radiated, {{1, 80}}, "Int AM 1kHz 80 %", ""},
        {BudgetMethod::Radiated, {{-1, 80}}, "OFF", "Modulation OFF instead of Int AM 1kHz 80 %"},
        {BudgetMethod::Conducted, {{0, 80}}, "OFF", "Modulation OFF instead of Int AM 1kHz 80 %"},
        {BudgetMethod::Conducted,
         {{1, 50}},
         "Int AM 1kHz 50 %",
         "Modulation Int AM 1kHz 50 % instead of Int AM 1kHz 80 %"},
        {BudgetMethod::Conducted,
         {{1, 80}, {1, 80}, {10, 80}},
         "Int AM 1kHz 80 %\nInt Pulse 217Hz 1/8",
         "Modulation Int Pulse 217Hz 1/8 instead of Int AM 1kHz 80 %"},
        {BudgetMethod::Bci, {{0, 80}, {1, 80}, {10, 80}}, "OFF\nInt AM 1kHz 80 %\nInt Pulse 217Hz 1/8", ""},
        {BudgetMethod::Stripline,
         {{4, 80}},
         "Int AM 400Hz 80 %",
         "Modulation Int AM 400Hz 80 % instead of OFF or Int AM 1kHz 80 % or Int Pulse 217Hz 1/8"},
        {BudgetMethod::Stripline,
         {{12, 30}},
         "Ext 30 %",
         "Modulation Ext 30 % instead of OFF or Int AM 1kHz 80 % or Int Pulse 217Hz 1/8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modulations);
        TestSettings s;
        setDefaultSettings(App::Radiated, s, QStringLiteral("\\Var\\RadDisplaySetting.rid"), QString());
        s.ModIndex = c.rows.front().modIndex;
        s.Depth = c.rows.front().depth;
        if (c.rows.size() > 1) {
            s.MultiScan = -1;
            s.MsRowCount = qint16(c.rows.size());
            for (std::size_t i = 0; i < c.rows.size(); ++i) {
                s.MsModIndex[i] = c.rows[i].modIndex;
                s.MsDepth[i] = c.rows[i].depth;
            }
            s.ModIndex = 5;  // the single scan's own, not run
        }
        TestFacts f;
        f.method = budgetMethodText(c.method);
        f.modulation = modulationsOfTest(s, names);
        EXPECT_EQ(f.modulation, QString::fromUtf8(c.modulations));
        const QString at = testFactsPath(path(QStringLiteral("Reports/RAD1.txt")));
        ASSERT_TRUE(writeTestFacts(f, at));
        const TestFactsRead r = readTestFacts(at);
        EXPECT_EQ(r.facts.modulation, f.modulation) << r.problem.toStdString();
        EXPECT_EQ(modulationDeviation(r.facts), QLatin1String(c.deviation));
    }
    TestFacts unrecorded;  // facts written before the modulation was recorded
    unrecorded.method = budgetMethodText(BudgetMethod::Radiated);
    EXPECT_EQ(modulationDeviation(unrecorded), QString());
}

TEST_F(LabFiles, ABudgetWithABadLineIsRefusedWithItsLineNumber) {
    const QByteArray good = "; budget\r\nTitle = T\r\nContribution = A | 1 | normal | 2 | 1\r\n";
    struct Case {
        const char* line;
        const char* said;
    };
    const Case cases[] = {
        {"Contribution = B | 1 | normal | 2", "five fields"},
        {"Contribution = B | one | normal | 2 | 1", "the value \"one\""},
        {"Contribution = B | -1 | normal | 2 | 1", "the value \"-1\""},
        {"Contribution = B | 1 | trapezoidal | 2 | 1", "the distribution \"trapezoidal\""},
        {"Contribution = B | 1 | rectangular | 0 | 1", "the divisor \"0\""},
        // the divisor follows from the distribution
        {"Contribution = B | 1 | triangular | 2 | 1", "the divisor \"2\" contradicts the distribution triangular"},
        {"Contribution = B | 1 | rectangular | 2 | 1", "the divisor \"2\" contradicts the distribution rectangular"},
        {"Contribution = B | 1 | U-shaped | 1.7321 | 1", "whose divisor is sqrt 2 (1.4142)"},
        {"Contribution = B | 1 | normal | 0.5 | 1", "the divisor \"0.5\" of a normal contribution"},
        {"Contribution = B | 1 | normal | 0.00001 | 1", "the divisor \"0.00001\" of a normal contribution"},
        // every figure finite and bounded
        {"Contribution = B | 1e200 | normal | 2 | 1", "the value \"1e200\" is not a number of dB from 0 to 100"},
        {"Contribution = B | nan | normal | 2 | 1", "the value \"nan\""},
        {"Contribution = B | 1 | normal | inf | 1", "the divisor \"inf\" is not a number"},
        {"Contribution = B | 1 | normal | 2 | 1e300", "the sensitivity coefficient \"1e300\""},
        {"Contribution = B | 1 | U-shaped | 1.4142 | x", "the sensitivity coefficient \"x\""},
        {"Contribution =  | 1 | normal | 2 | 1", "no name"},
        {"Contribution = Field\tprobe | 1 | normal | 2 | 1", "the contribution's name holds a control character"},
        {"Example = maybe", "Example is yes or no"},
        {"Divisor = 2", "\"Divisor\" is not a key"},
        {"Title = again", "\"Title\" is given again"},
    };
    for (const Case& c : cases) {
        const BudgetRead r = parseUncertaintyBudget(good + c.line + "\r\n", QStringLiteral("Radiated.budget"));
        EXPECT_TRUE(r.problem.contains(QLatin1String("Radiated.budget line 4: ")))
            << c.line << " -> " << r.problem.toStdString();
        EXPECT_TRUE(r.problem.contains(QLatin1String(c.said))) << c.line << " -> " << r.problem.toStdString();
        EXPECT_TRUE(r.budget.contributions.empty());
    }
    const BudgetRead ok = parseUncertaintyBudget(good, QStringLiteral("Radiated.budget"));
    EXPECT_TRUE(ok.problem.isEmpty());
    EXPECT_EQ(parseUncertaintyBudget(uncertaintyBudgetBytes(ok.budget), {}).budget, ok.budget);
}

// A lab's file reads alike whatever its line ends: CR LF (with a byte-order mark), LF, or CR alone as an old
// editor writes them, each line by its own number.
TEST_F(LabFiles, ALabFileReadsAlikeWithCrLfLfOrCrLineEnds) {
    const QByteArray budget =
        "; budget\r\nTitle = T\r\nContribution = Probe | 1 | normal | 2 | 1\r\n"
        "Contribution = Cable | 0.5 | rectangular | 1.7321 | 1\r\n";
    const QByteArray profile = "Name = Lab\r\nAddress = 1 Street\r\nAddress = Town\r\nSignatory = Jane | Head\r\n";
    const auto ended = [](QByteArray text, const char* end) { return text.replace("\r\n", end); };
    for (const char* end : {"\n", "\r"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR" : "LF");
        const BudgetRead b = parseUncertaintyBudget("\xEF\xBB\xBF" + ended(budget, end), QStringLiteral("R.budget"));
        EXPECT_TRUE(b.problem.isEmpty()) << b.problem.toStdString();
        EXPECT_EQ(b.budget, parseUncertaintyBudget(budget, QStringLiteral("R.budget")).budget);
        EXPECT_EQ(b.budget.contributions.size(), 2u);
        const LabProfileRead p = parseLabProfile(ended(profile, end), QStringLiteral("Laboratory.txt"));
        EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
        EXPECT_EQ(p.profile.address, QStringLiteral("1 Street\nTown"));
        // a refusal names the line as it stands in the file
        const BudgetRead bad =
            parseUncertaintyBudget(ended(budget + "Contribution = X\r\n", end), QStringLiteral("R.budget"));
        EXPECT_TRUE(bad.problem.contains(QLatin1String("R.budget line 5: "))) << bad.problem.toStdString();
    }
}

// Every text of a lab's file has a length its reader takes, named in the refusal with the file and the
// line: a contribution's name is one line of the report's budget table (100 characters), a title or a
// line of the profile one line of the report (200), the logo's path a path (4096). A budget with one name
// of 60,000 characters is refused at its line, not taken into a report.
TEST_F(LabFiles, ATextLongerThanItsReaderTakesIsRefusedByItsLine) {
    struct Case {
        const char* what;
        QByteArray text;
        std::function<QString(const QByteArray&)> problem;
        const char* said;  // empty: taken
    };
    const auto budget = [](const QByteArray& b) {
        return parseUncertaintyBudget(b, QStringLiteral("R.budget")).problem;
    };
    const auto profile = [](const QByteArray& b) {
        return parseLabProfile(b, QStringLiteral("Laboratory.txt")).problem;
    };
    const QByteArray head = "\xEF\xBB\xBF; budget\r\nTitle = T\r\n";
    const auto contribution = [&head](int chars) {
        return head + "Contribution = " + QByteArray(chars, 'n') + " | 1 | normal | 2 | 1\r\n";
    };
    const Case cases[] = {
        {"a name of 100", contribution(100), budget, ""},
        {"a name of 101", contribution(101), budget,
         "R.budget line 3: the contribution's name is longer than 100 characters"},
        {"a name of 60000", contribution(60000), budget,
         "R.budget line 3: the contribution's name is longer than 100 characters"},
        {"a title of 201", "Title = " + QByteArray(201, 't') + "\r\n", budget,
         "R.budget line 1: the title is longer than 200 characters"},
        {"a name of 200", "Name = " + QByteArray(200, 'n') + "\r\n", profile, ""},
        {"a name of 201", "Name = " + QByteArray(201, 'n') + "\r\n", profile,
         "Laboratory.txt line 1: the text is longer than 200 characters"},
        {"an address line of 201", "Name = L\r\nAddress = " + QByteArray(201, 'a') + "\r\n", profile,
         "Laboratory.txt line 2: the line is longer than 200 characters"},
        // a signatory's name and function are each a cell of the report: each bounded, not the line
        {"a signatory's line of 202", "Signatory = " + QByteArray(195, 's') + " | Head\r\n", profile, ""},
        {"a signatory's name of 201", "Signatory = " + QByteArray(201, 's') + " | Head\r\n", profile,
         "Laboratory.txt line 1: the signatory's name is longer than 200 characters"},
        {"a signatory's function of 201", "Signatory = Jane | " + QByteArray(201, 'f') + "\r\n", profile,
         "Laboratory.txt line 1: the signatory's function is longer than 200 characters"},
        {"a logo's path of 4096", "Logo = /" + QByteArray(4095, 'l') + "\r\n", profile, ""},
        {"a logo's path of 4097", "Logo = /" + QByteArray(4096, 'l') + "\r\n", profile,
         "Laboratory.txt line 1: the text is longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString problem = c.problem(c.text);
        if (*c.said == 0)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QLatin1String(c.said))) << problem.toStdString();
    }
    // the dialogs are told the same before they write a file the reader would refuse
    LabProfile lab = someLab();
    lab.name = QString(201, QLatin1Char('n'));
    EXPECT_EQ(labProfileProblem(lab), QStringLiteral("the name is longer than 200 characters"));
    lab.name = QStringLiteral("Lab");
    lab.address = QStringLiteral("1 Street\n") + QString(201, QLatin1Char('a'));
    EXPECT_EQ(labProfileProblem(lab), QStringLiteral("the line of the address is longer than 200 characters"));
    EXPECT_EQ(budgetTitleProblem(QString(201, QLatin1Char('t'))),
              QStringLiteral("the title is longer than 200 characters"));
    EXPECT_TRUE(budgetTitleProblem(QString(200, QLatin1Char('t'))).isEmpty());
}

// A signatory the reader takes is written on a line the reader takes again, the same: a name of 199 or 200
// characters and no function (written without a "|"), 199 accented letters, a name and an empty function,
// a name and a function joined by a bare "|" in 200 characters, a name and a function of 200 each. Each is
// a seed of the profile's fuzz target as well (the corpus holds these very bytes).
TEST_F(LabFiles, ASignatoryTheReaderTakesIsWrittenOnALineItTakesAgain) {
    struct Case {
        const char* seed;
        QString line;
        Signatory taken;
    };
    const QString n199(199, QLatin1Char('n')), n200(200, QLatin1Char('n')), f200(200, QLatin1Char('f'));
    const QString accented(199, QChar(0x00e9));
    const Case cases[] = {
        {"signatory-name-199", n199, {n199, {}}},
        {"signatory-name-200", n200, {n200, {}}},
        {"signatory-accented-199", accented, {accented, {}}},
        {"signatory-empty-function", n199 + QStringLiteral(" |"), {n199, {}}},
        {"signatory-bare-bar-200",
         QString(100, QLatin1Char('n')) + QStringLiteral("|") + QString(99, QLatin1Char('f')),
         {QString(100, QLatin1Char('n')), QString(99, QLatin1Char('f'))}},
        {"signatory-name-and-function-200-each", n200 + QStringLiteral(" | ") + f200, {n200, f200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const QByteArray bytes = (QStringLiteral("Signatory = ") + c.line + QStringLiteral("\r\n")).toUtf8();
        QFile seed(QStringLiteral(TARVO_MODEL_FUZZ_CORPUS "/labprofile/") + QLatin1String(c.seed));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        EXPECT_EQ(seed.readAll(), bytes);
        const LabProfileRead read = parseLabProfile(bytes, QStringLiteral("Laboratory.txt"));
        ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
        ASSERT_EQ(read.profile.signatories, std::vector<Signatory>{c.taken});
        EXPECT_TRUE(labProfileProblem(read.profile).isEmpty());
        ASSERT_TRUE(writeLabProfile(read.profile));
        const LabProfileRead again = readLabProfile();
        EXPECT_TRUE(again.problem.isEmpty()) << again.problem.toStdString();
        EXPECT_EQ(again.profile, read.profile);
        EXPECT_EQ(fuzzing::labProfileBroken(bytes).toStdString(), "");
    }
}

// A triangular contribution is taken with its divisor sqrt 6 (written to 4 decimals, or 2.45); each
// distribution's own divisor within 1 %; figures written read back as they were, to the last digit.
TEST_F(LabFiles, ATriangularContributionIsTakenAndEveryFigureReadsBackAsWritten) {
    const QByteArray text =
        "Contribution = Probe | 1.0 | normal | 2 | 1\r\n"
        "Contribution = Resolution | 0.3 | triangular | 2.4495 | 1\r\n"
        "Contribution = Resolution to two places | 0.3 | TRIANGULAR | 2.45 | 1\r\n"
        "Contribution = Cable | 0.123456789 | rectangular | 1.732 | -0.5\r\n"
        "Contribution = Mismatch | 0.4 | U-shaped | 1.41 | 1\r\n";
    const BudgetRead r = parseUncertaintyBudget(text, QStringLiteral("Radiated.budget"));
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    ASSERT_EQ(r.budget.contributions.size(), 5u);
    EXPECT_EQ(r.budget.contributions[1].distribution, Distribution::Triangular);
    EXPECT_EQ(distributionText(Distribution::Triangular), "triangular");
    EXPECT_DOUBLE_EQ(usualDivisor(Distribution::Triangular), 2.4495);
    // by hand: (1/2)^2 + (0.3/2.4495)^2 + (0.3/2.45)^2 + (0.123456789/1.732 * 0.5)^2 + (0.4/1.41)^2
    //   = 0.25 + 0.0150 + 0.0150 + 0.00127 + 0.08048 = 0.36175 -> 0.6015, expanded 1.203
    EXPECT_NEAR(r.budget.combinedDb(), 0.6015, 0.0005);
    EXPECT_NEAR(r.budget.expandedDb(), 1.203, 0.001);
    const QByteArray written = uncertaintyBudgetBytes(r.budget);
    EXPECT_TRUE(written.contains("Cable | 0.123456789 | rectangular | 1.732 | -0.5\r\n")) << written.toStdString();
    EXPECT_EQ(parseUncertaintyBudget(written, {}).budget, r.budget);
}

// Every seed of the fuzz targets of the lab's own files holds what those targets assert: a budget and a
// profile taken have their figures finite and bounded and read back as written, the calibration history
// read back has its figures finite and bounded (the targets run the same checks on what they make of
// them).
TEST_F(LabFiles, TheLabFilesOfTheFuzzCorpusHoldWhatTheFuzzTargetsAssert) {
    struct Corpus {
        const char* folder;
        std::function<QString(const QByteArray&)> broken;
    };
    const QString tables = path(QStringLiteral("Calibrations/History"));
    QDir().mkpath(tables);
    const Corpus corpora[] = {
        {"budget", fuzzing::budgetBroken},
        {"labprofile", fuzzing::labProfileBroken},
        {"calhistory", [&tables](const QByteArray& input) { return fuzzing::calibrationHistoryBroken(input, tables); }},
    };
    for (const Corpus& c : corpora) {
        const QDir folder(QStringLiteral(TARVO_MODEL_FUZZ_CORPUS "/") + QLatin1String(c.folder));
        const QStringList seeds = folder.entryList(QDir::Files);
        EXPECT_GE(seeds.size(), 4) << c.folder;
        for (const QString& seed : seeds) {
            QFile f(folder.filePath(seed));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << seed.toStdString();
            const QString broken = c.broken(f.readAll());
            EXPECT_TRUE(broken.isEmpty()) << c.folder << "/" << seed.toStdString() << ": " << broken.toStdString();
        }
    }
}

}  // namespace
