// The shared dialogs: test information and report header, event log, editor; and the program itself.
#include "guitest.h"

#include "model/calhistory.h"
#include "model/instruments.h"
#include "model/leveltables.h"
#include "model/radtable.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "platform/files/textcodec.h"
#include "platform/forms/clock.h"
#include "shell/editor.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "shell/launcher.h"
#include "shell/pdfreport.h"
#include "shell/progresswindow.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/fixture/smallfolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <iostream>
#include <memory>

using namespace tarvo;
using namespace tarvo::shell;
using tarvo::shell::testing::ShellGuiTest;

namespace {

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class InfoTest : public ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        QLocale::setDefault(QLocale::c());
        QDir().mkpath(path("Reports"));
        caller = std::make_unique<AppWindowStandIn>(App::Radiated);
        store().ModulationNames = modulationNameList();
        store().RadSettings.StartFreq = 80;
        store().RadSettings.StopFreq = 1000;
        store().RadDisplay.EutName.set("Radio");
        store().RadDisplay.OperatorName.set("M. Rossi");
        store().RadDisplay.TitleName.set("Test1");
    }
    void TearDown() override {
        if (InfoDialog* d = existingInfoUi()) delete d;
        caller.reset();
        ShellGuiTest::TearDown();
    }
    InfoDialog* prepared() {
        InfoDialog* d = InfoUi();
        d->InitInfo(caller.get(), App::Radiated);
        return d;
    }
    std::unique_ptr<AppWindowStandIn> caller;
};

}  // namespace

TEST_F(InfoTest, shell_DoneWritesTheHeaderAndStartsTheTest) {
    // the header states the time of the Done: a clock that stands still, so the one composed here is that
    FakeClock clock;
    setClock(&clock);
    const auto realClock = qScopeGuard([] { setClock(nullptr); });
    InfoDialog* d = prepared();
    d->textBox("tbCompany")->setText("A company name longer than fifteen");
    const QString header = composeReportHeader(d->context(), d->entries());
    d->Done();
    EXPECT_EQ(store().TestLogFile, QDir(path("Reports")).filePath("Test1.txt"));
    EXPECT_EQ(readAll(path("Reports/Test1.txt")), files::toCp1252(header + "\r\n"));
    EXPECT_EQ(caller->calls(), QStringList{"EseguiScansione"});
    EXPECT_EQ(store().RadDisplay.CompanyName.trimmed(), "A company name longer than fifteen");
    EXPECT_EQ(existingInfoUi(), nullptr);
}

TEST_F(InfoTest, shell_DoneRefusesMissingEntriesAndNeverPreparedDialog) {
    InfoDialog* fresh = InfoUi();
    fresh->Done();  // never prepared: nothing at all
    EXPECT_EQ(dialogs.count(), 0);
    InfoDialog* d = prepared();
    d->textBox("tbOperator")->setText("");
    d->Done();
    EXPECT_EQ(dialogs.last().text, "Title or/and E.U.T. or/and Operator are not typed.\r\n Type them to continue.");
    EXPECT_FALSE(QFile::exists(path("Reports/Test1.txt")));
    EXPECT_TRUE(caller->calls().isEmpty());
}

TEST_F(InfoTest, shell_ExistingReportAsksAndAppends) {
    writeFile(path("Reports/Test1.txt"), "old content\r\n");
    dialogs.queueAnswer(vbNo);
    prepared()->Done();
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("Would you like to cancel the old file?"));
    const QByteArray content = readAll(path("Reports/Test1.txt"));
    EXPECT_TRUE(content.startsWith("old content\r\n"));
    EXPECT_TRUE(content.contains("T a r v o  Fendra"));
}

// On the desktop, the question Done asks about an old report opens above the test-information dialog,
// which stays on top: it belongs to the dialog and stays on top with it, so the operator sees it.
TEST_F(InfoTest, shell_TheOldFileQuestionOpensAboveTheDialog) {
    writeFile(path("Reports/Test1.txt"), "old content\r\n");
    setDialogService(nullptr);  // the desktop's real boxes
    InfoDialog* d = prepared();
    d->showForm();
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QString asked;
    QWidget* owner = nullptr;
    bool onTop = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked = box->text();
        owner = box->parentWidget();
        onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        box->button(QMessageBox::No)->click();  // the new data is appended
    });
    QPointer<InfoDialog> dialog = d;
    d->button("cmdDone")->widget()->setFocus();
    QTest::keyClick(d->button("cmdDone")->widget(), Qt::Key_Space);
    EXPECT_TRUE(asked.startsWith("Would you like to cancel the old file?"));
    EXPECT_EQ(owner, dialog.data());
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(readAll(path("Reports/Test1.txt")).startsWith("old content\r\n"));
    EXPECT_EQ(caller->calls(), QStringList{"EseguiScansione"});
}

TEST_F(InfoTest, shell_TitleCannotLeaveReports) {
    InfoDialog* d = prepared();
    d->textBox("tbTitle")->setText("../../escape");
    d->Done();
    EXPECT_TRUE(QFile::exists(path("Reports/.._.._escape.txt")));
    EXPECT_FALSE(QFile::exists(dir.path() + "/../escape.txt"));
    EXPECT_TRUE(files::isInsideFolder(store().TestLogFile, path("Reports")));
}

// A title whose report's files cannot be written is told by the file's path where it is done, and the test
// does not start: the window is given back as Abort gives it, the title kept, nothing written (through a
// link neither), no run measures what could not be kept. The folder full; a symbolic link at the report,
// at its results or (dangling) at its facts, or at the reports' folder; and a folder with room for the
// header alone, whose facts cannot be written after it (the header taken back).
TEST_F(InfoTest, shell_AReportThatCannotBeWrittenIsToldAndTheTestDoesNotStart) {
    const QString outside = dir.path() + "/Outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(outside + "/lab.txt", "the lab's own\r\n");
    struct Case {
        const char* name;
        std::function<void()> lay;
        const char* told;   // the box says it
        const char* named;  // ... naming this file of the program folder
        bool smallFolder;   // Reports a tmpfs: full, or with room for one page
    };
    std::unique_ptr<testbench::SmallFolder> small;
    auto over = [&](testbench::SmallFolder::Kind kind, int pages) {
        QString whyNot;
        small = testbench::SmallFolder::over(path("Reports"), kind, &whyNot, pages);
        if (!small) std::cerr << "not tried: " << whyNot.toStdString() << "\n";
    };
    const Case cases[] = {
        {"the folder full", [&] { over(testbench::SmallFolder::Kind::Full, 0); }, "Disk full", "Reports/Full.txt",
         true},
        {"a link at the report", [&] { QFile::link(outside + "/lab.txt", path("Reports/Full.txt")); },
         "is a symbolic link", "Reports/Full.txt", false},
        {"a link at its results", [&] { QFile::link(outside + "/lab.txt", path("Reports/Full.csv")); },
         "is a symbolic link", "Reports/Full.csv", false},
        {"a dangling link at its facts", [&] { QFile::link(outside + "/new.facts", path("Reports/Full.facts")); },
         "is a symbolic link", "Reports/Full.facts", false},
        {"the reports' folder a link",
         [&] {
             QDir(path("Reports")).removeRecursively();
             QFile::link(outside, path("Reports"));
         },
         "is a symbolic link", "Reports", false},
        {"room for the header alone", [&] { over(testbench::SmallFolder::Kind::Room, 1); }, "Disk full",
         "Reports/Full.facts", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.lay();
        if (c.smallFolder && !small) continue;
        dialogs.clearRecords();
        const qsizetype callsBefore = caller->calls().size();
        store().RadDisplay.TitleName.set("Full");
        dialogs.setDefaultAnswer(vbYes);  // the old file started anew, as an unattended plan answers
        prepared()->Done();
        bool told = false;
        for (const auto& r : dialogs.recordsOf("MsgBox"))
            told = told || (r.text.contains(QLatin1String(c.told)) && r.text.contains(path(c.named)));
        EXPECT_TRUE(told) << dialogs.last().text.toStdString();
        EXPECT_EQ(caller->calls().mid(callsBefore), QStringList{"AbilitaControlliAttuali"});
        EXPECT_EQ(store().RadDisplay.TitleName.trimmed(), "Full");
        EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList{"lab.txt"});
        EXPECT_EQ(readAll(outside + "/lab.txt"), QByteArray("the lab's own\r\n"));
        EXPECT_TRUE(QDir(path("Reports")).entryList({"Full.*"}, QDir::Files | QDir::NoSymLinks).isEmpty());
        small.reset();
        QFile::remove(path("Reports"));  // a link the case laid
        QDir(path("Reports")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(path("Reports")));
    }
}

