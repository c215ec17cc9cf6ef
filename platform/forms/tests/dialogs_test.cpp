/*
 * Covers message, input, file, colour and printer boxes, first as scripted ones and then as real
 * Qt widgets. A scripted test loads answers or rules into `scripted`, calls the box function as a
 * window would, and then reads back both the answer and the record of what was asked. The real
 * boxes block until they are answered, so there the operator's action has to be scheduled before
 * MsgBox is called. Separate tests check how a style number is read and how a filter string is
 * turned into Qt's form.
 */
#include "platform/forms/form.h"
#include "platform/forms/timers.h"
#include "platform/forms/units.h"
#include "support.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tarvo {
namespace {

using test::FormsTest;

class forms_Dialogs : public FormsTest {};

TEST(forms_MsgBoxStyle, ButtonsIconsAndDefaults) {
    struct Case {
        int style;
        QList<int> answers;
        int icon;
        int def;
    };
    // A style packs button set, icon and default button into one number, and each row checks that
    // the three parts come out independently. With vbYesNoCancel, vbQuestion and vbDefaultButton2
    // the answers are Yes, No, Cancel, the icon is the question mark and the second answer, vbNo,
    // is the default.
    const Case cases[] = {
        {vbOKOnly, {vbOK}, 0, vbOK},
        {vbOKCancel | vbCritical, {vbOK, vbCancel}, vbCritical, vbOK},
        {vbAbortRetryIgnore | vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, 0, vbIgnore},
        {vbYesNoCancel | vbQuestion | vbDefaultButton2, {vbYes, vbNo, vbCancel}, vbQuestion, vbNo},
        {vbYesNo | vbExclamation, {vbYes, vbNo}, vbExclamation, vbYes},
        {vbRetryCancel | vbInformation, {vbRetry, vbCancel}, vbInformation, vbRetry},
        {vbYesNo | vbDefaultButton3, {vbYes, vbNo}, 0, vbNo},  // no third button: the last one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(msgBoxAnswers(c.style), c.answers) << c.style;
        EXPECT_EQ(msgBoxIcon(c.style), c.icon) << c.style;
        EXPECT_EQ(msgBoxDefaultAnswer(c.style), c.def) << c.style;
    }
}

TEST_F(forms_Dialogs, ScriptedBoxesAreRecordedAndAnsweredInOrder) {
    // The queue is first in, first out: the two answers go to the first two boxes, and the later
    // boxes find it empty.
    scripted.queueAnswer(vbNo);
    scripted.queueAnswer(vbYes);
    EXPECT_EQ(MsgBox("Are You Sure you \r\n  want to EXIT  ?", vbYesNo + vbQuestion), vbNo);
    EXPECT_EQ(MsgBox("Make a table anyway?", vbYesNo, "IEC 61000-4-3"), vbYes);
    EXPECT_EQ(MsgBox("Test Finished"), vbOK) << "an empty queue answers the box's default button";
    EXPECT_EQ(MsgBox("Save?", vbYesNoCancel | vbDefaultButton2), vbNo);
    // A default answer set here takes the place of the box's own default button, which for
    // vbRetryCancel would be vbRetry.
    scripted.setDefaultAnswer(vbCancel);
    EXPECT_EQ(MsgBox("Retry?", vbRetryCancel), vbCancel);

    ASSERT_EQ(scripted.count("MsgBox"), 5);
    const auto first = scripted.records().at(0);
    // The first call passed no title, so this is the title a box gets by default.
    EXPECT_EQ(first.title, "Tarvo Fendra");
    EXPECT_EQ(first.text, "Are You Sure you \r\n  want to EXIT  ?");
    // The record holds the style taken apart: the button set here and the icon in its own field.
    EXPECT_EQ(first.buttons, vbYesNo);
    EXPECT_EQ(first.icon, vbQuestion);
    EXPECT_EQ(first.answer, vbNo);
    EXPECT_EQ(scripted.records().at(1).title, "IEC 61000-4-3");
    // Positions count from 0 in the record, so vbDefaultButton2 is stored as 1.
    EXPECT_EQ(scripted.records().at(3).defaultButton, 1);
    EXPECT_EQ(scripted.pendingAnswers(), 0);
}

TEST_F(forms_Dialogs, InputBoxAnswersOrCancels) {
    scripted.queueInput("12.5");
    scripted.queueInputCancel();
    // Starts as true so that the EXPECT_FALSE below proves the call writes the flag on success
    // too.
    bool cancelled = true;
    EXPECT_EQ(dialogs().InputBox("Level", "Tarvo Fendra", "10", &cancelled), "12.5");
    EXPECT_FALSE(cancelled);
    // A cancel returns empty text and not the offered "10"; the flag is what tells it from an
    // operator who cleared the field.
    EXPECT_EQ(dialogs().InputBox("Level", "Tarvo Fendra", "10", &cancelled), "");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(InputBox("Nothing queued"), "");
    EXPECT_EQ(scripted.recordsOf("InputBox").at(0).defaultText, "10");
}

TEST_F(forms_Dialogs, CommonDialogKeepsItsStateAndReportsCancel) {
    Form form("EditorUi");
    CommonDialog& cd = form.commonDialog();
    EXPECT_EQ(&cd, &form.commonDialog()) << "one dialog object per window";
    cd.Filter = "Text (*.txt)|*.txt|Rich text (*.rtf)|*.rtf";
    cd.FileName = "/old/report.txt";
    // With CancelError set, a cancel shows in errorNumber() as cdlCancel as well as in the false
    // result.
    cd.CancelError = true;

    scripted.queueFile("/data/Reports/Test 1.txt");
    EXPECT_TRUE(cd.ShowOpen());
    EXPECT_FALSE(cd.cancelled());
    EXPECT_EQ(cd.FileName, "/data/Reports/Test 1.txt");
    EXPECT_EQ(cd.FileTitle, "Test 1.txt");

    // An empty file queue means cancel, unlike an empty answer queue, which presses a message
    // box's default button.
    EXPECT_FALSE(cd.ShowSave()) << "nothing queued: the operator cancels";
    EXPECT_TRUE(cd.cancelled());
    EXPECT_EQ(cd.errorNumber(), cdlCancel);
    EXPECT_EQ(cd.FileName, "/data/Reports/Test 1.txt") << "a cancelled dialog changes no name";
    EXPECT_TRUE(cd.CancelError) << "the flag stays set for the next use";
    EXPECT_EQ(scripted.last().kind, "Save");
    EXPECT_EQ(scripted.last().filter, cd.Filter);

    cd.CancelError = false;
    scripted.queueColorCancel();
    EXPECT_FALSE(cd.ShowColor());
    // With CancelError off the number stays 0 after a cancel, so only the result of the call tells
    // the caller.
    EXPECT_EQ(cd.errorNumber(), 0);
    scripted.queueColor(vbRed);
    EXPECT_TRUE(cd.ShowColor());
    EXPECT_EQ(cd.Color, vbRed);
}

TEST_F(forms_Dialogs, KeyedAnswersComeBeforeTheQueue) {
    // Rules are matched by text or title and are tried before the queue. The first box uses up
    // this one-time rule, so the third box, with the same text, falls through to the queued vbNo.
    scripted.whenText("Make a table anyway?").answer(vbOK).times(1);
    scripted.whenTitle("OPENING FILE").answer(vbCancel);
    // Part of the prompt is enough for a match: the box below asks for "Level (dBm)".
    scripted.whenText("Level").input("-12.5");
    scripted.queueAnswer(vbNo);
    EXPECT_EQ(MsgBox("Make a table anyway?", vbQuestion | vbOKCancel, "ABORT Calibrate"), vbOK);
    // The scripted answer is passed on as given, even where the box has no such button: this style
    // shows only OK.
    EXPECT_EQ(MsgBox("BAD NAME", vbCritical, "OPENING FILE"), vbCancel);
    EXPECT_EQ(MsgBox("Make a table anyway?", vbQuestion | vbOKCancel, "ABORT Calibrate"), vbNo)
        << "the rule answered once; the queue takes the next";
    EXPECT_EQ(MsgBox("BAD NAME", vbCritical, "OPENING FILE"), vbCancel) << "a rule without a count answers every box";
    EXPECT_EQ(MsgBox("Test Finished"), vbOK) << "no rule, empty queue: the default button";
    EXPECT_EQ(InputBox("Level (dBm)"), "-12.5");
    EXPECT_EQ(scripted.count("MsgBox"), 5);
}

// A box asks the operator to move the probe; while it is open the run's timers keep ticking on
// the replaceable clock, as they do under a real modal box.
TEST_F(forms_Dialogs, AnActionRunsWhileTheBoxIsOpen) {
    useFakeClock();
    Form form("AerixMainUi");
    ASSERT_TRUE(form.build({row::timer("TimerProbe").interval(500)}));
    QStringList ticks;
    // Each tick logs the text of the box open at that moment, or "closed", so the list proves when
    // the timer ran and not just that it did.
    form.onTimer("TimerProbe",
                 [&] { ticks << (scripted.openBox().kind.isEmpty() ? "closed" : scripted.openBox().text); });
    // The action runs inside the MsgBox call, before it returns its answer. Moving the clock by
    // 600 ms passes the 500 ms interval once, and DoEventsOnce then delivers that one tick.
    scripted.whenText("Move to position").answer(vbOK).whileOpen([&] {
        fake.advance(600);
        DoEventsOnce();
    });
    EXPECT_EQ(MsgBox("Move to position 2", vbOKCancel | vbInformation, "Calibration"), vbOK);
    EXPECT_EQ(ticks, QStringList({"Move to position 2"})) << "the timer ticked while the box was open";
    EXPECT_EQ(scripted.last().text, "Move to position 2");
    EXPECT_EQ(scripted.openBox().kind, "") << "no box open any more";

    ticks.clear();
    MsgBox("Test Finished");
    EXPECT_TRUE(ticks.isEmpty()) << "a box without an action lets nothing run";
    scripted.setEventsWhileOpen(true);
    // The tick falls due here but nothing delivers it yet; the box that opens next does, which is
    // why the box's text is what gets logged.
    fake.advance(600);
    MsgBox("Test Finished");
    EXPECT_EQ(ticks, QStringList({"Test Finished"})) << "unless every box lets the event loop run";
}

TEST_F(forms_Dialogs, FileDialogsRecordTheirSetUpAndAddTheDefaultExtension) {
    struct Case {
        QString initDir, fileName, defaultExt, chosen, expected;
    };
    // The name chosen is completed with folder and extension. A dot in DefaultExt is not doubled,
    // a name with its own extension keeps it, and a full path ignores InitDir. Without InitDir the
    // folder of the earlier FileName is used: /lab/Reports/old.txt and "new" give
    // /lab/Reports/new.txt.
    const Case cases[] = {
        {"/lab/Var", "", "tst", "Run1", "/lab/Var/Run1.tst"},
        {"/lab/Var", "", ".tst", "Run1", "/lab/Var/Run1.tst"},
        {"/lab/Var", "", "tst", "Run1.TSC", "/lab/Var/Run1.TSC"},
        {"/lab/Var", "", "tst", "/other/Run1", "/other/Run1.tst"},
        {"/lab/Var", "", "", "Run1", "/lab/Var/Run1"},
        {"", "/lab/Reports/old.txt", "txt", "new", "/lab/Reports/new.txt"},
        {"", "", "txt", "new", "new.txt"},
    };
    Form form("EditorUi");
    CommonDialog& cd = form.commonDialog();
    for (const Case& c : cases) {
        // The dialog object keeps its state between calls, so each row sets all its inputs; a name
        // left by the row before could otherwise supply the folder.
        cd.InitDir = c.initDir;
        cd.FileName = c.fileName;
        cd.DefaultExt = c.defaultExt;
        cd.Flags = cdlOFNOverwritePrompt | cdlOFNHideReadOnly;
        scripted.queueFile(c.chosen);
        ASSERT_TRUE(cd.ShowSave());
        EXPECT_EQ(cd.FileName, c.expected) << c.chosen.toStdString() << " in " << c.initDir.toStdString();
        const auto r = scripted.last();
        // The record has the folder as it was set, also when it is empty, while answerText has the
        // completed name.
        EXPECT_EQ(r.folder, c.initDir);
        EXPECT_EQ(r.defaultExt, c.defaultExt);
        EXPECT_EQ(r.flags, cdlOFNOverwritePrompt | cdlOFNHideReadOnly);
        EXPECT_EQ(r.answerText, c.expected);
    }
    cd.DialogTitle = "Load sweep";
    cd.InitDir = "/lab/Sweeps";
    cd.DefaultExt = "swp";
    // ShowOpen completes a name just as ShowSave does, and the rule finds the dialog by its
    // DialogTitle.
    scripted.whenTitle("Load sweep").file("Monday");
    ASSERT_TRUE(cd.ShowOpen());
    EXPECT_EQ(cd.FileName, "/lab/Sweeps/Monday.swp");
    EXPECT_EQ(cd.FileTitle, "Monday.swp");
}

TEST(forms_CommonDialogFilter, BecomesQtFilters) {
    // The input alternates description and pattern, parted by bars. Qt wants the patterns in
    // brackets after the description, so "Settings" gains them, while "Text (*.txt)" does not get
    // a second pair.
    EXPECT_EQ(CommonDialog::qtFilters("Text (*.txt)|*.txt|All Files (*.*)|*.*"),
              QStringList({"Text (*.txt)", "All Files (*)"}));
    // Semicolons between patterns become spaces, the separator Qt uses.
    EXPECT_EQ(CommonDialog::qtFilters("Settings|*.TST;*.TSC"), QStringList({"Settings (*.TST *.TSC)"}));
    EXPECT_TRUE(CommonDialog::qtFilters("").isEmpty());
}

TEST_F(forms_Dialogs, ScriptedPrinterWritesAPdf) {
    QTemporaryDir dir;
    Form form("EditorUi");
    CommonDialog& cd = form.commonDialog();
    EXPECT_FALSE(cd.ShowPrinter()) << "no output named: cancelled";
    scripted.setPrinterOutput(dir.filePath("print.pdf"));
    ASSERT_TRUE(cd.ShowPrinter());
    ASSERT_NE(cd.printer(), nullptr);
    {
        // The inner scope destroys the painter before the file size is read; the PDF is complete
        // only when painting has ended.
        QPainter p(cd.printer());
        p.drawText(100, 100, "Report");
    }
    EXPECT_GT(QFileInfo(dir.filePath("print.pdf")).size(), 0);
    // The cancelled call is recorded as well, hence 2.
    EXPECT_EQ(scripted.count("Printer"), 2);
}

// ---- the desktop's boxes (real Qt boxes on the offscreen platform) ----------------------------------

// What the operator does to the box open now, from the event loop the box runs.
class DesktopBoxes : public ::testing::Test {
protected:
    DesktopBoxes() { test::app(); }
    // The box open now, nullptr when none.
    static QMessageBox* openBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
    // A key on the box as the window system delivers it: to its default button, with a timestamp.
    static void key(QEvent::Type type, int qtKey, quint64 timestamp, bool autoRepeat = false) {
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        // A box without a focused child gets the key on its default button, so the test does not
        // depend on where the focus landed.
        QWidget* target = box->focusWidget() ? box->focusWidget() : box->defaultButton();
        QKeyEvent e(type, qtKey, Qt::NoModifier, qtKey == Qt::Key_Return ? QStringLiteral("\r") : QString(),
                    autoRepeat);
        // The timestamp is set by hand because the tests imitate held keys, whose repeats are told
        // apart by time.
        e.setTimestamp(timestamp);
        QCoreApplication::sendEvent(target, &e);
    }
    // Runs `action` from the event loop of the next box (a box left open is closed after 5 s, so a
    // failing test fails instead of waiting).
    static void whileNextBoxIsOpen(std::function<void()> action) {
        // The zero timer fires only when an event loop runs, and the next one is the loop inside
        // MsgBox. The action is copied into the timer, but locals it refers to must live until
        // MsgBox returns.
        QTimer::singleShot(0, [action] {
            QPointer<QMessageBox> box = openBox();
            // Armed before the action so that it also covers an action that fails to close the
            // box. The QPointer turns null once the box is destroyed, which makes the late call
            // harmless.
            QTimer::singleShot(5000, [box] {
                if (box) box->reject();
            });
            action();
        });
    }
    DesktopDialogs desktop;
};

// A Return that answered a box and whose release never came stays down: the window system repeats
// it (releases and presses of the same key with the same timestamp, or presses flagged as repeats).
// The next boxes take none of those repeats: each waits for a key pressed while it is open.
TEST_F(DesktopBoxes, ABoxWaitsForTheOperatorWhateverKeyTheBoxBeforeLeftDown) {
    whileNextBoxIsOpen([] { key(QEvent::KeyPress, Qt::Key_Return, 1000); });  // and no release
    EXPECT_EQ(desktop.MsgBox("Move to position  1", vbOKCancel | vbInformation, "Calibrate"), vbOK);

    for (int position = 2; position <= 4; ++position) {
        const QString text = QStringLiteral("Move to position  %1").arg(position);
        QStringList stillOpen;
        whileNextBoxIsOpen([&] {
            // Position 2 gives 1740, position 3 gives 1780 and position 4 gives 1820, so the
            // repeats go on from the press at 1000 across all three boxes.
            const quint64 t = 1000 + 660 + 40 * quint64(position);
            key(QEvent::KeyRelease, Qt::Key_Return, t);  // the repeats of the key held down
            key(QEvent::KeyPress, Qt::Key_Return, t);
            key(QEvent::KeyPress, Qt::Key_Return, t + 40, true);
            // Lets work posted by the keys take effect, so a box that had accepted a repeat would
            // be gone before the check.
            QCoreApplication::processEvents();
            if (openBox()) stillOpen << openBox()->text();
            // Escape answers vbCancel whereas a Return would give vbOK, so the result shows which
            // key closed the box.
            key(QEvent::KeyPress, Qt::Key_Escape, 5000 + quint64(position));  // the operator's own key
        });
        EXPECT_EQ(desktop.MsgBox(text, vbOKCancel | vbInformation, "Calibrate"), vbCancel) << position;
        EXPECT_EQ(stillOpen, QStringList{text});
    }
    // A fresh Return still answers a box.
    whileNextBoxIsOpen([] { key(QEvent::KeyPress, Qt::Key_Return, 9000); });
    // Return presses the default button, here the second one, so the answer is vbNo.
    EXPECT_EQ(desktop.MsgBox("Modulation?", vbYesNo | vbQuestion | vbDefaultButton2, "Tarvo Fendra"), vbNo);
    EXPECT_EQ(openBox(), nullptr);
}

// A box belongs to the window that opened it: the modal window open now, else the active window. It
// shows above that window, and stays on top when one of the program's windows does.
TEST_F(DesktopBoxes, ABoxOpensAboveTheDialogThatAskedAndStaysOnTopWithIt) {
    QWidget dialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    dialog.setWindowTitle("Tarvo Fendra - Info");
    dialog.resize(460, 517);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The dialog is not modal, so the box can find its owner only through the active window; that
    // has to be settled before MsgBox runs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget* owner = nullptr;
    bool onTop = false;
    whileNextBoxIsOpen([&] {
        // Parent and flags are read while the box is open, since afterwards there is no active
        // modal box to ask.
        owner = openBox() ? openBox()->parentWidget() : nullptr;
        onTop = openBox() && (openBox()->windowFlags() & Qt::WindowStaysOnTopHint);
        key(QEvent::KeyPress, Qt::Key_Escape, 100);
    });
    // Escape on a box with only Yes and No answers vbNo.
    EXPECT_EQ(desktop.MsgBox("Would you like to cancel the old file?", vbYesNo | vbExclamation, "Tarvo Fendra"), vbNo);
    EXPECT_EQ(owner, &dialog);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(openBox(), nullptr);
}

}  // namespace
}  // namespace tarvo
