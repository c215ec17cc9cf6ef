// The fault matrix: every fault a bench can throw, in the three applications and both run kinds. Each
// row runs end to end (the real window, the real TarvoQ51 on the generator simulator, the bench's meter
// programs) and shows what the program promises after any fault: RF off reached the generator (the
// simulator's state), one message that names what failed (a file by its path), every file that was there
// before intact byte for byte and no partial file left, the run at rest within a bound, and the window
// usable again (paused for the interlock, gone for the operator's close). A file the run needs at its
// start, found cut short, stops the start before RF is ever on and keeps its bytes.
#include "tests/runbenches/runbench.h"

#include "testbench/fixture/smallfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <optional>
#include <ostream>
#include <string>

namespace tarvo::faultmatrix {
namespace {

using runbenches::App;
using runbenches::appName;
using runbenches::RunBench;
using runbenches::RunKind;

enum class Fault {
    GeneratorSilent,
    GeneratorRefuses,  // "SERR" to every frequency and level
    MeterKilled,
    MeterSilent,
    MeterGarbage,
    Interlock,
    DiskFull,        // the folder the run writes its file to is full
    FolderReadOnly,  // ... or read-only
    TruncatedFile,   // the file the start reads, cut in half (a test's table, a calibration's old table)
    OperatorCloses,  // the window closed mid-run
};

enum class End { Idle, Paused, Closed };

struct Cell {
    App app;
    RunKind kind;
    Fault fault;
    const char* told;  // a part of the one message the operator gets; empty: no message of a failure
    End end = End::Idle;
};

constexpr const char* kCommError = "comunication error";
constexpr const char* kNotSaved = "could not be written and was not saved";
constexpr const char* kTableCut = "TABLE cannot be loaded";
constexpr const char* kOverwrite = "allready exists";  // the calibration's question, answered no

// clang-format off
const Cell kCells[] = {
    // ---- radiated ------------------------------------------------------------------------------------
    {App::Radiated, RunKind::Test, Fault::GeneratorSilent, kCommError},
    {App::Radiated, RunKind::Test, Fault::GeneratorRefuses, kCommError},
    {App::Radiated, RunKind::Test, Fault::MeterKilled, kCommError},
    {App::Radiated, RunKind::Test, Fault::MeterSilent, kCommError},
    {App::Radiated, RunKind::Test, Fault::MeterGarbage, "Level out of RANGE"},
    {App::Radiated, RunKind::Test, Fault::Interlock, "Interlock", End::Paused},
    {App::Radiated, RunKind::Test, Fault::DiskFull, kNotSaved},
    {App::Radiated, RunKind::Test, Fault::FolderReadOnly, kNotSaved},
    {App::Radiated, RunKind::Test, Fault::TruncatedFile, kTableCut},
    {App::Radiated, RunKind::Test, Fault::OperatorCloses, "", End::Closed},
    {App::Radiated, RunKind::Calibration, Fault::GeneratorSilent, kCommError},
    {App::Radiated, RunKind::Calibration, Fault::GeneratorRefuses, kCommError},
    {App::Radiated, RunKind::Calibration, Fault::MeterKilled, kCommError},
    {App::Radiated, RunKind::Calibration, Fault::MeterSilent, kCommError},
    {App::Radiated, RunKind::Calibration, Fault::MeterGarbage, "Level out of RANGE"},
    {App::Radiated, RunKind::Calibration, Fault::Interlock, "Interlock", End::Paused},
    {App::Radiated, RunKind::Calibration, Fault::DiskFull, kNotSaved},
    {App::Radiated, RunKind::Calibration, Fault::FolderReadOnly, kNotSaved},
    {App::Radiated, RunKind::Calibration, Fault::TruncatedFile, kOverwrite},
    {App::Radiated, RunKind::Calibration, Fault::OperatorCloses, "", End::Closed},
    // ---- conducted -----------------------------------------------------------------------------------
    {App::Conducted, RunKind::Test, Fault::GeneratorSilent, kCommError},
    {App::Conducted, RunKind::Test, Fault::GeneratorRefuses, kCommError},
    {App::Conducted, RunKind::Test, Fault::MeterKilled, kCommError},
    {App::Conducted, RunKind::Test, Fault::MeterSilent, kCommError},
    {App::Conducted, RunKind::Test, Fault::MeterGarbage, "\"BENCH CDN METER\" gave a reading the test cannot take", End::Paused},
    {App::Conducted, RunKind::Test, Fault::Interlock, "Interlock", End::Paused},
    {App::Conducted, RunKind::Test, Fault::DiskFull, kNotSaved},
    {App::Conducted, RunKind::Test, Fault::FolderReadOnly, kNotSaved},
    {App::Conducted, RunKind::Test, Fault::TruncatedFile, kTableCut},
    {App::Conducted, RunKind::Test, Fault::OperatorCloses, "", End::Closed},
    {App::Conducted, RunKind::Calibration, Fault::GeneratorSilent, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::GeneratorRefuses, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::MeterKilled, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::MeterSilent, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::MeterGarbage, "Level out of RANGE"},
    {App::Conducted, RunKind::Calibration, Fault::Interlock, "Interlock", End::Paused},
    {App::Conducted, RunKind::Calibration, Fault::DiskFull, "cannot be written"},
    {App::Conducted, RunKind::Calibration, Fault::FolderReadOnly, "cannot be written"},
    {App::Conducted, RunKind::Calibration, Fault::TruncatedFile, kOverwrite},
    {App::Conducted, RunKind::Calibration, Fault::OperatorCloses, "", End::Closed},
    // ---- automotive ----------------------------------------------------------------------------------
    {App::Automotive, RunKind::Test, Fault::GeneratorSilent, kCommError},
    {App::Automotive, RunKind::Test, Fault::GeneratorRefuses, kCommError},
    {App::Automotive, RunKind::Test, Fault::MeterKilled, kCommError},
    {App::Automotive, RunKind::Test, Fault::MeterSilent, kCommError},
    {App::Automotive, RunKind::Test, Fault::MeterGarbage, "\"BENCH DUAL METER\" gave a reading the test cannot take", End::Paused},
    {App::Automotive, RunKind::Test, Fault::Interlock, "Interlock", End::Paused},
    {App::Automotive, RunKind::Test, Fault::DiskFull, kNotSaved},
    {App::Automotive, RunKind::Test, Fault::FolderReadOnly, kNotSaved},
    {App::Automotive, RunKind::Test, Fault::TruncatedFile, kTableCut},
    {App::Automotive, RunKind::Test, Fault::OperatorCloses, "", End::Closed},
    {App::Automotive, RunKind::Calibration, Fault::GeneratorSilent, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::GeneratorRefuses, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::MeterKilled, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::MeterSilent, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::MeterGarbage, "Power limit reached"},
    {App::Automotive, RunKind::Calibration, Fault::Interlock, "Interlock", End::Paused},
    {App::Automotive, RunKind::Calibration, Fault::DiskFull, kNotSaved},
    {App::Automotive, RunKind::Calibration, Fault::FolderReadOnly, kNotSaved},
    {App::Automotive, RunKind::Calibration, Fault::TruncatedFile, kOverwrite},
    {App::Automotive, RunKind::Calibration, Fault::OperatorCloses, "", End::Closed},
};
// clang-format on

const char* faultName(Fault f) {
    static const char* names[] = {"GeneratorSilent", "GeneratorRefuses", "MeterKilled",    "MeterSilent",   "MeterGarbage",
                                  "Interlock",       "DiskFull",         "FolderReadOnly", "TruncatedFile", "OperatorCloses"};
    return names[int(f)];
}
std::string cellName(const Cell& c) {
    return std::string(appName(c.app)) + (c.kind == RunKind::Test ? "Test" : "Calibration") + faultName(c.fault);
}
void PrintTo(const Cell& c, std::ostream* os) { *os << cellName(c); }

bool isFileFault(Fault f) { return f == Fault::DiskFull || f == Fault::FolderReadOnly; }

// The folder a run writes its file to: a test its report, a calibration its table.
QString writtenFolder(RunKind kind) {
    return kind == RunKind::Test ? QStringLiteral("Reports") : QStringLiteral("Calibrations");
}

using testbench::folderBytes;

class FaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    void SetUp() override {
        bench_ = runbenches::makeBench(GetParam().app);
        bench_->setUp();
    }
    void TearDown() override {
        small_.reset();
        if (bench_) bench_->tearDown();
    }

