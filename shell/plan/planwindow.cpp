/*
 * Lets an operator edit a test plan, keep it in a file and run it from one window. The plan, its
 * steps' progress and the path of its file are held in plan_, state_ and path_; showPlan writes
 * them into the boxes, and the handlers read the boxes back before they change the plan. An edit
 * of the steps resets the progress to a fresh state and redraws the whole window. A run saves the
 * plan first, settles with planStart where it begins, checks it with planCannotRun, then hands it
 * to a PlanRunner, whose changed signal brings the progress back here.
 */
#include "shell/plan/planwindow.h"

#include "model/modelmessages.h"
#include "platform/files/programfolder.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/table.h"
#include "shell/launcher.h"
#include "shell/plan/planrunner.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace tarvo::shell {

namespace {

// The one plan window. The pointer turns null by itself when the window is deleted on closing, so
// showPlanWindow can tell that it must build another.
QPointer<PlanWindow> g_window;

// The plan's own entries: each box and the member of the plan it holds.
struct PlanEntry {
    const char* box;
    const char* label;
    // A pointer to member, so one loop both fills the boxes (showPlan) and reads them back
    // (takeEntries); a new text entry needs only a row in the array and room in its frame.
    QString model::TestPlan::*member;
};
const PlanEntry kPlanEntries[] = {
    {"tbPlanTitle", "Title", &model::TestPlan::title},
    {"tbStandard", "Standard", &model::TestPlan::standard},
    {"tbEut", "EUT", &model::TestPlan::eut},
    {"tbLab", "Lab", &model::TestPlan::lab},
    {"tbOperator", "Operator", &model::TestPlan::operatorName},
};
// The selected step's text entries.
struct StepEntry {
    const char* box;
    const char* label;
    QString model::PlanStep::*member;
};
const StepEntry kStepEntries[] = {
    {"tbStepTitle", "Step title", &model::PlanStep::title},
    {"tbSettings", "Settings file", &model::PlanStep::settings},
    {"tbTable", "Level table", &model::PlanStep::table},
    {"tbPrompt", "Prompt", &model::PlanStep::prompt},
};

// The order of the lists matters: takeStepEntries turns the cboApp row into an entry of
// model::kApps, and reads row 1 of cboRun as a calibration and every other row as a test.
ControlTable planWindowTable() {
    ControlTable t{
        row::menu("mnuFile").caption("&File"),
        row::menu("mnuOpenPlan").in("mnuFile").caption("&Open plan..."),
        row::menu("mnuSavePlan").in("mnuFile").caption("&Save plan as..."),
        row::frame("frPlan").at(120, 120, 11000, 1700).caption("Plan"),
        row::listBox("lstSteps").at(120, 1920, 11000, 3000),
        row::frame("frStep").at(120, 5040, 11000, 2500).caption("Step"),
        row::comboBox("cboApp")
            .in("frStep")
            .at(1800, 240, 2000, 315)
            .style(2)
            .list({QStringLiteral("radiated"), QStringLiteral("conducted"), QStringLiteral("automotive")}),
        row::comboBox("cboRun")
            .in("frStep")
            .at(4000, 240, 2000, 315)
            .style(2)
            .list({QStringLiteral("test"), QStringLiteral("calibration")}),
        row::button("cmdApply").in("frStep").at(9000, 240, 1800, 400).caption("Apply"),
        row::button("cmdAdd").at(120, 7660, 1500, 450).caption("Add"),
        row::button("cmdRemove").at(1740, 7660, 1500, 450).caption("Remove"),
        row::button("cmdUp").at(3360, 7660, 1500, 450).caption("Move up"),
        row::button("cmdDown").at(4980, 7660, 1500, 450).caption("Move down"),
        row::comboBox("cboTemplate").at(6600, 7700, 2400, 315).style(2),
        row::button("cmdTemplate").at(9120, 7660, 2000, 450).caption("Fill from template"),
        row::button("cmdRun").at(120, 8260, 2000, 500).caption("Run plan"),
        row::label("lbProgress").at(2300, 8320, 8800, 400).caption(""),
    };
    // Positions are in twips, counted from the top of the frame. Five rows 290 apart start at 240,
    // so the last label starts at 1400 and ends at 1685, just inside the frame's 1700; a sixth row
    // needs a taller frame and everything below it moved down.
    double top = 240;
    for (const PlanEntry& e : kPlanEntries) {
        t.add(row::label(QLatin1String(e.box) + QStringLiteral("Label"))
                  .in("frPlan")
                  .at(120, top, 1500, 285)
                  .caption(QLatin1String(e.label)));
        t.add(row::textBox(QLatin1String(e.box)).in("frPlan").at(1700, top - 30, 9100, 285).text(""));
        top += 290;
    }
    // The step's text rows begin under the two combo boxes. Four rows 420 apart put the last label
    // at 1960 to 2245, inside the frame's 2500; a fifth would end at 2665, past its edge.
    top = 700;
    for (const StepEntry& e : kStepEntries) {
        t.add(row::label(QLatin1String(e.box) + QStringLiteral("Label"))
                  .in("frStep")
                  .at(120, top, 1600, 285)
                  .caption(QLatin1String(e.label)));
        t.add(row::textBox(QLatin1String(e.box)).in("frStep").at(1800, top - 30, 9000, 285).text(""));
        top += 420;
    }
    return t;
}

// Only a finished or failed step has more to tell than its state: the verdict, or the reason it
// failed.
QString stateText(const model::StepProgress& p) {
    switch (p.state) {
        case model::StepState::Done: return QStringLiteral("done, ") + p.verdict;
        case model::StepState::Failed: return QStringLiteral("failed: ") + p.why;
        default: return model::stepStateWord(p.state);
    }
}

QString plansFolder() { return files::programPath(QStringLiteral("\\Plans")); }

}  // namespace