// A title whose report's files the file system would not take (255 bytes a name, the facts of a run appended
// to the report the longest with its temporary name) is refused where it is typed, the box telling the most it may have; the
// dialog stays for it, nothing is written and the test does not start. The longest taken starts it.
TEST_F(InfoTest, shell_ATitleTooLongForItsFilesIsRefusedWithItsLimit) {
    const QString e = QString::fromUtf8("\xC3\xA9");  // 2 bytes as a file name
    struct Case {
        const char* name;
        QString title;
        bool taken;
    };
    const Case cases[] = {
        {"230 letters", QString(230, QLatin1Char('a')), false},
        {"115 accented letters", e.repeated(115), false},
        {"114 accented letters and one more", e.repeated(114) + QLatin1Char('a'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearRecords();
        const qsizetype callsBefore = caller->calls().size();
        InfoDialog* d = prepared();
        d->textBox("tbTitle")->setText(c.title);
        d->Done();
        const QStringList calls = caller->calls().mid(callsBefore);
        if (c.taken) {
            EXPECT_EQ(calls, QStringList{"EseguiScansione"}) << dialogs.last().text.toStdString();
            EXPECT_TRUE(QFile::exists(path("Reports/") + c.title + ".facts"));
            continue;
        }
        ASSERT_EQ(dialogs.count("MsgBox"), 1);
        EXPECT_TRUE(dialogs.last().text.startsWith("The title is too long: it takes 230 bytes as a file name"))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(dialogs.last().text.contains("at most 229 bytes")) << dialogs.last().text.toStdString();
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(existingInfoUi(), d) << "the dialog stays for the title";
        EXPECT_TRUE(QDir(path("Reports")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        d->Abort();
    }
}

TEST_F(InfoTest, shell_AbortUnlocksTheWindowAndWritesNothing) {
    prepared()->Abort();
    EXPECT_EQ(caller->calls(), QStringList{"AbilitaControlliAttuali"});
    EXPECT_TRUE(QDir(path("Reports")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(store().TestLogFile.isEmpty());
}

// ---- event log -------------------------------------------------------------------------------------

TEST(shell_EventLog, BlockLinesFollowTheApplicationAndTheReadings) {
    struct Case {
        App app;
        int method;
        EventReadings r;
        QStringList labels;
    };
    const Case cases[] = {
        {App::Radiated,
         0,
         {"100 MHz", "-10 dBm", "3 V/m", "1 W", "-----"},
         {"Generator Frequency:", "Generator Level:", "Forward Level:", "Field Level:", "Reverse Level:"}},
        {App::Conducted,
         0,
         {"1 MHz", "-3 dBm", "-----", "-----", "2 W"},
         {"Generator Frequency:", "Generator Level:", "Reverse Level:", "Forward Level:"}},
        {App::Automotive,
         3,
         {"1 MHz", "-3 dBm", "100 mA", "30 dBm", "2 dBm"},
         {"Generator Frequency:", "Generator Level:", "I fault:", "P fault:", "Transfer Impedance:", "P Reverse:"}},
        {App::Automotive,
         2,
         {"1 MHz", "-3 dBm", "100 mA", "30 dBm", "2 dBm"},
         {"Generator Frequency:", "Generator Level:", "P fault:", "Reverse Level:"}},
    };
    for (const Case& c : cases) {
        const QString block = eventBlockText(c.app, c.method, 3, "10:00:00", "00:01:00", c.r, "note: x");
        QStringList lines = block.split("\r\n");
        EXPECT_EQ(lines.first(), "Event log n3 - Time: 10:00:00 - Elapsed Time: 00:01:00");
        QStringList labels;
        for (int i = 1; i < lines.size() - 2; ++i) labels << lines[i].mid(1, 24).trimmed();
        EXPECT_EQ(labels, c.labels) << model::appIndex(c.app) << " " << c.method;
        EXPECT_EQ(lines[lines.size() - 2], "\tNote: note: x");
    }
    // 30 dBm is 1 W; sqrt(1 W x 50) / 0.1 A = 70.71 ohm; no usable current gives the missing mark
    EXPECT_EQ(transferImpedanceText("30 dBm", "100 mA"), "70.71 ohm");
    EXPECT_EQ(transferImpedanceText("30 dBm", "0 mA"), "-----");
    EXPECT_EQ(transferImpedanceText("30 dBm", "garbage"), "-----");
    // a value line keeps the first 14 characters of a long value, and a two-line note continues with two tabs
    const QString block =
        eventBlockText(App::Radiated, 0, 1, "t", "e", {"123456789012345678", "", "", "", ""}, "Note: a\r\nb");
    EXPECT_TRUE(block.contains("\t" + QString("Generator Frequency:").leftJustified(24) + "12345678901234\r\n"));
    EXPECT_TRUE(block.endsWith("\tNote: a\r\n\t\tb\r\n"));
}

TEST_F(ShellGuiTest, shell_EventLogSaveAppendsItsBlockAndLeavesTheRunPaused) {
    QDir().mkpath(path("Reports"));
    store().TestLogFile = path("Reports/Run.txt");
    writeFile(store().TestLogFile, "HEADER\r\n\r\n");
    AppWindowStandIn caller(App::Radiated);
    caller.build({row::label("lbFwdMeas").at(0, 0, 100, 100).caption("1.5 W"),
                  row::label("lbRevMeas").at(0, 0, 100, 100).caption("-----"),
                  row::label("lbMonitorMeas").at(0, 0, 100, 100).caption("3.2 V/m")});
    store().LogFreqText = "150.000 MHz";
    store().LogLevelText = "-12.0 dBm";
    store().TestPaused = kTrue;
    EventLogWindow* w = LogUi();
    w->InitLoggin(&caller, "");
    EXPECT_EQ(w->textBox("tbCommentLog")->text(), "Note: ");
    w->Save();
    const QString content = files::fromCp1252(readAll(store().TestLogFile));
    EXPECT_TRUE(content.startsWith("HEADER\r\n\r\nEvent log n1 - Time: "));
    EXPECT_TRUE(content.endsWith("\tNote: \r\n\r\n"));
    EXPECT_LT(content.indexOf("Forward Level:"), content.indexOf("Field Level:"));
    EXPECT_LT(content.indexOf("Field Level:"), content.indexOf("Reverse Level:"));
    EXPECT_EQ(store().LogEventCount, 1);
    EXPECT_TRUE(store().TraceLabels[0].startsWith("Freq. = 150.000 MHz\r\nLevel = -12.0 dBm\r\nField = 3.2 V/m"));
    EXPECT_TRUE(caller.calls().isEmpty());  // the run stays paused: its Continue goes on
    EXPECT_EQ(existingLogUi(), nullptr);
}

TEST_F(ShellGuiTest, shell_EventLogAsksBeforeReusingAMarker) {
    store().TestLogFile = path("Run.txt");
    AppWindowStandIn caller(App::Conducted);
    store().LogEventCount = 10;
    store().TraceLabels[0] = "first";
    dialogs.queueAnswer(vbNo);
    EventLogWindow* w = LogUi();
    w->InitLogginCond(&caller, "");
    w->Save();
    EXPECT_EQ(dialogs.last().text, "maximum number of markers reached, do you want to use the marker  n1?");
    EXPECT_EQ(dialogs.last().icon, vbInformation);
    EXPECT_EQ(store().TraceLabels[0], "first");  // No: marker 1 and its read-out stay
    EXPECT_TRUE(caller.calls().isEmpty());       // the run was not paused: nothing to resume
}

// ---- editor ----------------------------------------------------------------------------------------

TEST_F(ShellGuiTest, shell_EditorSavesRtfAndReopensItUnchanged) {
    EditorWindow e;
    e.editor()->setPlainText("Report line\nsecond line");
    QTextCursor c(e.document());
    c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    e.editor()->setTextCursor(c);
    e.toggleBold(true);
    EXPECT_TRUE(e.modified());
    const QString file = path("doc.rtf");
    dialogs.queueFile(file);
    ASSERT_TRUE(e.Save());
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.caption(), "Editor [ Untitled ]");
    const QByteArray saved = readAll(file);
    EXPECT_TRUE(saved.startsWith("{\\rtf1"));
    EXPECT_FALSE(saved.endsWith("\r\n"));

    EditorWindow again;
    dialogs.queueFile(file);
    again.Open();
    EXPECT_EQ(again.document()->toPlainText(), "Report line\nsecond line");
    EXPECT_EQ(again.caption(), "Editor [doc.rtf]");
    EXPECT_FALSE(again.modified());
    QTextCursor first(again.document());
    first.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);

    // a report named *.txt keeps plain text; Save As ends with CR LF
    dialogs.queueFile(path("copy.txt"));
    again.SaveAs();
    EXPECT_EQ(readAll(path("copy.txt")), QByteArray("Report line\r\nsecond line\r\n"));
    EXPECT_EQ(again.caption(), "Editor [copy.txt]");
}

TEST_F(ShellGuiTest, shell_EditorRefusesDataFilesAndAsksBeforeLosingChanges) {
    EditorWindow e;
    writeFile(path("REPORT.DAT.txt"), "data");
    dialogs.queueFile(path("REPORT.DAT.txt"));
    e.Open();
    EXPECT_EQ(dialogs.last().text, "This file will not be opened.");
    EXPECT_TRUE(e.document()->toPlainText().isEmpty());

    e.editor()->textCursor().insertText("unsaved");
    EXPECT_TRUE(e.modified());
    dialogs.queueAnswer(vbCancel);
    EXPECT_FALSE(e.close());
    EXPECT_EQ(dialogs.last().text, "File not Saved ! Save it now ? ");
    EXPECT_TRUE(e.isVisible() || !e.isHidden() || e.document()->toPlainText() == "unsaved");

    // No to Open's question, then a cancelled dialog: the edit stays flagged
    dialogs.queueAnswer(vbNo);
    dialogs.queueFileCancel();
    e.Open();
    EXPECT_TRUE(e.modified());

    dialogs.queueAnswer(vbNo);
    EXPECT_TRUE(e.close());
}

TEST_F(ShellGuiTest, shell_EditorFindAndReplace) {
    EditorWindow e;
    e.editor()->setPlainText("level 10 dBm\nabc abc");
    dialogs.queueInput("dB");
    e.Find();
    EXPECT_EQ(dialogs.last().text, "Word not found.");
    dialogs.queueInput("ABC");
    e.Find();
    EXPECT_EQ(dialogs.last().text, "Word found on line 1");

    e.editor()->setPlainText("abc abc");
    QTextCursor c(e.document());
    e.editor()->setTextCursor(c);
    dialogs.queueInput("abc");
    dialogs.queueInput("x");
    dialogs.queueAnswer(vbYes);
    e.Replace();
    EXPECT_EQ(e.document()->toPlainText(), "abc x");
    EXPECT_EQ(dialogs.last().text, "Replace Over ");
    EXPECT_EQ(dialogs.last().title, " Search And Replace Results");
}

TEST_F(ShellGuiTest, shell_EditorPrintsToAPdfFile) {
    EditorWindow e;
    e.editor()->setPlainText("Printed report");
    const QString pdf = path("out.pdf");
    dialogs.setPrinterOutput(pdf);
    e.Print();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
}

TEST_F(ShellGuiTest, shell_EditorClosingTellsTheLauncher) {
    Launcher l({});
    l.openReportEditor();
    EXPECT_TRUE(l.moduleOpen());
    EXPECT_EQ(l.buttonImageKey("Aerix"), "OFF03");
    Form* editor = l.childWindow("EditorUi");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->close());
    EXPECT_FALSE(l.moduleOpen());
    EXPECT_EQ(l.buttonImageKey("Aerix"), "Aerix");
}

// ---- the program -----------------------------------------------------------------------------------

TEST(shell_Program, StartsOnAnEmptyProgramFolderAndCreatesItsFolders) {
    const QString built = QStringLiteral(TARVO_PROGRAM_DIR "/TarvoFendra");
    if (!QFile::exists(built)) GTEST_SKIP() << "TarvoFendra not built";
    QTemporaryDir folder;
    const QString program = folder.path() + "/TarvoFendra";
    ASSERT_TRUE(QFile::copy(built, program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVO_AUTOEXIT_MS", "3500");  // after the 2 s splash has opened the launcher
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    for (const char* f : {"Calibrations", "Reports", "Temp", "Var", "Generators", "Current Probes", "Field Meters",
                          "Power Meters", "Sweeps", "Limits"})
        EXPECT_TRUE(QFileInfo(folder.path() + '/' + f).isDir()) << f;
    EXPECT_TRUE(QDir(folder.path() + "/Var").entryList(QDir::Files).isEmpty());
}

// ---- more of the dialogs ---------------------------------------------------------------------------

TEST_F(InfoTest, shell_TitleFromTheSaveDialogAndTableRow) {
    store().RadSettings.StandardMode = -1;
    store().RadSettings.TableName.set("cal16.fac");
    InfoDialog* d = prepared();
    EXPECT_TRUE(d->label("lbTable")->visible());
    EXPECT_EQ(d->label("lbTable")->caption(), QString("CAL16.FAC").leftJustified(50));

    dialogs.queueFile(path("Reports/Chosen.txt"));
    d->chooseTitle();
    EXPECT_EQ(dialogs.last().kind, "Save");
    EXPECT_EQ(dialogs.last().text, "Save File Report as");
    EXPECT_EQ(d->textBox("tbTitle")->text(), "Chosen.txt");
    dialogs.queueFileCancel();
    d->chooseTitle();
    EXPECT_EQ(d->textBox("tbTitle")->text(), "Chosen.txt");  // a cancelled dialog keeps the title

    store().FoundTables = QStringList{"OTHER.FAC"};
    d->chooseTable();
    EXPECT_EQ(caller->calls(), QStringList{"loadTableFile"});
    EXPECT_EQ(d->label("lbTable")->caption(), "OTHER.FAC");
}

// The test's own facts beside the dialog's fields: Done keeps them beside the report (with the dialog's
// own fields, the standard and the level table), never in the packed records; a date of receipt that is
// no date is refused before anything is written; the next test starts from the facts of the last one.
TEST_F(InfoTest, shell_TheTestsOwnFactsAreKeptBesideItsReport) {
    store().RadSettings.StandardMode = -1;
    store().RadSettings.TableName.set("cal4.fac");
    store().RadSettings.StandardName.set("IEC 61000-4-3");
    QDir().mkpath(path("Calibrations"));
    writeFile(path("Calibrations/CAL4.FAC"), QByteArray(3503, '\0'));
    writeFile(path("Reports/CAL4 09-12-2026 16_40_00.WHL"), "Calibration\r\n");
    // the calibration that made the table was the last run: its uniformity goes with the test
    model::LevelTable made;
    made.name = "CAL4";
    made.points = {{80, -10, {}, 1.5f, 4, 4, true}, {84, -10, {}, 7.5f, 3, 4, false}};
    lastRun().reportPath = path("Reports/CAL4 09-12-2026 16_40_00.WHL");
    lastRun().levelTable = made;
    InfoDialog* d = prepared();
    d->textBox("tbCustomer")->setText("Example Radio Ltd");
    d->textBox("tbEutDescription")->setText("Car radio\r\nwith CD drive\r\n");
    d->textBox("tbEutIdentification")->setText("Sample 3");
    d->textBox("tbEutCondition")->setText("Undamaged");
    d->textBox("tbReceiptDate")->setText("1 December");
    d->textBox("tbTestLocation")->setText("Chamber 2");
    d->textBox("tbStandardEdition")->setText("IEC 61000-4-3:2020");
    d->textBox("tbCriterion")->setText("A");
    d->textBox("tbDeviations")->setText("Step 2 %");
    d->textBox("tbTemp")->setText("22");
    d->Done();
    EXPECT_EQ(dialogs.last().text, "The date of receipt is a date yyyy-mm-dd, or empty.");
    EXPECT_FALSE(QFile::exists(path("Reports/Test1.txt")));
    EXPECT_FALSE(QFile::exists(path("Reports/Test1.facts")));
    EXPECT_TRUE(caller->calls().isEmpty());

    d->textBox("tbReceiptDate")->setText("2026-12-01");
    d->Done();
    EXPECT_EQ(caller->calls(), QStringList{"EseguiScansione"});
    const model::TestFactsRead read = model::readTestFacts(path("Reports/Test1.facts"));
    ASSERT_TRUE(read.found);
    EXPECT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    const model::TestFacts& f = read.facts;
    EXPECT_EQ(f.customer, "Example Radio Ltd");
    EXPECT_EQ(f.eutDescription, "Car radio\nwith CD drive");
    EXPECT_EQ(f.receiptDate, "2026-12-01");
    EXPECT_EQ(f.performanceCriterion, "A");
    EXPECT_EQ(f.eut, "Radio");
    EXPECT_EQ(f.operatorName, "M. Rossi");
    EXPECT_EQ(f.temperature, "22");
    EXPECT_EQ(f.application, "radiated");
    EXPECT_EQ(f.standard, "IEC 61000-4-3");
    EXPECT_EQ(f.calibrationTable, "CAL4.FAC");
    EXPECT_FALSE(f.calibrationFileDate.isEmpty());
    EXPECT_TRUE(f.calibrationMade.isEmpty()) << "no calibration of that table is recorded";
    EXPECT_EQ(f.calibrationUniformity, "1 of 2 frequencies uniform within 6 dB (at least 3 of 4 positions)");
    EXPECT_EQ(f.calibrationReport, "CAL4 09-12-2026 16_40_00.WHL");
    EXPECT_TRUE(f.reportNumber.isEmpty()) << "a number is given with the first PDF";

    // the next test starts from these facts
    InfoDialog* next = prepared();
    EXPECT_EQ(next->textBox("tbCustomer")->text(), "Example Radio Ltd");
    EXPECT_EQ(next->textBox("tbEutDescription")->text(), "Car radio\r\nwith CD drive");
}

// The header's four lines give the company, the EUT, its serial number and the operator whole, as
// typed and as the PDF's own items name them: the signed PDF names the item tested one way; the display
// record keeps its field widths.
TEST_F(InfoTest, shell_TheHeaderNamesWhatWasTypedWholeAsThePdfDoes) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    struct Typed {
        const char* box;
        const char* headerLabel;
        const char* pdfItem;
        QString text;
    };
    const Typed typed[] = {
        {"tbCompany", "Company name:", nullptr, "Nordlicht EMC Laboratory Kiel GmbH"},
        {"tbEUT", "E.U.T. name:", "Item tested", "Widget controller for body electronics"},
        {"tbSN", "E.U.T. S/N:", "Identification S/N", "Body control module 4711-0815"},
        {"tbOperator", "Operator:", "Operator", "Maria Rossi-Bianchi of the EMC group"},
    };
    InfoDialog* d = prepared();
    for (const Typed& t : typed) d->textBox(QLatin1String(t.box))->setText(t.text);
    d->Done();
    const QString pdf = savePdfReportOf(path("Reports/Test1.txt"));
    ASSERT_FALSE(pdf.isEmpty());
    // the header's lines as laid out, the items as read
    QStringList lines = pdfreadback::tool("pdftotext", {"-layout", pdf, "-"}).split('\n');
    for (QString& line : lines) line = line.simplified();
    const QString text = pdfreadback::tool("pdftotext", {pdf, "-"}).simplified();
    for (const Typed& t : typed) {
        EXPECT_TRUE(lines.contains(QLatin1String(t.headerLabel) + ' ' + t.text)) << t.headerLabel << "\n"
                                                                                 << lines.join('\n').toStdString();
        if (t.pdfItem) {
            EXPECT_TRUE(text.contains(QLatin1String(t.pdfItem) + ' ' + t.text)) << t.pdfItem;
        }
    }
    EXPECT_EQ(store().RadDisplay.SerialNumber.trimmed(), QString("Body control module 4711-0815").left(20).trimmed());
}

// The dialog's placeholders are no facts: on a fresh program ("Company name", "Operator name", "E.U.T.
// name", "Serial Number" in its boxes) a test whose title alone was typed states its item, identification
// and operator as not stated in its facts and its PDF's items, in any case of the placeholder; the report's
// header, in its file and in the PDF's text of it, states the company, the item, its serial number and the
// operator as not stated too, and never a placeholder.
TEST_F(InfoTest, shell_APlaceholderNeverTypedIsNotStated) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    store().RadDisplay = model::defaultDisplaySetting(App::Radiated);
    for (const char* title : {"Fresh", "Shouted"}) {
        InfoDialog* d = prepared();
        if (QLatin1String(title) == QLatin1String("Shouted"))
            for (const char* box : {"tbCompany", "tbEUT", "tbSN", "tbOperator"})
                d->textBox(QLatin1String(box))->setText(d->textBox(QLatin1String(box))->text().toUpper() + "  ");
        d->textBox("tbTitle")->setText(QLatin1String(title));
        const QString header = composeReportHeader(d->context(), d->entries());
        d->Done();
        const QString report = path(QStringLiteral("Reports/%1.txt").arg(QLatin1String(title)));
        EXPECT_EQ(readAll(report), files::toCp1252(header + "\r\n")) << title;
        const model::TestFacts f = model::readTestFacts(model::testFactsPath(report)).facts;
        EXPECT_EQ(f.eut, "") << title;
        EXPECT_EQ(f.serialNumber, "") << title;
        EXPECT_EQ(f.operatorName, "") << title;
        const QString pdf = savePdfReportOf(report);
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = pdfreadback::tool("pdftotext", {pdf, "-"}).simplified();
        for (const char* item : {"Item tested not stated", "Identification not stated", "Operator not stated"})
            EXPECT_TRUE(text.contains(QLatin1String(item))) << title << ": " << item << "\n" << text.toStdString();
        for (const char* placeholder : {"Item tested E.U.T. name", "S/N Serial Number", "Operator Operator name"})
            EXPECT_FALSE(text.contains(QLatin1String(placeholder), Qt::CaseInsensitive))
                << title << ": " << placeholder;
        // the header's four lines, in the report and in the PDF's text of it
        const QStringList reportLines = files::readTextLines(report);
        QStringList pdfLines = pdfreadback::tool("pdftotext", {"-layout", pdf, "-"}).split('\n');
        for (QString& line : pdfLines) line = line.simplified();
        for (const char* label : {"Company name:", "E.U.T. name:", "E.U.T. S/N:", "Operator:"}) {
            const QString stated = QLatin1String(label) + " not stated";
            EXPECT_EQ(reportLines.filter(QLatin1String(label)).value(0).simplified().toStdString(),
                      stated.toStdString())
                << title;
            EXPECT_TRUE(pdfLines.contains(stated)) << title << ": " << label;
        }
        store().RadDisplay = model::defaultDisplaySetting(App::Radiated);
    }
}

// Each ambient value states its unit once, the same one in the dialog, the report's header and the PDF:
// the unit added to a bare number, none to what was typed with its own.
TEST_F(InfoTest, shell_EachAmbientValueStatesOneUnitTheSameInTheDialogTheReportAndThePdf) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    struct Ambient {
        const char* title;
        const char* temperature;
        const char* humidity;
        const char* pressure;
        QStringList headerLines;
        const char* pdfLine;
    };
    const Ambient cases[] = {
        {"Bare",
         "22",
         "45",
         "1013",
         {"Tenperature: 22 \u00B0C", "Humidity: 45 %", "Atm. pressure: 1013 hPa"},
         "Environmental conditions temperature 22 \u00B0C, humidity 45 %, pressure 1013 hPa"},
        {"Typed",
         "22 C",
         "45 %",
         "101.2 kPa",
         {"Tenperature: 22 C", "Humidity: 45 %", "Atm. pressure: 101.2 kPa"},
         "Environmental conditions temperature 22 C, humidity 45 %, pressure 101.2 kPa"},
    };
    for (const Ambient& c : cases) {
        InfoDialog* d = prepared();
        EXPECT_EQ(d->label("lbAmb", 2)->caption(), "%");
        EXPECT_EQ(d->label("lbAmb", 4)->caption(), "hPa");
        d->textBox("tbTitle")->setText(QLatin1String(c.title));
        d->textBox("tbTemp")->setText(QString::fromUtf8(c.temperature));
        d->textBox("tbHum")->setText(QLatin1String(c.humidity));
        d->textBox("tbAtmP")->setText(QLatin1String(c.pressure));
        d->Done();
        const QString report = path(QStringLiteral("Reports/%1.txt").arg(QLatin1String(c.title)));
        QStringList lines = files::readTextLines(report);
        for (QString& line : lines) line = line.simplified();
        for (const QString& expected : c.headerLines)
            EXPECT_TRUE(lines.contains(expected)) << c.title << ": " << expected.toStdString() << "\n"
                                                  << lines.join('\n').toStdString();
        const QString pdf = savePdfReportOf(report);
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = pdfreadback::tool("pdftotext", {pdf, "-"}).simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.pdfLine))) << c.title << "\n" << text.toStdString();
    }
}

