#include "shell/plan/planrunner.h"

#include "driverlink/driverlink.h"
#include "driverlink/hooks.h"
#include "model/displaysetting.h"
#include "model/filestowrite.h"
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/programfolder.h"
#include "platform/forms/controls.h"
#include "platform/forms/table.h"
#include "shell/appwindows.h"
#include "shell/infodialog.h"
#include "shell/issue.h"
#include "shell/launcher.h"
#include "shell/pdfreport.h"
#include "shell/plan/plandialogs.h"
#include "shell/plan/planquestion.h"
#include "shell/plan/planreport.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace tarvo::shell {

namespace {

using model::StepState;

// How a step's window is reached by name, as the operator reaches it: its File > Open settings item.
struct StepWindow {
    model::App app;
    const char* openMenu;
    int openIndex;
};
const StepWindow kStepWindows[] = {
    {model::App::Radiated, "mnuFileChilds", 0},
    {model::App::Conducted, "mnuOpen", -1},
    {model::App::Automotive, "mnuFileChilds", 0},
};
const StepWindow& stepWindowOf(model::App app) {
    for (const StepWindow& w : kStepWindows)
        if (w.app == app) return w;
    return kStepWindows[0];
}

// The poll of the step's run: often enough that the next step follows at once, rare enough to cost nothing.
constexpr int kPollMs = 250;
// The polls a run that is no longer on has, with none of its boxes open, to close its report.
constexpr int kEndGracePolls = 8;

const QStringList kPromptAnswers{QStringLiteral("OK"), QStringLiteral("Skip step"), QStringLiteral("Stop plan")};
const QStringList kFaultAnswers{QStringLiteral("Retry step"), QStringLiteral("Skip step"), QStringLiteral("Stop plan")};
enum Answer { GoOn = 0, Skip = 1, Stop = 2 };

bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

// A step's verdict from the points its run recorded: the worst point's ("NOGO", "channel failed"), else GO;
// "not monitored" when the run watched the EUT at no point. The lowest threshold is of those found (a search
// that reached its floor found none).
void takeVerdict(model::StepProgress& p, const model::RunResults& results) {
    int watched = 0, nogo = 0, failed = 0;
    for (const model::ResultPoint& point : results.points()) {
        if (!point.eut) continue;
        ++watched;
        if (point.eut->verdict == model::EutNoGo) ++nogo;
        if (point.eut->verdict == model::EutChannelFailed) ++failed;
        if (point.eut->thresholdDbm && !point.eut->thresholdUnder &&
            (!p.lowestThresholdDbm || *point.eut->thresholdDbm < *p.lowestThresholdDbm))
            p.lowestThresholdDbm = point.eut->thresholdDbm;
    }
    p.nogoPoints = nogo;
    p.verdict = watched == 0 ? model::StepNotMonitored
                : nogo > 0   ? model::EutNoGo
                : failed > 0 ? model::EutChannelFailed
                             : model::EutGo;
}

// A step done whose EUT failed at a point, or whose channel did: the plan's exit status 1.
bool failedAtAPoint(const model::StepProgress& p) {
    return p.verdict == model::EutNoGo || p.verdict == model::EutChannelFailed;
}

QString durationText(qint64 ms) {
    const qint64 minutes = (ms + 59999) / 60000;
    if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

int g_startupStatus = -1;

// The file of `paths` with this extension; empty: none.
QString keptWith(const QStringList& paths, const QString& extension) {
    for (const QString& path : paths)
        if (path.endsWith(extension, Qt::CaseInsensitive)) return path;
    return {};
}

// The partial results a start kept of the attempt begun at `started` beside `report` ("<title> partial results
// <when>.csv", written after the attempt began: a start after its program ended mid-run); empty: none.
QString partialResultsOfAttempt(const QString& report, const QDateTime& started) {
    if (!started.isValid()) return {};
    const QFileInfo info(report);
    QString found;
    QDateTime latest;
    const QDir folder = info.absoluteDir();
    for (const QFileInfo& f :
         folder.entryInfoList({info.completeBaseName() + QStringLiteral(" partial results *.csv")}, QDir::Files))
        if (f.lastModified() >= started && (!latest.isValid() || f.lastModified() > latest)) {
            latest = f.lastModified();
            found = f.absoluteFilePath();
        }
    return found;
}

// How results say their run ended: `told` when they have the end event; none for one that ran to its end.
std::optional<model::TestEnding> endingOfResults(const QString& path, bool& told) {
    model::RunResults r;
    told = !path.isEmpty() && model::readResultsFile(path, r) &&
           std::any_of(r.events().begin(), r.events().end(),
                       [](const model::ResultEvent& e) { return e.kind == model::kEndEvent; });
    return told ? model::endedShort(r) : std::nullopt;
}

// How the run of an attempt ended, from what it left: its results kept aside whole, else its report kept aside
// when it has its end block (the start after a program that ended mid-run closes it with where the run stopped
// and where its points are kept), else the partial results a start kept of it, else its results journal kept
// aside, else its report with no end. None: nothing it left says (no results, a report empty or cut); `told`
// false then.
std::optional<model::TestEnding> attemptEnding(const model::StepProgress& before, const QStringList& kept,
                                               const QString& stepReport, bool& told) {
    if (const auto ending = endingOfResults(keptWith(kept, QStringLiteral(".csv")), told); told) return ending;
    const QString report = keptWith(kept, QStringLiteral(".txt"));
    const QString text = report.isEmpty() ? QString() : reportFileText(report);
    const bool whole = text.contains(model::kReportHeaderMark);
    if (whole && model::reportEndOf(text).ended) {
        told = true;
        return model::endedShortByReport(text);
    }
    if (const auto ending = endingOfResults(partialResultsOfAttempt(stepReport, before.started), told); told)
        return ending;
    if (const QString journal = keptWith(kept, QStringLiteral(".journal")); !journal.isEmpty())
        if (const std::optional<QByteArray> bytes = files::readFileWhole(journal))
            if (auto ending = model::endedShortByJournal(*bytes, QFileInfo(journal).fileName())) {
                told = true;
                return ending;
            }
    told = whole;
    return whole ? model::endedShortByReport(text) : std::nullopt;
}

// What an attempt did: a failed one what ended it; else how what it left says its run ended: where it stopped
// short, or that its sweep ended whole (a step the state said was running: the program stopped before the
// step was marked done); nothing it left says: that it stopped short, never where.
QString attemptDid(const model::StepProgress& before, const QStringList& kept, const QString& stepReport) {
    if (before.state == StepState::Failed) return before.why;
    bool told = false;
    if (const std::optional<model::TestEnding> ending = attemptEnding(before, kept, stepReport, told))
        return QStringLiteral("it stopped short: ") + ending->text();
    if (!told) return QStringLiteral("it stopped short; nothing it left says where");
    return before.state == StepState::Running
               ? QStringLiteral("its sweep ended whole, but the program stopped before the step was marked done")
               : QStringLiteral("its sweep ended whole");
}

}  // namespace

QString earlierAttemptText(const model::StepProgress& before, const QStringList& keptAside, const QString& report) {
    const QString did = attemptDid(before, keptAside, report);
    if (keptAside.isEmpty()) return did;
    const QDir folder(QFileInfo(report).absolutePath());
    QStringList names;
    for (const QString& path : keptAside) names << folder.relativeFilePath(path);
    return QStringLiteral("%1 (its files kept aside as %2)").arg(did, names.join(QStringLiteral(", ")));
}

PlanRunner::PlanRunner(QString planPath, model::TestPlan plan, model::PlanState state, PlanOptions options,
                       QObject* parent)
    : QObject(parent),
      planPath_(std::move(planPath)),
      plan_(std::move(plan)),
      state_(std::move(state)),
      options_(options),
      pollForm_(std::make_unique<Form>(QStringLiteral("PlanRunUi"))) {
    pollForm_->build({row::timer("TimerPlan").interval(kPollMs).disabled()});
    pollForm_->onTimer(QStringLiteral("TimerPlan"), [this] { poll(); });
    pollForm_->load();
}

PlanRunner::~PlanRunner() {
    if (question_) question_->deleteLater();
}

int PlanRunner::exitStatus() const {
    if (stopped_) return PlanFailed;
    bool nogo = false;
    for (const model::StepProgress& s : state_.steps) {
        if (s.state != StepState::Done) return PlanFailed;
        if (failedAtAPoint(s)) nogo = true;
    }
    return nogo ? PlanNogo : PlanAllGo;
}

QString PlanRunner::progressText() const {
    const int count = int(plan_.steps.size());
    if (ended_) return stopped_ ? QStringLiteral("The plan was stopped") : QStringLiteral("The plan has ended");
    if (!running_ || current_ >= count) return {};
    QString text = QStringLiteral("Step %1 of %2: %3").arg(current_ + 1).arg(count).arg(plan_.steps[current_].title);
    if (stepsTimed_ > 0) {
        int left = 0;
        for (int i = current_; i < count; ++i)
            if (state_.steps[std::size_t(i)].state != StepState::Done &&
                state_.steps[std::size_t(i)].state != StepState::Skipped)
                ++left;
        text += QStringLiteral(" - about %1 left").arg(durationText(stepsDoneMs_ / stepsTimed_ * left));
    }
    return text;
}

void PlanRunner::start(int first) {
    ended_ = false;
    stopped_ = false;
    begun_ = false;
    held_ = model::FilesHeld(planFilesOf(plan_, planPath_, first));
    if (!held_.held()) {
        refuseStart(model::cannotBeWrittenText(*held_.refused()));
        return;
    }
    // a state killed mid-write left its temporary beside the plan, wherever the plan is kept
    removeLeftTemporariesAtStart({QFileInfo(planPath_).absolutePath()});
    dialogs_ = std::make_unique<PlanDialogs>(options_.noPrompts, options_.tellOnStderr);
    running_ = true;
    keptAside_.clear();
    anew_ = !state_.begun();
    current_ = std::max(0, first);
    if (current_ < int(plan_.steps.size()))
        tell(QStringLiteral("plan \"%1\": %2 steps, from step %3")
                 .arg(plan_.title)
                 .arg(plan_.steps.size())
                 .arg(current_ + 1));
    nextStep();
}

void PlanRunner::refuseStart(const QString& why) {
    tell(why + QStringLiteral(": nothing runs"));
    if (!options_.noPrompts)
        MsgBox(why + QStringLiteral("\r\nNothing of the plan runs."), vbExclamation | vbSystemModal,
               QStringLiteral("Test plan"));
    stopped_ = true;
    ended_ = true;
    emit changed();
    emit finished(exitStatus());
}

void PlanRunner::nextStep() {
    while (current_ < int(plan_.steps.size()) &&
           (progress().state == StepState::Done || progress().state == StepState::Skipped))
        ++current_;
    emit changed();
    if (current_ >= int(plan_.steps.size())) {
        finish(false);
        return;
    }
    const model::PlanStep& step = plan_.steps[std::size_t(current_)];
    if (step.prompt.isEmpty()) {
        startStep();
        return;
    }
    if (options_.noPrompts) {
        tell(QStringLiteral("step %1 asks \"%2\": the plan stops (no prompts)").arg(current_ + 1).arg(step.prompt));
        finish(true);
        return;
    }
    ask(QStringLiteral("Step %1 of %2: %3\n\n%4")
            .arg(current_ + 1)
            .arg(plan_.steps.size())
            .arg(step.title, step.prompt),
        kPromptAnswers, [this](int answer) { stepAnswered(answer); });
}

void PlanRunner::ask(const QString& text, const QStringList& buttons, std::function<void(int)> then) {
    auto* box = new PlanQuestion(text, buttons, [this, then = std::move(then)](int answer) {
        question_ = nullptr;
        // the answer runs after the box's own click has returned
        QTimer::singleShot(0, this, [then, answer] { then(answer); });
    });
    box->setAttribute(Qt::WA_DeleteOnClose);
    question_ = box;
    box->showForm();
    box->activateWindow();
    emit changed();
}

void PlanRunner::stepAnswered(int answer) {
    if (answer == GoOn) {
        startStep();
    } else if (answer == Skip) {
        progress().state = StepState::Skipped;
        if (begun_) saveState();
        ++current_;
        nextStep();
    } else {
        finish(true);
    }
}

void PlanRunner::startStep() {
    const model::PlanStep& step = plan_.steps[std::size_t(current_)];
    // a new run of the plan is a new report: its number is given anew when it is next made
    if (!begun_ && anew_) startPlanReportAnew(plan_);
    if (!begun_) setPlanOfLastRuns(this, plan_.title);  // its steps' runs are issued as the plan's report
    begun_ = true;
    model::StepProgress& p = progress();
    // a step run again keeps what each earlier attempt did, for the plan's summary
    QStringList retried = p.retried;
    const QStringList kept = keepEarlierAttempt(step);
    if (p.state == StepState::Failed || !kept.isEmpty())
        retried << earlierAttemptText(p, kept, model::reportPathOf(model::stepReportTitle(plan_, step)));
    p = model::StepProgress{};
    p.retried = retried;
    p.state = StepState::Running;
    p.started = QDateTime::currentDateTime();
    state_.reportMade = false;  // the plan's report is made again from the steps as they end
    saveState();
    emit changed();
    tell(progressText() + QStringLiteral(": starts"));
    QString why;
    if (!openStepWindow(step, why) || !startRun(step, why)) {
        // a START that opened the step's report leaves it closed as given up, nothing open for the next start
        if (const QString closed =
                model::closeRunGivenUp(model::reportPathOf(model::stepReportTitle(plan_, step)), why);
            !closed.isEmpty())
            tell(QStringLiteral("step %1: %2").arg(current_ + 1).arg(closed));
        stepFailed(why);
        return;
    }
    stepOn_ = true;
    idlePolls_ = 0;
    pausedWhy_.clear();
    pollForm_->timer(QStringLiteral("TimerPlan"))->setEnabled(true);
}

QStringList PlanRunner::keepEarlierAttempt(const model::PlanStep& step) {
    const QString report = model::reportPathOf(model::stepReportTitle(plan_, step));
    QStringList files;
    for (const QString& name : model::reportFileNames(model::stepReportTitle(plan_, step)))
        files << QFileInfo(report).absolutePath() + QLatin1Char('/') + name;
    files << model::resultsJournalPath(report);  // one no start could keep yet: where the attempt stopped
    const model::KeptAside kept = model::keepAside(files, model::kEarlierAttempt);
    QStringList shown;
    for (const QString& path : kept.paths) shown << QDir::toNativeSeparators(path);
    keptAside_ << shown;
    if (!kept.problem.isEmpty()) tell(QStringLiteral("step %1: %2").arg(current_ + 1).arg(kept.problem));
    for (const QString& cut : kept.cut) tell(QStringLiteral("step %1: %2").arg(current_ + 1).arg(cut));
    if (!shown.isEmpty())
        tell(QStringLiteral("step %1: the files of its earlier attempt are kept aside, never measured over: %2")
                 .arg(current_ + 1)
                 .arg(shown.join(QStringLiteral(", "))));
    return kept.paths;
}

bool PlanRunner::openStepWindow(const model::PlanStep& step, QString& why) {
    Launcher* l = launcher();
    if (!l) {
        why = QStringLiteral("The launcher is not open.");
        return false;
    }
    const QString name = appWindowName(step.app);
    if (!l->childWindow(name)) {
        // the window of another application closes first, as the operator closes it
        dialogs_->setClosingWindow(true);
        for (Form* child : l->childWindows()) {
            QWidget* frame = child->parentWidget() ? child->parentWidget() : child;
            frame->close();
        }
        dialogs_->setClosingWindow(false);
        QApplication::processEvents();
        l->activateWindow();
        l->openApplication(step.app);
        QApplication::processEvents();
    }
    Form* window = l->childWindow(name);
    if (!window) {
        why = QStringLiteral("The %1 window did not open.").arg(model::planAppWord(step.app));
        return false;
    }
    return true;
}

bool PlanRunner::startRun(const model::PlanStep& step, QString& why) {
    Form* window = launcher()->childWindow(appWindowName(step.app));
    if (const std::optional<QString> problem = model::planStepProblem(step)) {
        why = QStringLiteral("Step %1: %2.").arg(current_ + 1).arg(*problem);
        return false;
    }
    const QString settings = model::planFilePath(step.settings);
    dialogs_->beginStart({files::resolveNoCase(settings), step.table, step.app,
                          model::planStepUnmodulatedAsItsMethodAllows(step),
                          model::planStepOnCarrierAsItsMethodAllows(step)});
    const StepWindow& names = stepWindowOf(step.app);
    forms::Control* open = window->findOptional(QLatin1String(names.openMenu), names.openIndex);
    if (open) open->fire(Event::Click);
    if (!open || !sameFile(settingsFileInUse(step.app), files::resolveNoCase(settings))) {
        dialogs_->endStart();
        why = QStringLiteral("The settings file %1 was not opened: %2")
                  .arg(QDir::toNativeSeparators(settings), dialogs_->lastBoxText());
        return false;
    }
    // the start looks at the files of the report this step writes, named by the step's own title
    displayOf(step.app).TitleName.set(model::stepReportTitle(plan_, step));
    runsAtStart_ = lastRun().runsEnded;
    forms::Control* start = window->findOptional(QStringLiteral("cmdExec"));
    if (!start) {
        dialogs_->endStart();
        why = QStringLiteral("The %1 window has no START.").arg(model::planAppWord(step.app));
        return false;
    }
    start->fire(Event::Click);
    InfoDialog* info = existingInfoUi();
    if (info && info->initialised()) {
        info->textBox(QStringLiteral("tbTitle"))->setText(model::stepReportTitle(plan_, step));
        // the dialog's placeholder is no serial number: a plan names none
        forms::TextBox* serial = info->textBox(QStringLiteral("tbSN"));
        if (model::typedInfoText(model::InfoText::SerialNumber, serial->text()).isEmpty()) serial->setText({});
        if (!plan_.eut.isEmpty()) info->textBox(QStringLiteral("tbEUT"))->setText(plan_.eut);
        if (!plan_.operatorName.isEmpty()) info->textBox(QStringLiteral("tbOperator"))->setText(plan_.operatorName);
        info->button(QStringLiteral("cmdDone"))->fire(Event::Click);
    }
    dialogs_->endStart();
    if (driverlink::driverLink(step.app).window().run().isRunOn()) return true;
    if (lastRun().runsEnded != runsAtStart_) return true;  // ended already: the poll takes its end
    const QString told = dialogs_->faultText();
    why = told.isEmpty() ? QStringLiteral("The run did not start.") : QStringLiteral("The run did not start: ") + told;
    return false;
}

void PlanRunner::poll() {
    if (!stepOn_) return;
    // a box of the run is open ("Test Finished", a question at its end): the run's end waits for its answer
    if (dialogs_ && dialogs_->boxOpen()) {
        idlePolls_ = 0;
        return;
    }
    const model::PlanStep& step = plan_.steps[std::size_t(current_)];
    driverlink::RunHooks& run = driverlink::driverLink(step.app).window().run();
    if (run.isRunOn()) {
        // unattended, no operator continues a paused run: it ends as Abort ends it (RF off first), once
        // its pause is taken whole (RF off, its box told), not from within it
        if (options_.noPrompts && run.isPaused() && isSet(store().TestPaused)) {
            pausedWhy_ = dialogs_->lastBoxText();
            tell(QStringLiteral("step %1 paused (%2): the run is ended").arg(current_ + 1).arg(pausedWhy_));
            driverlink::driverLink(step.app).endRunUnattended(pausedWhy_);
        }
        return;
    }
    // the end of the run closes its report right after it is idle: a few polls' grace
    if (lastRun().runsEnded == runsAtStart_ && ++idlePolls_ < kEndGracePolls) return;
    stepOn_ = false;
    pollForm_->timer(QStringLiteral("TimerPlan"))->setEnabled(false);
    stepEnded();
}

void PlanRunner::stepEnded() {
    const LastRun& last = lastRun();
    if (last.runsEnded == runsAtStart_) {
        stepFailed(QStringLiteral("The run ended without its report."));
        return;
    }
    // a run ended by a fault, or one that lost a file of its own, is no step done: its report is kept for
    // the plan's report, and the failure names what ended it and each file lost
    QStringList failed;
    if (!last.endLine.isEmpty() || !pausedWhy_.isEmpty()) failed << (pausedWhy_.isEmpty() ? last.endLine : pausedWhy_);
    if (!last.lostFiles.isEmpty())
        failed << QStringLiteral("The run did not write all its files: ") + last.lostFiles.join(QStringLiteral("; "));
    if (!failed.isEmpty()) {
        progress().report = last.reportPath;
        stepFailed(failed.join(QStringLiteral("; ")));
        return;
    }
    model::StepProgress& p = progress();
    p.state = StepState::Done;
    p.ended = QDateTime::currentDateTime();
    p.report = last.reportPath;
    takeVerdict(p, model::theResults());
    stepsDoneMs_ += p.started.msecsTo(p.ended);
    ++stepsTimed_;
    saveState();
    tell(QStringLiteral("step %1 done: %2, %3 NOGO points").arg(current_ + 1).arg(p.verdict).arg(p.nogoPoints));
    ++current_;
    nextStep();
}

void PlanRunner::stepFailed(const QString& why) {
    model::StepProgress& p = progress();
    p.state = StepState::Failed;
    p.ended = QDateTime::currentDateTime();
    p.why = why;
    saveState();
    tell(QStringLiteral("step %1 failed: %2").arg(current_ + 1).arg(why));
    afterFailure();
}

void PlanRunner::afterFailure() {
    emit changed();
    if (options_.noPrompts) {
        finish(true);
        return;
    }
    const model::PlanStep& step = plan_.steps[std::size_t(current_)];
    ask(QStringLiteral("Step %1 of %2: %3 ended by a fault:\n%4")
            .arg(current_ + 1)
            .arg(plan_.steps.size())
            .arg(step.title, progress().why),
        kFaultAnswers, [this](int answer) { stepAnswered(answer); });
}

void PlanRunner::finish(bool stopped) {
    stopped_ = stopped;
    running_ = false;
    ended_ = true;
    dialogs_.reset();
    if (!begun_) {
        // no step of this run began: the plan's state and report stay as they were
        if (std::optional<model::PlanState> kept = model::readPlanState(model::planStatePath(planPath_), plan_))
            state_ = *kept;
    } else if (current_ < int(plan_.steps.size()) && progress().state == StepState::Running) {
        progress().state = StepState::Waiting;
        saveState();
    }
    // a run's steps, or steps that ran to the plan's end before the program stopped short of its report
    if (begun_ || state_.reportDue()) makeReport();
    tell(QStringLiteral("plan %1, exit status %2%3")
             .arg(stopped ? QStringLiteral("stopped") : QStringLiteral("ended"))
             .arg(exitStatus())
             .arg(keptAside_.isEmpty() ? QString()
                                       : QStringLiteral("; earlier attempts' files kept aside: ") +
                                             keptAside_.join(QStringLiteral(", "))));
    held_ = model::FilesHeld();
    emit changed();
    emit finished(exitStatus());
}

void PlanRunner::makeReport() {
    pdfPath_ = writePlanReport(plan_, state_);
    setPlanOfLastRuns(this, plan_.title, planReportToIssue(plan_, state_));
    if (pdfPath_.isEmpty()) return;
    state_.reportMade = true;
    saveState();
}

void PlanRunner::saveState() {
    files::FileError err;
    if (!model::writePlanState(model::planStatePath(planPath_), state_, &err))
        tell(QStringLiteral("the plan's state was not written: ") + err.text());
}

void PlanRunner::tell(const QString& line) const {
    if (!options_.tellOnStderr) return;
    std::fprintf(stderr, "Tarvo Fendra plan: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// ---- the command line -----------------------------------------------------------------------------------

PlanArguments takePlanArguments(QStringList& arguments) {
    PlanArguments a;
    for (int i = 0; i < arguments.size();) {
        if (arguments[i] == QLatin1String("--no-prompts")) {
            a.noPrompts = true;
            arguments.removeAt(i);
        } else if (arguments[i] == QLatin1String("--plan") && i + 1 < arguments.size()) {
            a.planPath = arguments[i + 1];
            arguments.remove(i, 2);
        } else {
            ++i;
        }
    }
    return a;
}

int planExitStatus() { return g_startupStatus; }

std::optional<QString> planCannotRun(const model::PlanRead& read, const QString& planPath, int first, bool unattended) {
    if (!read.plan) return read.problem;
    if (first < int(read.plan->steps.size())) {
        if (std::optional<QString> problem = model::planRunProblem(read)) return problem;
        if (unattended)
            if (std::optional<QString> problem = model::planUnattendedRunProblem(read, first)) return problem;
    }
    return planFilesProblem(*read.plan, planPath, first);
}

namespace {

constexpr int kOnTop = vbSystemModal;  // a plan's question comes on top of every window

// " (its last step ended 2026-05-04 10:20)", or nothing when no step ended.
QString endedWhen(const model::PlanState& state) {
    const QDateTime last = state.lastEnded();
    return last.isValid()
               ? QStringLiteral(" (its last step ended %1)").arg(last.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
               : QString();
}

}  // namespace

PlanStart planStart(const model::TestPlan& plan, const QString& planPath, model::PlanState& state, bool ask) {
    state = model::freshState(plan);
    QString problem;
    const std::optional<model::PlanState> stored = model::readPlanState(model::planStatePath(planPath), plan, &problem);
    auto question = [](const QString& text, int buttons) {
        return MsgBox(text, buttons | vbQuestion | kOnTop, QStringLiteral("Test plan"));
    };
    if (!problem.isEmpty()) {
        if (!ask) return {-1, problem};
        const int answer = question(problem + QStringLiteral("\r\n\r\nRun the plan from its first step? The reports "
                                                             "of steps it had finished are then kept aside as they "
                                                             "run again."),
                                    vbYesNo);
        return {answer == vbYes ? 0 : -1, {}};
    }
    if (!stored) return {0, {}};
    if (stored->reportDue()) {
        // every step ended and the program stopped before the plan's report was whole: it is made from
        // them, and no step runs again
        if (ask)
            MsgBox(QStringLiteral("The plan \"%1\" has run to its end%2, but its report was not made.\r\nIt is "
                                  "made now from its finished steps; no step runs again.")
                       .arg(plan.title, endedWhen(*stored)),
                   vbInformation | kOnTop, QStringLiteral("Test plan"));
        state = *stored;
        return {int(plan.steps.size()), {}};
    }
    if (stored->ranToItsEnd()) {
        const QString when = endedWhen(*stored);
        if (!ask)
            return {-1, QStringLiteral("The plan \"%1\" has run to its end%2: without an operator it is not run again")
                            .arg(plan.title, when)};
        const int answer =
            question(QStringLiteral("The plan \"%1\" has run to its end%2.\r\nRun it again from its first step? "
                                    "Its steps' reports are kept aside as they run again; its own report and "
                                    "results stay as they are until a step of the new run has begun.")
                         .arg(plan.title, when),
                     vbYesNo);
        return {answer == vbYes ? 0 : -1, {}};
    }
    if (!stored->partWay()) return {0, {}};
    const int resume = stored->firstNotDone();
    if (ask) {
        const int answer = question(QStringLiteral("The plan stopped before step %1 of %2 (\"%3\") was done.\r\n"
                                                   "Resume at step %1, the finished steps' results kept?\r\n"
                                                   "(No: the plan runs again from its first step.)")
                                        .arg(resume + 1)
                                        .arg(plan.steps.size())
                                        .arg(plan.steps[std::size_t(resume)].title),
                                    vbYesNoCancel);
        if (answer == vbCancel) return {-1, {}};
        if (answer != vbYes) return {0, {}};
    }
    state = *stored;
    return {resume, {}};
}

void runPlanAtStartup(const PlanArguments& arguments) {
    auto endProgram = [](int status) {
        g_startupStatus = status;
        store().ExitAccepted = kFalse;
        // the launcher's own exit: every run ended with RF off before any driver hears "EXIT"
        if (Launcher* l = launcher()) {
            PlanDialogs exiting(true, false);  // its question answered, as the plan's end asks it
            exiting.setClosingWindow(true);
            l->close();
        } else {
            QCoreApplication::exit(status);
        }
    };
    const QString path = model::planFilePath(arguments.planPath);
    const model::PlanRead read = model::readTestPlan(path);
    auto refuse = [&](const QString& problem) {
        std::fprintf(stderr, "Tarvo Fendra plan: %s: nothing runs\n", problem.toLocal8Bit().constData());
        if (!arguments.noPrompts)
            MsgBox(problem + QStringLiteral("\r\nNothing of the plan runs."), vbCritical | kOnTop);
        endProgram(PlanFailed);
    };
    if (!read.plan) {
        refuse(read.problem);
        return;
    }
    model::PlanState state;
    const PlanStart start = planStart(*read.plan, path, state, !arguments.noPrompts);
    if (start.first < 0) {
        if (!start.refused.isEmpty())
            std::fprintf(stderr, "Tarvo Fendra plan: %s: nothing runs\n", start.refused.toLocal8Bit().constData());
        endProgram(PlanFailed);
        return;
    }
    const int first = start.first;
    const bool stepsToRun = first < int(read.plan->steps.size());
    if (const std::optional<QString> problem = planCannotRun(read, path, first, arguments.noPrompts)) {
        refuse(*problem);
        return;
    }
    if (!stepsToRun)
        std::fprintf(stderr, "Tarvo Fendra plan: its steps have all run: its report is made from them\n");
    else if (first > 0)
        std::fprintf(stderr, "Tarvo Fendra plan: resumed at step %d\n", first + 1);
    auto* runner = new PlanRunner(path, *read.plan, state, {arguments.noPrompts, true}, qApp);
    QObject::connect(runner, &PlanRunner::finished, qApp, [endProgram](int status) {
        QTimer::singleShot(0, qApp, [endProgram, status] { endProgram(status); });
    });
    runner->start(first);
}

}  // namespace tarvo::shell
