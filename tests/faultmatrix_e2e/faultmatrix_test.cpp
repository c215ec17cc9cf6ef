// The fault matrix: every fault a bench can throw, in the three applications and both run kinds. Each
// row runs end to end (the real window, the real TarvoQ51 on the generator simulator, the bench's meter
// programs) and holds the program to what it promises after any fault, each box recorded as it opens:
// - RF off: RF and modulation off at the generator while every box after the fault is open (a run
//   paused for the continue may keep its modulation set); a generator that has stopped answering was
//   at least sent RF off before the box;
// - one box: exactly one box after the fault holds the row's text; any other box fails the row unless
//   the row names it (the run's own questions and its end);
// - the box names what failed: a file by its path, an instrument by its name (and its reply);
// - nothing lost: every file there before intact byte for byte (an old file of the same name in the
//   disk rows), no partial file left, Temp as it stood at the fault (the radiated resume vector), and a
//   calibration closed mid-run keeps what it measured;
// - the run at rest within a bound and the window usable again; a paused row continues once the fault is
//   gone and ends cleanly (a calibration with its table whole).
// A file the run needs at its start, found cut short, stops the start before RF is ever on. The program
// killed mid-run (the last table) leaves no driver running and RF off.
// The rows of the EUT watched (a test's faults only: a calibration watches no EUT): its multimeter lost, its
// check program hung, the EUT latched up in a threshold search (the floor's box answered Abort, or Ignore
// once the operator has reset it), the EUT failing before any disturbance. The box names the channel and
// what it said, and the results so far are in the results file, each row with the EUT's verdict.
#include "model/eutmonitoring.h"
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/clock.h"
#include "runcore/eutwatch.h"
#include "shell/infodialog.h"
#include "shell/pdfreport.h"
#include "shell/progresswindow.h"
#include "shell/tests/pdfreadback.h"
#include "tests/eut_e2e/fakeeut.h"
#include "tests/levellings_e2e/levellingbench.h"
#include "tests/runbenches/runbench.h"
#include "tests/support/eutchannels.h"
#include "tests/support/fieldatboxes.h"
#include "tests/support/killbeforerename.h"
#include "tests/support/reporttimes.h"
#include "tests/support/wholerunbench.h"

