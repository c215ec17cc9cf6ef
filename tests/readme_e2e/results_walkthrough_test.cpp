// The README's walkthrough of the results file beside its facts, word for word: the demo's closed loop
// run to 100 MHz with the test facts typed in the test-information dialog; the results file's columns and
// rows and the facts file's keys as the README gives them, and its command block run in the program folder.
#include "tests/readme_e2e/radiatedsteps.h"

#include "model/testfacts.h"

#include <QProcess>

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;

// The indented block after the README's line "<!-- results commands".
QString commandBlock() {
    QFile readme(QStringLiteral(TARVO_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    QStringList block;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split('\n')) {
        // The line is trimmed first, so the marker may itself be indented, as it is inside a list
        // item.
        if (line.trimmed().startsWith(QLatin1String("<!-- results commands"))) {
            inside = true;
            continue;
        }
        // Blank lines between the marker and the block are skipped; once a line has been
        // collected, the next blank one ends the block.
        if (!inside || line.trimmed().isEmpty()) {
            if (!block.isEmpty()) break;
            continue;
        }
        // A line indented by fewer than seven spaces ends the search. If it comes before any
        // command, the result is empty, which the test reports as a missing block.
        if (!line.startsWith(QLatin1String("       "))) break;
        block << line.trimmed();
    }
    return block.join('\n');
}

class ResultsWalkthrough : public RadiatedSteps {
protected:
    // The same object is handed to testWithFacts, so the shared steps and this test look up their
    // words in one walkthrough.
    Walkthrough readme{QStringLiteral("results")};

    void SetUp() override {
        RadiatedSteps::SetUp();
        ASSERT_TRUE(readme.found()) << "README.md has no results walkthrough";
    }
};

TEST_F(ResultsWalkthrough, TheResultsFileAndItsFactsSayWhatTheReadmeSays) {
    testWithFacts(readme);
    // An ASSERT that fails inside testWithFacts returns only from that helper. Without this check
    // the test would go on to read reports that may never have been written.
    ASSERT_FALSE(HasFatalFailure());

    readme.says(QStringLiteral("`Reports/RAD5.csv`, the results file"));
    // The raw bytes are kept because csvRows drops the byte-order mark, which is checked here
    // first; with it left in, the first header cell would not equal "Time".
    const QByteArray bytes = fileBytes(QStringLiteral("Reports/RAD5.csv"));
    readme.says(QStringLiteral("UTF-8 with a byte-order mark, fields between commas, \".\" decimals"));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = csvRows(bytes);
    ASSERT_GE(rows.size(), 3);
    readme.says(QStringLiteral(
        "one header row: \"Time\", \"Elapsed (s)\", \"Sweep\", \"Row\", \"Position\", \"Frequency (MHz)\", "
        "\"Generator level "
        "(dBm)\", "
        "a column for each reading (\"Field (V/m)\" here, the probe's), \"Levelling\", \"Event\" and \"Note\""));
    // Joining the cells again checks names and order in one go. The order fixes the indexes used
    // below: 2 is the sweep, 5 to 7 are frequency, level and field, 8 is the levelling, 9 the
    // event and 10 the note.
    EXPECT_EQ(
        rows.first().join(','),
        "Time,Elapsed (s),Sweep,Row,Position,Frequency (MHz),Generator level (dBm),Field (V/m),Levelling,Event,Note");
    readme.says(
        QStringLiteral("Each point is a row with its frequency, level, reading and how its levelling ended "
                       "(\"in tolerance\"); each event is a row named in \"Event\", the first \"Levelling\" (the "
                       "levelling choices the test ran with, in \"Note\"), the last \"End\""));
    const std::vector<model::ResultPoint>& points = model::theResults().points();
    // 80, 84, 88.2, 92.61 and 97.2405 MHz are below the stop; the next step would be about 102.1,
    // so the sweep closes on 100 itself.
    ASSERT_EQ(points.size(), 6u);  // 80 MHz x 1.05^0..4, then 100
    ASSERT_EQ(rows.size(), 1 + 1 + 6 + 1) << "the levelling choices, the points, then the end";
    EXPECT_EQ(rows[1][9], "Levelling");
    EXPECT_TRUE(rows[1][10].startsWith("Levelling: ")) << rows[1].join(',').toStdString();
    for (int i = 0; i < 6; ++i) {
        // Row 0 is the header and row 1 the levelling event, so point i stands in row 2 + i, the
        // six points filling rows 2 to 7.
        const QStringList& r = rows[2 + i];
        EXPECT_TRUE(r[2].isEmpty()) << "a test of one sweep";
        // The file is held against the points still in memory. The tolerances leave room for a
        // frequency rounded to three decimals and a level rounded to one: -10.26 dBm written as
        // -10.3 is off by 0.04 and passes.
        EXPECT_NEAR(r[5].toDouble(), points[std::size_t(i)].freq, 0.0005) << r.join(',').toStdString();
        EXPECT_NEAR(r[6].toDouble(), points[std::size_t(i)].level, 0.05) << r.join(',').toStdString();
        // The accepted readings run from 9.95 to 11.05 V/m.
        EXPECT_NEAR(r[7].toDouble(), 10.5, 0.55) << r.join(',').toStdString();
        EXPECT_EQ(r[8], "in tolerance");
        EXPECT_TRUE(r[9].isEmpty());
        for (const QString& cell : r.mid(5, 3)) EXPECT_FALSE(cell.contains(',')) << "a \".\" decimal";
    }
    EXPECT_TRUE(rows.last()[8].isEmpty());
    EXPECT_EQ(rows.last()[9], "End");

    readme.says(
        QStringLiteral("`Reports/RAD5.facts` beside it is text, a comment line and then one \"Key = value\" a line"));
    const QStringList facts = files::readTextLines(path(QStringLiteral("Reports/RAD5.facts")));
    // Two lines at least, so that the loop over the lines after the comment has something to
    // check.
    ASSERT_GE(facts.size(), 2);
    EXPECT_TRUE(facts.first().startsWith(';'));
    for (const QString& line : facts.mid(1)) EXPECT_TRUE(line.contains(QLatin1String(" = "))) << line.toStdString();
    // The file is also read back through the model's own reader, which must find it and report no
    // problem.
    const model::TestFactsRead read = model::readTestFacts(path(QStringLiteral("Reports/RAD5.facts")));
    ASSERT_TRUE(read.found && read.problem.isEmpty()) << read.problem.toStdString();
    readme.says(QStringLiteral("what was typed (Customer, StandardEdition, Eut, Operator ...)"));
    // QStringList::contains compares whole lines, so a value with anything before or after it
    // would not match.
    EXPECT_TRUE(facts.contains(QStringLiteral("Customer = Example Radio Ltd")));
    EXPECT_TRUE(facts.contains(QStringLiteral("StandardEdition = IEC 61000-4-3:2020")));
    EXPECT_TRUE(facts.contains(QStringLiteral("Eut = Controller X")));
    EXPECT_TRUE(facts.contains(QStringLiteral("Operator = J. Smith")));
    readme.says(QStringLiteral("the test's TestDate and TestTime"));
    // Date and time change from run to run, so they are only required to be there.
    EXPECT_FALSE(read.facts.testDate.isEmpty());
    EXPECT_FALSE(read.facts.testTime.isEmpty());
    readme.says(QStringLiteral("and what ran (Application radiated, Standard 801-03-84)"));
    EXPECT_TRUE(facts.contains(QStringLiteral("Application = radiated")));
    EXPECT_TRUE(facts.contains(QStringLiteral("Standard = 801-03-84")));
    readme.says(QStringLiteral("Both share the report's name (`Reports/RAD5.txt`)"));
    EXPECT_TRUE(exists(QStringLiteral("Reports/RAD5.txt")));

    // the block, run as pasted in the program folder
    readme.says(QStringLiteral("Side by side on the command line (in `build/demo`)"));
    const QString block = commandBlock();
    ASSERT_FALSE(block.isEmpty()) << "README.md has no results command block";
    QProcess shell;
    shell.setWorkingDirectory(bench->folder());
    // With pipefail, a command that fails in the middle of a pipe also makes the exit code
    // nonzero; -e and -u stop the block at a failing command or an unset variable.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), block});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // (what the terminal shows: the facts file's lines end in CR LF)
    const QStringList printed =
        QString::fromUtf8(shell.readAllStandardOutput()).remove('\r').split('\n', Qt::SkipEmptyParts);
    readme.says(QStringLiteral("prints the customer, the date, the EUT and the operator"));
    // The expected lines are taken from the facts file itself. The outer loop walks the file, so
    // they stand in the file's order, not in that of the key list, and the block has to print them
    // that way.
    QStringList expected;
    for (const QString& line : facts)
        for (const char* key : {"Customer", "TestDate", "Eut", "Operator"})
            if (line.startsWith(QLatin1String(key) + QLatin1String(" = "))) expected << line;
    // Each of the four keys must occur exactly once; a missing or doubled one stops the test here.
    ASSERT_EQ(expected.size(), 4);
    readme.says(QStringLiteral("then \"Frequency (MHz),Generator level (dBm),Field (V/m)\" and the first two points"));
    // Row 1 is skipped because it holds the levelling event; rows 2 and 3 are the points at 80 and
    // 84 MHz.
    for (int r : {0, 2, 3}) expected << rows[r].mid(5, 3).join(',');  // the header and the points, no event
    EXPECT_EQ(printed, expected);
}

}  // namespace
}  // namespace tarvo::radiated::e2e