namespace {

void setFileTime(const QString& file, const QDateTime& when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

}  // namespace

// The calibration a test used is named in the PDF by its file and the date the calibration that made it
// was made, found by the table's content in the record of calibrations: a table made at 08:17 and copied
// at 08:41 (its file's time), under its own name or another, is stated "of 08:17" with its report. A table
// no calibration of which is recorded is stated by its file's date, said to be that, with the newest report
// of its exact name ("CAL <date> <time>.WHL"; never "CAL A <date> <time>.WHL", the report of the table
// "CAL A"), or none; an aborted calibration's table is said to be one. The settings name the table as the
// windows keep it (without its extension) or with it.
TEST_F(InfoTest, shell_TheCalibrationUsedIsNamedByItsFileAndTheDateItWasMade) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    store().RadSettings.StandardMode = -1;
    QDir().mkpath(path("Calibrations"));
    // CAL4, made by a calibration at 08:17:03, then copied at 08:41 over itself and as CAL5
    model::RadTable t;
    t.StartFreq = 80;
    t.StopFreq = 84;
    t.Step = 1;
    t.StepInPercent = -1;
    t.Level = 10;
    t.Kind.set("RAD");
    t.Words.fill(model::encodeTableWord(-12.3));
    const QDateTime made(QDate(2026, 12, 15), QTime(8, 17, 3));
    const QString report = "CAL4 12_15_2026 08_17_03.WHL";
    writeFile(path("Reports/" + report), "Calibration\r\n");
    QString kept;
    ASSERT_TRUE(model::saveCalibrationTable(path("Calibrations/CAL4.FAC"), t, {made, report}, &kept, nullptr));
    const QDateTime copied(QDate(2026, 12, 15), QTime(8, 41));
    ASSERT_TRUE(QFile::copy(path("Calibrations/CAL4.FAC"), path("Calibrations/CAL5.FAC")));
    setFileTime(path("Calibrations/CAL4.FAC"), copied);
    setFileTime(path("Calibrations/CAL5.FAC"), copied);
    // CAL6, laid there by hand: no calibration of it recorded
    writeFile(path("Calibrations/CAL6.FAC"), QByteArray(3503, '\0'));
    setFileTime(path("Calibrations/CAL6.FAC"), QDateTime(QDate(2026, 12, 9), QTime(16, 40)));
    // CAL4_Aborted, the points of a calibration of CAL4 aborted at 09:02: no calibration
    t.Words.fill(model::encodeTableWord(-11.7));
    const QString abortedReport = "CAL4_Aborted 12_15_2026 09_02_10.WHL";
    writeFile(path("Reports/" + abortedReport), "Calibration\r\n");
    ASSERT_TRUE(model::saveCalibrationTable(
        path("Calibrations/CAL4_Aborted.FAC"), t,
        {QDateTime(QDate(2026, 12, 15), QTime(9, 2, 10)), abortedReport, model::CalibrationEnd::Aborted}, &kept,
        nullptr));
    setFileTime(path("Calibrations/CAL4_Aborted.FAC"), QDateTime(QDate(2026, 12, 15), QTime(9, 2)));
    // CAL and CALX, copied in: no calibration of them recorded; the newest report whose name begins with
    // theirs is the report of another table, CAL A (CALX B)
    for (const char* table : {"Calibrations/CAL.FAC", "Calibrations/CALX.FAC"}) {
        writeFile(path(table), QByteArray(3503, '\0'));
        setFileTime(path(table), QDateTime(QDate(2026, 12, 10), QTime(11, 0)));
    }
    const std::pair<const char*, QDateTime> reports[] = {
        {"Reports/CAL 12_14_2026 07_30_00.WHL", QDateTime(QDate(2026, 12, 14), QTime(7, 30))},
        {"Reports/CAL A 12_15_2026 10_00_00.WHL", QDateTime(QDate(2026, 12, 15), QTime(10, 0))},
        {"Reports/CALX B 12_15_2026 10_00_00.WHL", QDateTime(QDate(2026, 12, 15), QTime(10, 0))},
    };
    for (const auto& [file, when] : reports) {
        writeFile(path(file), "Calibration\r\n");
        setFileTime(path(file), when);
    }
    struct Case {
        const char* named;
        const char* file;
        const char* made;
        const char* fileDate;
        const char* stated;
        const char* notStated = "of 2026-12-15 08:41";
    };
    const Case cases[] = {
        {"CAL4", "CAL4.FAC", "2026-12-15 08:17", "2026-12-15 08:41",
         "Calibration used CAL4.FAC of 2026-12-15 08:17; its report CAL4 12_15_2026 08_17_03.WHL"},
        {"cal5.fac", "CAL5.FAC", "2026-12-15 08:17", "2026-12-15 08:41",
         "Calibration used CAL5.FAC of 2026-12-15 08:17; its report CAL4 12_15_2026 08_17_03.WHL"},
        {"CAL6", "CAL6.FAC", "", "2026-12-09 16:40",
         "Calibration used CAL6.FAC, file dated 2026-12-09 16:40 (when it was calibrated is not recorded)"},
        {"CAL4_Aborted", "CAL4_Aborted.FAC", "", "2026-12-15 09:02",
         "Calibration used CAL4_Aborted.FAC, the table of an aborted calibration, file dated 2026-12-15 09:02; the "
         "newest calibration report of its name CAL4_Aborted 12_15_2026 09_02_10.WHL"},
        {"CAL", "CAL.FAC", "", "2026-12-10 11:00",
         "Calibration used CAL.FAC, file dated 2026-12-10 11:00 (when it was calibrated is not recorded); the newest "
         "calibration report of its name CAL 12_14_2026 07_30_00.WHL",
         "CAL A"},
        {"CALX", "CALX.FAC", "", "2026-12-10 11:00",
         "Calibration used CALX.FAC, file dated 2026-12-10 11:00 (when it was calibrated is not recorded)",
         "calibration report of its name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        store().RadSettings.TableName.set(QLatin1String(c.named));
        InfoDialog* d = prepared();
        d->textBox("tbTitle")->setText(QStringLiteral("Test %1").arg(QLatin1String(c.named)));
        d->Done();
        const QString testReport = path(QStringLiteral("Reports/Test %1.txt").arg(QLatin1String(c.named)));
        const model::TestFacts f = model::readTestFacts(model::testFactsPath(testReport)).facts;
        EXPECT_EQ(f.calibrationTable, c.file);
        EXPECT_EQ(f.calibrationMade, c.made);
        EXPECT_EQ(f.calibrationFileDate, c.fileDate);
        const QString pdf = savePdfReportOf(testReport);
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = pdfreadback::tool("pdftotext", {pdf, "-"}).simplified();
        EXPECT_TRUE(text.contains(QLatin1String(c.stated))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(c.notStated))) << text.toStdString();
    }
}