PlanWindow::PlanWindow(QWidget* parent) : Form(QStringLiteral("PlanUi"), parent) {
    setCaption(QStringLiteral("Test plan"));
    build(planWindowTable());
    setClientSizeTwips(11240, 8900);
    // The rows follow model::kPlanTemplates, because chooseTemplate uses the chosen row as an
    // index into that array.
    for (model::PlanTemplate t : model::kPlanTemplates)
        combo(QStringLiteral("cboTemplate"))->addItem(model::planTemplateName(t));
    combo(QStringLiteral("cboTemplate"))->setListIndex(0);
    plan_.title = QStringLiteral("New plan");
    // showPlan empties and refills this list; showing_ keeps a click raised meanwhile from showing
    // a step out of a half-filled list.
    onClick(QStringLiteral("lstSteps"), [this] {
        if (!showing_) showStep(selected());
    });
    onClick(QStringLiteral("cmdApply"), [this] { takeStepEntries(); });
    onClick(QStringLiteral("cmdAdd"), [this] { addStep(); });
    onClick(QStringLiteral("cmdRemove"), [this] { removeStep(); });
    onClick(QStringLiteral("cmdUp"), [this] { moveStep(-1); });
    onClick(QStringLiteral("cmdDown"), [this] { moveStep(1); });
    onClick(QStringLiteral("cmdTemplate"), [this] { chooseTemplate(); });
    onClick(QStringLiteral("cmdRun"), [this] { runPlan(); });
    onClick(QStringLiteral("mnuOpenPlan"), [this] { openChosen(); });
    onClick(QStringLiteral("mnuSavePlan"), [this] { saveChosen(); });
    load();
    // The progress is made from the plan, so it comes after the plan's title is set and before
    // showPlan reads both.
    state_ = model::freshState(plan_);
    showPlan();
}

PlanWindow::~PlanWindow() = default;

int PlanWindow::selected() const { return list(QStringLiteral("lstSteps"))->listIndex(); }

