#pragma once
// The plan window (launcher File > "Test plan..."): the plan's title and cover entries, its steps as a
// list with their state (waiting, running, done with its verdict, failed, skipped), the selected step's
// entries, add / remove / move / edit a step, the templates (IEC 61000-4-3, IEC 61000-4-6, ISO 11452-4,
// ISO 11452-5) filled from the settings files the lab picks, open and save ("Plans/<name>.plan"), and
// Run: the plan from its first step, or, when its state says it stopped part way, from its first step
// not done after the operator says so. While it runs the window shows the step (3 of 8) and the time
// left.
#include "model/testplan.h"
#include "platform/forms/form.h"

#include <QPointer>

namespace tarvo::shell {

class PlanRunner;

class PlanWindow : public Form {
    Q_OBJECT
public:
    explicit PlanWindow(QWidget* parent = nullptr);
    ~PlanWindow() override;

    // The plan shown, as the entries hold it.
    const model::TestPlan& plan() const { return plan_; }
    const QString& planPath() const { return path_; }
    // Opens a plan file; false (the operator told its line) when it is refused.
    bool openPlan(const QString& path);
    // Writes the plan shown to `path`; false when it was not (told).
    bool savePlan(const QString& path);
    // Fills the steps from a template, each settings file given by its role (the order of
    // planTemplateSettingsRoles), the ports for IEC 61000-4-6.
    void fillFromTemplate(model::PlanTemplate t, const QStringList& settings, const QStringList& ports = {});
    // Run: saves the plan, offers to resume a plan stopped part way, starts it. False when nothing ran.
    bool runPlan();
    PlanRunner* runner() const { return runner_; }
    // The list's line of each step: "3. front, vertical - done, GO".
    QStringList stepLines() const;

private:
    void showPlan();
    void showStep(int index);
    void takeEntries();
    void takeStepEntries();
    void addStep();
    void removeStep();
    void moveStep(int by);
    void chooseTemplate();
    void openChosen();
    void saveChosen();
    int selected() const;
    void showProgress();

    model::TestPlan plan_;
    model::PlanState state_;
    QString path_;
    QString stateProblem_;  // why the state beside the plan opened was not taken
    QPointer<PlanRunner> runner_;
    bool showing_ = false;
};

// Opens the plan window (one at a time).
PlanWindow* showPlanWindow();

}  // namespace tarvo::shell
