#pragma once
// Running a test plan (model/testplan.h): its steps in order, each an ordinary run of one of the three
// applications through its window, started as the operator starts one by hand: the window opened from
// the launcher, its settings file opened through File > Open, the step's level table chosen where the
// START asks for it, START pressed with every check it makes, the test information filled in with the
// step's report title and Done. Before a step with a prompt a box asks OK / Skip step / Stop plan (RF is
// off: no run is on while it waits); a step that ended by a fault (its own box told it, RF off) asks
// Retry step / Skip step / Stop plan. The plan's state is written whole beside it after each change, so
// a plan stopped any way (closed, killed, the power lost) resumes at its first step not done.
//
// Unattended (`TarvoFendra --plan Plans/x.plan --no-prompts`) every prompt stops the plan and every box
// a run shows is answered as a stop would answer it (OK, Cancel, No, Abort), each told on the standard
// error; the program ends with the plan's exit status.
//
//   auto* runner = new shell::PlanRunner(path, plan, state, {});
//   runner->start(state.firstNotDone());
//   ... runner->ended(), runner->exitStatus()
#include "model/filestowrite.h"
#include "model/testplan.h"
#include "platform/forms/form.h"
#include "shell/plan/planquestion.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::shell {

class PlanDialogs;

// How a plan's run ends the program: 0 every step done and none with a NOGO point or a failed EUT channel
// (each GO, or not monitored: a step that watched the EUT at no point is no failure), 1 every step done and
// a step with NOGO points (or points whose EUT channel failed), 2 a step failed, skipped or the plan stopped.
enum PlanExit { PlanAllGo = 0, PlanNogo = 1, PlanFailed = 2 };

struct PlanOptions {
    bool noPrompts = false;  // every prompt, and every question after a fault, stops the plan
    bool tellOnStderr = false;
};

class PlanRunner : public QObject {
    Q_OBJECT
public:
    PlanRunner(QString planPath, model::TestPlan plan, model::PlanState state, PlanOptions options,
               QObject* parent = nullptr);
    ~PlanRunner() override;

    // Runs the plan from step `first` (0-based); the steps before keep their state. The files of its run
    // (planFilesOf) are held until it ends: when another program holds one, nothing of the plan runs and
    // nothing is written, its end (PlanFailed) naming the file.
    void start(int first);
    bool running() const { return running_; }
    bool ended() const { return ended_; }
    // PlanExit once ended.
    int exitStatus() const;

    const model::TestPlan& plan() const { return plan_; }
    const model::PlanState& state() const { return state_; }
    const QString& planPath() const { return planPath_; }
    int currentStep() const { return current_; }
    // "Step 3 of 8: front, vertical - about 1 h 20 min left" (the time left once a step has run).
    QString progressText() const;
    // The question open now (a prompt or a fault's), nullptr when none.
    PlanQuestion* openQuestion() const { return question_; }
    // The plan's PDF and CSV written at its end (empty until then, or when not written).
    const QString& planPdf() const { return pdfPath_; }

signals:
    void changed();
    void finished(int exitStatus);

private:
    // Another program holds a file of the run: nothing runs, told by `why`.
    void refuseStart(const QString& why);
    void nextStep();
    void ask(const QString& text, const QStringList& buttons, std::function<void(int answer)> then);
    // A prompt's or a fault's question answered: the step (again), the step skipped, or the plan stopped.
    void stepAnswered(int answer);
    void startStep();
    // The files an earlier attempt of the step left (a failed or a killed one's, a window test's of its title;
    // a results journal no start could keep too) kept aside under their own names (model::keepAside, "earlier
    // attempt"), so the step never measures over them, told on the standard error: their new paths (none:
    // there were none).
    QStringList keepEarlierAttempt(const model::PlanStep& step);
    bool openStepWindow(const model::PlanStep& step, QString& why);
    bool startRun(const model::PlanStep& step, QString& why);
    void poll();
    void stepEnded();
    void stepFailed(const QString& why);
    void afterFailure();
    void finish(bool stopped);
    // The plan's report from the steps as they stand; the state then says it was made.
    void makeReport();
    void saveState();
    void tell(const QString& line) const;
    model::StepProgress& progress() { return state_.steps[std::size_t(current_)]; }