QStringList PlanWindow::stepLines() const {
    QStringList lines;
    for (std::size_t i = 0; i < plan_.steps.size(); ++i) {
        const model::PlanStep& s = plan_.steps[i];
        // A state with fewer steps than the plan is not read past its end; the steps it lacks show
        // a default progress.
        const model::StepProgress p = i < state_.steps.size() ? state_.steps[i] : model::StepProgress{};
        // The number is put in first, then the four texts in a single call, so a step title that
        // itself contains "%4" is shown as typed and not filled in again.
        lines << QStringLiteral("%1. %2 (%3 %4) - %5")
                     .arg(i + 1)
                     .arg(s.title, model::planAppWord(s.app), model::planRunWord(s.run), stateText(p));
    }
    return lines;
}

// Overwrites every box from plan_ and state_, so text typed but not yet taken is lost. Callers
// that must keep the plan's own entries call takeEntries first; the step's boxes reach the plan
// only through Apply.
void PlanWindow::showPlan() {
    showing_ = true;
    for (const PlanEntry& e : kPlanEntries) textBox(QLatin1String(e.box))->setText(plan_.*e.member);
    const int keep = selected();
    auto* steps = list(QStringLiteral("lstSteps"));
    steps->clear();
    for (const QString& line : stepLines()) steps->addItem(line);
    // Keeps the selection by row, within the steps there are: with row 2 of three steps removed,
    // keep is 2 and the last row is now 1, so row 1 is chosen. No selection (-1) becomes row 0. An
    // empty plan is handled apart, since clamp needs an upper bound not below the lower.
    const int chosen = plan_.steps.empty() ? -1 : std::clamp(keep, 0, int(plan_.steps.size()) - 1);
    steps->selectWithoutClick(chosen);
    showing_ = false;
    // The selection was made without a click, so the step's boxes are filled by this call.
    showStep(chosen);
    showProgress();
}

// An index outside the plan, such as -1 for no selection, shows the values of a default step, so
// nothing of the step shown before stays in the boxes.
void PlanWindow::showStep(int index) {
    const bool has = index >= 0 && index < int(plan_.steps.size());
    const model::PlanStep step = has ? plan_.steps[std::size_t(index)] : model::PlanStep{};
    for (const StepEntry& e : kStepEntries) textBox(QLatin1String(e.box))->setText(step.*e.member);
    combo(QStringLiteral("cboApp"))->selectWithoutClick(model::appIndex(step.app));
    combo(QStringLiteral("cboRun"))->selectWithoutClick(step.run == model::PlanRun::Test ? 0 : 1);
}

void PlanWindow::takeEntries() {
    for (const PlanEntry& e : kPlanEntries) plan_.*e.member = textBox(QLatin1String(e.box))->text().trimmed();
}

void PlanWindow::takeStepEntries() {
    // The plan's entries are taken even when no step is selected, and before showPlan below would
    // overwrite them.
    takeEntries();
    const int index = selected();
    if (index < 0 || index >= int(plan_.steps.size())) return;
    model::PlanStep& step = plan_.steps[std::size_t(index)];
    for (const StepEntry& e : kStepEntries) step.*e.member = textBox(QLatin1String(e.box))->text().trimmed();
    // A combo box with no selection gives -1, which the clamp turns into the first application.
    step.app = model::kApps[std::clamp(combo(QStringLiteral("cboApp"))->listIndex(), 0, 2)];
    step.run = combo(QStringLiteral("cboRun"))->listIndex() == 1 ? model::PlanRun::Calibration : model::PlanRun::Test;
    // Progress stored for the plan as it was does not hold for an edited one, so every step starts
    // afresh. The other edits of the steps do the same.
    state_ = model::freshState(plan_);
    showPlan();
}

