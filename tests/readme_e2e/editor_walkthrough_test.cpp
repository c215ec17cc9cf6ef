// The README's walkthrough of the report editor, word for word: after the results walkthrough's test the
// radiated window closed, the editor opened from the launcher's toolbar, the test's report opened, a line
// typed at its end and saved, and its PDF report made from the report as edited.
#include "tests/readme_e2e/radiatedsteps.h"

#include "shell/pdfjob.h"
#include "shell/tests/pdfreadback.h"

#include <QAction>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;

// The operator presses the tool bar's button with that tool tip.
bool clickToolButton(const Form& w, const QString& toolBar, const QString& toolTip) {
    // A name that is not found, or is not a tool bar's, gives null from the cast; the caller's
    // ASSERT_TRUE then stops the test.
    auto* bar = qobject_cast<forms::Toolbar*>(w.find(toolBar));
    if (!bar) return false;
    for (QAction* a : bar->toolBar()->actions()) {
        if (a->isSeparator() || a->toolTip() != toolTip) continue;
        // The first action with exactly this tool tip is pressed, by its object name; the events
        // then run so that a window the press opens is there when the caller looks for it.
        bar->operatorClick(a->objectName());
        QApplication::processEvents();
        return true;
    }
    return false;
}

// A form closed through deleteLater() is destroyed only when its DeferredDelete event is
// delivered, which processEvents() alone does not promise. Without this a closed form could still
// be found among the launcher's child windows.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class EditorWalkthrough : public RadiatedSteps {
protected:
    Walkthrough readme{QStringLiteral("editor")};
    Walkthrough results{QStringLiteral("results")};

    void SetUp() override {
        RadiatedSteps::SetUp();
        ASSERT_TRUE(readme.found()) << "README.md has no report editor walkthrough";
    }
};

TEST_F(EditorWalkthrough, ANoteTypedIntoTheReportIsSavedAndInItsPdf) {
    readme.says(QStringLiteral("do the results walkthrough above (its report `Reports/RAD5.txt`)"));
    testWithFacts(results);
    // An ASSERT that fails inside testWithFacts() returns only from that function, so its outcome
    // is asked for here before the report is read.
    ASSERT_FALSE(HasFatalFailure());
    // The bytes are taken before the editor opens, as the measure for the save below; the records
    // are cleared so that the loop over the message boxes sees only what comes from Exit on.
    const QByteArray reportBefore = fileBytes(QStringLiteral("Reports/RAD5.txt"));
    dialogs.clearRecords();

    readme.says(
        QStringLiteral("then close the Radiated window: press \"Exit\" and answer OK to \"Are You Sure you want "
                       "to EXIT ?\""));
    boxes.answer(QStringLiteral("want to EXIT"), vbOK);
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Exit")));
    settle();
    EXPECT_EQ(launcher->childWindow(QStringLiteral("AerixMainUi")), nullptr) << boxes.all().toStdString();
    for (const auto& r : dialogs.recordsOf(QStringLiteral("MsgBox")))
        EXPECT_EQ(r.text.simplified(), "Are You Sure you want to EXIT ?");
    // The form is closed by now, so the fixture's pointer to it is dropped; the rest of the test
    // works from the launcher.
    window = nullptr;

    readme.says(QStringLiteral("on the launcher's toolbar press the fourth button, \"Reports editor\""));
    // Indexes count from 0, so 3 is the fourth button; value() gives an empty string for a shorter
    // list, which fails the comparison instead of reading past the end.
    ASSERT_EQ(launcher->toolbar(QStringLiteral("TBMain"))->buttonKeys().value(3), "Reports");
    ASSERT_TRUE(clickToolButton(*launcher, QStringLiteral("TBMain"), QStringLiteral("Reports editor")));
    Form* editor = launcher->childWindow(QStringLiteral("EditorUi"));
    ASSERT_NE(editor, nullptr);
    readme.says(QStringLiteral("the editor opens as \"Editor [ Untitled ]\""));
    EXPECT_EQ(editor->caption(), "Editor [ Untitled ]");

    readme.says(QStringLiteral("File > Open starts in Reports: choose RAD5.txt (\"Editor [RAD5.txt]\")"));
    dialogs.queueFile(path(QStringLiteral("Reports/RAD5.txt")));
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("Open")));
    ASSERT_FALSE(dialogs.recordsOf(QStringLiteral("Open")).isEmpty());
    EXPECT_EQ(QDir(dialogs.recordsOf(QStringLiteral("Open")).last().folder), QDir(path(QStringLiteral("Reports"))));
    EXPECT_EQ(editor->caption(), "Editor [RAD5.txt]");

    readme.says(QStringLiteral("at the end of the report type the line Checked by J. Smith. and choose File > Save"));
    QTextEdit* text = editor->richText(QStringLiteral("tbEditor"))->editor();
    text->setFocus();
    QTextCursor end = text->textCursor();
    end.movePosition(QTextCursor::End);
    // textCursor() hands out a copy, so moving it does nothing to the editor until it is set back;
    // without this the keys would go in where the caret stood.
    text->setTextCursor(end);
    QTest::keyClicks(text, QStringLiteral("Checked by J. Smith."));
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("Save")));
    readme.says(QStringLiteral("the report is written back whole, as the text it was (Windows-1252, CR LF)"));
    // The typed line has no line end, so the file must be the old bytes plus those of the line; a
    // changed encoding or line end anywhere in the old text would show here too.
    EXPECT_EQ(fileBytes(QStringLiteral("Reports/RAD5.txt")), reportBefore + "Checked by J. Smith.");

    readme.says(QStringLiteral("File > \"PDF report\" writes `Reports/RAD5.pdf` from the report as edited"));
    readme.says(QStringLiteral("with its results file and its facts"));
    readme.says(QStringLiteral("a box says \"The PDF report is saved as\" and names it"));
    boxes.answer(QStringLiteral("The PDF report is saved as"));
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("PDF report")));
    // The PDF may still be in the making when the menu call returns: the wait lets it finish, and
    // the events run after it let the box come up before it is counted.
    shell::waitForPdfReport();
    QApplication::processEvents();
    EXPECT_EQ(boxes.shown(QStringLiteral("The PDF report is saved as ") + path(QStringLiteral("Reports/RAD5.pdf"))), 1)
        << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    ASSERT_GT(sizeOf(QStringLiteral("Reports/RAD5.pdf")), 0);
    // Without poppler only the reading back is left out, and the walkthrough goes on to File >
    // Exit. simplified() folds line breaks and runs of spaces, so a phrase the PDF wraps is still
    // found.
    if (pdfreadback::havePoppler()) {
        const QString pdf = pdfreadback::tool(QStringLiteral("pdftotext"),
                                              {path(QStringLiteral("Reports/RAD5.pdf")), QStringLiteral("-")})
                                .simplified();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Checked by J. Smith."))) << pdf.left(2000).toStdString();
        EXPECT_TRUE(pdf.contains(QStringLiteral("Example Radio Ltd"))) << "the facts";
        EXPECT_TRUE(pdf.contains(QStringLiteral("in tolerance"))) << "the results table";
    }

    readme.says(QStringLiteral("File > Exit closes the editor"));
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("Exit")));
    settle();
    EXPECT_EQ(launcher->childWindow(QStringLiteral("EditorUi")), nullptr) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
}