namespace {

// A radiated table over 80-84 MHz, every point at `dbm`.
model::RadTable radTable(double dbm) {
    model::RadTable t;
    t.StartFreq = 80;
    t.StopFreq = 84;
    t.Step = 1;
    t.StepInPercent = -1;
    t.Level = 10;
    t.Kind.set("RAD");
    t.Words.fill(model::encodeTableWord(dbm));
    return t;
}

}  // namespace

// A table's calibration report is the one its own record of calibrations names, or one of its exact name that
// the record names for no other table: a table beside its case twin ("cal4" beside CAL4), a table whose name a
// constant-field report writes with "_" for "-" ("Cal-1" beside Cal_1, and "Cal_2" beside Cal-2, whose report
// is "Cal_2 ..."), and a table whose calibration wrote the same bytes as a later calibration of another table
// (tabc_B at 13:18, Cal A at 13:42 on a stable bench) each name their own calibration and report, or none.
TEST_F(InfoTest, shell_TheCalibrationUsedNamesTheTablesOwnReportOrNone) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    store().RadSettings.StandardMode = -1;
    QDir().mkpath(path("Calibrations"));
    struct Calibration {
        const char* table;
        QDateTime made;
        const char* report;
        double dbm;
    };
    const Calibration calibrations[] = {
        {"CAL4.FAC", QDateTime(QDate(2026, 12, 15), QTime(8, 17, 3)), "CAL4 12_15_2026 08_17_03.WHL", -12.3},
        {"Cal_1.FAC", QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0)), "Cal_1 12_15_2026 09_00_00.WHL", -13.1},
        {"Cal-2.FAC", QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)), "Cal_2 12_15_2026 09_30_00.WHL", -13.7},
        {"tabc_B.FAC", QDateTime(QDate(2026, 12, 15), QTime(13, 18, 5)), "tabc_B 12_15_2026 13_18_05.WHL", -9.9},
        {"Cal A.FAC", QDateTime(QDate(2026, 12, 15), QTime(13, 42, 17)), "Cal A 12_15_2026 13_42_17.WHL", -9.9},
    };
    for (const Calibration& c : calibrations) {
        writeFile(path(QStringLiteral("Reports/") + c.report), "Calibration\r\n");
        setFileTime(path(QStringLiteral("Reports/") + c.report), c.made);
        QString kept;
        ASSERT_TRUE(model::saveCalibrationTable(path(QStringLiteral("Calibrations/") + c.table), radTable(c.dbm),
                                                {c.made, c.report}, &kept, nullptr));
    }
    // laid there by hand: no calibration of them recorded
    const QDateTime laid(QDate(2026, 12, 16), QTime(7, 0));
    for (const char* table : {"Calibrations/cal4.FAC", "Calibrations/Cal-1.FAC", "Calibrations/Cal_2.FAC"}) {
        ASSERT_TRUE(model::RadSaveTableFile(path(table), radTable(-20)));
        setFileTime(path(table), laid);
    }
    struct Case {
        const char* named;
        const char* stated;
        const char* notStated;
    };
    const Case cases[] = {
        {"cal4",
         "Calibration used cal4.FAC, file dated 2026-12-16 07:00 (when it was calibrated is not recorded) Operator",
         "CAL4 12_15_2026"},
        {"Cal-1",
         "Calibration used Cal-1.FAC, file dated 2026-12-16 07:00 (when it was calibrated is not recorded) Operator",
         "Cal_1 12_15_2026"},
        {"Cal_2",
         "Calibration used Cal_2.FAC, file dated 2026-12-16 07:00 (when it was calibrated is not recorded) Operator",
         "Cal_2 12_15_2026"},
        {"Cal-2", "Calibration used Cal-2.FAC of 2026-12-15 09:30; its report Cal_2 12_15_2026 09_30_00.WHL",
         "not recorded"},
        {"tabc_B", "Calibration used tabc_B.FAC of 2026-12-15 13:18; its report tabc_B 12_15_2026 13_18_05.WHL",
         "13_42_17"},
        {"Cal A", "Calibration used Cal A.FAC of 2026-12-15 13:42; its report Cal A 12_15_2026 13_42_17.WHL",
         "13_18_05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        store().RadSettings.TableName.set(QLatin1String(c.named));
        InfoDialog* d = prepared();
        d->textBox("tbTitle")->setText(QStringLiteral("Test %1").arg(QLatin1String(c.named)));
        d->Done();
        const QString pdf = savePdfReportOf(path(QStringLiteral("Reports/Test %1.txt").arg(QLatin1String(c.named))));
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = pdfreadback::tool("pdftotext", {pdf, "-"}).simplified();
        EXPECT_TRUE(text.contains(QLatin1String(c.stated))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(c.notStated))) << text.toStdString();
    }
}

