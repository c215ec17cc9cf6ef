// The command-line tool prints what the model says, so a test can check a table the program made
// without the program's own arithmetic.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "driverlink/tests/printers.h"
#include "testbench/benchmodel/benchmodel.h"

using namespace tarvo::testbench;

namespace {

// Runs the built tarvo-bench as a separate process and compares its output and exit codes with a
// BenchModel made in the test from the same bench file. The fixture writes that file into a
// temporary folder with the layout the tool expects, Var beside Temp. Tests pass it by --bench or
// by starting the tool in that folder, then parse the "name value" lines or match the raw text.
struct ToolRun {
    int exitCode;
    QString out, err;
};

// The working folder matters when no --bench is given, because the tool then looks for
// Var/Bench.ini below it. The wait ends after ten seconds.
ToolRun tool(const QStringList& args, const QString& folder = QDir::tempPath()) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-bench"), args);
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Splits at the first space, so "position 3" becomes {position: 3}. Text that is not a number
// becomes 0.
QMap<QString, double> values(const QString& out) {
    QMap<QString, double> v;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        v[line.section(' ', 0, 0)] = line.section(' ', 1).toDouble();
    return v;
}

class testbench_Tool : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString bench;
    void SetUp() override {
        QDir(dir.path()).mkpath("Var");
        bench = dir.filePath("Var/Bench.ini");
        // The file is closed when this object goes out of scope at the end of SetUp, so the
        // content is on disk before a tool process reads it.
        QFile f(bench);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[radiated]\nprobe-position = 3\n[amplifier]\nderate = 2\n");
    }
    // Reads the file anew on each call, so a model taken after a change to the file shows that
    // change. The file must be readable, as the result is dereferenced unchecked.
    BenchModel model() const { return BenchModel(*readBenchFile(bench)); }
};

}  // namespace

TEST_F(testbench_Tool, PrintsTheModelAtAGeneratorSetting) {
    // Var/Bench.ini of the current folder is the bench file when none is named.
    const ToolRun r = tool({"model", "--freq", "80", "--level", "-10"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const auto v = values(r.out);
    const BenchModel m = model();
    const struct {
        const char* name;
        double expected;
    } rows[] = {
        {"forward-dbm", m.forwardDbm(80, -10)},
        {"forward-port-dbm", m.forwardPortDbm(80, -10)},
        {"reverse-port-dbm", m.reversePortDbm(80, -10)},
        {"field-vpm", m.radiatedField(80, -10, 3)},
        {"conducted-voltage-v", m.conductedVoltage(80, -10)},
        {"conducted-current-a", m.conductedCurrent(80, -10)},
        {"bci-current-a", m.bciCurrent(80, -10)},
        {"stripline-field-vpm", m.striplineField(80, -10)},
        {"position", 3},
    };
    for (const auto& row : rows) {
        // Checked first because indexing the map with a missing name would quietly insert 0.
        ASSERT_TRUE(v.contains(row.name)) << row.name;
        // A ratio makes one tolerance fit rows of very different size and sign. 1e-5 leaves room
        // for the tool's six printed digits, which can be off by 5e-6.
        EXPECT_NEAR(v[row.name] / row.expected, 1.0, 1e-5) << row.name;
    }
    // Another position, named on the command line.
    const auto other =
        values(tool({"--bench", bench, "model", "--freq", "80", "--level", "-10", "--position", "7"}).out);
    EXPECT_NEAR(other["field-vpm"] / m.radiatedField(80, -10, 7), 1.0, 1e-5);
}

// Checks by round trip: the level the tool prints is put back into the model, which must return
// the target. For 10 V/m at 80 MHz, the field at the printed level must be 10 within 1e-4.
// Position 0 means the configured one, here 3.
TEST_F(testbench_Tool, SolvesTheGeneratorLevelForATarget) {
    const BenchModel m = model();
    const struct {
        QStringList args;
        Quantity q;
        double target, mhz;
        int position;
    } cases[] = {
        {{"--freq", "80", "--field", "10"}, Quantity::RadiatedField, 10, 80, 0},
        {{"--freq", "80", "--field", "10", "--position", "5"}, Quantity::RadiatedField, 10, 80, 5},
        {{"--freq", "1", "--voltage", "10"}, Quantity::ConductedVoltage, 10, 1, 0},
        {{"--freq", "100", "--bci-current", "0.1"}, Quantity::BciCurrent, 0.1, 100, 0},
        {{"--freq", "300", "--forward", "40"}, Quantity::ForwardPower, 40, 300, 0},
    };
    for (const auto& c : cases) {
        const ToolRun r = tool(QStringList{"--bench", bench, "level"} + QStringList(c.args));
        ASSERT_EQ(r.exitCode, 0) << qPrintable(c.args.join(' ')) << qPrintable(r.err);
        const double g = values(r.out)["generator-dbm"];
        EXPECT_NEAR(m.quantity(c.q, c.mhz, g, c.position) / c.target, 1.0, 1e-4) << qPrintable(c.args.join(' '));
    }
    // The same 0.1 A that is solved at 100 MHz above cannot be reached at 220 MHz on this bench.
    const ToolRun beyond = tool({"--bench", bench, "level", "--freq", "220", "--bci-current", "0.1"});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_EQ(beyond.out, "unreachable\n");
}

TEST_F(testbench_Tool, SetsValuesAndRefusesWhatItCannotRead) {
    EXPECT_EQ(tool({"--bench", bench, "set", "TarvoHx75.form", "over-range"}).exitCode, 0);
    // Reads the file back instead of trusting the exit code, which shows the change was stored for
    // later runs.
    EXPECT_EQ(readBenchFile(bench)->meter("TarvoHx75")->form, ReplyForm::OverRange);
    const ToolRun bad = tool({"--bench", bench, "set", "amplifier.psat", "loud"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("refused")) << qPrintable(bad.err);
    // In turn: no command, a missing level, an unknown command, no target quantity, and a key
    // without a value. Each must end with the usage code 2, not the 1 of a refused value.
    for (const QStringList& args : {QStringList{}, QStringList{"model", "--freq", "80"}, QStringList{"fly"},
                                    QStringList{"level", "--freq", "80"}, QStringList{"set", "a.b"}})
        EXPECT_EQ(tool(args).exitCode, 2) << qPrintable(args.join(' '));
}

TEST_F(testbench_Tool, ReadingsShowWhatEachMeterAnswersNow) {
    GeneratorState s{80, -10, true};
    // Temp lies beside Var, where the bench's state path leads when resolved from the folder above
    // the bench file.
    QDir(dir.path()).mkpath("Temp");
    ASSERT_TRUE(publishState(dir.filePath("Temp/generator.state"), s));
    const ToolRun r = tool({"--bench", bench, "readings"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("generator 80 MHz -10 dBm RF on\n")) << qPrintable(r.out);
    // The expected field is taken at position 3, the probe position written by SetUp, and with the
    // two decimals this meter replies with.
    EXPECT_TRUE(r.out.contains(QString("TarvoHx75 %1 V/m\n").arg(model().radiatedField(80, -10, 3), 0, 'f', 2)))
        << qPrintable(r.out);
    // One generator line plus one per meter. An EUT line would break the count, so this bench must
    // have no EUT configured.
    EXPECT_EQ(r.out.count('\n'), 1 + model().config().meters.size());
}