void PlanWindow::addStep() {
    takeEntries();
    model::PlanStep step;
    step.title = QStringLiteral("step %1").arg(plan_.steps.size() + 1);
    // A new step starts with the settings file of the last one.
    if (!plan_.steps.empty()) step.settings = plan_.steps.back().settings;
    plan_.steps.push_back(step);
    state_ = model::freshState(plan_);
    showPlan();
    // showPlan kept the earlier row selected, so the new step, now the last row, is chosen here.
    list(QStringLiteral("lstSteps"))->setListIndex(int(plan_.steps.size()) - 1);
}

void PlanWindow::removeStep() {
    const int index = selected();
    if (index < 0 || index >= int(plan_.steps.size())) return;
    takeEntries();
    plan_.steps.erase(plan_.steps.begin() + index);
    state_ = model::freshState(plan_);
    showPlan();
}

void PlanWindow::moveStep(int by) {
    const int index = selected();
    const int to = index + by;
    // Both ends are checked apart from the index: with nothing selected (-1), moving down gives to
    // = 0, which alone would look valid.
    if (index < 0 || to < 0 || to >= int(plan_.steps.size())) return;
    takeEntries();
    std::swap(plan_.steps[std::size_t(index)], plan_.steps[std::size_t(to)]);
    state_ = model::freshState(plan_);
    // Selected before showPlan, which keeps the row it finds; the selection so follows the moved
    // step.
    list(QStringLiteral("lstSteps"))->selectWithoutClick(to);
    showPlan();
}

void PlanWindow::fillFromTemplate(model::PlanTemplate t, const QStringList& settings, const QStringList& ports) {
    takeEntries();
    // Replaces all the steps. The level table is whatever stands in the step's box now, applied or
    // not.
    plan_.steps = model::planTemplateSteps(t, settings, textBox(QStringLiteral("tbTable"))->text().trimmed(), ports);
    // A standard already entered is kept; only an empty one takes the template's name.
    if (plan_.standard.isEmpty()) plan_.standard = model::planTemplateName(t);
    state_ = model::freshState(plan_);
    showPlan();
}

// Gathers every answer before touching the plan: cancelling a file dialog, or naming no port,
// returns with the plan as it was.
void PlanWindow::chooseTemplate() {
    const model::PlanTemplate t =
        model::kPlanTemplates[std::clamp(combo(QStringLiteral("cboTemplate"))->listIndex(), 0, 3)];
    QStringList settings;
    CommonDialog& d = commonDialog();
    for (const QString& role : model::planTemplateSettingsRoles(t)) {
        d.Filter = QStringLiteral("Settings (*.tst;*.tsc;*.tsa)|*.tst;*.tsc;*.tsa|All files (*.*)|*.*");
        d.InitDir = files::programPath(QStringLiteral("\\Var"));
        d.DialogTitle = model::planTemplateName(t) + QStringLiteral(": the settings file for ") + role;
        // The same dialog object serves each role, so the file chosen for the one before is
        // cleared.
        d.FileName.clear();
        if (!d.ShowOpen()) return;
        settings << d.FileName;
    }
    QStringList ports;
    if (model::planTemplateTakesPorts(t)) {
        const QString names =
            InputBox(QStringLiteral("The ports to test, separated by commas:"), model::planTemplateName(t));
        // Blank names are dropped and the rest trimmed: "L1, ,N" gives the ports L1 and N.
        for (const QString& p : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) ports << p.trimmed();
        if (ports.isEmpty()) return;
    }
    fillFromTemplate(t, settings, ports);
}

bool PlanWindow::openPlan(const QString& path) {
    const model::PlanRead read = model::readTestPlan(path);
    // Nothing of the window has changed yet, so a file that cannot be read leaves the plan shown
    // before in place.
    if (!read.plan) {
        MsgBox(read.problem + QStringLiteral("\r\nThe plan is not opened."), vbExclamation,
               QStringLiteral("Test plan"));
        return false;
    }
    plan_ = *read.plan;
    path_ = path;
    // The state is read against plan_, which must therefore already be the new plan. When it is
    // not taken the steps start afresh, and the progress line can show stateProblem_ while there
    // is no runner.
    const std::optional<model::PlanState> state =
        model::readPlanState(model::planStatePath(path), plan_, &stateProblem_);
    state_ = state ? *state : model::freshState(plan_);
    showPlan();
    return true;
}