// The calibration a multi-scan test used is each row's table, as the row names it: a conducted test whose rows
// take their levels from tabc_10 (the second row's searched for by the run), a radiated one whose rows name
// CAL4 by hand; neither was levelled in closed loop. A radiated test of the older procedure was.
TEST_F(InfoTest, shell_AMultiScanTestsPdfNamesItsRowsTables) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    QDir().mkpath(path("Calibrations"));
    QString kept;
    const QDateTime made(QDate(2026, 12, 15), QTime(8, 17, 3));
    writeFile(path("Reports/CAL4 12_15_2026 08_17_03.WHL"), "Calibration\r\n");
    ASSERT_TRUE(model::saveCalibrationTable(path("Calibrations/CAL4.FAC"), radTable(-12.3),
                                            {made, "CAL4 12_15_2026 08_17_03.WHL"}, &kept, nullptr));
    model::CondTable cond;
    cond.StartFreq = 0.15f;
    cond.StopFreq = 80;
    cond.Step = 1;
    cond.StepType = 1;
    cond.Kind.set("CND");
    model::CondClearTableArray(cond);
    cond.Levels.fill(model::encodeTableWord(-22.1));
    const QDateTime condMade(QDate(2026, 12, 14), QTime(10, 5, 0));
    writeFile(path("Reports/tabc_10 12_14_2026 10_05_00.WHL"), "Calibration\r\n");
    ASSERT_TRUE(model::saveCalibrationTable(path("Calibrations/tabc_10.FCT"), cond,
                                            {condMade, "tabc_10 12_14_2026 10_05_00.WHL"}, &kept, nullptr));
    struct Case {
        App app;
        qint16 standardMode;
        std::vector<const char*> rows;
        const char* stated;
    };
    const Case cases[] = {
        {App::Conducted,
         1,
         {"tabc_10", "tabc_10", ""},
         "Calibration used row 1: tabc_10.FCT of 2026-12-14 10:05; its report tabc_10 12_14_2026 10_05_00.WHL. row 2: "
         "tabc_10.FCT of 2026-12-14 10:05; its report tabc_10 12_14_2026 10_05_00.WHL. row 3: not stated Operator"},
        {App::Radiated,
         -1,
         {"CAL4"},
         "Calibration used row 1: CAL4.FAC of 2026-12-15 08:17; its report CAL4 12_15_2026 08_17_03.WHL Operator"},
        {App::Radiated, 0, {"CAL4"}, "Calibration used none (levelled in closed loop) Operator"},
    };
    for (const Case& c : cases) {
        const QString title = QStringLiteral("Multi %1 %2").arg(int(c.app)).arg(c.standardMode);
        SCOPED_TRACE(title.toStdString());
        model::TestSettings& s = settingsOf(c.app);
        s.StartFreq = 0.15f;
        s.StopFreq = 80;
        s.StandardMode = c.standardMode;
        s.MultiScan = 1;
        s.MsRowCount = qint16(c.rows.size());
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            s.MsStartFreq[r] = 1;
            s.MsStopFreq[r] = 10;
            s.MsTableName[r].set(QLatin1String(c.rows[r]));
        }
        displayOf(c.app).EutName.set("Radio");
        displayOf(c.app).OperatorName.set("M. Rossi");
        AppWindowStandIn window(c.app);
        InfoDialog* d = InfoUi();
        d->InitInfo(&window, c.app);
        d->textBox("tbTitle")->setText(title);
        d->Done();
        const QString pdf = savePdfReportOf(path(QStringLiteral("Reports/%1.txt").arg(title)));
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = pdfreadback::tool("pdftotext", {pdf, "-"}).simplified();
        EXPECT_TRUE(text.contains(QLatin1String(c.stated))) << text.toStdString();
    }
}