#include "testbench/benchmodel/benchfile.h"
#include "testbench/benchmodel/generatorstate.h"
#include "testbench/fixture/smallfolder.h"
#include "testbench/fixture/testbench.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace tarvo::faultmatrix {
namespace {

using runbenches::App;
using runbenches::appName;
using runbenches::RunBench;
using runbenches::RunKind;
using testsupport::FieldAtBoxes;
using testsupport::ReportTimes;
using testsupport::timesIn;

// ---- promises the tree does not keep yet ---------------------------------------------------------------
// While one of these is false, a row that finds that promise broken is skipped ("needs: ...") after all
// its other checks instead of failing; switch it on when the work lands.
// The communication-error box adds a line naming the driver or meter and the instrument's last reply.
constexpr bool kBoxNamesInstrumentAndReply = true;
// A settings or instrument file of Var that cannot be written at the exit is told once, by its path.
constexpr bool kVarFailureNamedByPath = true;
// The communication-error routine switches modulation off with RF before its box, as every end of a run.
constexpr bool kModulationOffBeforeTheErrorBox = true;
// The exit ends the run (RF off) before it writes the window's files and tells a failure.
constexpr bool kExitEndsTheRunBeforeItsFiles = true;
// The generator driver waits out a slow answer rather than sending the command again.
constexpr bool kSlowGeneratorSentEachCommandOnce = true;

enum class Fault {
    GeneratorSilent,
    GeneratorRefuses,  // "SERR" to every frequency and level
    MeterKilled,
    MeterSilent,
    MeterGarbage,
    Interlock,
    DiskFull,                       // the folder the run writes its file to is full at its start
    FolderReadOnly,                 // ... or read-only: the run does not start
    FolderFullMidRun,               // the folder a calibration writes its table to fills up while it runs
    TruncatedFile,                  // the file the start reads, cut in half (a test's table, a calibration's old table)
    OperatorCloses,                 // the window closed mid-run
    SlowGenerator,                  // every answer 600 ms late (the driver waits 500 ms a try), for two points
    VarReadOnly,                    // Var read-only, then the window closed mid-run
    ReportsFullAndGeneratorSilent,  // two at once mid-run: a test's report folder full, the generator silent
    InterlockAtLastPoint,           // the interlock opens at a calibration's last point, before its table
    // the EUT watched by one channel, "Supply" (V, GO within 11..13 V):
    EutInstrumentLost,  // the multimeter on its supply lost mid-run (the instrument's process gone)
    EutCommandHung,     // its check program hangs past the channel's time limit mid-run
    EutLatchedAbort,    // it latches up mid-run: a threshold search still failing at its floor, answered Abort
    EutLatchedSkip,     // ... answered Ignore (skip the frequency) once the operator has reset the EUT
    EutFailingAtStart,  // its supply out of its window before any disturbance
    // a symbolic link laid before START where the test would write a file of the title the test information
    // names, to a place outside the program folder:
    LinkAtResults,        // at its results, to a file of the lab's
    LinkAtFacts,          // at its facts, dangling (to a file not there yet)
    ReportsLinkedMidRun,  // a calibration's report folder swapped for a link to a folder outside, mid-run
    // a symbolic link laid before START at the History folder beside the calibration's table (where the
    // table it replaces is kept and the calibration recorded), to a folder outside the program folder
    LinkAtHistory,
    CalibrationsLinkedMidRun,  // a calibration's table folder swapped for a link to a folder outside, mid-run
};

enum class End { Idle, Paused, Closed };

struct Cell {
    App app;
    RunKind kind;
    Fault fault;
    const char* told;  // a part of the one box of the fault; empty: no box of a failure
    End end = End::Idle;
    std::array<const char*, 4> also{};  // the other boxes the row expects, each a "|"-list of text parts
};

constexpr const char* kCommError = "comunication error";
constexpr const char* kNotSaved = "could not be written and was not saved";
// A run whose files cannot be written from its start does not start.
constexpr const char* kDoesNotStart = "does not start: ";
constexpr const char* kTableCut = "TABLE cannot be loaded";
// A calibration whose table could not be made says so, in its box and in its report.
constexpr const char* kTableNotMade = "was not made";
constexpr const char* kInterlock = "Interlock";
constexpr const char* kGarbage = "#?*@!";  // what the bench's meters answer in their garbage form
// A reading the run cannot take: a test pauses on it, a calibration stops.
constexpr const char* kTestCannotTake = "gave a reading the test cannot take";
constexpr const char* kCalibrationCannotTake = "gave a reading the calibration cannot take";
// The run's own boxes, and the operator's questions.
constexpr const char* kOverwrite = "allready exists";  // the calibration's question about its old table
constexpr const char* kOldReport = "Would you like to cancel the old file?";  // a test's, about its old report
constexpr const char* kTableAnyway = "Make a table anyway?";  // answered Cancel: the resume vector is kept
constexpr const char* kExitQuestions = "want to EXIT|exit to the Fendra|Would you like to exit";
constexpr const char* kTableQuestions = "Selected Calibration Table is|Table settings are|would you like to change it?";
constexpr const char* kSaveSweep = "Would you like to save this sweep?";  // answered No
constexpr const char* kTestFinished = "Test Finished";
constexpr const char* kCalibrationFinished = "Calibration Finished";
constexpr const char* kPositions = "Be aware set limit will be multiplied|Move to position";  // radiated calibration
// The EUT watch's boxes: a channel failed (a bench fault), the EUT still failing at a search's floor, the
// EUT failing before RF first goes on.
constexpr const char* kEutChannelFailed = "The EUT monitor";
constexpr const char* kEutAtFloor = "The EUT still fails at";
constexpr const char* kEutBeforeRf = "The EUT does not work before any disturbance";

// clang-format off
const Cell kCells[] = {
    // ---- radiated ------------------------------------------------------------------------------------
    {App::Radiated, RunKind::Test, Fault::GeneratorSilent, kCommError, End::Idle, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::GeneratorRefuses, kCommError, End::Idle, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::MeterKilled, kCommError, End::Idle, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::MeterSilent, kCommError, End::Idle, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::MeterGarbage, kTestCannotTake, End::Paused, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::Interlock, kInterlock, End::Paused, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::DiskFull, kDoesNotStart},
    {App::Radiated, RunKind::Test, Fault::FolderReadOnly, kDoesNotStart},
    {App::Radiated, RunKind::Test, Fault::TruncatedFile, kTableCut, End::Idle, {kTableQuestions}},
    {App::Radiated, RunKind::Test, Fault::OperatorCloses, "", End::Closed, {kExitQuestions, kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::SlowGenerator, "", End::Idle, {kTestFinished, kCommError}},
    {App::Radiated, RunKind::Test, Fault::VarReadOnly, kNotSaved, End::Closed, {kExitQuestions, kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::ReportsFullAndGeneratorSilent, kCommError, End::Idle, {kTestFinished, kNotSaved}},
    {App::Radiated, RunKind::Test, Fault::EutInstrumentLost, kEutChannelFailed, End::Idle, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::EutCommandHung, kEutChannelFailed, End::Idle, {kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::GeneratorSilent, kCommError, End::Idle, {kTableAnyway, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::GeneratorRefuses, kCommError, End::Idle, {kTableAnyway, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::MeterKilled, kCommError, End::Idle, {kTableAnyway, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::MeterSilent, kCommError, End::Idle, {kTableAnyway, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::MeterGarbage, kCalibrationCannotTake, End::Idle, {kTableAnyway, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::Interlock, kInterlock, End::Paused, {kPositions, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::DiskFull, kDoesNotStart},
    {App::Radiated, RunKind::Calibration, Fault::FolderReadOnly, kDoesNotStart},
    {App::Radiated, RunKind::Calibration, Fault::FolderFullMidRun, kTableNotMade, End::Idle, {kOverwrite, kPositions, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::TruncatedFile, kOverwrite},
    {App::Radiated, RunKind::Calibration, Fault::OperatorCloses, "", End::Closed, {kExitQuestions, kTestFinished}},
    {App::Radiated, RunKind::Calibration, Fault::InterlockAtLastPoint, kInterlock, End::Paused, {kTestFinished}},
    // ---- conducted -----------------------------------------------------------------------------------
    {App::Conducted, RunKind::Test, Fault::GeneratorSilent, kCommError},
    {App::Conducted, RunKind::Test, Fault::GeneratorRefuses, kCommError},
    {App::Conducted, RunKind::Test, Fault::MeterKilled, kCommError},
    {App::Conducted, RunKind::Test, Fault::MeterSilent, kCommError},
    {App::Conducted, RunKind::Test, Fault::MeterGarbage, kTestCannotTake, End::Paused, {kSaveSweep, kTestFinished}},
    {App::Conducted, RunKind::Test, Fault::Interlock, kInterlock, End::Paused, {kSaveSweep, kTestFinished}},
    {App::Conducted, RunKind::Test, Fault::DiskFull, kDoesNotStart},
    {App::Conducted, RunKind::Test, Fault::FolderReadOnly, kDoesNotStart},
    {App::Conducted, RunKind::Test, Fault::TruncatedFile, kTableCut, End::Idle, {kTableQuestions}},
    {App::Conducted, RunKind::Test, Fault::OperatorCloses, "", End::Closed, {kExitQuestions}},
    {App::Conducted, RunKind::Test, Fault::SlowGenerator, "", End::Idle, {kSaveSweep, kTestFinished, kCommError}},
    {App::Conducted, RunKind::Test, Fault::VarReadOnly, kNotSaved, End::Closed, {kExitQuestions}},
    {App::Conducted, RunKind::Test, Fault::ReportsFullAndGeneratorSilent, kCommError, End::Idle, {kNotSaved}},
    {App::Conducted, RunKind::Test, Fault::EutInstrumentLost, kEutChannelFailed},
    {App::Conducted, RunKind::Test, Fault::EutCommandHung, kEutChannelFailed},
    {App::Conducted, RunKind::Test, Fault::EutFailingAtStart, kEutBeforeRf, End::Idle, {kTableQuestions}},
    {App::Conducted, RunKind::Calibration, Fault::GeneratorSilent, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::GeneratorRefuses, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::MeterKilled, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::MeterSilent, kCommError},
    {App::Conducted, RunKind::Calibration, Fault::MeterGarbage, kCalibrationCannotTake},
    {App::Conducted, RunKind::Calibration, Fault::Interlock, kInterlock, End::Paused, {kCalibrationFinished}},
    {App::Conducted, RunKind::Calibration, Fault::DiskFull, kDoesNotStart},
    {App::Conducted, RunKind::Calibration, Fault::FolderReadOnly, kDoesNotStart},
    {App::Conducted, RunKind::Calibration, Fault::FolderFullMidRun, kTableNotMade, End::Idle, {kOverwrite, kCalibrationFinished}},
    {App::Conducted, RunKind::Calibration, Fault::TruncatedFile, kOverwrite},
    {App::Conducted, RunKind::Calibration, Fault::OperatorCloses, "", End::Closed, {kExitQuestions}},
    {App::Conducted, RunKind::Calibration, Fault::InterlockAtLastPoint, kInterlock, End::Paused, {kCalibrationFinished}},
    // ---- automotive ----------------------------------------------------------------------------------
    {App::Automotive, RunKind::Test, Fault::GeneratorSilent, kCommError},
    {App::Automotive, RunKind::Test, Fault::GeneratorRefuses, kCommError},
    {App::Automotive, RunKind::Test, Fault::MeterKilled, kCommError},
    {App::Automotive, RunKind::Test, Fault::MeterSilent, kCommError},
    {App::Automotive, RunKind::Test, Fault::MeterGarbage, kTestCannotTake, End::Paused, {kSaveSweep, kTestFinished}},
    {App::Automotive, RunKind::Test, Fault::Interlock, kInterlock, End::Paused, {kSaveSweep, kTestFinished}},
    {App::Automotive, RunKind::Test, Fault::DiskFull, kDoesNotStart},
    {App::Automotive, RunKind::Test, Fault::FolderReadOnly, kDoesNotStart},
    {App::Automotive, RunKind::Test, Fault::TruncatedFile, kTableCut, End::Idle, {kTableQuestions}},
    {App::Automotive, RunKind::Test, Fault::OperatorCloses, "", End::Closed, {kExitQuestions}},
    {App::Automotive, RunKind::Test, Fault::SlowGenerator, "", End::Idle, {kSaveSweep, kTestFinished, kCommError}},
    {App::Automotive, RunKind::Test, Fault::VarReadOnly, kNotSaved, End::Closed, {kExitQuestions}},
    {App::Automotive, RunKind::Test, Fault::ReportsFullAndGeneratorSilent, kCommError, End::Idle, {kNotSaved}},
    {App::Automotive, RunKind::Test, Fault::EutInstrumentLost, kEutChannelFailed},
    {App::Automotive, RunKind::Test, Fault::EutCommandHung, kEutChannelFailed},
    {App::Automotive, RunKind::Test, Fault::EutFailingAtStart, kEutBeforeRf, End::Idle, {kTableQuestions}},
    {App::Automotive, RunKind::Calibration, Fault::GeneratorSilent, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::GeneratorRefuses, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::MeterKilled, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::MeterSilent, kCommError},
    {App::Automotive, RunKind::Calibration, Fault::MeterGarbage, kCalibrationCannotTake},
    {App::Automotive, RunKind::Calibration, Fault::Interlock, kInterlock, End::Paused, {kSaveSweep, kCalibrationFinished}},
    {App::Automotive, RunKind::Calibration, Fault::DiskFull, kDoesNotStart},
    {App::Automotive, RunKind::Calibration, Fault::FolderReadOnly, kDoesNotStart},
    {App::Automotive, RunKind::Calibration, Fault::FolderFullMidRun, kTableNotMade, End::Idle, {kOverwrite, kSaveSweep, kCalibrationFinished}},
    {App::Automotive, RunKind::Calibration, Fault::TruncatedFile, kOverwrite},
    {App::Automotive, RunKind::Calibration, Fault::OperatorCloses, "", End::Closed, {kExitQuestions}},
    {App::Automotive, RunKind::Calibration, Fault::InterlockAtLastPoint, kInterlock, End::Paused, {kSaveSweep, kCalibrationFinished}},
    // the EUT watched: latched up at a threshold search's floor, answered Abort or Ignore (skip)
    {App::Radiated, RunKind::Test, Fault::EutFailingAtStart, kEutBeforeRf},
    {App::Radiated, RunKind::Test, Fault::EutLatchedAbort, kEutAtFloor, End::Idle, {kTestFinished}},
    {App::Radiated, RunKind::Test, Fault::EutLatchedSkip, kEutAtFloor, End::Idle, {kTestFinished}},
    {App::Conducted, RunKind::Test, Fault::EutLatchedAbort, kEutAtFloor, End::Idle, {kSaveSweep, kTestFinished}},
    {App::Conducted, RunKind::Test, Fault::EutLatchedSkip, kEutAtFloor, End::Idle, {kSaveSweep, kTestFinished}},
    {App::Automotive, RunKind::Test, Fault::EutLatchedAbort, kEutAtFloor, End::Idle, {kSaveSweep, kTestFinished}},
    {App::Automotive, RunKind::Test, Fault::EutLatchedSkip, kEutAtFloor, End::Idle, {kSaveSweep, kTestFinished}},
    // a link where the test would write its results or its facts: the test does not start
    {App::Radiated, RunKind::Test, Fault::LinkAtResults, kDoesNotStart, End::Idle, {kTableQuestions}},
    {App::Radiated, RunKind::Test, Fault::LinkAtFacts, kDoesNotStart, End::Idle, {kTableQuestions}},
    {App::Conducted, RunKind::Test, Fault::LinkAtResults, kDoesNotStart, End::Idle, {kTableQuestions}},
    {App::Conducted, RunKind::Test, Fault::LinkAtFacts, kDoesNotStart, End::Idle, {kTableQuestions}},
    {App::Automotive, RunKind::Test, Fault::LinkAtResults, kDoesNotStart, End::Idle, {kTableQuestions}},
    {App::Automotive, RunKind::Test, Fault::LinkAtFacts, kDoesNotStart, End::Idle, {kTableQuestions}},
    // a calibration's report folder swapped for a link mid-run: its report is not written there (the radiated
    // table, made after its report, not made either)
    {App::Radiated, RunKind::Calibration, Fault::ReportsLinkedMidRun, kTableNotMade, End::Idle, {kPositions, kTestFinished}},
    {App::Conducted, RunKind::Calibration, Fault::ReportsLinkedMidRun, "cannot be written", End::Idle, {kCalibrationFinished}},
    {App::Automotive, RunKind::Calibration, Fault::ReportsLinkedMidRun, kNotSaved, End::Idle, {kSaveSweep, kCalibrationFinished}},
    // a link at the History folder the calibration keeps its tables and its record in: it does not start
    {App::Radiated, RunKind::Calibration, Fault::LinkAtHistory, kDoesNotStart},
    {App::Conducted, RunKind::Calibration, Fault::LinkAtHistory, kDoesNotStart},
    {App::Automotive, RunKind::Calibration, Fault::LinkAtHistory, kDoesNotStart},
    // a calibration's table folder swapped for a link mid-run: the table is not made, and that is said
    {App::Radiated, RunKind::Calibration, Fault::CalibrationsLinkedMidRun, kTableNotMade, End::Idle, {kPositions, kTestFinished}},
    {App::Conducted, RunKind::Calibration, Fault::CalibrationsLinkedMidRun, kTableNotMade, End::Idle, {kCalibrationFinished}},
    {App::Automotive, RunKind::Calibration, Fault::CalibrationsLinkedMidRun, kTableNotMade, End::Idle, {kSaveSweep, kCalibrationFinished}},
};
// clang-format on


const char* faultName(Fault f) {
    static const char* names[] = {"GeneratorSilent",
                                  "GeneratorRefuses",
                                  "MeterKilled",
                                  "MeterSilent",
                                  "MeterGarbage",
                                  "Interlock",
                                  "DiskFull",
                                  "FolderReadOnly",
                                  "FolderFullMidRun",
                                  "TruncatedFile",
                                  "OperatorCloses",
                                  "SlowGenerator",
                                  "VarReadOnly",
                                  "ReportsFullAndGeneratorSilent",
                                  "InterlockAtLastPoint",
                                  "EutInstrumentLost",
                                  "EutCommandHung",
                                  "EutLatchedAbort",
                                  "EutLatchedSkip",
                                  "EutFailingAtStart",
                                  "LinkAtResults",
                                  "LinkAtFacts",
                                  "ReportsLinkedMidRun",
                                  "LinkAtHistory",
                                  "CalibrationsLinkedMidRun"};
    return names[int(f)];
}
std::string cellName(const Cell& c) {
    return std::string(appName(c.app)) + (c.kind == RunKind::Test ? "Test" : "Calibration") + faultName(c.fault);
}
void PrintTo(const Cell& c, std::ostream* os) { *os << cellName(c); }

// The folder the run finds full or read-only from its start.
std::optional<testbench::SmallFolder::Kind> smallFolderFromTheStart(Fault f) {
    switch (f) {
        case Fault::DiskFull: return testbench::SmallFolder::Kind::Full;
        case Fault::FolderReadOnly: return testbench::SmallFolder::Kind::ReadOnly;
        default: return std::nullopt;
    }
}
bool isDiskFault(Fault f) { return f == Fault::DiskFull || f == Fault::FolderReadOnly; }
bool laysALink(Fault f) { return f == Fault::LinkAtResults || f == Fault::LinkAtFacts || f == Fault::LinkAtHistory; }
// A folder of the run swapped for a link mid-run: the folder it names.
std::optional<QString> folderLinkedMidRun(Fault f) {
    if (f == Fault::ReportsLinkedMidRun) return QStringLiteral("Reports");
    if (f == Fault::CalibrationsLinkedMidRun) return QStringLiteral("Calibrations");
    return std::nullopt;
}
// A link to a place outside the program folder is met: laid before START, or swapped in mid-run.
bool meetsALink(Fault f) { return laysALink(f) || folderLinkedMidRun(f); }
// The folder a calibration writes its table to fails mid-run: the table is not made.
bool tableFolderFailsMidRun(Fault f) { return f == Fault::FolderFullMidRun || f == Fault::CalibrationsLinkedMidRun; }
// The folder the run writes its file to cannot take it, from the start or from the middle of the run: an
// old file of the same name is laid out (and overwritten at the question) and must be kept byte for byte.
bool fillsTheFolder(Fault f) { return isDiskFault(f) || f == Fault::FolderFullMidRun; }
// The fault comes in the middle of the run (the others are there from its start, or come at its end).
bool comesMidRun(Fault f) {
    return !isDiskFault(f) && !laysALink(f) && f != Fault::TruncatedFile && f != Fault::InterlockAtLastPoint &&
           f != Fault::EutFailingAtStart;
}
bool watchesTheEut(Fault f) { return f >= Fault::EutInstrumentLost && f <= Fault::EutFailingAtStart; }
bool eutLatches(Fault f) { return f == Fault::EutLatchedAbort || f == Fault::EutLatchedSkip; }
// The start stops before RF is ever on.
bool startRefused(Fault f) {
    return f == Fault::TruncatedFile || f == Fault::EutFailingAtStart || isDiskFault(f) || laysALink(f);
}
bool generatorSilent(Fault f) { return f == Fault::GeneratorSilent || f == Fault::ReportsFullAndGeneratorSilent; }
bool generatorFault(Fault f) { return generatorSilent(f) || f == Fault::GeneratorRefuses || f == Fault::SlowGenerator; }
bool closes(Fault f) { return f == Fault::OperatorCloses || f == Fault::VarReadOnly; }

// The folder a run writes its file to: a test its report, a calibration its table.
QString writtenFolder(RunKind kind) {
    return kind == RunKind::Test ? QStringLiteral("Reports") : QStringLiteral("Calibrations");
}

// Whether a text holds one of the parts of a "|"-list.
bool holdsOneOf(const QString& text, const char* parts) {
    for (const QString& p : QString::fromLatin1(parts).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (text.contains(p)) return true;
    return false;
}

// The run's data in Temp (the radiated resume vector ...) with their bytes: its regular files, without
// the simulated bench's own (the generator's line, log and state, the EUT's state) and the program's debugging log,
// which a run adds to as it goes.
QMap<QString, QByteArray> tempData(const QString& folder) {
    QMap<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        const QString name = f.fileName();
        if (name.startsWith(QLatin1String("generator.")) || name.startsWith(QLatin1String("gensim.")) ||
            name.startsWith(QLatin1String("eut.")) || name == QLatin1String("Log4Debug.txt"))
            continue;
        QFile in(f.absoluteFilePath());
        if (in.open(QIODevice::ReadOnly)) out.insert(name, in.readAll());
    }
    return out;
}

using testbench::folderBytes;

// What reaches the EUT in each application's bench (the bench file's word): the field, U0, the harness's
// current.
QString eutQuantity(App app) {
    return QLatin1String(app == App::Radiated ? "field" : app == App::Conducted ? "voltage" : "current");
}
// A susceptibility curve of one value at every frequency (in the quantity's unit).
QString flatCurve(double value) { return QStringLiteral("1:%1, 10000:%1").arg(value); }
// ... and one that dips to `value` at `mhz` alone (its neighbours, 0.2 % off, far over anything).
QString dipAt(double mhz, double value) {
    return QStringLiteral("1:1e6, %1:1e6, %2:%3, %4:1e6, 10000:1e6")
        .arg(mhz * 0.998)
        .arg(mhz)
        .arg(value)
        .arg(mhz * 1.002);
}

// A folder swapped for a symbolic link to `outside`: the folder renamed aside ("<folder>.aside"), the link
// laid in its name.
::testing::AssertionResult swapForALink(const QString& folder, const QString& outside) {
    if (!QDir().rename(folder, folder + QStringLiteral(".aside")))
        return ::testing::AssertionFailure() << "cannot put " << folder.toStdString() << " aside";
    if (!QFile::link(outside, folder))
        return ::testing::AssertionFailure() << "no link laid at " << folder.toStdString();
    return ::testing::AssertionSuccess();
}
// ... and put back in the place of the link; nothing when no link is there.
void putBackForTheLink(const QString& folder) {
    if (!QFileInfo(folder).isSymLink()) return;
    QFile::remove(folder);
    QDir().rename(folder + QStringLiteral(".aside"), folder);
}

class FaultMatrix : public runbenches::WholeRunCases<Cell> {
protected:
    void letGo() override {
        small_.reset();
        var_.reset();
        putBackForTheLink(path(QStringLiteral("Reports")));
        putBackForTheLink(path(QStringLiteral("Calibrations")));
    }

    testbench::TestBench& testBench() { return bench_->testBench(); }
    QString path(const QString& relative) { return testBench().path(relative); }
    std::string shown() const {
        QStringList texts;
        if (watch_)
            for (const FieldAtBoxes::Box& b : watch_->boxes()) texts << b.text.simplified();
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    // Throws the row's fault at the running bench.
    void inject(const Cell& c) {
        testbench::TestBench& b = testBench();
        const QString meter = bench_->meterProgram(c.kind);
        switch (c.fault) {
            case Fault::GeneratorSilent:
                ASSERT_TRUE(b.set(QStringLiteral("generator.silent"), QStringLiteral("yes")));
                break;
            case Fault::FolderFullMidRun: {
                QString whyNot;
                small_ = testbench::SmallFolder::over(b.path(writtenFolder(c.kind)), testbench::SmallFolder::Kind::Full,
                                                      &whyNot);
                if (!small_) GTEST_SKIP() << whyNot.toStdString();
                break;
            }
            case Fault::ReportsFullAndGeneratorSilent: {
                QString whyNot;
                small_ = testbench::SmallFolder::over(path(QStringLiteral("Reports")),
                                                      testbench::SmallFolder::Kind::Full, &whyNot);
                if (!small_) GTEST_SKIP() << whyNot.toStdString();
                ASSERT_TRUE(b.set(QStringLiteral("generator.silent"), QStringLiteral("yes")));
                break;
            }
            case Fault::GeneratorRefuses:
                ASSERT_TRUE(b.set(QStringLiteral("generator.refuse"), QStringLiteral("CFR,CLV")));
                break;
            case Fault::MeterKilled:
                ASSERT_TRUE(b.set(meter + QStringLiteral(".die-after"), QStringLiteral("1")));
                break;
            case Fault::MeterSilent:
                ASSERT_TRUE(b.set(meter + QStringLiteral(".silent-after"), QStringLiteral("1")));
                break;
            case Fault::MeterGarbage:
                ASSERT_TRUE(b.set(meter + QStringLiteral(".form"), QStringLiteral("garbage")));
                break;
            case Fault::Interlock:
            case Fault::InterlockAtLastPoint: ASSERT_TRUE(openInterlockAtNextFrequency()); break;
            case Fault::SlowGenerator:
                ASSERT_TRUE(b.set(QStringLiteral("generator.reply-delay-ms"), QString::number(kSlowReplyMs)));
                break;
            case Fault::EutInstrumentLost: ASSERT_TRUE(testsupport::killMultimeter(b)); break;
            case Fault::EutCommandHung: {
                QFile hang(hangingCheck() + QStringLiteral(".hang"));
                ASSERT_TRUE(hang.open(QIODevice::WriteOnly));
                break;
            }
            case Fault::EutLatchedAbort:
            case Fault::EutLatchedSkip: {
                // 6 dB under what reaches it now: over its curve at the test level, under it at the floor
                const std::optional<testbench::EutReading> now = b.eut();
                ASSERT_TRUE(now && now->exposure) << "nothing reaches the EUT at the fault";
                ASSERT_TRUE(b.set(QStringLiteral("eut.latch-up"), QStringLiteral("yes")));
                ASSERT_TRUE(b.set(QStringLiteral("eut.susceptibility"), flatCurve(*now->exposure / 2)));
                break;
            }
            case Fault::ReportsLinkedMidRun:
            case Fault::CalibrationsLinkedMidRun:
                ASSERT_TRUE(swapForALink(path(*folderLinkedMidRun(c.fault)), outside_.path()));
                break;
            case Fault::VarReadOnly: {
                QString whyNot;
                var_ = testbench::SmallFolder::over(path(QStringLiteral("Var")), testbench::SmallFolder::Kind::ReadOnly,
                                                    &whyNot);
                if (!var_) GTEST_SKIP() << whyNot.toStdString();
                break;
            }
            default: break;
        }
    }
    // The row's fault taken away again (a paused row continues after it).
    void clear(const Cell& c) {
        testbench::TestBench& b = testBench();
        if (c.fault == Fault::Interlock || c.fault == Fault::InterlockAtLastPoint) {
            ASSERT_TRUE(b.set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("0")));
        }
        if (c.fault == Fault::MeterGarbage) {
            ASSERT_TRUE(b.set(bench_->meterProgram(c.kind) + QStringLiteral(".form"), QStringLiteral("normal")));
        }
        if (c.fault == Fault::SlowGenerator) {
            ASSERT_TRUE(b.set(QStringLiteral("generator.reply-delay-ms"), QStringLiteral("no")));
        }
        if (const std::optional<QString> folder = folderLinkedMidRun(c.fault)) putBackForTheLink(path(*folder));
    }
    // The EUT watched beside the settings file the window has open, by one channel "Supply" (V, GO within
    // 11..13 V): the multimeter on its supply, or the bench's check program (behind a wrapper that hangs
    // while told to, for the hung row); a NOGO searched for its threshold. The EUT is not susceptible until
    // the row's fault.
    void watchTheEut(const Cell& c) {
        testbench::TestBench& b = testBench();
        ASSERT_TRUE(b.set(QStringLiteral("eut.quantity"), eutQuantity(c.app)));
        ASSERT_TRUE(b.set(QStringLiteral("eut.susceptibility"), flatCurve(1e6)));
        ASSERT_TRUE(b.set(QStringLiteral("eut.recovery-ms"), QStringLiteral("0")));  // the run's clock is not real
        if (c.fault == Fault::EutFailingAtStart) {
            ASSERT_TRUE(b.set(QStringLiteral("eut.supply"), QStringLiteral("0.4")));
        }
        model::MonitorChannel supply;
        if (c.fault == Fault::EutInstrumentLost) {
            ASSERT_TRUE(testsupport::multimeterChannel(b, supply));
        } else {
            supply.name = QStringLiteral("Supply");
            supply.kind = model::ChannelKind::Command;
            supply.program = c.fault == Fault::EutCommandHung ? hangingCheck() : b.eutCheckProgram();
            supply.timeLimitMs = kCheckLimitMs;
            supply.criterion = model::Criterion::Window;
            supply.low = 11;
            supply.high = 13;
            supply.unit = QStringLiteral("V");
        }
        model::EutMonitoring m;
        m.channels = {supply};
        m.onNogo = model::OnNogo::ThresholdSearch;
        m.recoveryMs = 0;
        ASSERT_TRUE(model::writeEutMonitoring(model::eutMonitoringPath(settingsFileInUse(c.app)), m));
    }
    // The EUT's check program behind a lab's wrapper that hangs while "<wrapper>.hang" is there.
    QString hangingCheck() {
        const QString wrapper = path(QStringLiteral("Checks/eut-check"));
        if (!QFileInfo::exists(wrapper)) {
            QFile f(wrapper);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(
                "#!/bin/sh\n"
                "# The EUT's check; hung while \"$0.hang\" is there.\n"
                "if [ -e \"$0.hang\" ]; then exec sleep 60; fi\n"
                "exec \"${0%/*}/tarvo-eutcheck\" \"$@\"\n");
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        return wrapper;
    }
    // The interlock opens with the next frequency the generator is sent.
    bool openInterlockAtNextFrequency() {
        int steps = 0;
        for (const QString& cmd : testBench().simulatorCommands())
            if (cmd.startsWith(QLatin1String("#SCFR "))) ++steps;
        return testBench().set(QStringLiteral("generator.interlock-at-step"), QString::number(steps + 1));
    }

    // Where the row lays its link: beside the report the test information names, its results or its facts;
    // the History folder beside the calibration's table.
    QString linkLaid(const Cell& c) {
        if (c.fault == Fault::LinkAtHistory) return path(QStringLiteral("Calibrations/History"));
        return path(model::fileBesideReport(bench_->writtenFile(RunKind::Test),
                                            QLatin1String(c.fault == Fault::LinkAtResults ? "csv" : "facts")));
    }
    // The link to a place outside the program folder, a file of the lab's there (results) or none (facts),
    // the folder outside itself (History: a History there before is put aside).
    void layLink(const Cell& c) {
        ASSERT_TRUE(outside_.isValid());
        if (c.fault == Fault::LinkAtHistory) {
            const QString history = linkLaid(c);
            if (QFileInfo::exists(history)) {
                ASSERT_TRUE(QDir().rename(history, history + QStringLiteral(".aside")));
            }
            ASSERT_TRUE(QFile::link(outside_.path(), history));
            return;
        }
        QFile lab(outside_.filePath(QStringLiteral("lab.csv")));
        ASSERT_TRUE(lab.open(QIODevice::WriteOnly));
        lab.write(kLabsOwn);
        lab.close();
        const QString target = outside_.filePath(c.fault == Fault::LinkAtResults ? QStringLiteral("lab.csv")
                                                                                 : QStringLiteral("new.facts"));
        ASSERT_TRUE(QFile::link(target, linkLaid(c)));
    }
    // Outside the program folder, the lab's file as it was (a row that laid one) and nothing more.
    ::testing::AssertionResult nothingWrittenOutside(const Cell& c) const {
        const QStringList there =
            QDir(outside_.path())
                .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        const QStringList laid = laysALink(c.fault) && c.fault != Fault::LinkAtHistory
                                     ? QStringList{QStringLiteral("lab.csv")}
                                     : QStringList();
        if (there != laid)
            return ::testing::AssertionFailure() << "outside the program folder: " << there.join(' ').toStdString();
        if (laid.isEmpty()) return ::testing::AssertionSuccess();
        QFile lab(outside_.filePath(QStringLiteral("lab.csv")));
        if (!lab.open(QIODevice::ReadOnly) || lab.readAll() != kLabsOwn)
            return ::testing::AssertionFailure() << "the lab's file outside was written";
        return ::testing::AssertionSuccess();
    }
    static constexpr const char* kLabsOwn = "the lab's own, kept outside the program folder\r\n";

    // Every calibration report the row left in Reports (not there before) is of a table the calibration
    // wrote (its name begins with the table's, and the table is new or changed), or says that its table was
    // not made: no report gives the levels of a table that does not exist.
    ::testing::AssertionResult reportsOfTablesMade(const QMap<QString, QByteArray>& reportsBefore,
                                                   const QMap<QString, QByteArray>& tablesBefore) {
        const QMap<QString, QByteArray> tables = folderBytes(path(QStringLiteral("Calibrations")));
        QStringList made;
        for (auto t = tables.cbegin(); t != tables.cend(); ++t)
            if (tablesBefore.value(t.key()) != t.value()) made << QFileInfo(t.key()).completeBaseName();
        const QMap<QString, QByteArray> reports = folderBytes(path(QStringLiteral("Reports")));
        for (auto r = reports.cbegin(); r != reports.cend(); ++r) {
            if (reportsBefore.contains(r.key()) || !r.key().endsWith(QLatin1String(".WHL"), Qt::CaseInsensitive))
                continue;
            const bool ofATableMade = std::any_of(made.cbegin(), made.cend(), [&](const QString& table) {
                return r.key().startsWith(table + QLatin1Char(' '));
            });
            if (!ofATableMade && !r.value().contains(kTableNotMade))
                return ::testing::AssertionFailure()
                       << "the report " << r.key().toStdString()
                       << " gives the levels of a table that was not made (tables written: "
                       << made.join(QStringLiteral(", ")).toStdString() << ")";
        }
        return ::testing::AssertionSuccess();
    }

    // Cuts a file to its first half, as a copy broken off or a full disk leaves it.
    static void cutInHalf(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    // An old file where the run writes its own, laid out before the window opens: a calibration's table
    // of the same name (the bench lays it out whole), a test's report of the same name.
    void layOutOldWrittenFile(const Cell& c) {
        if (c.kind == RunKind::Calibration) {
            bench_->useStartFile(c.kind);
            return;
        }
        QFile f(path(bench_->writtenFile(c.kind)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("An old report of the same name, to be kept byte for byte.\r\n");
    }
    // The operator's answers: the old table or report overwritten in the disk rows (the write that
    // fails must keep it) and kept in the others, a sweep not saved, and no table made anyway of an
    // unfinished radiated calibration (its resume vector is what it keeps).
    void answerTheQuestions(const Cell& c) {
        ScriptedDialogs& boxes = bench_->boxes();
        const bool overwrite = fillsTheFolder(c.fault);
        const bool yesNo = c.app == App::Automotive;
        boxes.whenText(QLatin1String(kOverwrite))
            .answer(overwrite ? (yesNo ? vbYes : vbOK) : (yesNo ? vbNo : vbCancel));
        boxes.whenText(QLatin1String(kOldReport)).answer(overwrite ? vbYes : vbNo);
        boxes.whenText(QLatin1String(kSaveSweep)).answer(vbNo);
        boxes.whenText(QLatin1String(kTableAnyway)).answer(vbCancel);
        // the EUT still failing at a search's floor: Abort; or the operator resets the EUT (weak at that
        // frequency alone) and skips the frequency
        if (c.fault == Fault::EutLatchedAbort) boxes.whenText(QLatin1String(kEutAtFloor)).answer(vbAbort);
        if (c.fault == Fault::EutLatchedSkip)
            boxes.whenText(QLatin1String(kEutAtFloor)).answer(vbIgnore).whileOpen([this] {
                testbench::TestBench& b = testBench();
                const std::optional<testbench::GeneratorState> g = b.generatorState();
                const std::optional<testbench::EutReading> eut = b.eut();
                if (!g || !eut) return;
                if (!skippedAt_) skippedAt_ = g->freqMhz;
                commandsAtFloorBox_ = b.simulatorCommands().size();
                EXPECT_TRUE(b.set(QStringLiteral("eut.susceptibility"), dipAt(*skippedAt_, eut->thresholdAt)));
                EXPECT_TRUE(b.resetEut());
            });
    }

    // Every box from `from` on (the operator's exit question excepted: the run goes on while it is
    // asked): RF and modulation off at the generator (a paused run may keep its modulation set for the
    // continue); a generator that has stopped answering was at least sent RF off.
    void expectRfOffAtEveryBox(const Cell& c, qsizetype from, bool modulationToo) {
        bool exitAsked = false;
        for (qsizetype i = from; i < watch_->boxes().size(); ++i) {
            const FieldAtBoxes::Box& b = watch_->boxes()[i];
            if (closes(c.fault) && holdsOneOf(b.text, kExitQuestions)) {
                exitAsked = true;
                continue;
            }
            const std::string box = b.text.simplified().toStdString();
            ::testing::AssertionResult rf = ::testing::AssertionSuccess();
            if (generatorSilent(c.fault)) {
                if (!b.rfToldOff)
                    rf = ::testing::AssertionFailure() << "the generator was not sent RF off before \"" << box << "\"";
            } else if (b.rfOn) {
                rf = ::testing::AssertionFailure() << "RF on at the generator while \"" << box << "\" waited";
            }
            // the question of a reading the levelling cannot reach may retry: the sweep's modulation stays set
            const bool mayGoOn =
                (c.fault == Fault::MeterGarbage || eutLatches(c.fault)) && b.text.contains(QLatin1String(c.told));
            ::testing::AssertionResult mod = ::testing::AssertionSuccess();
            if (modulationToo && !mayGoOn && !generatorSilent(c.fault) && b.modOn)
                mod = ::testing::AssertionFailure() << "modulation on at the generator while \"" << box << "\" waited";
            if (c.fault == Fault::VarReadOnly && !exitAsked) {
                expectOnceLanded(kExitEndsTheRunBeforeItsFiles, rf, "the exit ending the run before it writes Var");
                expectOnceLanded(kExitEndsTheRunBeforeItsFiles, mod, "the exit ending the run before it writes Var");
                continue;
            }
            EXPECT_TRUE(rf);
            if (b.text.contains(QLatin1String(kCommError)))
                expectOnceLanded(kModulationOffBeforeTheErrorBox, mod,
                                 "modulation off before the communication-error box");
            else
                EXPECT_TRUE(mod);
        }
    }
    // From `from` on exactly one box holds `told` (none when it is empty), and every other box is one the
    // row expects; `one` is that box (-1: none).
    ::testing::AssertionResult oneBoxOfTheFault(const Cell& c, const char* told, qsizetype from, qsizetype* one) {
        *one = -1;
        int holding = 0;
        QStringList unexpected;
        for (qsizetype i = from; i < watch_->boxes().size(); ++i) {
            const QString& text = watch_->boxes()[i].text;
            if (*told && text.contains(QLatin1String(told))) {
                ++holding;
                *one = i;
                continue;
            }
            bool named = false;
            for (const char* parts : c.also) named = named || (parts && holdsOneOf(text, parts));
            if (!named) unexpected << text.simplified();
        }
        if (holding != 1) *one = -1;
        if (!unexpected.isEmpty())
            return ::testing::AssertionFailure()
                   << "boxes the row does not expect: \"" << unexpected.join(QStringLiteral("\", \"")).toStdString()
                   << "\"; shown: " << shown();
        if (holding != (*told ? 1 : 0))
            return ::testing::AssertionFailure() << holding << " boxes hold \"" << told << "\"; shown: " << shown();
        return ::testing::AssertionSuccess();
    }
    // The box names the instrument that failed: the generator or the row's meter, by its list name or its
    // driver's (and a generator that refused, or a meter that answered garbage, its reply).
    ::testing::AssertionResult namesInstrument(const Cell& c, const FieldAtBoxes::Box& box) {
        const QStringList names = generatorFault(c.fault)
                                      ? QStringList{QStringLiteral("BENCH Q51"), QStringLiteral("TarvoQ51")}
                                      : QStringList{bench_->meterName(c.kind), bench_->meterProgram(c.kind)};
        for (const QString& n : names)
            if (box.text.contains(n, Qt::CaseInsensitive)) {
                if (c.fault == Fault::GeneratorRefuses && !box.text.contains(QLatin1String("SERR")))
                    return ::testing::AssertionFailure() << "the box does not give the generator's reply (SERR): \""
                                                         << box.text.simplified().toStdString() << "\"";
                if (c.fault == Fault::MeterGarbage && !box.text.contains(QLatin1String(kGarbage)))
                    return ::testing::AssertionFailure() << "the box does not give the meter's reply (" << kGarbage
                                                         << "): \"" << box.text.simplified().toStdString() << "\"";
                return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure()
               << "the box names neither " << names.join(QStringLiteral(" nor ")).toStdString() << ": \""
               << box.text.simplified().toStdString() << "\"";
    }
    // The box names what failed, as the row's fault says.
    void expectBoxNamesWhatFailed(const Cell& c, const FieldAtBoxes::Box& box, const QString& writtenTo,
                                  const QString& cutFile) {
        const std::string text = box.text.simplified().toStdString();
        if (fillsTheFolder(c.fault)) {
            EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(writtenTo) + QDir::separator()))
                << "the file is not named by its path: " << text;
        }
        if (isDiskFault(c.fault)) {
            EXPECT_TRUE(box.text.contains(QStringLiteral("the folder \"%1\"").arg(QDir::toNativeSeparators(writtenTo))))
                << "the folder is not named: " << text;
        }
        if (meetsALink(c.fault)) {
            const QString link = laysALink(c.fault) ? linkLaid(c) : path(*folderLinkedMidRun(c.fault));
            EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(link) + QStringLiteral(" is a symbolic link")))
                << "the link is not named: " << text;
        }
        if (c.fault == Fault::TruncatedFile) {
            const QString name = QFileInfo(cutFile).completeBaseName();
            EXPECT_TRUE((box.text + ' ' + box.title).contains(name, Qt::CaseInsensitive))
                << "the box does not name " << name.toStdString();
        }
        if (QLatin1String(c.told) == QLatin1String(kCommError)) {
            expectOnceLanded(kBoxNamesInstrumentAndReply, namesInstrument(c, box),
                             "the communication-error box naming the instrument and its reply");
        }
        if (c.fault == Fault::MeterGarbage) {
            EXPECT_TRUE(namesInstrument(c, box));
        }
        if (c.fault == Fault::VarReadOnly) {
            const QString var = QDir::toNativeSeparators(path(QStringLiteral("Var"))) + QDir::separator();
            expectOnceLanded(kVarFailureNamedByPath,
                             box.text.contains(var)
                                 ? ::testing::AssertionSuccess()
                                 : ::testing::AssertionFailure() << "the Var file is not named by its path: " << text,
                             "a Var file not saved at the exit named by its path");
        }
    }
    // A row watching the EUT: its box names the channel and what it said (a box at a search's floor, the
    // frequency and the floor); the results so far are in the results file beside the report, each row
    // with the EUT's verdict; a NOGO at the floor is recorded without a threshold, and a skipped frequency
    // is the one NOGO point of a run that went on to its end.
    void expectTheEutsRowsKept(const Cell& c, qsizetype one) {
        if (one >= 0) {
            const QString text = watch_->boxes()[one].text.simplified();
            const char* names = c.fault == Fault::EutCommandHung      ? "\"Supply\" failed: no end within 1000 ms"
                                : c.fault == Fault::EutFailingAtStart ? "\"Supply\" 0.4 V"
                                : eutLatches(c.fault)                 ? " dB under the test level, at "
                                                                      : "\"Supply\" failed: ";
            EXPECT_TRUE(text.contains(QLatin1String(names)))
                << "the box does not say " << names << ": " << text.toStdString();
        }
        if (c.fault == Fault::EutFailingAtStart) return;
        model::RunResults read;
        QString why;
        ASSERT_TRUE(
            model::readResultsFile(model::fileBesideReport(store().TestLogFile, QStringLiteral("csv")), read, &why))
            << why.toStdString();
        const std::vector<model::ResultPoint>& rows = read.points();
        EXPECT_EQ(rows.size(), model::theResults().points().size()) << "rows of the run not in its results file";
        EXPECT_GE(rows.size(), 3u) << "the rows before the fault";
        int nogo = 0;
        for (const model::ResultPoint& row : rows) {
            ASSERT_TRUE(row.eut) << row.freq << " MHz: a row without the EUT's verdict";
            if (row.eut->verdict != model::EutNoGo) continue;
            ++nogo;
            EXPECT_TRUE(row.eut->thresholdDbm && row.eut->thresholdUnder)
                << row.freq << " MHz: where the EUT failed at the floor, no threshold under it, or one found";
        }
        if (eutLatches(c.fault)) {
            EXPECT_EQ(nogo, 1) << "NOGO points";
            EXPECT_EQ(rows.back().eut->verdict == model::EutNoGo, c.fault == Fault::EutLatchedAbort)
                << "the last row, " << rows.back().freq << " MHz";
        }
        if (c.fault == Fault::EutLatchedSkip) {
            ASSERT_TRUE(skippedAt_) << "the floor's box never came";
            EXPECT_TRUE(rfOnOnlyPastTheSkippedFrequency(c.app));
        }
    }
    // After the floor's box was answered Ignore, the skipped frequency's failing level was not put back on
    // the EUT: until the next frequency goes out, RF on again only with the generator at its least.
    ::testing::AssertionResult rfOnOnlyPastTheSkippedFrequency(model::App app) {
        const float least = shell::settingsOf(app).GenMinLevel;
        const QStringList commands = testBench().simulatorCommands().mid(commandsAtFloorBox_);
        std::optional<double> level;
        for (const QString& cmd : commands) {
            if (cmd.startsWith(QLatin1String("#SCFR "))) return ::testing::AssertionSuccess();
            if (cmd.startsWith(QLatin1String("#SCLV "))) level = cmd.mid(6).section(QLatin1Char(' '), 0, 0).toDouble();
            if (cmd.startsWith(QLatin1String("#SRFO ON")) && (!level || *level > least + 0.05))
                return ::testing::AssertionFailure() << "RF on again at the skipped " << *skippedAt_
                                                     << " MHz above the generator's least after the skip: "
                                                     << commands.join(QLatin1Char(' ')).left(300).toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // A promise the tree does not keep yet (`landed` false): broken, it skips the row at its end.
    void expectOnceLanded(bool landed, const ::testing::AssertionResult& kept, const char* needs) {
        if (kept) return;
        if (landed)
            ADD_FAILURE() << kept.message();
        else if (!needs_.contains(QLatin1String(needs)))
            needs_ << QString::fromLatin1(needs) + QStringLiteral(" (") + QString::fromStdString(kept.message()) + ')';
    }
    void skipForWhatIsNeeded() {
        if (!needs_.isEmpty()) GTEST_SKIP() << "needs: " << needs_.join(QStringLiteral("; ")).toStdString();
    }

    // A paused row: the fault taken away and the operator's continue; the run goes on to its end without
    // the fault's box again, RF and modulation off at every box of its end, the window usable, and a
    // calibration's table whole.
    void continueToTheEnd(const Cell& c) {
        clear(c);
        const qsizetype from = watch_->boxes().size();
        bench_->continueRun(c.kind);
        ASSERT_TRUE(bench_->runToRest()) << shown();
        EXPECT_TRUE(bench_->idle()) << "the continued run did not end: " << shown();
        qsizetype none = -1;
        EXPECT_TRUE(oneBoxOfTheFault(c, "", from, &none)) << "after the continue";
        expectRfOffAtEveryBox(c, from, true);
        EXPECT_TRUE(bench_->usable()) << shown();
        if (c.kind == RunKind::Calibration) {
            EXPECT_TRUE(bench_->calibrationTableWhole()) << bench_->writtenFile(c.kind).toStdString();
        }
    }
    // The settings a slow generator received: none twice in a row (the driver waited for the late answer
    // rather than sending again), so no setting was made twice and nothing piled up behind. Queries are
    // left out: a step may ask the interlock twice running (no level between).
    static ::testing::AssertionResult noCommandPiledUp(const QStringList& all) {
        const QStringList commands = all.filter(QRegularExpression(QStringLiteral("^#S")));
        if (commands.isEmpty()) return ::testing::AssertionFailure() << "the slow generator was sent nothing";
        int twice = 0;
        QString first;
        for (qsizetype i = 1; i < commands.size(); ++i)
            if (commands[i] == commands[i - 1] && twice++ == 0) first = commands[i];
        if (twice == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << twice << " of " << commands.size() << " commands were the one before again (first "
               << first.toStdString() << ")";
    }

    static constexpr int kSlowReplyMs = 600;
    static constexpr int kCheckLimitMs = 1000;  // the EUT check's time limit
    std::optional<double> skippedAt_;           // the frequency the operator skipped at the floor, MHz
    qsizetype commandsAtFloorBox_ = 0;          // the generator's commands when the floor's box was last open
    static constexpr int kSlowPoints = 2;       // the points measured with the slow generator

    std::unique_ptr<testbench::SmallFolder> small_, var_;
    QTemporaryDir outside_;  // a place outside the program folder a link of the row names
    QStringList needs_;
};

TEST_P(FaultMatrix, RfOffOneBoxNamingItNothingLostWindowUsable) {
    const Cell& c = GetParam();
    testbench::TestBench& b = testBench();
    const QString writtenTo = b.path(writtenFolder(c.kind));
    if (fillsTheFolder(c.fault)) layOutOldWrittenFile(c);
    const QString cutFile = c.fault == Fault::TruncatedFile ? bench_->useStartFile(c.kind) : QString();
    ASSERT_TRUE(bench_->open(c.kind)) << bench_->messages().join(" | ").toStdString();
    if (watchesTheEut(c.fault)) {
        watchTheEut(c);
        if (HasFatalFailure()) return;
    }
    if (!cutFile.isEmpty()) cutInHalf(b.path(cutFile));
    if (laysALink(c.fault)) {
        layLink(c);
        if (HasFatalFailure()) return;
    }
    if (const auto small = smallFolderFromTheStart(c.fault)) {
        QString whyNot;
        small_ = testbench::SmallFolder::over(writtenTo, *small, &whyNot);
        if (!small_) GTEST_SKIP() << whyNot.toStdString();
    }
    watch_.emplace(bench_->boxes(), b);
    answerTheQuestions(c);
    QStringList kept{QStringLiteral("Calibrations"), QStringLiteral("Reports")};
    QMap<QString, QMap<QString, QByteArray>> before;
    for (const QString& folder : kept) before.insert(folder, folderBytes(b.path(folder)));
    QMap<QString, QByteArray> tempAtFault;  // Temp as the fault left it: a refused start, as it was

    if (c.fault == Fault::TruncatedFile || isDiskFault(c.fault) || laysALink(c.fault)) {
        tempAtFault = tempData(b.path(QStringLiteral("Temp")));
        EXPECT_FALSE(bench_->begin(c.kind)) << "the run started: " << shown();
    } else if (c.fault == Fault::EutFailingAtStart) {
        bench_->begin(c.kind);  // the start stops at the EUT's check, once the test has begun
    } else {
        ASSERT_TRUE(bench_->begin(c.kind)) << shown();
    }
    // the fault: what Temp holds then, and what a calibration has measured
    qsizetype from = 0;
    int measured = -1;
    if (comesMidRun(c.fault) || c.fault == Fault::InterlockAtLastPoint) {
        if (c.fault == Fault::InterlockAtLastPoint) {
            ASSERT_TRUE(bench_->runUntil([this] { return bench_->lastPointNext() || bench_->idle(); })) << shown();
        } else {
            ASSERT_TRUE(bench_->runToFault(c.kind)) << shown();
        }
        ASSERT_FALSE(bench_->idle()) << shown();
        tempAtFault = tempData(b.path(QStringLiteral("Temp")));
        if (c.app == App::Radiated && c.kind == RunKind::Calibration) {
            ASSERT_TRUE(tempAtFault.contains(QStringLiteral("OLDVECT.OVT"))) << "no resume vector after a position";
        }
        if (c.kind == RunKind::Calibration) measured = bench_->measuredToKeep();
        if (c.fault == Fault::VarReadOnly) {  // the window's files as START left them
            kept << QStringLiteral("Var");
            before.insert(QStringLiteral("Var"), folderBytes(b.path(QStringLiteral("Var"))));
        }
        from = watch_->boxes().size();
        inject(c);
        if (IsSkipped()) return;
    }
    QStringList slowCommands;
    if (c.fault == Fault::SlowGenerator) {
        // a few points with the slow generator, then it answers promptly again
        const int commandsAtFault = int(b.simulatorCommands().size());
        ASSERT_TRUE(bench_->runToPoint(store().PointIndex + kSlowPoints)) << shown();
        slowCommands = b.simulatorCommands().mid(commandsAtFault);
        clear(c);
    }
    if (c.end == End::Closed) {
        ASSERT_TRUE(bench_->closeWindow()) << "the window stays open: " << shown();
    } else {
        ASSERT_TRUE(bench_->runToRest()) << "no rest within the bound: " << shown();
        // the folder as it was, for the checks
        if (const std::optional<QString> folder = folderLinkedMidRun(c.fault)) putBackForTheLink(path(*folder));
    }

    // RF off while every box after the fault was open, and at the generator now
    expectRfOffAtEveryBox(c, from, c.end != End::Paused);
    if (!generatorSilent(c.fault)) {
        const auto state = b.generatorState();
        ASSERT_TRUE(state.has_value());
        EXPECT_FALSE(state->rfOn) << "RF is on at the generator";
    }
    EXPECT_TRUE(testsupport::rfToldOff(b.simulatorCommands())) << "the generator's last RF command was not RF off";
    // exactly one box, naming what failed
    qsizetype one = -1;
    const ::testing::AssertionResult oneBox = oneBoxOfTheFault(c, c.told, from, &one);
    if (c.fault == Fault::VarReadOnly)
        expectOnceLanded(kVarFailureNamedByPath, oneBox, "a Var file not saved at the exit told once, by its path");
    else
        EXPECT_TRUE(oneBox);
    if (one >= 0) expectBoxNamesWhatFailed(c, watch_->boxes()[one], writtenTo, cutFile);
    if (c.fault == Fault::ReportsFullAndGeneratorSilent) {
        // the other fault, the full report folder, told once, when the report was first written
        int reportBoxes = 0;
        for (const FieldAtBoxes::Box& box : watch_->boxes())
            reportBoxes += box.text.contains(QLatin1String(kNotSaved)) ? 1 : 0;
        EXPECT_EQ(reportBoxes, 1) << shown();
    }
    if (c.fault == Fault::SlowGenerator) {
        // the run went on, or failed once
        expectOnceLanded(kSlowGeneratorSentEachCommandOnce, noCommandPiledUp(slowCommands),
                         "a generator driver that waits out a slow answer instead of sending again");
        EXPECT_LE(int(watch_->texts().filter(QLatin1String(kCommError)).size()), 1) << shown();
    }
    if (startRefused(c.fault)) {
        EXPECT_TRUE(bench_->rfNeverOn()) << "RF was switched on";
    }
    if (watchesTheEut(c.fault)) expectTheEutsRowsKept(c, one);
    if (meetsALink(c.fault)) {
        EXPECT_TRUE(nothingWrittenOutside(c));
    }
    if (laysALink(c.fault)) {
        EXPECT_TRUE(QFileInfo(linkLaid(c)).isSymLink()) << "the link was taken away";
    }

    // every file there before is intact; a folder that could not be written, or a start that was
    // refused, leaves nothing new; Temp holds what it held at the fault
    for (const QString& folder : kept) {
        const QMap<QString, QByteArray> now = folderBytes(b.path(folder));
        for (auto it = before[folder].cbegin(); it != before[folder].cend(); ++it)
            EXPECT_EQ(now.value(it.key()), it.value()) << (folder + '/' + it.key()).toStdString() << " changed";
        if (((fillsTheFolder(c.fault) || tableFolderFailsMidRun(c.fault)) && b.path(folder) == writtenTo) ||
            startRefused(c.fault)) {
            EXPECT_EQ(now.keys(), before[folder].keys()) << "a new or partial file is left in " << folder.toStdString();
        }
    }
    if (c.kind == RunKind::Calibration) {
        EXPECT_TRUE(reportsOfTablesMade(before[QStringLiteral("Reports")], before[QStringLiteral("Calibrations")]));
    }
    if (fillsTheFolder(c.fault)) {
        EXPECT_TRUE(before[writtenFolder(c.kind)].contains(QFileInfo(bench_->writtenFile(c.kind)).fileName()))
            << "no old file of the same name was laid out";
    }
    if (tableFolderFailsMidRun(c.fault)) {
        // the calibration measured on after the folder filled up: its table not written, what it measured
        // is kept where it can be made again (the radiated resume vector)
        if (c.app == App::Radiated) {
            EXPECT_TRUE(tempData(b.path(QStringLiteral("Temp"))).contains(QStringLiteral("OLDVECT.OVT")))
                << "the resume vector is gone with the table not written";
        }
    } else if (c.end != End::Paused && !folderLinkedMidRun(c.fault)) {  // that one ran on to its end
        const QMap<QString, QByteArray> temp = tempData(b.path(QStringLiteral("Temp")));
        for (auto it = tempAtFault.cbegin(); it != tempAtFault.cend(); ++it)
            EXPECT_EQ(temp.value(it.key()), it.value())
                << "Temp/" << it.key().toStdString() << " changed after the fault";
    }
    // a calibration closed mid-run keeps what it measured
    if (c.fault == Fault::OperatorCloses && c.kind == RunKind::Calibration) {
        EXPECT_GT(measured, 0) << "nothing measured to keep";
        EXPECT_EQ(bench_->keptOfCalibration(), measured) << "what the closed calibration kept";
    }

    // the run at rest, the window usable; a paused run continues and ends cleanly
    switch (c.end) {
        case End::Idle: EXPECT_TRUE(bench_->usable()) << shown(); break;
        case End::Paused:
            ASSERT_TRUE(bench_->paused()) << shown();
            continueToTheEnd(c);
            break;
        case End::Closed: break;
    }
    skipForWhatIsNeeded();
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(kCells),
                         [](const ::testing::TestParamInfo<Cell>& i) { return cellName(i.param); });

// ---- a report's lines when its folder fails mid-run ---------------------------------------------------

// The folder of a test's report fails while the test runs: it fills up (a small tmpfs laid over it, full),
// or it is swapped for a symbolic link to a folder outside the program folder. The operator, the test
// paused, saves a note in the event log, which the run appends to the report: the line cannot be written,
// and one box says so by the report's path. The folder is then freed (the filler gone, the folder put back)
// and the test continued to its end, which adds its own lines: none is written after the one that failed
// (the report as the box left it), no other box tells it again, nothing is written outside.
enum class ReportFolderFault { Fills, SwappedForALink };

struct ReportCase {
    App app;
    ReportFolderFault fault;
};
std::string reportCaseName(const ReportCase& c) {
    return std::string(appName(c.app)) + (c.fault == ReportFolderFault::Fills ? "Fills" : "SwappedForALink");
}
void PrintTo(const ReportCase& c, std::ostream* os) { *os << reportCaseName(c); }

class ReportLinesMidRun : public runbenches::WholeRunCases<ReportCase> {
protected:
    void letGo() override {
        small_.reset();
        putBackForTheLink(reports());
    }
    QString path(const QString& relative) { return bench_->testBench().path(relative); }
    QString reports() { return path(QStringLiteral("Reports")); }
    std::string shown() const {
        return watch_ ? watch_->texts().join(QStringLiteral(" | ")).simplified().toStdString() : std::string();
    }
    // The folder fails: full, or aside with a link to the folder outside in its name.
    void fail(ReportFolderFault fault) {
        if (fault == ReportFolderFault::Fills) {
            QString whyNot;
            small_ = testbench::SmallFolder::over(reports(), testbench::SmallFolder::Kind::Full, &whyNot);
            if (!small_) GTEST_SKIP() << whyNot.toStdString();
            return;
        }
        ASSERT_TRUE(swapForALink(reports(), outside_.path()));
    }
    // ... and is freed.
    void free(ReportFolderFault fault) {
        if (fault == ReportFolderFault::Fills) {
            ASSERT_TRUE(small_->free());
            return;
        }
        putBackForTheLink(reports());
    }
    // The boxes holding `part`.
    QStringList boxesHolding(const char* part) const { return watch_->texts().filter(QLatin1String(part)); }
    // The test begun, its boxes watched, and run to its third point: its `report` there.
    void testUnderWay(QString& report) {
        ASSERT_TRUE(bench_->open(RunKind::Test)) << bench_->messages().join(" | ").toStdString();
        watch_.emplace(bench_->boxes(), bench_->testBench());
        bench_->boxes().whenText(QLatin1String(kSaveSweep)).answer(vbNo);
        ASSERT_TRUE(bench_->begin(RunKind::Test)) << shown();
        ASSERT_TRUE(bench_->runToFault(RunKind::Test)) << shown();
        report = path(bench_->writtenFile(RunKind::Test));
        ASSERT_TRUE(QFileInfo::exists(report));
    }
    // What the test measured is kept whatever befell its report: its results file beside it, whole, with
    // every point and an event saying which file lost lines, and the run is the last run (File > "PDF report
    // of the last run" makes its PDF), its report named as the file it lost.
    void expectMeasuredKeptBeside(const QString& report) {
        model::RunResults kept;
        QString why;
        ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), kept, &why))
            << "no results file beside the report: " << why.toStdString();
        EXPECT_GT(kept.points().size(), std::size_t(3));
        EXPECT_EQ(kept.points().size(), model::theResults().points().size());
        const QString named = QDir::toNativeSeparators(report);
        const auto saysLost = [&](const model::ResultEvent& e) {
            return e.kind == model::kNotWrittenEvent && e.text.contains(named);
        };
        EXPECT_TRUE(std::any_of(kept.events().begin(), kept.events().end(), saysLost))
            << "the results do not say which file lost lines";
        const shell::LastRun& last = shell::lastRun();
        EXPECT_TRUE(last.ended()) << "no run ended for the PDF report of the last run";
        EXPECT_EQ(QFileInfo(last.reportPath).absoluteFilePath(), QFileInfo(report).absoluteFilePath());
        ASSERT_EQ(last.lostFiles.size(), 1) << last.lostFiles.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(last.lostFiles.first().contains(named)) << last.lostFiles.first().toStdString();
    }

    std::unique_ptr<testbench::SmallFolder> small_;
    QTemporaryDir outside_;
};

TEST_P(ReportLinesMidRun, OneBoxAndNoLineWrittenAfterIt) {
    const ReportCase& c = GetParam();
    QString report;
    testUnderWay(report);
    if (HasFatalFailure()) return;

    // the operator pauses the test: its event log opens
    bench_->form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
    ASSERT_TRUE(bench_->runUntil([this] { return bench_->paused() || bench_->idle(); })) << shown();
    ASSERT_TRUE(bench_->paused()) << shown();
    shell::EventLogWindow* log = shell::existingLogUi();
    ASSERT_TRUE(log && log->isVisible()) << "no event log at the pause";

    fail(c.fault);
    if (IsSkipped() || HasFatalFailure()) return;
    const qsizetype from = watch_->boxes().size();
    // a note longer than any room left in the report's last page
    log->textBox(QStringLiteral("tbCommentLog"))->setText(QString(6000, QLatin1Char('n')));
    log->button(QStringLiteral("cmdSave"))->fire(Event::Click);
    const QStringList told = watch_->texts().mid(from).filter(QLatin1String(kNotSaved));
    ASSERT_EQ(told.size(), 1) << "the line that failed was not told once: " << shown();
    EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(report))) << told.first().toStdString();
    EXPECT_FALSE(watch_->boxes()[watch_->texts().indexOf(told.first())].rfOn) << "RF on while the box was open";

    free(c.fault);
    if (HasFatalFailure()) return;
    QFile atBox(report);
    ASSERT_TRUE(atBox.open(QIODevice::ReadOnly));
    const QByteArray reportAtBox = atBox.readAll();
    atBox.close();
    // the test goes on to its end, which adds its lines to the report
    bench_->continueRun(RunKind::Test);
    ASSERT_TRUE(bench_->runToRest()) << shown();
    EXPECT_TRUE(bench_->idle()) << shown();

    EXPECT_EQ(boxesHolding(kNotSaved).size(), 1) << shown();
    QFile atEnd(report);
    ASSERT_TRUE(atEnd.open(QIODevice::ReadOnly));
    const QByteArray reportAtEnd = atEnd.readAll();
    EXPECT_EQ(reportAtEnd.size(), reportAtBox.size())
        << "lines written after the one that failed: " << reportAtEnd.mid(reportAtBox.size()).left(300).toStdString();
    EXPECT_EQ(reportAtEnd, reportAtBox);
    EXPECT_TRUE(QDir(outside_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "written outside the program folder";
    EXPECT_TRUE(bench_->usable()) << shown();
    expectMeasuredKeptBeside(report);
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportLinesMidRun,
                         ::testing::Values(ReportCase{App::Radiated, ReportFolderFault::Fills},
                                           ReportCase{App::Radiated, ReportFolderFault::SwappedForALink},
                                           ReportCase{App::Conducted, ReportFolderFault::Fills},
                                           ReportCase{App::Conducted, ReportFolderFault::SwappedForALink},
                                           ReportCase{App::Automotive, ReportFolderFault::Fills},
                                           ReportCase{App::Automotive, ReportFolderFault::SwappedForALink}),
                         [](const ::testing::TestParamInfo<ReportCase>& i) { return reportCaseName(i.param); });

// The report removed while the test runs (a lab's clean-up of the Reports folder at the wrong moment): the
// report is not begun again with the test's end lines only, one box says by its path that it lost its
// lines, and what the test measured is kept beside it as for a line that failed.
class ReportRemovedMidRun : public ReportLinesMidRun {};

TEST_P(ReportRemovedMidRun, IsNotBegunAgainAndOneBoxNamesIt) {
    QString report;
    testUnderWay(report);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QFile::remove(report));

    ASSERT_TRUE(bench_->runToRest()) << shown();
    EXPECT_TRUE(bench_->idle()) << shown();
    const QStringList told = boxesHolding("lost its lines");
    ASSERT_EQ(told.size(), 1) << shown();
    EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(report))) << told.first().toStdString();
    EXPECT_FALSE(watch_->boxes()[watch_->texts().indexOf(told.first())].rfOn) << "RF on while the box was open";
    EXPECT_FALSE(QFileInfo::exists(report)) << "the report was begun again with its end lines";
    expectMeasuredKeptBeside(report);
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportRemovedMidRun,
                         ::testing::Values(ReportCase{App::Radiated, ReportFolderFault::Fills},
                                           ReportCase{App::Conducted, ReportFolderFault::Fills},
                                           ReportCase{App::Automotive, ReportFolderFault::Fills}),
                         [](const ::testing::TestParamInfo<ReportCase>& i) {
                             return std::string(appName(i.param.app));
                         });

// ---- the program killed mid-run ----------------------------------------------------------------------

// Drivers the program started end once it has died (a generator's switching RF and modulation off
// first); switch on when that lands.
constexpr bool kDriversEndWithTheirProgram = true;
// How long the row gives the drivers to notice and end: a bound against a driver left running, not a pace
// (a row goes on as soon as they have ended), wide enough for a machine loaded four times over.
constexpr int kDriversEndWithinMs = 20000;

constexpr const char* kHandoffVariable = "TARVO_KILLED_PROGRAM_HANDOFF";
// Set: the program runs its test to its end after the handoff (killed at a rename by the preload).
constexpr const char* kToItsEndVariable = "TARVO_KILLED_PROGRAM_TO_ITS_END";
// Set: the program runs a calibration, not a test.
constexpr const char* kCalibrationVariable = "TARVO_KILLED_PROGRAM_CALIBRATES";
// Set: the moment the program hands its bench over at (KilledAtAnyMoment's kAtNames); else mid-run.
constexpr const char* kMomentVariable = "TARVO_KILLED_PROGRAM_MOMENT";

// Where a killed program's bench stands: its program folder, its process group (which outlives the
// program: the row is its owner) and its exchange folder.
struct KilledBench {
    QString folder, exchange;
    qint64 group = 0;
};

// The programs of the group started from the program folder: the drivers and meters, not the simulator.
QList<qint64> driversOf(const KilledBench& k) {
    QList<qint64> drivers;
    for (qint64 pid : testbench::groupMembers(k.group)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(cmdline.readAll()).startsWith(k.folder))
            drivers << pid;
    }
    return drivers;
}
std::optional<testbench::GeneratorState> generatorOf(const KilledBench& k) {
    const auto config = testbench::readBenchFile(QDir(k.folder).filePath(testbench::BenchFilePath));
    return config ? testbench::readState(QDir(k.folder).filePath(config->statePath)) : std::nullopt;
}
// The exchange sockets still there of the programs named.
QStringList socketsOf(const KilledBench& k, const QStringList& programs) {
    QStringList left;
    for (const QString& name : QDir(k.exchange).entryList(QDir::System | QDir::Files))
        for (const QString& p : programs)
            if (name.startsWith(p)) left << name;
    return left;
}

// A program killed mid-run and started again: the row's bench and the program's starts.
class KilledProgram : public ::testing::Test {
protected:
    void TearDown() override {
        if (killed_.group <= 0) return;
        // the bench the program left is the row's to end and clear
        ::kill(pid_t(-killed_.group), SIGKILL);
        for (int i = 0; i < 500 && !testbench::groupMembers(killed_.group).isEmpty(); ++i) QThread::msleep(10);
        QDir(QFileInfo(killed_.folder).absolutePath()).removeRecursively();
    }
    // The run of `app` (ProgramKilled.DISABLED_RunsUntilKilled) in a process of its own, until its handoff.
    void startRunUntilKilled(App app, QProcess& program, QTemporaryDir& dir, const QProcessEnvironment& more = {});
    // TarvoFendra started again in the killed program's folder, offscreen, with `more` in its environment,
    // until its standard error tells `what`, it ends (a kill by the preload), or a minute has passed.
    struct Start {
        QString told;         // its standard error
        bool killed = false;  // it ended by a kill
        qint64 pid = 0;
    };
    Start startAgain(const QString& what, const QProcessEnvironment& more = {});
    KilledBench killed_;
};

class ProgramKilled : public KilledProgram, public ::testing::WithParamInterface<App> {
protected:
    void startRunUntilKilled(QProcess& program, QTemporaryDir& dir, const QProcessEnvironment& more = {}) {
        KilledProgram::startRunUntilKilled(GetParam(), program, dir, more);
    }
    QString startAgainUntilItTells(const QString& what) { return startAgain(what).told; }
};

// The note the operator saves in a pause before a kill, and the break point a pause is asked at (inside the
// radiated bench's sweep, its box's comment).
const QString kSavedNote = QStringLiteral("Note: the EUT's display flickered twice");
constexpr float kBreakMhz = 84;
const QString kBreakComment = QStringLiteral("Look at the display");  // a break point's comment: 20 at most

// Where the bench's program folder, its exchange folder and its process group are, written whole at `handoff`
// for the row that kills the program.
void handOff(testsupport::BenchView& bench, const QString& handoff) {
    const testbench::TestBench& b = bench.testBench();
    QFile out(handoff + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write((b.folder() + '\n' + b.exchangeFolder() + '\n' + QString::number(b.processGroup()) + '\n').toLocal8Bit());
    out.close();
    QFile::rename(handoff + QStringLiteral(".part"), handoff);
}

// The operator pauses the test (a pause already asked: taken) and, some seconds on, saves a note in the pause's
// event log.
void saveANoteInAPause(RunBench& bench) {
    if (!bench.paused()) bench.form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
    ASSERT_TRUE(bench.runUntil([&bench] { return bench.paused() || bench.idle(); }));
    ASSERT_TRUE(bench.paused()) << bench.messages().join(QStringLiteral(" | ")).toStdString();
    shell::EventLogWindow* log = shell::existingLogUi();
    ASSERT_TRUE(log && log->isVisible());
    log->textBox(QStringLiteral("tbCommentLog"))->setText(kSavedNote);
    Wait(5000);  // the operator's seconds at the note
    log->button(QStringLiteral("cmdSave"))->operatorClick();
}

// The journal of the bench's test holds a point at the stop of the range it states.
bool lastPointJournaled(RunBench& bench) {
    const QString report = bench.testBench().path(bench.writtenFile(RunKind::Test));
    model::RunResults r;
    model::JournalStatements said;
    const std::optional<QByteArray> bytes = files::readFileWhole(model::resultsJournalPath(report));
    return bytes && model::parseResultsJournal(*bytes, r, &said) && !said.range.empty() && !r.points().empty() &&
           std::abs(r.points().back().freq - said.range.back().stopMhz) < 0.0005f;
}

// The program of a row below, in a process of its own: its run on the bench, then it waits to be killed: mid-run
// with RF on, or at the moment the row names (kMomentVariable).
// The moments of a closed-loop test watching the EUT (KilledAtAnyMoment's kAtNames): right after a NOGO is
// judged, or right after the search at a NOGO point has found its threshold; both before the point's row.
const QString kAfterANogo = QStringLiteral("after-a-nogo");
const QString kAfterAThreshold = QStringLiteral("after-a-threshold");

// The closed-loop test of `app` (the levellings' bench) watching an EUT in this process that fails at the test's
// third frequency, a NOGO recorded or its threshold searched as `at` names; the bench handed over (and the
// program killed) at the first move of the run's clock after that moment: the next thing the run does.
void runWatchedClosedLoopUntilKilled(App app, const QString& at, const QString& handoff) {
    std::unique_ptr<levellings::LevellingBench> bench = levellings::makeBench(app);
    bench->setUp();
    eut::FakeEut eut(bench->testBench());
    eut.weak = {2};
    runcore::EutWatch::setCheckerFactory([&eut](const model::MonitorChannel&) { return eut.checker(); });
    const bool search = at == kAfterAThreshold;
    bench->monitoring = eut::supplyWatched(search ? model::OnNogo::ThresholdSearch : model::OnNogo::Record);
    bench->boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    // the NOGO: judged once its check has answered; the threshold: found once the run's read-out has left the search
    bool nogoJudged = false, searching = false, searched = false;
    eut.afterCheck = [&] { nogoJudged = !eut.failedAt.empty(); };
    bench->onClockMove([&](qint64) {
        const forms::Control* readout = bench->form().findOptional(QStringLiteral("lbProgress"));
        const QString progress = readout ? readout->caption() : QString();
        searching = searching || progress.contains(QStringLiteral("threshold search"));
        searched = searching && !progress.contains(QStringLiteral("threshold search"));
        if (search ? !searched : !nogoJudged) return;
        handOff(*bench, handoff);
        for (;;) QThread::sleep(1);  // killed here
    });
    ASSERT_TRUE(bench->start(levellings::Kind::ClosedLoop, {}));
    bench->runUntil([&] { return bench->phase() == runcore::RunPhase::Idle; });
    FAIL() << "the run ended without its moment: " << bench->messages().join(QStringLiteral(" | ")).toStdString();
}

TEST_P(ProgramKilled, DISABLED_RunsUntilKilled) {
    const QString handoff = qEnvironmentVariable(kHandoffVariable);
    ASSERT_FALSE(handoff.isEmpty()) << "run by ProgramKilled.DriversEndRfOff";
    if (const QString at = qEnvironmentVariable(kMomentVariable); at == kAfterANogo || at == kAfterAThreshold) {
        runWatchedClosedLoopUntilKilled(GetParam(), at, handoff);
        return;
    }
    std::unique_ptr<RunBench> bench = runbenches::makeBench(GetParam());
    bench->setUp();
    const RunKind kind = qEnvironmentVariableIsSet(kCalibrationVariable) ? RunKind::Calibration : RunKind::Test;
    const QString at = qEnvironmentVariable(kMomentVariable);
    const auto killedHere = [&] {
        handOff(*bench, handoff);
        for (;;) QThread::sleep(1);  // killed here
    };
    if (at == QLatin1String("note-at-break-point")) {
        bench->setBreakPoint(kBreakMhz, kBreakComment);
        // the operator asks the pause while the break point's box is open
        bench->boxes().whenText(kBreakComment).answer(vbOK).whileOpen([&] {
            bench->form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
        });
    }
    ASSERT_TRUE(bench->open(kind));
    if (at == QLatin1String("start-delay")) {
        bench->setStartDelay(30);
        bench->onClockMove([&](qint64) {
            if (shell::openWaitingUi()) killedHere();  // counting the start delay down, the report's header written
        });
    }
    ASSERT_TRUE(bench->begin(kind));
    const bool toItsEnd = qEnvironmentVariableIsSet(kToItsEndVariable);
    if (at == QLatin1String("first-point")) {
        ASSERT_TRUE(bench->runUntil([&] { return bench->testBench().generatorState()->rfOn || bench->idle(); }));
    } else if (at == QLatin1String("note")) {
        ASSERT_TRUE(bench->runToPoint(2));
        ASSERT_NO_FATAL_FAILURE(saveANoteInAPause(*bench));
    } else if (at == QLatin1String("note-at-break-point")) {
        ASSERT_TRUE(bench->runUntil([&] { return bench->paused() || bench->idle(); }));
        ASSERT_NO_FATAL_FAILURE(saveANoteInAPause(*bench));
    } else if (at == QLatin1String("last-point")) {
        // the point on the disk, the run's next wait (its end under way: RF off, its files not written)
        bench->onClockMove([&](qint64) {
            if (lastPointJournaled(*bench)) killedHere();
        });
        ASSERT_TRUE(bench->runToRest());
        FAIL() << "the run ended without its last point";
    } else if (at == QLatin1String("paused")) {
        ASSERT_TRUE(bench->runToFault(kind));
        bench->form()
            .find(kind == RunKind::Test ? QStringLiteral("cmdPause") : QStringLiteral("cmdMakePause"))
            ->fire(Event::Click);
        ASSERT_TRUE(bench->runUntil([&] { return bench->paused() || bench->idle(); }));
        ASSERT_TRUE(bench->paused());
    } else if (!toItsEnd) {
        ASSERT_TRUE(bench->runToFault(kind));
    }
    if (!toItsEnd) {
        ASSERT_FALSE(bench->idle());
    }
    handOff(*bench, handoff);
    if (toItsEnd) bench->runToRest();  // killed at the rename the preload names
    for (;;) QThread::sleep(1);        // killed here, mid-run
}

// Starts the row's DISABLED_RunsUntilKilled in a process of its own and waits until its run is on: the bench
// it left is killed_.
void KilledProgram::startRunUntilKilled(App app, QProcess& program, QTemporaryDir& dir,
                                        const QProcessEnvironment& more) {
    const QString handoff = dir.filePath(QStringLiteral("bench"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : more.keys()) env.insert(name, more.value(name));
    env.insert(QLatin1String(kHandoffVariable), handoff);
    env.insert(QLatin1String(testsupport::kBenchOwnerVariable), QString::number(::getpid()));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    const QString row = QString::fromLatin1(appName(app));
    program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                  {QStringLiteral("--gtest_filter=*ProgramKilled.DISABLED_RunsUntilKilled/") + row,
                   QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(handoff) && program.state() == QProcess::Running && waited.elapsed() < 200000)
        program.waitForFinished(100);
    ASSERT_TRUE(QFileInfo::exists(handoff))
        << "the program did not get its run on: " << program.readAll().toStdString();
    QFile in(handoff);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(in.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    killed_ = {lines[0], lines[1], lines[2].toLongLong()};
}

// The program started again in the killed program's folder, offscreen, until its standard error tells
// `what` (or a minute has passed); what it told.
KilledProgram::Start KilledProgram::startAgain(const QString& what, const QProcessEnvironment& more) {
    const QString tarvo = killed_.folder + QStringLiteral("/TarvoFendra");
    QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/TarvoFendra"), tarvo);
    QFile::setPermissions(tarvo, QFile::permissions(tarvo) | QFileDevice::ExeOwner);
    QProcess next;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : more.keys()) env.insert(name, more.value(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    next.setProcessEnvironment(env);
    next.setWorkingDirectory(killed_.folder);
    next.start(tarvo, {});
    Start started;
    if (!next.waitForStarted(10000)) return started;
    started.pid = next.processId();
    QElapsedTimer waited;
    waited.start();
    while (!started.told.contains(what) && next.state() == QProcess::Running && waited.elapsed() < 60000) {
        next.waitForReadyRead(100);
        started.told += QString::fromLocal8Bit(next.readAllStandardError());
    }
    started.told += QString::fromLocal8Bit(next.readAllStandardError());
    started.killed = next.state() == QProcess::NotRunning && next.exitStatus() == QProcess::CrashExit;
    next.kill();
    next.waitForFinished(5000);
    return started;
}

TEST_P(ProgramKilled, DriversEndRfOff) {
    QTemporaryDir dir;
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startRunUntilKilled(program, dir));
    const auto before = generatorOf(killed_);
    ASSERT_TRUE(before && before->rfOn) << "the run was not on with RF on";
    const QList<qint64> drivers = driversOf(killed_);
    ASSERT_GE(drivers.size(), 2) << "the generator driver and the meter";

    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    QElapsedTimer waited;
    waited.start();
    const auto settled = [&] {
        const auto now = generatorOf(killed_);
        return driversOf(killed_).isEmpty() && now && !now->rfOn && !now->modOn;
    };
    while (!settled() && waited.elapsed() < kDriversEndWithinMs) QThread::msleep(50);

    const auto after = generatorOf(killed_);
    const QList<qint64> left = driversOf(killed_);
    const QStringList programs{QStringLiteral("TarvoQ51"),
                               runbenches::makeBench(GetParam())->meterProgram(RunKind::Test)};
    ::testing::AssertionResult ended = ::testing::AssertionSuccess();
    if (!left.isEmpty())
        ended = ::testing::AssertionFailure()
                << left.size() << " driver(s) still running " << kDriversEndWithinMs << " ms after the program died";
    else if (!after || after->rfOn || after->modOn)
        ended = ::testing::AssertionFailure() << "RF or modulation on at the generator after the program died";
    else if (!socketsOf(killed_, programs).isEmpty())
        ended = ::testing::AssertionFailure()
                << "sockets left: " << socketsOf(killed_, programs).join(' ').toStdString();
    if (kDriversEndWithTheirProgram) {
        EXPECT_TRUE(ended);
    } else if (!ended) {
        GTEST_SKIP() << "needs: drivers that end when the program that started them dies (" << ended.message() << ")";
    }
}

// Killed mid-run (RF on), the test leaves every point it measured in its results journal beside its report;
// the program's next start names them as the run's partial results ("<title> partial results <date>.csv",
// the results file's rows, closed by how the run ended) and keeps them, the journal gone.
TEST_P(ProgramKilled, TheNextStartKeepsThePointsMeasuredAsTheRunsPartialResults) {
    QTemporaryDir dir;
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startRunUntilKilled(program, dir));
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QDir reports(killed_.folder + QStringLiteral("/Reports"));
    const QStringList journals = reports.entryList({QStringLiteral("*.journal")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1) << "no point of the run on the disk";
    model::RunResults measured;
    ASSERT_TRUE(model::parseResultsJournal(*files::readFileWhole(reports.filePath(journals.first())), measured));
    ASSERT_FALSE(measured.points().empty());

    const QString title = QFileInfo(journals.first()).completeBaseName();
    auto kept = [&] { return reports.entryList({title + QStringLiteral(" partial results *.csv")}, QDir::Files); };
    const QString told = startAgainUntilItTells(QStringLiteral("partial results"));
    ASSERT_EQ(kept().size(), 1) << told.toStdString();
    const QString partial = reports.filePath(kept().first());
    EXPECT_TRUE(told.contains(QStringLiteral("the run \"%1\" stopped before its end: the %2 points it measured are "
                                             "kept as its partial results %3")
                                  .arg(title)
                                  .arg(measured.points().size())
                                  .arg(QDir::toNativeSeparators(partial))))
        << told.toStdString();
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(partial, read));
    // every entry measured, then how the run ended (KillMoments)
    EXPECT_EQ(read.points(), measured.points());
    EXPECT_TRUE(model::holdsEveryEntry(read, measured));
    EXPECT_TRUE(model::endedShort(read));
    EXPECT_FALSE(reports.exists(journals.first()));
}

// Killed after its last point, at the rename that would put its results in place, the test leaves them whole
// as a temporary beside its report; the program's next start puts them in place, not removing them as a write
// that never ended, and removes the journal whose every entry they hold: nothing is kept twice.
TEST_P(ProgramKilled, AfterItsLastPointTheNextStartPutsItsWholeResultsInPlace) {
    const QString results =
        QFileInfo(model::fileBesideReport(runbenches::makeBench(GetParam())->writtenFile(RunKind::Test),
                                          QStringLiteral("csv")))
            .fileName();
    QProcessEnvironment more;
    more.insert(QLatin1String(kToItsEndVariable), QStringLiteral("1"));
    more.insert(QStringLiteral("LD_PRELOAD"), testsupport::preloadPath(QStringLiteral(TARVO_KILL_BEFORE_RENAME)));
    more.insert(QStringLiteral("TARVO_KILL_BEFORE"), QLatin1Char('/') + results);
    QTemporaryDir dir;
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startRunUntilKilled(program, dir, more));
    ASSERT_TRUE(program.waitForFinished(200000));
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit) << program.readAll().toStdString();
    const QDir reports(killed_.folder + QStringLiteral("/Reports"));
    const QStringList left =
        reports.entryList({QLatin1Char('.') + results + QStringLiteral(".tmp-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << "the kill left no whole results";
    const QByteArray whole = *files::readFileWhole(reports.filePath(left.first()));
    ASSERT_FALSE(reports.exists(results));

    const QString told = startAgainUntilItTells(QStringLiteral("put in place"));
    EXPECT_TRUE(told.contains(QStringLiteral("%1: the whole results a write left as its temporary are put in place")
                                  .arg(QDir::toNativeSeparators(reports.filePath(results)))))
        << told.toStdString();
    EXPECT_EQ(files::readFileWhole(reports.filePath(results)), std::optional<QByteArray>(whole));
    EXPECT_EQ(reports.entryList(
                  {QStringLiteral(".*.tmp-*"), QStringLiteral("*.journal"), QStringLiteral("* partial results *")},
                  QDir::Files | QDir::Hidden),
              QStringList())
        << told.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Killed, ProgramKilled, ::testing::Values(App::Radiated, App::Conducted, App::Automotive),
                         [](const ::testing::TestParamInfo<App>& i) { return std::string(appName(i.param)); });

// ---- the moments a kill comes at, and what the next start leaves of the run -----------------------------

// Where the program is killed.
enum class Moment {
    MidRun,                    // SIGKILL mid-run, RF on
    BetweenResultsAndJournal,  // after its last point: its results put in place, killed before its journal goes
    WhileTheStartKeeps,        // SIGKILL mid-run, then its next start killed before the journal it kept goes
};
struct KillCase {
    App app;
    RunKind kind;
    Moment moment;
    const char* name;
};
const KillCase kKillCases[] = {
    {App::Radiated, RunKind::Test, Moment::MidRun, "RadiatedTestMidRun"},
    {App::Conducted, RunKind::Test, Moment::MidRun, "ConductedTestMidRun"},
    {App::Automotive, RunKind::Test, Moment::MidRun, "AutomotiveTestMidRun"},
    {App::Radiated, RunKind::Calibration, Moment::MidRun, "RadiatedCalibrationMidRun"},
    {App::Radiated, RunKind::Test, Moment::BetweenResultsAndJournal, "RadiatedBetweenResultsAndJournal"},
    {App::Radiated, RunKind::Test, Moment::WhileTheStartKeeps, "RadiatedWhileTheStartKeeps"},
};

// The preloaded library's kill before the removal of a file whose path holds `part`.
QProcessEnvironment killBeforeRemoving(const QString& part) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), testsupport::preloadPath(QStringLiteral(TARVO_KILL_BEFORE_RENAME)));
    env.insert(QStringLiteral("TARVO_KILL_BEFORE_REMOVE"), part);
    return env;
}

qsizetype timesIn(const QString& text, const QString& part) { return text.count(part); }

class KillMoments : public KilledProgram, public ::testing::WithParamInterface<KillCase> {
protected:
    QDir reports() const { return QDir(killed_.folder + QStringLiteral("/Reports")); }
    QStringList partialResults(const QString& title) const {
        QStringList found;
        for (const QString& name : reports().entryList({QStringLiteral("*.csv")}, QDir::Files))
            if (name.startsWith(title + QStringLiteral(" partial results "))) found << name;
        return found;
    }
    // The run killed at the row's moment in its run (mid-run, or at its journal's removal after its last point).
    void killTheRun(QTemporaryDir& dir) {
        const KillCase& c = GetParam();
        QProcessEnvironment more;
        if (c.kind == RunKind::Calibration) more.insert(QLatin1String(kCalibrationVariable), QStringLiteral("1"));
        if (c.moment == Moment::BetweenResultsAndJournal) {
            more = killBeforeRemoving(QStringLiteral(".journal"));
            more.insert(QLatin1String(kToItsEndVariable), QStringLiteral("1"));
        }
        QProcess program;
        ASSERT_NO_FATAL_FAILURE(startRunUntilKilled(c.app, program, dir, more));
        if (c.moment != Moment::BetweenResultsAndJournal) program.kill();
        ASSERT_TRUE(program.waitForFinished(200000));
        ASSERT_EQ(program.exitStatus(), QProcess::CrashExit) << program.readAll().toStdString();
    }
};

// Killed at each moment, the run's points are kept once, told once, and every file of it says how it ended:
// mid-run, its partial results end with "Not tested" above its last point and the "End" naming where it
// stopped and where its points are kept, its report ends with the same end block an abort's gets, and the PDF
// the report editor makes of that report names the stop among its deviations; between its results' rename and
// its journal's removal, the finished run's results stand alone; a start killed while it keeps the journal
// leaves what the next start finishes, never a second copy.
TEST_P(KillMoments, TheRunsPointsAreKeptOnceAndItsFilesSayHowItEnded) {
    const KillCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(killTheRun(dir));
    const QStringList journals = reports().entryList({QStringLiteral("*.journal")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1) << "no point of the run on the disk";
    const QString journal = reports().filePath(journals.first());
    const QString title = QFileInfo(journal).completeBaseName();
    model::RunResults measured;
    ASSERT_TRUE(model::parseResultsJournal(*files::readFileWhole(journal), measured));
    ASSERT_FALSE(measured.points().empty());
    const QString report = reports().filePath(title + QStringLiteral(".txt"));
    const bool test = c.kind == RunKind::Test;
    ASSERT_EQ(QFileInfo::exists(report), test);
    const QString results = reports().filePath(title + QStringLiteral(".csv"));

    if (c.moment == Moment::BetweenResultsAndJournal) {
        const std::optional<QByteArray> whole = files::readFileWhole(results);
        ASSERT_TRUE(whole) << "the results were not put in place before the kill";
        const std::optional<QByteArray> reportBefore = files::readFileWhole(report);
        const QString told = startAgain(QStringLiteral("hold every entry")).told;
        EXPECT_EQ(timesIn(told, QStringLiteral("removed %1: the results %2 hold every entry of it")
                                    .arg(QDir::toNativeSeparators(journal), QDir::toNativeSeparators(results))),
                  1)
            << told.toStdString();
        EXPECT_EQ(timesIn(told, QStringLiteral("stopped before its end")), 0) << told.toStdString();
        EXPECT_EQ(partialResults(title), QStringList()) << "the finished run's points kept twice";
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_EQ(files::readFileWhole(results), whole);
        EXPECT_EQ(files::readFileWhole(report), reportBefore) << "a finished run's report closed again";
        return;
    }

    const QString keptLine = QStringLiteral(
                                 "the run \"%1\" stopped before its end: the %2 points it measured are kept "
                                 "as its partial results ")
                                 .arg(title)
                                 .arg(measured.points().size());
    if (c.moment == Moment::WhileTheStartKeeps) {
        const Start killedStart =
            startAgain(QStringLiteral("partial results"), killBeforeRemoving(QStringLiteral(".journal")));
        ASSERT_TRUE(killedStart.killed) << killedStart.told.toStdString();
        ASSERT_EQ(partialResults(title).size(), 1) << "the killed start kept nothing";
        ASSERT_TRUE(QFileInfo::exists(journal));
    }
    const QString told = startAgain(keptLine).told;
    const QStringList kept = partialResults(title);
    ASSERT_EQ(kept.size(), 1) << "the points kept twice, or not at all: " << told.toStdString();
    const QString partial = reports().filePath(kept.first());
    EXPECT_EQ(timesIn(told, keptLine + QDir::toNativeSeparators(partial)), 1) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));

    // the partial results: every point measured, then what it did not test and its end, as an abort's
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(partial, read));
    EXPECT_TRUE(model::holdsEveryEntry(read, measured));
    const std::optional<model::TestEnding> ending = model::endedShort(read);
    ASSERT_TRUE(ending) << "the partial results name no end";
    const float last = measured.points().back().freq;
    const QString at = QString::number(double(last), 'f', 3) + QStringLiteral(" MHz");
    EXPECT_TRUE(ending->how.startsWith((test ? QStringLiteral("Test") : QStringLiteral("Calibration")) +
                                       QStringLiteral(" stopped before its end at ") + at +
                                       QStringLiteral(": the program ended after the last point measured")))
        << ending->how.toStdString();
    EXPECT_TRUE(
        ending->how.contains(QStringLiteral("its points are kept as its partial results \"%1\"").arg(kept.first())))
        << ending->how.toStdString();
    EXPECT_TRUE(ending->untested.startsWith(QStringLiteral("above ") + at + QStringLiteral(" to ")))
        << ending->untested.toStdString();
    EXPECT_EQ(read.events().back().kind, model::kEndEvent);
    if (!test) return;  // a calibration's report is written at its end: there is none

    // its report: closed once, by the block an abort's ends with
    const QString text = QString::fromLatin1(*files::readFileWhole(report));
    EXPECT_EQ(timesIn(text, QStringLiteral("End Test - Time: ")), 1) << text.toStdString();
    const model::ReportEnd end = model::reportEndOf(text);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.how, ending->how);
    EXPECT_EQ(end.untested, ending->untested);
    EXPECT_EQ(end.keptAs, kept.first());
    EXPECT_TRUE(told.contains(QStringLiteral("its report %1 ends saying so").arg(QDir::toNativeSeparators(report))))
        << told.toStdString();

    // the PDF the report editor makes of it: how it ended, and the range not tested among its deviations
    if (!pdfreadback::havePoppler()) return;
    testsupport::ensureApplication();
    files::setProgramFolder(killed_.folder);
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString words = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_FALSE(words.contains(QStringLiteral("Deviations from the method none"))) << words.left(2500).toStdString();
    for (const QString& said :
         {QStringLiteral("How the test ended"), QStringLiteral("Test stopped before its end at ") + at,
          QStringLiteral("Not tested: above ") + at, QStringLiteral("(the test did not run to its end)"),
          QStringLiteral("No statement of conformity")})
        EXPECT_TRUE(words.contains(said)) << said.toStdString() << "\n" << words.left(2500).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Killed, KillMoments, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

// ---- killed at any moment of its run --------------------------------------------------------------------

// Where in its run the program is killed (the run's program, ProgramKilled.DISABLED_RunsUntilKilled, gets there
// and hands its bench over): a run killed before its first point, in its start delay after its report's header
// or with RF on at its first point; after a note saved in a test's pause (one asked while a break point's box
// was open too); at its last point; in a calibration's pause; in a closed-loop test watching the EUT, right after
// a NOGO or right after the threshold its search found, before the point's row (the moment an operator is likeliest
// to cut the power).
enum class At {
    StartDelay,
    FirstPoint,
    NoteSaved,
    NoteSavedAtBreakPoint,
    LastPoint,
    Paused,
    AfterANogo,
    AfterAThreshold
};
const char* const kAtNames[] = {"start-delay", "first-point", "note",         "note-at-break-point",
                                "last-point",  "paused",      "after-a-nogo", "after-a-threshold"};

struct StopCase {
    App app;
    RunKind kind;
    At at;
    const char* name;
};
const StopCase kStopCases[] = {
    {App::Radiated, RunKind::Test, At::StartDelay, "RadiatedTestInItsStartDelay"},
    {App::Conducted, RunKind::Test, At::StartDelay, "ConductedTestInItsStartDelay"},
    {App::Automotive, RunKind::Test, At::StartDelay, "AutomotiveTestInItsStartDelay"},
    {App::Radiated, RunKind::Test, At::FirstPoint, "RadiatedTestAtItsFirstPointRfOn"},
    {App::Conducted, RunKind::Test, At::FirstPoint, "ConductedTestAtItsFirstPointRfOn"},
    {App::Automotive, RunKind::Test, At::FirstPoint, "AutomotiveTestAtItsFirstPointRfOn"},
    {App::Radiated, RunKind::Test, At::NoteSavedAtBreakPoint, "RadiatedTestAfterANoteSavedInAPauseAtABreakPoint"},
    {App::Conducted, RunKind::Test, At::NoteSaved, "ConductedTestAfterANoteSavedInAPause"},
    {App::Automotive, RunKind::Test, At::NoteSaved, "AutomotiveTestAfterANoteSavedInAPause"},
    {App::Conducted, RunKind::Test, At::LastPoint, "ConductedTestAtItsLastPoint"},
    {App::Conducted, RunKind::Calibration, At::Paused, "ConductedCalibrationInAPause"},
    {App::Conducted, RunKind::Test, At::AfterANogo, "ConductedClosedLoopRightAfterANogo"},
    {App::Automotive, RunKind::Test, At::AfterANogo, "AutomotiveClosedLoopRightAfterANogo"},
    {App::Conducted, RunKind::Test, At::AfterAThreshold, "ConductedClosedLoopRightAfterAThresholdFound"},
    {App::Automotive, RunKind::Test, At::AfterAThreshold, "AutomotiveClosedLoopRightAfterAThresholdFound"},
};

QString mhzText(float mhz) { return QString::number(double(mhz), 'f', 3) + QStringLiteral(" MHz"); }


class KilledAtAnyMoment : public KilledProgram, public ::testing::WithParamInterface<StopCase> {
protected:
    QDir reports() const { return QDir(killed_.folder + QStringLiteral("/Reports")); }
    QStringList partialResults(const QString& title) const {
        return reports().entryList({title + QStringLiteral(" partial results *.csv")}, QDir::Files);
    }
};

// Killed at each moment of its run, from right after its report's header to its last point, and started again:
// every report the run left says how it ended (before its first point: where it stood and its whole range not
// tested), at a time not before its last event; what it recorded (its points, the operator's note saved in a
// pause) is kept in its partial results, and the PDF of its report names both.
TEST_P(KilledAtAnyMoment, ItsFilesSayHowItEndedAndKeepWhatItRecorded) {
    const StopCase& c = GetParam();
    QProcessEnvironment more;
    more.insert(QLatin1String(kMomentVariable), QLatin1String(kAtNames[int(c.at)]));
    if (c.kind == RunKind::Calibration) more.insert(QLatin1String(kCalibrationVariable), QStringLiteral("1"));
    QTemporaryDir dir;
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startRunUntilKilled(c.app, program, dir, more));
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QStringList journals = reports().entryList({QStringLiteral("*.journal")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1) << "nothing on the disk says the run began";
    const QString journal = reports().filePath(journals.first());
    const QString title = QFileInfo(journal).completeBaseName();
    model::RunResults measured;
    model::JournalStatements said;
    model::parseResultsJournal(*files::readFileWhole(journal), measured, &said);
    ASSERT_FALSE(said.range.empty()) << "the journal states no range";
    const bool beforeFirstPoint = c.at == At::StartDelay || c.at == At::FirstPoint;
    ASSERT_EQ(measured.points().empty(), beforeFirstPoint);
    const bool test = c.kind == RunKind::Test;
    const QString report = reports().filePath(title + QStringLiteral(".txt"));
    ASSERT_EQ(QFileInfo::exists(report), test);

    const Start start = startAgain(beforeFirstPoint ? QStringLiteral("stopped before its first point")
                                                    : QStringLiteral("stopped before its end"));
    EXPECT_FALSE(QFileInfo::exists(journal)) << start.told.toStdString();
    const float at = beforeFirstPoint ? said.range.front().startMhz : measured.points().back().freq;
    const QString how = (test ? QStringLiteral("Test") : QStringLiteral("Calibration")) +
                        QStringLiteral(" stopped before its end at ") + mhzText(at) +
                        (beforeFirstPoint ? QStringLiteral(": the program ended before its first point")
                                          : QStringLiteral(": the program ended after the last point measured"));
    // what it recorded, kept whole with its end: all of it but a run killed before its results began
    const QStringList kept = partialResults(title);
    ASSERT_EQ(kept.size(), measured.empty() ? 0 : 1) << start.told.toStdString();
    if (!kept.isEmpty()) {
        EXPECT_TRUE(start.told.contains(QDir::toNativeSeparators(reports().filePath(kept.first()))))
            << start.told.toStdString();
    }
    std::optional<model::TestEnding> ending;
    model::RunResults read;
    if (!kept.isEmpty()) {
        ASSERT_TRUE(model::readResultsFile(reports().filePath(kept.first()), read));
        EXPECT_TRUE(model::holdsEveryEntry(read, measured));
        ending = model::endedShort(read);
        ASSERT_TRUE(ending) << "the partial results name no end";
        EXPECT_TRUE(ending->how.startsWith(how)) << ending->how.toStdString();
        EXPECT_EQ(read.byTime().back().event ? read.byTime().back().event->kind : QString(), model::kEndEvent);
    }
    const bool noted = c.at == At::NoteSaved || c.at == At::NoteSavedAtBreakPoint;
    if (noted) {
        const auto note = std::find_if(read.events().begin(), read.events().end(),
                                       [](const model::ResultEvent& e) { return e.text == kSavedNote; });
        EXPECT_NE(note, read.events().end()) << "the note saved before the kill is not in its partial results";
    }
    if (c.at == At::Paused) {
        EXPECT_TRUE(std::any_of(read.events().begin(), read.events().end(),
                                [](const model::ResultEvent& e) { return e.kind == QStringLiteral("Pause"); }));
    }
    // the NOGO judged before the kill, and the threshold found: the point's row holds them
    const bool nogo = c.at == At::AfterANogo || c.at == At::AfterAThreshold;
    const bool threshold = c.at == At::AfterAThreshold;
    std::optional<model::ResultPoint> nogoRow;
    for (const model::ResultPoint& p : read.points())
        if (p.eut && p.eut->verdict == model::EutNoGo) nogoRow = p;
    if (nogo) {
        ASSERT_TRUE(nogoRow) << "the NOGO judged before the kill is not in the partial results";
        EXPECT_EQ(nogoRow->eut->thresholdDbm.has_value(), threshold) << "the threshold found before the kill";
    }
    if (!test) return;  // a calibration's report is written at its end: there is none

    // its report: how it ended, where, what it did not test, after its last event and not before it
    EXPECT_TRUE(
        start.told.contains(QStringLiteral("its report %1 ends saying so").arg(QDir::toNativeSeparators(report))))
        << start.told.toStdString();
    const QString text = QString::fromLatin1(*files::readFileWhole(report));
    const model::ReportEnd end = model::reportEndOf(text);
    ASSERT_TRUE(end.ended) << text.right(800).toStdString();
    EXPECT_TRUE(end.how.startsWith(how)) << end.how.toStdString();
    if (ending) {
        EXPECT_EQ(end.how, ending->how);
    }
    const QString untestedFrom = beforeFirstPoint        ? mhzText(at) + QStringLiteral(" to ")
                                 : c.at == At::LastPoint ? QString()  // all of its range tested
                                                         : QStringLiteral("above ") + mhzText(at);
    EXPECT_TRUE(untestedFrom.isEmpty() ? end.untested.isEmpty() : end.untested.startsWith(untestedFrom))
        << end.untested.toStdString();
    const ReportTimes times = timesIn(text);
    EXPECT_EQ(times.events.size(), noted ? 1 : 0) << text.right(800).toStdString();
    EXPECT_TRUE(times.endLast) << text.right(800).toStdString();
    for (const QString& event : times.events) EXPECT_LE(event, times.end) << text.right(800).toStdString();
    EXPECT_EQ(text.count(kSavedNote), noted ? 1 : 0);
    // the report's NOGO line after its end block, with its threshold
    const QString nogoLine =
        nogo ? QStringLiteral("EUT NOGO at ") + mhzText(nogoRow->freq) : QStringLiteral("EUT NOGO");
    EXPECT_EQ(text.count(nogoLine), nogo ? 1 : 0) << text.right(800).toStdString();
    if (nogo) {
        const QString line = text.mid(text.indexOf(nogoLine)).section(QLatin1Char('\r'), 0, 0);
        EXPECT_GT(text.indexOf(nogoLine), text.indexOf(QStringLiteral("End Test - Time: ")))
            << text.right(800).toStdString();
        EXPECT_EQ(line.contains(QStringLiteral("; threshold ")), threshold) << line.toStdString();
    }

    // the PDF the report editor makes of it: how it ended, and the note among its events
    if (!pdfreadback::havePoppler()) return;
    testsupport::ensureApplication();
    files::setProgramFolder(killed_.folder);
    const QString pdf = shell::savePdfReportOf(report);
    ASSERT_FALSE(pdf.isEmpty());
    const QString words = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(words.contains(QStringLiteral("How the test ended"))) << words.left(2500).toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Test stopped before its end at ") + mhzText(at)))
        << words.left(2500).toStdString();
    if (noted) {  // the events of its results (the report's own text gives "Event log n1")
        EXPECT_TRUE(words.contains(QStringLiteral("Event log 1"))) << words.toStdString();
    }
    if (nogo) {  // its verdict, and the NOGO point with its threshold
        EXPECT_TRUE(words.contains(QStringLiteral("EUT behaviour 1 NOGO point"))) << words.toStdString();
        if (threshold) {
            EXPECT_TRUE(words.contains(model::resultNumber(*nogoRow->eut->thresholdDbm))) << words.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Killed, KilledAtAnyMoment, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// ---- what reaches the disk before the program goes on ---------------------------------------------------

// What the preloaded library recorded of the process `pid` (TARVO_RECORD_FILES): its writes under Reports,
// syncs, renames, removals and messages to the bench, in order, "<op> <path>" each.
QStringList fileOpsOf(const QString& record, qint64 pid) {
    QStringList ops;
    const QString own = QString::number(pid) + QLatin1Char(' ');
    for (const QString& line : QString::fromLocal8Bit(files::readFileWhole(record).value_or(QByteArray())).split('\n'))
        if (line.startsWith(own)) ops << line.mid(own.size());
    return ops;
}

QProcessEnvironment recordingFiles(const QString& record) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), testsupport::preloadPath(QStringLiteral(TARVO_KILL_BEFORE_RENAME)));
    env.insert(QStringLiteral("TARVO_RECORD_FILES"), record);
    env.insert(QStringLiteral("TARVO_RECORD_UNDER"), QStringLiteral("/Reports/"));
    return env;
}

bool isSyncOf(const QString& op, const QString& path) {
    return op == QStringLiteral("fsync ") + path || op == QStringLiteral("fdatasync ") + path;
}

// The first write recorded that the program went on from (sent the bench its next message) before it was on
// the disk (synced); empty when there is none.
QString writeNotSyncedBeforeGoingOn(const QStringList& ops) {
    for (qsizetype i = 0; i < ops.size(); ++i) {
        if (!ops[i].startsWith(QStringLiteral("write "))) continue;
        const QString path = ops[i].mid(6);
        for (qsizetype j = i + 1; j < ops.size() && !isSyncOf(ops[j], path); ++j)
            if (ops[j] == QStringLiteral("send")) return path;
    }
    return {};
}

class WhatReachesTheDisk : public KilledProgram {};

// A power cut loses nothing the program had gone on from: every line of the report (its header first) and every
// entry of the results journal is synced before the next message goes to the bench (the next frequency), and a
// start keeps a journal's points whole on the disk (its partial results synced, renamed into place, the rename
// synced in its folder) and closes the report (synced) before it removes the journal, so a full disk or a
// power cut at the start never loses a point. Recorded by the preloaded library through the real writes.
TEST_F(WhatReachesTheDisk, BeforeTheRunGoesOnAndBeforeTheStartRemovesAJournal) {
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("ops"));
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startRunUntilKilled(App::Radiated, program, dir, recordingFiles(record)));
    const qint64 runPid = program.processId();
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QDir reports(killed_.folder + QStringLiteral("/Reports"));
    const QStringList journals = reports.entryList({QStringLiteral("*.journal")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const QString journal = reports.filePath(journals.first());
    const QString report = reports.filePath(QFileInfo(journal).completeBaseName() + QStringLiteral(".txt"));

    const QStringList run = fileOpsOf(record, runPid);
    ASSERT_TRUE(run.contains(QStringLiteral("write ") + report)) << run.join('\n').toStdString();
    ASSERT_GE(run.count(QStringLiteral("write ") + journal), 2) << run.join('\n').toStdString();
    EXPECT_EQ(writeNotSyncedBeforeGoingOn(run), QString()) << run.join('\n').toStdString();

    const Start start = startAgain(QStringLiteral("partial results"), recordingFiles(record));
    const QStringList kept = fileOpsOf(record, start.pid);
    const auto at = [&kept](const QString& op, qsizetype from = 0) { return kept.indexOf(op, from); };
    const qsizetype removed = at(QStringLiteral("remove ") + journal);
    ASSERT_GE(removed, 0) << start.told.toStdString() << kept.join('\n').toStdString();
    const auto rename = std::find_if(kept.begin(), kept.end(), [](const QString& op) {
        return op.startsWith(QStringLiteral("rename ")) && op.contains(QStringLiteral(" partial results "));
    });
    ASSERT_NE(rename, kept.end()) << kept.join('\n').toStdString();
    const qsizetype renamed = rename - kept.begin();
    const QString temporary = rename->mid(7).section(QStringLiteral(" -> "), 0, 0);
    EXPECT_LT(renamed, removed) << "the journal removed before its partial results were in place\n"
                                << kept.join('\n').toStdString();
    EXPECT_GE(at(QStringLiteral("fsync ") + temporary), 0) << "the partial results renamed before they were synced";
    EXPECT_LT(at(QStringLiteral("fsync ") + temporary), renamed);
    const qsizetype folderSynced = at(QStringLiteral("fsync ") + reports.absolutePath(), renamed);
    EXPECT_TRUE(folderSynced > renamed && folderSynced < removed)
        << "the rename not synced in its folder before the journal went\n"
        << kept.join('\n').toStdString();
    const qsizetype closed = at(QStringLiteral("write ") + report);
    EXPECT_TRUE(closed >= 0 && closed < removed) << kept.join('\n').toStdString();
    const qsizetype closedSynced = at(QStringLiteral("fdatasync ") + report, closed);
    EXPECT_TRUE(closedSynced > closed && closedSynced < removed) << kept.join('\n').toStdString();
}

}  // namespace
}  // namespace tarvo::faultmatrix