bool PlanWindow::savePlan(const QString& path) {
    takeEntries();
    if (const std::optional<QString> problem = model::testPlanProblem(plan_)) {
        MsgBox(QStringLiteral("The plan cannot be saved: ") + *problem, vbExclamation, QStringLiteral("Test plan"));
        return false;
    }
    files::FileError err;
    // The folder is made first and the file is written only if that succeeded, so err belongs to
    // the step that failed.
    if (!files::makeFolder(QFileInfo(path).absolutePath(), &err) || !model::writeTestPlan(path, plan_, &err)) {
        model::showFileNotSaved(path, err);
        return false;
    }
    // Set only after the write succeeded, so a failed save leaves the window on its former file.
    path_ = path;
    return true;
}

void PlanWindow::openChosen() {
    CommonDialog& d = commonDialog();
    d.Filter = QStringLiteral("Test plans (*.plan)|*.plan");
    d.InitDir = plansFolder();
    d.DefaultExt = QStringLiteral("plan");
    d.DialogTitle = QStringLiteral("Open a test plan");
    if (d.ShowOpen()) openPlan(d.FileName);
}

void PlanWindow::saveChosen() {
    CommonDialog& d = commonDialog();
    d.Filter = QStringLiteral("Test plans (*.plan)|*.plan");
    d.InitDir = plansFolder();
    d.DefaultExt = QStringLiteral("plan");
    d.DialogTitle = QStringLiteral("Save the test plan");
    d.FileName = path_;
    if (d.ShowSave()) savePlan(d.FileName);
}

bool PlanWindow::runPlan() {
    if (runner_ && runner_->running()) return false;
    takeEntries();
    // Worked out after takeEntries, so a plan with no file yet is named by its title as typed:
    // "New plan" goes to "New plan.plan" in the Plans folder.
    const QString path =
        path_.isEmpty() ? plansFolder() + QLatin1Char('/') + plan_.title + QStringLiteral(".plan") : path_;
    if (!savePlan(path)) return false;
    // a plan written anew keeps the state only when it is the same plan
    model::PlanState state;
    // Asks the operator where needed. A negative step means no run; one past the last step is
    // valid and only has the report made.
    const int first = planStart(plan_, path, state, true).first;
    if (first < 0) return false;
    // every step checked, by its line in the plan as saved, and every file its run writes, before anything
    // runs
    if (const std::optional<QString> problem = planCannotRun(model::readTestPlan(path), path, first)) {
        MsgBox(*problem + QStringLiteral("\r\nNothing of the plan runs."), vbExclamation | vbSystemModal,
               QStringLiteral("Test plan"));
        return false;
    }
    stateProblem_.clear();
    state_ = state;
    // The window is the runner's parent, so destroying the window destroys the runner too.
    runner_ = new PlanRunner(path, plan_, state, {}, this);
    connect(runner_, &PlanRunner::changed, this, [this] {
        if (runner_) state_ = runner_->state();
        showPlan();
    });
    // Comes last: runner_ and the connection must be in place for a change told during the start
    // to reach the window.
    runner_->start(first);
    return true;
}

void PlanWindow::showProgress() {
    label(QStringLiteral("lbProgress"))->setCaption(runner_ ? runner_->progressText() : stateProblem_);
    // Disabled while a plan runs; each changed signal passes through showPlan to here, which
    // enables it again once the runner no longer runs.
    button(QStringLiteral("cmdRun"))->setEnabled(!(runner_ && runner_->running()));
}

PlanWindow* showPlanWindow() {
    if (!g_window) {
        g_window = new PlanWindow();
        // Closing deletes the window and clears g_window, so the next call opens a new one with a
        // new plan.
        g_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_window->showForm();
    g_window->raise();
    return g_window;
}

}  // namespace tarvo::shell