// A report an earlier version wrote under a title of 240 bytes, the most a folder takes less its ".pdf": the
// editor saves it back and makes its PDF report, both written whole through temporaries of shorter names.
TEST_F(EditorWalkthrough, AReportWithTheLongestTitleIsSavedAndMadeAPdf) {
    // 236 letters and the 4 characters of " end" make 240, all ASCII and so 240 bytes; with the
    // extension each file name comes to 244.
    const QString title = QString(236, QLatin1Char('T')) + QStringLiteral(" end");
    const QString report = QStringLiteral("Reports/") + title + QStringLiteral(".txt");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Reports"))));
    {
        // The file is flushed and closed when f goes out of scope at the end of this block, so the
        // read of its bytes that follows finds all of it.
        QFile f(path(report));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << "the file system takes the name";
        f.write("Test title: " + title.toLatin1() + "\r\nOperator: A. Tester\r\n");
    }
    const QByteArray before = fileBytes(report);
    open();  // the launcher, with its toolbar; then the radiated window closed, as the walkthrough has it
    boxes.answer(QStringLiteral("want to EXIT"), vbOK);
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Exit")));
    settle();
    window = nullptr;
    ASSERT_TRUE(clickToolButton(*launcher, QStringLiteral("TBMain"), QStringLiteral("Reports editor")));
    Form* editor = launcher->childWindow(QStringLiteral("EditorUi"));
    ASSERT_NE(editor, nullptr);
    dialogs.queueFile(path(report));
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("Open")));
    QTextEdit* text = editor->richText(QStringLiteral("tbEditor"))->editor();
    text->setFocus();
    QTextCursor end = text->textCursor();
    end.movePosition(QTextCursor::End);
    text->setTextCursor(end);
    QTest::keyClicks(text, QStringLiteral("Checked."));
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("Save")));
    // The text written above ends in CR LF, so the typed word stands as a third line without a
    // line end, after two lines kept byte for byte.
    EXPECT_EQ(fileBytes(report), before + "Checked.") << boxes.all().toStdString();

    boxes.answer(QStringLiteral("The PDF report is saved as"));
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("PDF report")));
    shell::waitForPdfReport();
    QApplication::processEvents();
    const QString pdf = QStringLiteral("Reports/") + title + QStringLiteral(".pdf");
    EXPECT_EQ(boxes.shown(QStringLiteral("The PDF report is saved as ") + path(pdf)), 1) << boxes.all().toStdString();
    EXPECT_GT(sizeOf(pdf), 0);
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    // Names beginning with a dot count as hidden on Unix, so QDir::Hidden is needed for a leftover
    // temporary to be listed at all.
    EXPECT_TRUE(QDir(path(QStringLiteral("Reports")))
                    .entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    ASSERT_TRUE(chooseMenu(*editor, QStringLiteral("File"), QStringLiteral("Exit")));
    settle();
}

}  // namespace
}  // namespace tarvo::radiated::e2e
