#pragma once
// A test plan: a standard's whole test as an ordered list of steps, each an ordinary run of one of the
// three applications (its settings file, its level table, a title for its report and an optional prompt
// shown before it), with the plan's own state kept beside it so a stopped plan resumes where it stood.
//
//     ; Tarvo Fendra test plan
//     Title = Controller X IEC 61000-4-3      the plan's title: the reports' and the plan PDF's names
//     Standard = IEC 61000-4-3                optional, for the cover
//     EUT = Controller X                      optional
//     Lab = EMC lab 2                         optional
//     Operator = J. Smith                     optional
//     [Step 1]                                [Step 1] .. [Step 200], in order
//     Application = radiated                  radiated | conducted | automotive
//     Run = test                              test | calibration
//     Settings = Var/Front.tst                absolute, or relative to the program folder (never ":...")
//     Table = TA                              optional: the level table the run takes, by a name the
//                                             settings keep as it is (model::tableNameProblem)
//     Title = front, horizontal               the step's report: "<plan title> - <step title>"
//     Prompt = Turn the EUT so ...            optional: asked before the step
//
// "Plans/<name>.plan", UTF-8 (byte-order mark or not), CR LF, LF or CR, ";" starts a comment line. Read
// strictly: a line it cannot take (an unknown key, a key given twice, a value it does not know, a step
// out of order, a step without one of its keys) refuses the whole plan, the reader saying which line;
// nothing of a refused plan runs. Written whole, with exactly the keys the plan uses.
//
// The state beside it, "Plans/<name>.plan.state", is the program's: written whole after each step (each
// step's state, verdict, NOGO points, lowest threshold, report and the faults it was retried after) and
// once the plan's own report is whole ("PlanReportMade = yes"; a state without the line, as older
// programs wrote it, was written after its report), naming the plan's steps it belongs to so an edited
// plan is never resumed on another plan's state. It is
// read as strictly as the plan: a state cut short, one of another plan, a figure that is not finite is
// refused with its reason; a step's report is the name of a file in the program's "Reports" folder, and a
// report named anywhere else is not taken (the step is shown without its report).
#include "model/app.h"
#include "model/uncertainty.h"
#include "platform/files/fileio.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::model {

enum class PlanRun { Test, Calibration };

struct PlanStep {
    App app = App::Radiated;
    PlanRun run = PlanRun::Test;
    QString settings;  // the settings file, absolute or relative to the program folder
    QString table;     // the level table the run takes; empty: the one the settings name
    QString title;     // "front, horizontal"
    QString prompt;    // asked before the step; empty: none
    bool operator==(const PlanStep&) const = default;
};

struct TestPlan {
    QString title;
    QString standard, eut, lab, operatorName;
    std::vector<PlanStep> steps;
    bool operator==(const TestPlan&) const = default;

    static constexpr int MostSteps = 200;
    static constexpr int MostTextChars = 200;
};

// "radiated", "conducted", "automotive"; "test", "calibration".
QString planAppWord(App app);
QString planRunWord(PlanRun run);
// The title of a step's report: "<plan title> - <step title>".
QString stepReportTitle(const TestPlan& plan, const PlanStep& step);

// The lines a step's keys stood on in its file (0: not given).
struct PlanStepLines {
    int section = 0, run = 0, settings = 0;
};
struct PlanRead {
    std::optional<TestPlan> plan;  // none: refused (or no file)
    QString problem;               // "<file>, line 7: ..." when refused
    QString source;                // the file as the problems name it
    std::vector<PlanStepLines> lines;
};
// The text of a plan file; `source` names it in a problem.
PlanRead parseTestPlan(const QByteArray& bytes, const QString& source);
PlanRead readTestPlan(const QString& path);
// What in a plan its reader would refuse, by the reader's own rule of each key ("EUT: it is longer than 200
// characters", "Step 3, Title: it is empty"), or the file written refused as it is read back; none when the
// plan's file opens again.
std::optional<QString> testPlanProblem(const TestPlan& plan);
QByteArray testPlanBytes(const TestPlan& plan);
// The path of a file a plan names (files::labPath): as given when absolute, else in the program folder; none
// for a text beginning with ":".
QString planFilePath(const QString& given);
// Why the step cannot run ("the settings file ... is not there", "it is a calibration ..."); none when it
// can. Every step is checked before a plan runs, so that nothing runs of a plan a later step would stop.
std::optional<QString> planStepProblem(const PlanStep& step);
// The first step of a plan read from its file that cannot run, told by the file and the line of the key
// at fault; none when every step can.
std::optional<QString> planRunProblem(const PlanRead& read);
// What a step's test follows, from its settings file and the display file that names (as the window takes
// them at its File > Open): its method (model/methodrules.h says what the method takes), the scans it
// runs with the modulation off (unmodulatedScans) and those whose set modulation its run never sends
// (modulationNotAppliedScans, by the levelling choices beside its settings file). None when the settings
// file cannot be read (the step then fails at its File > Open, told by the window's box).
struct StepTest {
    BudgetMethod method = BudgetMethod::Radiated;
    std::vector<int> unmodulated;
    std::vector<int> modulationNotApplied;
    std::optional<float> cwHeld;  // the CW frequency its test holds until an operator ends it (a single scan in CW)
    QString settingsFile;         // absolute
};
std::optional<StepTest> planStepTest(const PlanStep& step);
// The step's test runs a scan unmodulated and its method tests unmodulated (CW, ISO 11452-4 and -5): the plan
// takes it as the method allows, and answers the START's modulation question for it.
bool planStepUnmodulatedAsItsMethodAllows(const PlanStep& step);
// The step's test levels and dwells scans on the unmodulated carrier although a modulation is set for them (the
// automotive closed loop on the current probe), and its method tests unmodulated (CW, ISO 11452-4): the plan
// takes it as the method allows, and answers the START's question of the modulation not applied for it. (So an
// unattended plan never waits there: the closed loop is bulk current injection, which tests CW.)
bool planStepOnCarrierAsItsMethodAllows(const PlanStep& step);
// Why the step would wait for an operator who is not there: at its START, a scan that would run unmodulated
// where its method tests modulated only (the modulation's question), or EUT monitoring set up for a method
// whose run does not watch the EUT (the EUT's question); in its run, a single scan in CW, held until an operator
// aborts the test (a CW row of a multi-scan test ends after its CW time); none when none of them.
std::optional<QString> planUnattendedProblem(const PlanStep& step);
// The first step from `first` (0-based) of a plan read from its file that would wait so, told by the file and
// the line of its settings; none when none would. Checked before an unattended plan runs, with the others.
std::optional<QString> planUnattendedRunProblem(const PlanRead& read, int first);
// Written whole (a temporary file, then renamed).
bool writeTestPlan(const QString& path, const TestPlan& plan, files::FileError* err = nullptr);