// A report whose facts say nothing of how its test was levelled (written before facts files, its facts file
// missing, or facts of before) states the tables its own text names, or "not stated"; never a closed loop.
TEST_F(InfoTest, shell_AReportWithoutFactsStatesTheTablesItsTextNames) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    struct Case {
        const char* title;
        const char* tableLines;
        const char* facts;  // nullptr: none
        const char* stated;
    };
    const Case cases[] = {
        {"OLD1", "\tCalibration Table name: OLD\r\n", nullptr,
         "Calibration used OLD, as the report names it (its calibration is not recorded) Operator"},
        {"OLD2", "\tCalibration Table name: OLD\r\n", "; Tarvo Fendra test facts\r\nCustomer = Example Radio Ltd\r\n",
         "Calibration used OLD, as the report names it (its calibration is not recorded) Operator"},
        {"OLD3",
         "\tMulti scan setting 1\r\n\t\tCalibration Table name: TABC_10\r\n\tMulti scan setting "
         "2\r\n\t\tCalibration Table name: CAL4\r\n",
         nullptr,
         "Calibration used TABC_10, CAL4, as the report names them (its calibration is not recorded) Operator"},
        {"OLD4", "", nullptr, "Calibration used not stated Operator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString report = path(QStringLiteral("Reports/%1.txt").arg(QLatin1String(c.title)));
        writeFile(report, QByteArray("IEC 61000-4-3") + model::kReportHeaderMark.toLatin1() +
                              " \r\n\r\nDate: 12/01/2026\r\nTime: 10:00:00\r\n\r\nTest settings:\r\n" + c.tableLines +
                              "\r\n");
        if (c.facts) writeFile(model::testFactsPath(report), c.facts);
        const QString pdf = savePdfReportOf(report);
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = pdfreadback::tool("pdftotext", {pdf, "-"}).simplified();
        EXPECT_TRUE(text.contains(QLatin1String(c.stated))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("levelled in closed loop"))) << text.toStdString();
    }
}