    QString planPath_;
    model::TestPlan plan_;
    model::PlanState state_;
    PlanOptions options_;
    std::unique_ptr<PlanDialogs> dialogs_;
    std::unique_ptr<Form> pollForm_;  // holds the timer that watches the step's run
    QPointer<PlanQuestion> question_;
    int current_ = 0;
    bool running_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    bool begun_ = false;  // a step of this run has started: the plan's files are this run's from then on
    bool anew_ = false;   // the run began with every step waiting
    bool stepOn_ = false;
    int runsAtStart_ = 0;
    int idlePolls_ = 0;
    QString pausedWhy_;       // a paused run the plan ended (unattended): the box that paused it
    qint64 stepsDoneMs_ = 0;  // the time of the steps run this session, for the time left
    int stepsTimed_ = 0;
    QString pdfPath_;
    model::FilesHeld held_;  // the files of this run, held against other programs until its end
    QStringList keptAside_;  // the files of earlier attempts kept aside in this run, named at its end
};

// A retry of a step, as its plan's summary gives it: what its earlier attempt did, from the state it left
// (`before`: a failed attempt what ended it) and the files it left beside its `report`, kept aside: how its
// results, else its report's end block, else the partial results a start kept of it (written after
// `before.started`), else its results journal, else its report with no end, say its run ended ("it stopped
// short: Test aborted by the operator at 14.568 MHz. Not tested: ...", "it stopped short: Test stopped before
// its end at ...: the program ended ...; its points are kept as its partial results ...", "its sweep ended
// whole, but the program stopped before the step was marked done"; "it stopped short; nothing it left says
// where"), then the files kept aside, each by its name in the report's folder.
QString earlierAttemptText(const model::StepProgress& before, const QStringList& keptAside, const QString& report);

// Where a plan starts, by the state stored beside it. None (or every step waiting): at its first step. A
// plan whose steps have all run and whose report was not made (the program stopped before it was whole)
// starts past its last step: its report is made from the finished steps (the operator told so), no step
// runs again. A
// plan stopped part way resumes at its first step not done, the finished steps' results kept, when the
// operator says so (No: it runs anew from its first step; Cancel: it does not run). A plan that has run
// to its end runs again from its first step only when the operator says so. A state that cannot be taken
// (cut short, another plan's) is told with its reason, and the plan runs from its first step only when
// the operator says so. The questions come on top of every window. Without `ask` (no operator) a plan
// stopped part way resumes; one that has run to its end, or whose state is not taken, does not run.
// `state` becomes the state the plan starts with.
struct PlanStart {
    int first = -1;   // the step it starts at; -1: it does not run
    QString refused;  // why it does not run, without `ask`
};
PlanStart planStart(const model::TestPlan& plan, const QString& planPath, model::PlanState& state, bool ask);

// The command line's plan: `--plan <path>` and `--no-prompts`, taken out of `arguments` (the rest is the
// launcher's). An empty path: no plan.
struct PlanArguments {
    QString planPath;
    bool noPrompts = false;
};
PlanArguments takePlanArguments(QStringList& arguments);

// Why the plan read from `planPath` cannot run from step `first` (0-based): every step checked before
// anything runs, so a later step that cannot run stops none half way: a step that cannot run, by its line
// in the plan (model::planRunProblem, when a step is to run), `unattended` a step to run that would wait for
// an operator who is not there (model::planUnattendedRunProblem: its START asking about a test unmodulated
// where its method tests modulated only or an EUT set up to be watched by a method that does not watch it, a
// single scan in CW held until an operator aborts it), or a file of the plan's run that cannot be written
// (planFilesProblem); none when it can.
std::optional<QString> planCannotRun(const model::PlanRead& read, const QString& planPath, int first,
                                     bool unattended = false);

// Reads the plan and starts it at once (resuming a plan stopped part way), ending the program at its end
// with its exit status; a plan that is refused ends it with PlanFailed after saying why. The status is
// kept for main (planExitStatus).
void runPlanAtStartup(const PlanArguments& arguments);
// The exit status of the plan run at start-up; -1 when none ran.
int planExitStatus();

}  // namespace tarvo::shell