// ---- the plan's state -----------------------------------------------------------------------------------

enum class StepState { Waiting, Running, Done, Failed, Skipped };
// "waiting", "running", "done", "failed", "skipped".
QString stepStateWord(StepState state);

// The verdict of a step done whose run watched the EUT at no point.
inline const QString StepNotMonitored = QStringLiteral("not monitored");

struct StepProgress {
    StepState state = StepState::Waiting;
    QString verdict;                          // a step done: "GO", "NOGO" or "channel failed" (its worst
                                              // point), or StepNotMonitored
    int nogoPoints = 0;                       // points with NOGO
    std::optional<float> lowestThresholdDbm;  // the lowest threshold searched, dBm
    QString report;                           // the step's report file (absolute, in "Reports")
    QString why;                              // a failed step: what ended it
    QStringList retried;                      // what ended each earlier try of the step, retried
    QDateTime started, ended;
    bool operator==(const StepProgress&) const = default;
};

struct PlanState {
    QString planKey;  // planKey() of the plan it belongs to
    std::vector<StepProgress> steps;
    bool reportMade = false;  // the plan's report was made whole from the steps as they stand
    bool operator==(const PlanState&) const = default;
    // The first step not done or skipped (steps.size(): none).
    int firstNotDone() const;
    // A step was begun (not every step waiting).
    bool begun() const;
    // A step was begun and one is left: the plan stopped part way.
    bool partWay() const;
    // A step was begun and none is left: the plan ran to its end.
    bool ranToItsEnd() const;
    // The plan ran to its end and its report was not made (the program stopped before it was whole).
    bool reportDue() const;
    // When its first step started and its last ended (invalid: none).
    QDateTime firstStarted() const;
    QDateTime lastEnded() const;
};

// A text naming the plan's steps (application, run, settings, table, title), so a state is only ever
// taken for the plan it was written for.
QString planKey(const TestPlan& plan);
// A fresh state: every step waiting.
PlanState freshState(const TestPlan& plan);
// "<plan>.state"
QString planStatePath(const QString& planPath);
// The state of the plan at `planPath` when there is one for this very plan; none otherwise (no file, a
// file that is not one, one cut short, a state of another plan or of this plan before it was edited:
// `problem` says which when it is not simply absent).
std::optional<PlanState> readPlanState(const QString& statePath, const TestPlan& plan, QString* problem = nullptr);
// The text of a state file, whichever plan it names and however many steps it holds; `problem` ("line 7:
// ...", "it is cut short ...") when refused.
struct PlanStateRead {
    std::optional<PlanState> state;
    QString problem;
};
PlanStateRead parsePlanState(const QByteArray& bytes);
// Each value on one line (a line break becomes a blank), a report by its name in "Reports".
QByteArray planStateBytes(const PlanState& state);
bool writePlanState(const QString& statePath, const PlanState& state, files::FileError* err = nullptr);

// ---- templates ------------------------------------------------------------------------------------------

enum class PlanTemplate { Iec61000_4_3, Iec61000_4_6, Iso11452_4, Iso11452_5 };
inline constexpr PlanTemplate kPlanTemplates[] = {PlanTemplate::Iec61000_4_3, PlanTemplate::Iec61000_4_6,
                                                  PlanTemplate::Iso11452_4, PlanTemplate::Iso11452_5};
// "IEC 61000-4-3" ...
QString planTemplateName(PlanTemplate t);
// What the template asks for: the settings files it takes (their roles: "horizontal", "vertical";
// "test") and whether it takes the lab's port names.
QStringList planTemplateSettingsRoles(PlanTemplate t);
bool planTemplateTakesPorts(PlanTemplate t);

// The steps of a template: IEC 61000-4-3 the EUT's four sides each in both polarisations (eight steps,
// the horizontal and vertical settings files); IEC 61000-4-6 one step per port (the ports named by the
// lab); ISO 11452-4 the injection probe at 150, 450 and 750 mm; ISO 11452-5 the stripline. Each step
// with its prompt; `settings` in the order of planTemplateSettingsRoles, `table` for every step.
std::vector<PlanStep> planTemplateSteps(PlanTemplate t, const QStringList& settings, const QString& table,
                                        const QStringList& ports = {});

}  // namespace tarvo::model