// A title whose report is not there but whose results and facts are (the lab removed the report) writes over
// neither: Done keeps them aside ("Lone without its report <when>.csv"), and a test that takes its header back
// puts them back where they were.
TEST_F(InfoTest, shell_ATitleWithoutItsReportKeepsItsFilesAside) {
    const QByteArray results = "Time,Elapsed (s)\r\n";
    const QByteArray facts = "; Tarvo Fendra test facts\r\nCustomer = Old Customer\r\n";
    writeFile(path("Reports/Lone.csv"), results);
    writeFile(path("Reports/Lone.facts"), facts);
    InfoDialog* d = prepared();
    d->textBox("tbTitle")->setText("Lone");
    d->Done();
    ASSERT_TRUE(QFileInfo::exists(path("Reports/Lone.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("Reports/Lone.csv")));
    EXPECT_NE(readAll(path("Reports/Lone.facts")), facts);
    const QStringList aside = QDir(path("Reports")).entryList({"Lone without its report *"}, QDir::Files, QDir::Name);
    ASSERT_EQ(aside.size(), 2) << aside.join(", ").toStdString();
    QSet<QByteArray> kept;
    for (const QString& file : aside) kept << readAll(path("Reports/" + file));
    EXPECT_EQ(kept, (QSet<QByteArray>{results, facts}));

    takeBackReportHeader();
    EXPECT_FALSE(QFileInfo::exists(path("Reports/Lone.txt")));
    EXPECT_EQ(readAll(path("Reports/Lone.csv")), results);
    EXPECT_EQ(readAll(path("Reports/Lone.facts")), facts);
    EXPECT_EQ(QDir(path("Reports")).entryList({"Lone without its report *"}, QDir::Files), QStringList());
}

TEST_F(InfoTest, shell_ClosingTheDialogByItsFrameUnlocksTheWindow) {
    prepared()->close();
    EXPECT_EQ(caller->calls(), QStringList{"AbilitaControlliAttuali"});
    EXPECT_EQ(existingInfoUi(), nullptr);
}

TEST_F(ShellGuiTest, shell_EditorWriteFileKeepsTheDocumentsFile) {
    EditorWindow e;
    e.editor()->setPlainText("one\ntwo\nthree");
    dialogs.queueFile(path("doc.txt"));
    ASSERT_TRUE(e.Save());
    QTextCursor c(e.document());
    c.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    e.editor()->setTextCursor(c);
    dialogs.queueFile(path("part.txt"));
    e.WriteFile();
    EXPECT_EQ(readAll(path("part.txt")), QByteArray("one\r\ntwo\r\n\r\n"));
    EXPECT_EQ(e.fileName(), path("doc.txt"));
    EXPECT_EQ(readAll(path("doc.txt")), QByteArray("one\r\ntwo\r\nthree"));
}

TEST_F(ShellGuiTest, shell_EditorFailedSaveIsToldAndKeepsTheWindow) {
    EditorWindow e;
    e.editor()->setPlainText("keep me");
    EXPECT_TRUE(e.modified());
    dialogs.queueAnswer(vbYes);
    dialogs.queueFile(path("missing-folder/doc.txt"));
    EXPECT_FALSE(e.close());
    bool told = false;
    for (const auto& r : dialogs.recordsOf("MsgBox"))
        told = told || (r.text.startsWith("Error: 76") && r.icon == vbCritical);
    EXPECT_TRUE(told);
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.document()->toPlainText(), "keep me");
}

TEST_F(ShellGuiTest, shell_LauncherExitClosesTheOpenApplicationWithoutItsQuestion) {
    Launcher l({});
    l.openApplication(App::Conducted);
    closeWaitingUi();
    dialogs.queueAnswer(vbNo);
    l.menu("mnuExit")->click();
    EXPECT_NE(l.childWindow("WirixMainUi"), nullptr);
    EXPECT_EQ(dialogs.count("MsgBox"), 1);
    dialogs.queueAnswer(vbYes);
    EXPECT_FALSE(l.ConfirmLauncherExit());
    EXPECT_EQ(dialogs.count("MsgBox"), 2);  // the window asked nothing of its own
    QApplication::processEvents();
    EXPECT_EQ(l.childWindow("WirixMainUi"), nullptr);
    EXPECT_TRUE(l.moduleOpen());  // nor did it call EnableButton
    EXPECT_TRUE(QFile::exists(path("Var/CondInstrumentsData.asc")));
}

TEST_F(ShellGuiTest, shell_LauncherExitRefusedByTheEditorLeavesTheNextWindowItsOwnClose) {
    Launcher l({});
    l.openReportEditor();
    auto* editor = qobject_cast<EditorWindow*>(l.childWindow("EditorUi"));
    ASSERT_NE(editor, nullptr);
    editor->editor()->textCursor().insertText("unsaved");
    dialogs.queueAnswer(vbYes);     // exit to the Fendra
    dialogs.queueAnswer(vbCancel);  // the editor's save question
    EXPECT_TRUE(l.ConfirmLauncherExit());
    EXPECT_EQ(store().ExitAccepted, kFalse);  // the program goes on

    dialogs.queueAnswer(vbNo);
    ASSERT_TRUE(l.childWindow("EditorUi")->parentWidget()->close());
    QApplication::processEvents();
    EXPECT_FALSE(l.moduleOpen());

    // an application opened afterwards closes through its own question and gives the buttons back
    l.openApplication(App::Conducted);
    closeWaitingUi();
    const int boxes = dialogs.count("MsgBox");
    dialogs.queueAnswer(vbOK);
    ASSERT_TRUE(l.childWindow("WirixMainUi")->parentWidget()->close());
    EXPECT_EQ(dialogs.count("MsgBox"), boxes + 1);
    EXPECT_EQ(dialogs.last().text, "Are You Sure you \r\n  want to EXIT  ?");
    EXPECT_FALSE(l.moduleOpen());
}

TEST_F(ShellGuiTest, shell_EditorMenusFollowTheSelection) {
    EditorWindow e;
    e.editor()->setPlainText("plain bold");
    e.refreshEditMenu();
    EXPECT_FALSE(e.menu("mnuCut")->enabled());
    EXPECT_FALSE(e.menu("mnucopy")->enabled());
    EXPECT_TRUE(e.menu("mnupaste")->enabled());
    QTextCursor c(e.document());
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    e.editor()->setTextCursor(c);
    e.toggleBold(false);
    e.refreshEditMenu();
    EXPECT_TRUE(e.menu("mnuclear")->enabled());
    e.refreshOptionMenu();
    EXPECT_TRUE(e.menu("mnubold")->checked());
    c.setPosition(0);
    c.setPosition(10, QTextCursor::KeepAnchor);  // mixed: unchecked
    e.editor()->setTextCursor(c);
    e.refreshOptionMenu();
    EXPECT_FALSE(e.menu("mnubold")->checked());
}

TEST_F(ShellGuiTest, shell_EditorTypingTakesTheListsFontAndSetsTheFlag) {
    EditorWindow e;
    e.show();
    e.combo("cbosize")->setText("10,5");
    e.editor()->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(e.editor(), &press);
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.document()->toPlainText(), "x");
    QTextCursor c(e.document());
    c.movePosition(QTextCursor::NextCharacter);
    EXPECT_DOUBLE_EQ(c.charFormat().fontPointSize(), 10.5);
    EXPECT_EQ(e.statusBar("StatusBar1")->panelText(2), "INS");
}

// Report columns line up: the editor opens in its monospace font, and typed text takes it.
TEST_F(ShellGuiTest, shell_EditorWritesInItsMonospaceFont) {
    Launcher l({});
    l.openReportEditor();
    auto* e = dynamic_cast<EditorWindow*>(l.childWindow("EditorUi"));
    ASSERT_NE(e, nullptr);
    const QString shown = e->combo("cbofont")->text();
    EXPECT_EQ(shown, monospaceFamily(e->richText("tbEditor")->font()));
    e->editor()->setFocus();
    for (const char* key : {"i", "W", "i", "W"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(e->editor(), &press);
    }
    ASSERT_EQ(e->document()->toPlainText(), "iWiW");
    QTextCursor c(e->document());
    c.movePosition(QTextCursor::NextCharacter);
    const QFont typed = c.charFormat().font();
    EXPECT_EQ(typed.families().value(0), shown);
    const QFontInfo drawn(typed);
    EXPECT_TRUE(drawn.fixedPitch()) << qPrintable(drawn.family());
    const QFontMetricsF metrics(typed);
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
                     metrics.horizontalAdvance(QStringLiteral("WWWW")));
    e->close();
}

TEST_F(ShellGuiTest, shell_EditorF6AndF7ChangeTheCaseOfTheSelection) {
    EditorWindow e;
    e.show();
    e.editor()->setPlainText("Field Level");
    for (auto [key, expected] : {std::pair{Qt::Key_F6, "FIELD Level"}, std::pair{Qt::Key_F7, "field Level"}}) {
        QTextCursor c(e.document());
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        e.editor()->setTextCursor(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(e.editor(), &press);
        EXPECT_EQ(e.document()->toPlainText(), QString::fromLatin1(expected));
    }
}
