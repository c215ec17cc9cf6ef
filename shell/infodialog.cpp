#include "shell/infodialog.h"

#include "model/calhistory.h"
#include "model/calreport.h"
#include "model/filestowrite.h"
#include "model/instruments.h"
#include "model/levellingchoices.h"
#include "model/leveltables.h"
#include "model/methodrules.h"
#include "model/modelmessages.h"
#include "model/reportruns.h"
#include "model/results.h"
#include "model/runjournal.h"
#include "model/runsteps.h"
#include "model/runtimes.h"
#include "model/tablesearch.h"
#include "model/testfacts.h"
#include "model/textfiles.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/eventlog.h"
#include "shell/pdfreport.h"
#include "shell/testreport.h"
#include "store/processstate.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <optional>

namespace tarvo::shell {

namespace {

QPointer<InfoDialog> g_info;

// The report a test's header went into, as it was before the header and just after it, until the
// generator is first told RF on.
struct PendingHeader {
    QString path;                      // empty: no header waits
    std::optional<QByteArray> before;  // no value: there was no report
    QByteArray after;                  // the report with the header
    // the test's facts beside the report, written with the header and taken back with it
    QString factsPath;
    std::optional<QByteArray> factsBefore;  // no value: there were none
    // the files of the runs appended to the report started anew, kept aside, put back with the report
    model::MovedFiles movedAside;
};

PendingHeader& pendingHeader() {
    static PendingHeader pending;
    static const bool resetRegistered = [] {
        registerStateReset(QStringLiteral("shell/report header"), [] { pending = PendingHeader{}; });
        return true;
    }();
    (void)resetRegistered;
    return pending;
}

// The run's facts (beside the report, or an appended run's own), written whole once its header is: false when
// they could not be (the operator is told by the file's path).
bool writeFacts(const QString& factsPath, const model::TestFacts& facts, PendingHeader& was) {
    was.factsPath = files::resolveNoCase(factsPath);
    if (QFileInfo(was.factsPath).isFile()) was.factsBefore = files::readFileWhole(was.factsPath);
    files::FileError err;
    if (model::writeTestFacts(facts, was.factsPath, &err)) return true;
    model::showFileNotSaved(was.factsPath, err);
    was.factsPath.clear();
    return false;
}

// How the test's report begins: the report there kept or started anew (the question answered), the line
// naming the files of the run before when a run is appended to it, and the run's own files.
struct ReportBeginning {
    model::OldFile old = model::OldFile::None;
    QString runAbove;
    model::RunFileNames run;
    // the files a run of the report would write over: a report started anew, those of the runs appended to it; a
    // report not there, those of its title; kept aside as `aside` says
    QStringList oldRunFiles;
    QString aside;
};

// Writes the header to the report, and the test's facts, and notes both as they were, so a test that never
// switches RF on can give them back. A header that could not be written (the operator was told) has no facts.
// False when the header or the facts could not be written.
bool writeReportHeader(const QString& path, const ReportBeginning& begin, const QString& header,
                       const model::TestFacts& facts) {
    const QString resolved = files::resolveNoCase(path);
    PendingHeader was{resolved, std::nullopt, {}, {}, std::nullopt, {}};
    if (QFileInfo(resolved).isFile()) {
        was.before = files::readFileWhole(resolved);
        if (!was.before) was.path.clear();  // a report that cannot be read is never written back
    }
    pendingHeader() = PendingHeader{};
    // no file the run would write over is written over: a report started anew keeps the files of the runs
    // appended to it aside (the new report's are numbered from 2 again), a title without its report those of
    // its name
    was.movedAside = model::keepRunFilesAside(begin.oldRunFiles, begin.aside);
    if (!was.movedAside.problem.isEmpty()) {
        model::putBack(was.movedAside);
        MsgBox(QStringLiteral("The test does not start: ") + was.movedAside.problem, vbOKOnly | vbExclamation,
               DefaultMsgTitle);
        return false;
    }
    const QString text = begin.runAbove.isEmpty() ? header : begin.runAbove + QStringLiteral("\r\n") + header;
    if (model::beginFile(path, text, begin.old) != model::AppendOk) {
        model::putBack(was.movedAside);
        return false;
    }
    model::keepBeginning(path);  // a report that loses its header from now on has lost lines
    const bool factsWritten = writeFacts(begin.run.facts, facts, was);
    if (was.path.isEmpty()) return factsWritten;
    const std::optional<QByteArray> after = files::readFileWhole(resolved);
    if (!after) return factsWritten;
    was.after = *after;
    pendingHeader() = was;
    return factsWritten;
}

// How the test's report at `report` begins: asked about when it is there. A run appended to it has files of its
// own, looked at and held as the report's are; none when they cannot be (one box told why).
std::optional<ReportBeginning> beginningOf(model::App app, const QString& report) {
    ReportBeginning begin{model::askAboutOldFile(report), {}, model::runFilesOf(report), {}, {}};
    if (begin.old == model::OldFile::StartAnew) {
        begin.oldRunFiles = model::appendedRunFilesThere(report);
        begin.aside = model::kOfAReportStartedAnew;
    } else if (begin.old == model::OldFile::None) {
        begin.oldRunFiles = model::runFilesWithoutReport(report);
        begin.aside = model::kWithoutItsReport;
    }
    if (begin.old != model::OldFile::Keep) return begin;
    begin.run = model::nextAppendedRun(report);
    if (!model::holdMoreRunFiles(app, model::appendedRunFilesToWrite(begin.run))) return std::nullopt;
    const QStringList lines = files::readTextLines(files::resolveNoCase(report));
    begin.runAbove = model::runAboveLine(report, lines.join(QLatin1Char('\n')));
    return begin;
}

ControlTable infoTable() {
    return {
        row::frame("frReport").at(60, 45, 6735, 4455).caption("Test Report"),
        row::label("lbInfo", 0).in("frReport").at(120, 300, 1200, 255).caption("Title"),
        row::textBox("tbTitle").in("frReport").at(1380, 270, 4680, 315).text(""),
        row::button("cmdFileName").in("frReport").at(6120, 270, 495, 315).caption("..."),
        row::label("lbInfo", 1).in("frReport").at(120, 720, 1200, 255).caption("Date"),
        row::textBox("tbDate").in("frReport").at(1380, 690, 1800, 315).text("").locked(),
        row::label("lbInfo", 2).in("frReport").at(3360, 720, 900, 255).caption("Time"),
        row::textBox("tbTime").in("frReport").at(4260, 690, 1800, 315).text("").locked(),
        row::label("lbInfo", 3).in("frReport").at(120, 1140, 1200, 255).caption("Company"),
        row::textBox("tbCompany").in("frReport").at(1380, 1110, 4680, 315).text(""),
        row::label("lbInfo", 4).in("frReport").at(120, 1560, 1200, 255).caption("E.U.T."),
        row::textBox("tbEUT").in("frReport").at(1380, 1530, 4680, 315).text(""),
        row::label("lbInfo", 5).in("frReport").at(120, 1980, 1200, 255).caption("S/N"),
        row::textBox("tbSN").in("frReport").at(1380, 1950, 4680, 315).text(""),
        row::label("lbInfo", 6).in("frReport").at(120, 2400, 1200, 255).caption("Operator"),
        row::textBox("tbOperator").in("frReport").at(1380, 2370, 4680, 315).text(""),
        row::label("lbInfo", 7).in("frReport").at(120, 2820, 1200, 255).caption("Table"),
        row::label("lbTable").in("frReport").at(1380, 2820, 4680, 255).caption(""),
        row::button("cmdFileTable").in("frReport").at(6120, 2790, 495, 315).caption("..."),
        row::textBox("tbTable").in("frReport").at(1380, 3240, 4680, 315).text("").locked().disabled().hidden(),
        row::textBox("tbComment").in("frReport").at(120, 3300, 6495, 1035).text("Note:").multiLine(),
        row::frame("frAmbient").at(60, 4560, 6735, 1935).caption("Ambient"),
        row::label("lbAmb", 0).in("frAmbient").at(120, 330, 1800, 255).caption("Temperature"),
        row::textBox("tbTemp").in("frAmbient").at(2040, 300, 1200, 315).text(""),
        row::label("lbAmb", 1).in("frAmbient").at(120, 780, 1800, 255).caption("Humidity"),
        row::textBox("tbHum").in("frAmbient").at(2040, 750, 1200, 315).text(""),
        row::label("lbAmb", 2).in("frAmbient").at(3360, 780, 300, 255).caption(model::kHumidityUnit),
        row::label("lbAmb", 3).in("frAmbient").at(120, 1230, 1800, 255).caption("Atm. pressure"),
        row::textBox("tbAtmP").in("frAmbient").at(2040, 1200, 1200, 315).text(""),
        row::label("lbAmb", 4).in("frAmbient").at(3360, 1230, 400, 255).caption(model::kPressureUnit),
        // the test's own facts, kept beside the report (model/testfacts.h)
        row::frame("frFacts").at(6900, 45, 6735, 6450).caption("Test facts"),
        row::label("lbFacts", 0).in("frFacts").at(120, 300, 2040, 255).caption("Customer"),
        row::textBox("tbCustomer").in("frFacts").at(2220, 270, 4395, 315).text(""),
        row::label("lbFacts", 1).in("frFacts").at(120, 720, 2040, 255).caption("EUT description"),
        row::textBox("tbEutDescription").in("frFacts").at(2220, 690, 4395, 615).text("").multiLine(),
        row::label("lbFacts", 2).in("frFacts").at(120, 1440, 2040, 255).caption("EUT identification"),
        row::textBox("tbEutIdentification").in("frFacts").at(2220, 1410, 4395, 315).text(""),
        row::label("lbFacts", 3).in("frFacts").at(120, 1860, 2040, 255).caption("Condition on receipt"),
        row::textBox("tbEutCondition").in("frFacts").at(2220, 1830, 4395, 615).text("").multiLine(),
        row::label("lbFacts", 4).in("frFacts").at(120, 2580, 2040, 255).caption("Date of receipt"),
        row::textBox("tbReceiptDate").in("frFacts").at(2220, 2550, 1800, 315).text(""),
        row::label("lbFacts", 5).in("frFacts").at(4080, 2580, 2500, 255).caption("yyyy-mm-dd"),
        row::label("lbFacts", 6).in("frFacts").at(120, 3000, 2040, 255).caption("Test location"),
        row::textBox("tbTestLocation").in("frFacts").at(2220, 2970, 4395, 315).text(""),
        row::label("lbFacts", 7).in("frFacts").at(120, 3420, 2040, 255).caption("Standard and edition"),
        row::textBox("tbStandardEdition").in("frFacts").at(2220, 3390, 4395, 315).text(""),
        row::label("lbFacts", 8).in("frFacts").at(120, 3840, 2040, 255).caption("Performance criterion"),
        row::textBox("tbCriterion").in("frFacts").at(2220, 3810, 4395, 315).text(""),
        row::label("lbFacts", 9).in("frFacts").at(120, 4260, 2040, 255).caption("Deviations"),
        row::textBox("tbDeviations").in("frFacts").at(2220, 4230, 4395, 1935).text("").multiLine(),
        row::button("cmdDone").at(4845, 6660, 915, 375).caption("Done"),
        row::button("cmdAbort").at(5850, 6660, 915, 375).caption("Abort"),
    };
}

// The stored text without NUL characters, put back left-aligned and blank-padded.
QString cleanedField(files::FixedText& field) {
    QString value = field.value();
    value.remove(QChar(0));
    field.set(value);
    return value.trimmed();
}

bool isNone(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() || t == QLatin1String("NONE");
}

}  // namespace

model::DisplaySetting& displayOf(model::App app) {
    GlobalStore& s = store();
    return app == model::App::Conducted ? s.CondDisplay : app == model::App::Automotive ? s.AutoDisplay : s.RadDisplay;
}

model::TestSettings& settingsOf(model::App app) {
    GlobalStore& s = store();
    return app == model::App::Conducted    ? s.CondSettings
           : app == model::App::Automotive ? s.AutoSettings
                                           : s.RadSettings;
}

QString tableExtensionOf(model::App app) { return model::tableExtension(app, displayOf(app).autoOption()); }

InfoDialog* InfoUi() {
    if (!g_info) g_info = new InfoDialog();
    return g_info;
}

InfoDialog* existingInfoUi() { return g_info; }

InfoDialog::InfoDialog(QWidget* parent) : Form(QStringLiteral("InfoUi"), parent) {
    setWindowFlag(Qt::Dialog);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setCaption(QStringLiteral("Tarvo Fendra - Info"));
    build(infoTable());
    onClick("cmdDone", [this] { Done(); });
    onClick("cmdAbort", [this] { Abort(); });
    onClick("cmdFileName", [this] { chooseTitle(); });
    onClick("cmdFileTable", [this] { chooseTable(); });
    // closing the dialog by its frame is an Abort: the main window must not stay locked
    onQueryUnload([this](bool&, int) {
        if (!finished_) finishAbort();
    });
    for (const char* box : {"tbCompany", "tbEUT", "tbSN", "tbOperator", "tbComment"}) {
        const QString name = QString::fromLatin1(box);
        on(name, Event::GotFocus, [this, name](EventArgs&) { textBox(name)->selectAll(); });
    }
    onLoad([this] {
        showTestTime(model::runTimes().now());
        setClientSizeTwips(13740 + store().FormWidthCorrection, 7755);
    });
    load();
}

void InfoDialog::InitInfo(Form* caller, model::App app) {
    caller_ = caller;
    app_ = app;
    settings_ = settingsOf(app_);
    tableName_ = settings_.TableName.value();
    store().LogEventCount = 0;

    const bool tableRow = settings_.StandardMode != 0 && settings_.MultiScan == 0;
    label("lbTable")->setVisible(tableRow);
    button("cmdFileTable")->setVisible(tableRow);
    if (tableRow) {
        QString table = settings_.TableName.value().toUpper();
        settings_.TableName.set(table);
        table.replace(QChar(0), QChar(' '));
        if (!isNone(table)) label("lbTable")->setCaption(table);
    }

    model::DisplaySetting& d = displayOf(app_);
    textBox("tbCompany")->setText(cleanedField(d.CompanyName));
    textBox("tbEUT")->setText(cleanedField(d.EutName));
    textBox("tbSN")->setText(cleanedField(d.SerialNumber));
    textBox("tbOperator")->setText(cleanedField(d.OperatorName));
    textBox("tbTitle")->setText(cleanedField(d.TitleName));
    // the facts typed for the last test are where the next one starts
    const QString lastTitle = textBox("tbTitle")->text();
    if (!lastTitle.isEmpty()) showFacts(model::readTestFacts(model::lastRunFactsPath(reportPathOf(lastTitle))).facts);
    initialised_ = true;
}

void InfoDialog::PrintInfo(const QString& text) { model::AppendToFile(store().TestLogFile, text, false); }

ReportEntries InfoDialog::entries() const {
    ReportEntries e;
    e.date = textBox("tbDate")->text();
    e.time = textBox("tbTime")->text();
    e.company = textBox("tbCompany")->text();
    e.eut = textBox("tbEUT")->text();
    e.serial = textBox("tbSN")->text();
    e.operatorName = textBox("tbOperator")->text();
    e.temperature = textBox("tbTemp")->text();
    e.humidity = textBox("tbHum")->text();
    e.pressure = textBox("tbAtmP")->text();
    e.note = textBox("tbComment")->text();
    e.tableLabel = label("lbTable")->caption();
    return e;
}

namespace {

// The facts' text boxes and what each holds.
struct FactBox {
    const char* box;
    QString model::TestFacts::*field;
};
const FactBox kFactBoxes[] = {
    {"tbCustomer", &model::TestFacts::customer},
    {"tbEutDescription", &model::TestFacts::eutDescription},
    {"tbEutIdentification", &model::TestFacts::eutIdentification},
    {"tbEutCondition", &model::TestFacts::eutCondition},
    {"tbReceiptDate", &model::TestFacts::receiptDate},
    {"tbTestLocation", &model::TestFacts::testLocation},
    {"tbStandardEdition", &model::TestFacts::standardEdition},
    {"tbCriterion", &model::TestFacts::performanceCriterion},
    {"tbDeviations", &model::TestFacts::deviations},
};

// A box's text as the facts keep it: lines joined by LF, each trimmed, no empty last lines.
QString factText(const QString& text) {
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (QString& l : lines) l = l.trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// The file of the level table a test replays: the one its name names in the settings' table folder ("CAL4"
// is "<table folder>/CAL4.FAC"); none (an empty path) when the name matches two files there.
QFileInfo tableFileOf(model::App app, const model::TestSettings& s, const QString& table) {
    const model::TableFile file = model::findTableFile(model::tableFolderOf(s), table, tableExtensionOf(app));
    return file.clash() ? QFileInfo() : QFileInfo(file.path);
}

const QString kFactsTime = QStringLiteral("yyyy-MM-dd HH:mm");

// The level table's file's time, "yyyy-MM-dd HH:mm" (a copy's is the time it was copied); empty when it
// is not there.
QString tableDate(const QFileInfo& file) {
    return file.isFile() ? file.lastModified().toString(kFactsTime) : QString();
}

QString reportsFolder() { return files::programPath(QStringLiteral("\\Reports")); }

// The newest calibration report of a table's exact name ("CAL4 <date> <time>.WHL" for "CAL4.FAC", never "CAL4 A
// <date> <time>.WHL" of the table "CAL4 A", nor "Cal4 <date> <time>.WHL" of "Cal4") that the record of
// calibrations enters for no other table, by its time; none when there is none.
QString newestReportOfName(const QFileInfo& table) {
    const QString stem = table.completeBaseName();
    for (const QFileInfo& report :
         QDir(reportsFolder()).entryInfoList({QStringLiteral("*.WHL")}, QDir::Files, QDir::Time)) {
        if (!model::isCalReportOf(report.fileName(), stem)) continue;
        const std::optional<QString> recordedFor =
            model::tableOfCalibrationReport(table.absolutePath(), report.fileName());
        if (!recordedFor || *recordedFor == table.fileName()) return report.fileName();
    }
    return {};
}

// The calibration the table came from, as the record of calibrations holds it: when it was made and its
// report (named only while it is in Reports). With none recorded, the newest report of its name.
void statePastCalibration(const QFileInfo& table, model::TableCalibration& c) {
    const std::optional<model::CalibrationMade> made = model::calibrationOfTable(table.absoluteFilePath());
    if (!made) {
        c.report = newestReportOfName(table);
        return;
    }
    c.made = made->when.toString(kFactsTime);
    if (!made->report.isEmpty() &&
        QFileInfo(files::resolveNoCase(reportsFolder() + QLatin1Char('/') + made->report)).isFile())
        c.report = made->report;
}

// The uniformity of the table, when the last run was the calibration that made it: the file its name names
// is the table's.
QString uniformityOf(model::App app, const model::TestSettings& s, const QFileInfo& table) {
    const LastRun& last = lastRun();
    if (!last.levelTable || tableFileOf(app, s, last.levelTable->name) != table) return {};
    return model::uniformitySummary(*last.levelTable);
}

// The calibration of the table file a test takes its levels from; a table not named (`file` without a path:
// the run searches for one, or the name matches two files) has none.
model::TableCalibration calibrationOf(model::App app, const model::TestSettings& s, const QFileInfo& file) {
    model::TableCalibration c;
    if (file.filePath().isEmpty()) return c;
    c.table = file.fileName();
    c.fileDate = tableDate(file);
    c.uniformity = uniformityOf(app, s, file);
    statePastCalibration(file, c);
    return c;
}

// A multi-scan test's rows' tables, a line each: the table each row names, read where a multi-scan run reads
// it (model::multiScanTableFolder); a row naming none, searched by the run, "not stated".
QString rowCalibrations(model::App app, const model::TestSettings& s) {
    QStringList lines;
    for (int row = 0; row < model::scanRowsInUse(s); ++row) {
        const QString name = s.MsTableName[std::size_t(row)].value().remove(QChar(0)).trimmed();
        QFileInfo file;
        if (!isNone(name)) {
            const model::TableFile found =
                model::findTableFile(model::multiScanTableFolder(), name, tableExtensionOf(app));
            if (!found.clash()) file = QFileInfo(found.path);
        }
        lines << model::rowCalibrationLine(row + 1, calibrationOf(app, s, file));
    }
    return lines.join(QLatin1Char('\n'));
}

// How a test of these settings is levelled: a radiated test of the older procedure in closed loop on the
// field, every other from level tables.
QString levellingOf(model::App app, const model::TestSettings& s) {
    return app == model::App::Radiated && s.StandardMode == 0 ? model::kLevelledInClosedLoop
                                                              : model::kLevelledFromTables;
}

// The scans of a test of these settings whose set modulation its run never sends (model::modulationNotAppliedScans),
// by the levelling choices the run reads at its start from the file beside the settings file in use.
std::vector<int> modulationNotAppliedOf(model::App app, const model::TestSettings& s) {
    const GlobalStore& g = store();
    return model::modulationNotAppliedScans(
        s, model::modulationRunOf(app, g.testMethod(), isSet(g.MakingTable), settingsFileInUse(app)));
}

}  // namespace

QString InfoDialog::reportPathOf(const QString& title) { return model::reportPathOf(title); }

void InfoDialog::showFacts(const model::TestFacts& f) {
    for (const FactBox& b : kFactBoxes)
        textBox(QLatin1String(b.box))
            ->setText(QString(f.*(b.field)).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

model::TestFacts InfoDialog::facts() const {
    model::TestFacts f;
    for (const FactBox& b : kFactBoxes) f.*(b.field) = factText(textBox(QLatin1String(b.box))->text());
    f.testDate = testDate_.toString(Qt::ISODate);
    f.testTime = textBox("tbTime")->text();
    // a box still holding its placeholder states nothing
    f.eut = model::typedInfoText(model::InfoText::Eut, textBox("tbEUT")->text());
    f.serialNumber = model::typedInfoText(model::InfoText::SerialNumber, textBox("tbSN")->text());
    f.operatorName = model::typedInfoText(model::InfoText::Operator, textBox("tbOperator")->text());
    f.temperature = textBox("tbTemp")->text().trimmed();
    f.humidity = textBox("tbHum")->text().trimmed();
    f.pressure = textBox("tbAtmP")->text().trimmed();
    f.application = applicationWord(app_);
    QString standard = settings_.StandardName.value();
    f.standard = standard.remove(QChar(0)).trimmed();
    const model::BudgetMethod method = windowBudgetMethod(app_);
    f.method = model::budgetMethodText(method);
    const std::vector<int> notApplied = modulationNotAppliedOf(app_, settings_);
    f.modulation = model::modulationsOfTest(settings_, modulationNameList(), notApplied);
    f.modulationNotApplied = model::modulationsNotApplied(settings_, notApplied, modulationNameList());
    // the monitoring the run reads at its start, from the file beside the settings file in use
    model::setEutMonitoring(f, model::monitoringOfTest(method, settingsFileInUse(app_)));
    f.levelling = levellingOf(app_, settings_);
    if (f.levelling == model::kLevelledInClosedLoop) return f;
    if (settings_.MultiScan != 0) {
        f.rowCalibrations = rowCalibrations(app_, settings_);
        return f;
    }
    const QString table = label("lbTable")->visible() ? label("lbTable")->caption().trimmed() : QString();
    // the file the settings' name names, in the name's own case (the label shows it in capitals)
    const QFileInfo file = isNone(table) ? QFileInfo() : tableFileOf(app_, settings_, tableName_);
    model::setTableCalibration(f, calibrationOf(app_, settings_, file));
    return f;
}

ReportContext InfoDialog::context() const {
    const GlobalStore& s = store();
    ReportContext c;
    c.app = app_;  // the caller's application: one application is open at a time
    c.testMethod = s.TestMethod;
    c.standardPart = s.AutoDisplay.MethodOption;
    c.settings = settings_;
    c.modulationNames = s.ModulationNames;
    const model::InstrumentSet& chosen = model::instruments();
    c.generator = chosen.SelGenerator;
    c.powerMeter = chosen.SelPowerMeter;
    c.fieldMeter = chosen.SelFieldMeter;
    c.device = chosen.SelDevice;
    c.currentProbe = chosen.SelCurrentProbe;
    c.limit.Tolerance = s.LimitData.Tolerance;
    c.limit.TolerancePosition = s.LimitData.TolerancePosition;
    for (const model::LimitBand& b : s.LimitData.Bands)
        c.limit.Bands.push_back({b.StartFreq, b.StopFreq, b.StartLevel, b.StopLevel});
    // the choices the run reads at its start, from the same file beside the settings file in use
    c.levelling = model::levellingStatement(
        model::readLevellingChoices(model::levellingChoicesPath(settingsFileInUse(app_))).choices, false);
    c.modulationNotApplied = modulationNotAppliedOf(app_, settings_);
    c.eutNotWatched = model::unwatchedEutReason(windowBudgetMethod(app_), settingsFileInUse(app_));
    return c;
}

void InfoDialog::Done() {
    if (!initialised_) return;
    if (textBox("tbTitle")->text().isEmpty() || textBox("tbEUT")->text().isEmpty() ||
        textBox("tbOperator")->text().isEmpty()) {
        MsgBox(QStringLiteral("Title or/and E.U.T. or/and Operator are not typed.") + QStringLiteral("\r\n") +
                   QStringLiteral(" Type them to continue."),
               vbOKOnly);
        return;
    }
    if (!model::isFactsDate(factText(textBox("tbReceiptDate")->text()))) {
        MsgBox(QStringLiteral("The date of receipt is a date yyyy-mm-dd, or empty."), vbOKOnly);
        return;
    }
    if (const std::optional<QString> why = model::reportTitleProblem(textBox("tbTitle")->text())) {
        MsgBox(QStringLiteral("The title is too long: ") + *why + QStringLiteral(". Shorten it."),
               vbOKOnly | vbExclamation);
        return;
    }
    // a title whose files are another report's appended run's ("COND1 run 2"): its test would write over them
    if (const QString owner = model::reportOwningRunFilesOf(reportPathOf(textBox("tbTitle")->text()));
        !owner.isEmpty()) {
        MsgBox(
            QStringLiteral("The title \"%1\" names the files of a run appended to the report \"%2\": a test under it "
                           "would write over them.\r\nType another title.")
                .arg(textBox("tbTitle")->text(), QDir::toNativeSeparators(owner)),
            vbOKOnly | vbExclamation);
        return;
    }
    // the files of the title typed here, looked at as the START looked at those of the title typed before:
    // a test whose report, results or facts cannot be written (a link on the way too, another program's
    // run holding them) does not start; they are held until the run is back at rest
    const QString report = reportPathOf(textBox("tbTitle")->text());
    if (!model::holdRunFiles(app_, model::reportFilesOf(report))) {
        storeEntries();
        Abort();
        return;
    }
    store().TestLogFile = report;
    // the test's own time begins with its sweep, not at START: the date and time of the test its header and
    // its facts state
    beginTestTime();
    showTestTime(model::runTimes().startTime());
    // a report there is started anew, or kept with this run appended to it in files of its own
    const std::optional<ReportBeginning> begin = beginningOf(app_, report);
    if (!begin) {  // its own files cannot be written (told): nothing is written
        storeEntries();
        model::letGoRunFiles(app_);
        Abort();
        return;
    }
    store().TestRunFiles = begin->run;
    ReportEntries typed = entries();
    typed.appendedRun = model::appendedRunLine(begin->run);
    // the facts of this test: a new test, so a new report number when its PDF is made (a report of several
    // runs keeps the number its first run's facts hold)
    const bool written = writeReportHeader(store().TestLogFile, *begin, composeReportHeader(context(), typed), facts());
    storeEntries();
    if (!written) {  // told by the file's path: a test whose report cannot be kept does not start
        takeBackReportHeader();
        model::letGoRunFiles(app_);
        Abort();
        return;
    }
    // the run's journal begins with its header: a kill from here on leaves what says the test began
    model::runJournal().beginWithHeader(model::runFilesFor(store().TestLogFile, store().TestRunFiles).journal,
                                        model::testSpansAsSet(settings_));

    QPointer<Form> caller = caller_;
    initialised_ = false;
    finished_ = true;
    close();
    if (g_info == this) g_info = nullptr;
    if (caller) caller->callMethod(QStringLiteral("EseguiScansione"));
}

void InfoDialog::showTestTime(const QDateTime& time) {
    testDate_ = time.date();
    textBox("tbDate")->setText(QLocale().toString(time.date(), QLocale::ShortFormat));
    textBox("tbTime")->setText(time.time().toString(QStringLiteral("HH:mm:ss")));
}

void InfoDialog::storeEntries() {
    model::DisplaySetting& d = displayOf(app_);
    d.CompanyName.set(textBox("tbCompany")->text());
    d.EutName.set(textBox("tbEUT")->text());
    d.SerialNumber.set(textBox("tbSN")->text());
    d.OperatorName.set(textBox("tbOperator")->text());
    d.TitleName.set(textBox("tbTitle")->text());
}

void InfoDialog::Abort() {
    finishAbort();
    close();
}

void InfoDialog::finishAbort() {
    finished_ = true;
    initialised_ = false;
    if (caller_) caller_->callMethod(QStringLiteral("AbilitaControlliAttuali"));
    if (g_info == this) g_info = nullptr;
}

void InfoDialog::chooseTitle() {
    CommonDialog& d = commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Reports"));
    d.Filter = QStringLiteral("Text Files (*.txt)|*.txt");
    d.FilterIndex = 1;
    d.DialogTitle = QStringLiteral("Save File Report as");
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.DefaultExt = QStringLiteral("txt");
    d.FileName = textBox("tbEUT")->text() + QStringLiteral(".txt");
    if (d.ShowSave()) textBox("tbTitle")->setText(d.FileTitle);
    // a cancelled dialog keeps the title typed so far
}

void InfoDialog::chooseTable() {
    if (caller_) caller_->callMethod(QStringLiteral("loadTableFile"), {true});
    if (!store().FoundTables.isEmpty()) label("lbTable")->setCaption(store().FoundTables.first());
    settings_ = settingsOf(app_);
    tableName_ = settings_.TableName.value();
}

bool reportHeaderPending() { return !pendingHeader().path.isEmpty(); }

void keepReportHeader() { pendingHeader() = PendingHeader{}; }

void takeBackReportHeader() {
    const PendingHeader was = pendingHeader();
    pendingHeader() = PendingHeader{};
    if (was.path.isEmpty()) return;
    model::runJournal().takeBack();  // the journal the header began goes with it
    // only the header goes: a report that has more by now (an event logged in a pause) is the test's
    if (files::readFileWhole(was.path) != std::optional<QByteArray>(was.after)) return;
    if (was.before)
        files::writeFileWhole(was.path, *was.before);
    else
        model::DeleteFileIfAny(was.path);
    model::keepBeginning(was.path);  // the report as it was, or none
    if (!was.factsPath.isEmpty()) {
        if (was.factsBefore)
            files::writeFileWhole(was.factsPath, *was.factsBefore);
        else
            model::DeleteFileIfAny(was.factsPath);
    }
    model::putBack(was.movedAside);  // the files kept aside where they were
}

}  // namespace tarvo::shell