    // Throws the row's fault at the running bench.
    void inject(const Cell& c) {
        testbench::TestBench& b = bench_->testBench();
        const QString meter = bench_->meterProgram(c.kind);
        switch (c.fault) {
            case Fault::GeneratorSilent: ASSERT_TRUE(b.set(QStringLiteral("generator.silent"), QStringLiteral("yes"))); break;
            case Fault::GeneratorRefuses:
                ASSERT_TRUE(b.set(QStringLiteral("generator.refuse"), QStringLiteral("CFR,CLV")));
                break;
            case Fault::MeterKilled: ASSERT_TRUE(b.set(meter + QStringLiteral(".die-after"), QStringLiteral("1"))); break;
            case Fault::MeterSilent: ASSERT_TRUE(b.set(meter + QStringLiteral(".silent-after"), QStringLiteral("1"))); break;
            case Fault::MeterGarbage: ASSERT_TRUE(b.set(meter + QStringLiteral(".form"), QStringLiteral("garbage"))); break;
            case Fault::Interlock: {
                int steps = 0;
                for (const QString& cmd : b.simulatorCommands())
                    if (cmd.startsWith(QLatin1String("#SCFR "))) ++steps;
                ASSERT_TRUE(b.set(QStringLiteral("generator.interlock-at-step"), QString::number(steps + 2)));
                break;
            }
            default: break;
        }
    }

