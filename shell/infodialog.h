#pragma once
// The test-information dialog InfoUi: every test passes through it. Done writes the report header to
// the report file in Reports, keeps the entries in the application's display settings and starts the
// test by calling the main window back by name (EseguiScansione); Abort calls AbilitaControlliAttuali.

#include "model/displaysetting.h"
#include "model/testfacts.h"
#include "platform/forms/form.h"
#include "shell/reportheader.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>

namespace tarvo::shell {

class InfoDialog : public Form {
    Q_OBJECT
public:
    explicit InfoDialog(QWidget* parent = nullptr);

    // Prepares the dialog for the calling main window and its application.
    void InitInfo(Form* caller, model::App app);
    // Appends a text to the report file, without the question about an existing file.
    void PrintInfo(const QString& text);

    void Done();
    void Abort();
    void chooseTitle();  // the "..." button beside the title
    void chooseTable();  // the "..." button beside the table

    bool initialised() const { return initialised_; }
    ReportEntries entries() const;
    ReportContext context() const;
    // The test's own facts as the dialog holds them (the boxes beside the report's fields, the dialog's
    // own fields, the standard and the level table), written beside the report at Done.
    model::TestFacts facts() const;
    void showFacts(const model::TestFacts& facts);
    // "Reports/<title>.txt" in the program folder.
    static QString reportPathOf(const QString& title);

private:
    // The date and time of the test in its boxes (and its facts): the dialog's opening, then its Done.
    void showTestTime(const QDateTime& time);
    void storeEntries();
    void finishAbort();
    QPointer<Form> caller_;
    model::TestSettings settings_;
    QString tableName_;  // the level table as the settings name it (the label shows it in capitals)
    model::App app_ = model::App::Radiated;
    bool initialised_ = false;
    bool finished_ = false;
    QDate testDate_;
};

// The header Done writes belongs to a test once the generator is told RF on. A test that ends before
// (refused after the dialog: a driver missing, a link that failed) takes it back, so no report is left
// holding a header alone: the report goes back to what it was before the header, or away when there
// was none (a report that holds more than the header by then stays), and the run's results journal the
// header began (model/runjournal.h) goes. The launcher keeps the header when
// its RF box is told "ON"; every end of a run takes back a header still waiting (nothing when none
// waits).
bool reportHeaderPending();
void keepReportHeader();
void takeBackReportHeader();

// The dialog of the current test, made on first use.
InfoDialog* InfoUi();
// The dialog when one exists, else nullptr.
InfoDialog* existingInfoUi();

// The display record of an application (RadDisplay, CondDisplay, AutoDisplay).
model::DisplaySetting& displayOf(model::App app);
// The settings record of an application (RadSettings, CondSettings, AutoSettings).
model::TestSettings& settingsOf(model::App app);
// The extension of an application's level tables as its window stands (the automotive one's by its standard).
QString tableExtensionOf(model::App app);

}  // namespace tarvo::shell
