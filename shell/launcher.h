#pragma once
// The launcher Form1: the program's main window, inside which the three test applications and the
// report editor open as child windows, one at a time. Its start gives the global store its start
// values, creates the working folders, reads the command line and the display settings, and hosts
// the hidden text boxes of the driver links (bound to the driver-link client boxes).

#include "model/uncertainty.h"
#include "platform/forms/form.h"
#include "shell/appwindows.h"

#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace tarvo::shell {

class Launcher : public Form {
    Q_OBJECT
public:
    // The arguments are the command line without the program itself; `windows` makes the main window
    // of each application (an empty maker: the stand-in).
    explicit Launcher(const QStringList& arguments, AppWindowMakers windows = {}, QWidget* parent = nullptr);
    ~Launcher() override;

    // The open commands (menus and toolbar buttons run them).
    void openApplication(model::App app);
    void openReportEditor();
    // File > "PDF report of the last run": starts making the PDF beside the last run's report
    // (shell/pdfjob.h: the path it was written to is told at its end); false when there is no run or
    // another PDF is being made.
    bool savePdfOfLastRun();
    // Options > Levelling > the application: the levelling choices of its settings file in use.
    void showLevellingChoices(model::App app);
    void toolbarClick(const QString& key);

    // Restores the four toolbar images and allows the next open command.
    void EnableButton();
    // The answer to the launcher's close request: true keeps the launcher open.
    bool ConfirmLauncherExit();

    bool moduleOpen() const { return moduleOpen_; }
    // What the start kept of runs stopped short (their partial results), a line each.
    const QStringList& runsKeptAtStart() const { return runsKeptAtStart_; }
    bool showRevision() const { return showRevision_; }
    // The image key a toolbar button shows ("Aerix" or the greyed "OFF03" ...).
    QString buttonImageKey(const QString& buttonKey) const { return buttonImages_.value(buttonKey); }
    QImage iconImage(const QString& imageKey) const { return images_.value(imageKey); }

    // The child windows (application windows and the editor) currently open.
    QList<Form*> childWindows() const;
    Form* childWindow(const QString& name) const;
    QMdiArea* workspace() const { return workspace_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void start();
    void readCommandLine();
    void loadImages();
    void fillToolbar();
    void buildDriverBoxes();
    void loadDisplaySettings();
    void setButtonImage(const QString& buttonKey, const QString& imageKey);
    void showChild(Form* child);
    void layoutWorkspace();

    QStringList arguments_;
    QStringList runsKeptAtStart_;
    AppWindowMakers windows_;
    bool moduleOpen_ = false;
    bool showRevision_ = false;
    QHash<QString, QImage> images_;
    QHash<QString, QString> buttonImages_;
    QMdiArea* workspace_ = nullptr;
};

// The dialogs the launcher opens that live above it (the program installs them).
struct LauncherDialogs {
    std::function<void(const QString& settingsPath)> levellingChoices;
    std::function<void(const QString& settingsPath)> eutMonitoring;
    std::function<void()> testPlan;    // File > "Test plan..."
    std::function<void()> laboratory;  // Options > "Laboratory..."
    // Options > "Uncertainty budget" > the application (its main method's budget), or "Stripline"
    std::function<void(model::BudgetMethod)> uncertaintyBudget;
};
LauncherDialogs& launcherDialogs();

// The "EUT monitoring" dialog of the settings file `app` uses (the launcher's Options menu and each main
// window open it); nothing where the program installed no such dialog.
void showEutMonitoringOf(model::App app);

// File > "Issue the report of the last run" (shell/issue.h; after a test plan, the plan's report): false
// when nothing was issued (the operator was told why).
bool issueLastRun();

// The launcher of the process (nullptr before it is made and after it is gone).
Launcher* launcher();

// Closing the launcher (after its exit question and its exit rules) ends the program: the launcher deletes
// itself when it closes, and its end ends the event loop whatever other window is still there.
void endProgramWithLauncher(Launcher& launcher);

}  // namespace tarvo::shell