    // Cuts a file to its first half, as a copy broken off or a full disk leaves it.
    static void cutInHalf(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    // The message box holding `told` shows the file's name, in its text or its title.
    bool namesFile(const char* told, const QString& name) {
        for (const ScriptedDialogs::Record& r : bench_->boxes().recordsOf(QStringLiteral("MsgBox")))
            if (r.text.contains(QLatin1String(told)))
                return (r.text + ' ' + r.title).contains(name, Qt::CaseInsensitive);
        return false;
    }

    std::unique_ptr<RunBench> bench_;
    std::unique_ptr<testbench::SmallFolder> small_;
};

TEST_P(FaultMatrix, RfOffOneMessageNothingLostWindowUsable) {
    const Cell& c = GetParam();
    testbench::TestBench& b = bench_->testBench();
    const QStringList kept{QStringLiteral("Calibrations"), QStringLiteral("Reports")};
    QMap<QString, QMap<QString, QByteArray>> before;
    const QString faultFolder = b.path(writtenFolder(c.kind));
    if (isFileFault(c.fault)) {
        QString whyNot;
        small_ = testbench::SmallFolder::over(faultFolder,
                                              c.fault == Fault::DiskFull ? testbench::SmallFolder::Kind::Full
                                                                         : testbench::SmallFolder::Kind::ReadOnly,
                                              &whyNot);
        if (!small_) GTEST_SKIP() << whyNot.toStdString();
    }
    const QString cutFile = c.fault == Fault::TruncatedFile ? bench_->useStartFile(c.kind) : QString();
    ASSERT_TRUE(bench_->open(c.kind)) << bench_->messages().join(" | ").toStdString();
    if (!cutFile.isEmpty()) cutInHalf(b.path(cutFile));
    for (const QString& folder : kept) before.insert(folder, folderBytes(b.path(folder)));
    if (c.fault == Fault::TruncatedFile) {
        // the calibration's question whether to overwrite the table, answered by its "no" button
        bench_->boxes().whenText(QLatin1String(kOverwrite)).answer(c.app == App::Automotive ? vbNo : vbCancel);
        EXPECT_FALSE(bench_->begin(c.kind)) << "the run started: " << bench_->messages().join(" | ").toStdString();
    } else {
        ASSERT_TRUE(bench_->begin(c.kind)) << bench_->messages().join(" | ").toStdString();
    }
    if (!isFileFault(c.fault) && c.fault != Fault::TruncatedFile) {
        ASSERT_TRUE(bench_->runToPoint(3));
        ASSERT_FALSE(bench_->idle()) << bench_->messages().join(" | ").toStdString();
        inject(c);
    }
    if (c.end == End::Closed) {
        ASSERT_TRUE(bench_->closeWindow()) << "the window stays open";
    } else {
        ASSERT_TRUE(bench_->runToRest()) << "no rest within the bound: " << bench_->messages().join(" | ").toStdString();
    }

    // RF off reached the generator (a silent generator takes no command: the message tells it)
    if (c.fault != Fault::GeneratorSilent) {
        const auto state = b.generatorState();
        ASSERT_TRUE(state.has_value());
        EXPECT_FALSE(state->rfOn) << "RF is on at the generator";
    }
    // one message, naming what failed
    const QStringList messages = bench_->messages();
    const QString all = messages.join(QStringLiteral(" | "));
    if (QString::fromLatin1(c.told).isEmpty()) {
        EXPECT_EQ(messages.filter(QLatin1String(kCommError)).size(), 0) << all.toStdString();
    } else {
        const QStringList told = messages.filter(QString::fromLatin1(c.told));
        EXPECT_EQ(told.size(), 1) << all.toStdString();
        if (isFileFault(c.fault) && told.size() == 1) {
            EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(faultFolder) + QDir::separator()))
                << "the file is not named by its path: " << told.first().toStdString();
        }
        if (c.fault == Fault::TruncatedFile && told.size() == 1) {
            const QString name = QFileInfo(cutFile).completeBaseName();
            EXPECT_TRUE(namesFile(c.told, name)) << "the message does not name " << name.toStdString();
        }
    }
    if (c.fault == Fault::TruncatedFile) {
        EXPECT_TRUE(bench_->rfNeverOn()) << "RF was switched on";
    }
    // every file there before is intact; a folder that could not be written, or a start that was
    // refused, leaves nothing new
    for (const QString& folder : kept) {
        const QMap<QString, QByteArray> now = folderBytes(b.path(folder));
        for (auto it = before[folder].cbegin(); it != before[folder].cend(); ++it)
            EXPECT_EQ(now.value(it.key()), it.value()) << (folder + '/' + it.key()).toStdString() << " changed";
        if ((isFileFault(c.fault) && b.path(folder) == faultFolder) || c.fault == Fault::TruncatedFile) {
            EXPECT_EQ(now.keys(), before[folder].keys()) << "a new or partial file is left in " << folder.toStdString();
        }
    }
    // the run at rest, the window usable
    switch (c.end) {
        case End::Idle: EXPECT_TRUE(bench_->usable()) << all.toStdString(); break;
        case End::Paused: EXPECT_TRUE(bench_->paused()) << all.toStdString(); break;
        case End::Closed: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(kCells), [](const ::testing::TestParamInfo<Cell>& i) {
    return cellName(i.param);
});

}  // namespace
}  // namespace tarvo::faultmatrix
