// Focus, activation and keys as the windows' code expects them: LostFocus only between the
// controls of one window, Activate and Deactivate only between the program's windows (never for
// a box of the window's own), key codes and KeyPreview.
#include "platform/forms/activation.h"
#include "platform/forms/form.h"
#include "support.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace tarvo {
namespace {

using test::FormsTest;

// A window whose window and control events go to one log.
class LoggedForm : public Form {
public:
    // The log is borrowed and must outlive the window. Inside the handlers this->name() is spelled
    // out because the constructor's parameter hides the method.
    LoggedForm(const QString& name, QStringList* log) : Form(name), log_(log) {
        onActivate([this] { *log_ << this->name() + ".Activate"; });
        onDeactivate([this] { *log_ << this->name() + ".Deactivate"; });
    }
    // Focus logging is chosen per control, so a test can have several controls and log only those
    // it is about. The name is copied into both handlers, which outlive this call.
    void logFocus(const QString& control) {
        on(control, Event::GotFocus, [this, control](EventArgs&) { *log_ << control + ".GotFocus"; });
        on(control, Event::LostFocus, [this, control](EventArgs&) { *log_ << control + ".LostFocus"; });
    }

private:
    QStringList* log_;
};

class forms_Focus : public FormsTest {
protected:
    // Shows a window and makes it the active one, as the operator's click on it would.
    static void bringUp(Form& form) {
        // The window is shown first, since only a visible window can become the active one; the
        // explicit activation avoids relying on the platform to do it.
        form.showForm();
        QApplication::setActiveWindow(&form);
    }
    // The name has to exist in the window, as the result of find is used without a check.
    static QWidget* widgetOf(Form& form, const QString& name) { return form.find(name)->widget(); }
    // Windows of one test share this log, so the order of events between two windows can be
    // compared, not just the order within one.
    QStringList log;
};

// Two settings boxes that validate when they lose the focus and show a box when the text is no
// number. Each focus move validates once: the box taking the focus and giving it back starts no
// further validation of either box.
TEST_F(forms_Focus, LostFocusValidationShowsOneBoxPerFocusMove) {
    LoggedForm form("WirixMainUi", &log);
    ASSERT_TRUE(form.build({row::textBox("tbFreqStart").at(120, 120, 1200, 315).text("abc"),
                            row::textBox("tbFreqStop").at(120, 600, 1200, 315).text("xyz")}));
    for (const char* name : {"tbFreqStart", "tbFreqStop"}) {
        const QString box = name;
        // The handlers are written out here instead of using logFocus because LostFocus has to
        // validate as well as log.
        form.on(box, Event::GotFocus, [this, box](EventArgs&) { log << box + ".GotFocus"; });
        form.onLostFocus(box, [this, &form, box](int) {
            log << box + ".LostFocus";
            bool number = false;
            form.textBox(box)->text().toDouble(&number);
            if (!number) MsgBox("Value not valid", vbExclamation);
        });
    }
    bool boxHadTheFocus = false;
    // The rule gives no answer, only an action, which looks at the focus while the box is open.
    // The check on boxWindow() covers the case of no box window.
    scripted.whenText("Value not valid").whileOpen([&] {
        boxHadTheFocus = scripted.boxWindow() && scripted.boxWindow()->isAncestorOf(QApplication::focusWidget());
    });
    bringUp(form);
    form.textBox("tbFreqStart")->setFocus();
    // Bringing the window up and setting the first focus has logged events of its own; dropping
    // them lets the next comparison start at the Tab key.
    log.clear();

    // Tab takes the focus from the first box, whose validation opens the message box. Closing that
    // box returns the focus to tbFreqStop. The log must still show one LostFocus and one GotFocus,
    // because a repeat caused by the returning focus would validate tbFreqStop and open another
    // box.
    QTest::keyClick(widgetOf(form, "tbFreqStart"), Qt::Key_Tab);
    EXPECT_EQ(log, QStringList({"tbFreqStart.LostFocus", "tbFreqStop.GotFocus"}));
    EXPECT_EQ(scripted.count("MsgBox"), 1);
    EXPECT_TRUE(boxHadTheFocus) << "the box holds the focus while it is open";
    EXPECT_EQ(QApplication::focusWidget(), widgetOf(form, "tbFreqStop")) << "and gives it back when it closes";

    log.clear();
    // The way back validates the other box, so the total rises from 1 to 2, again one per move.
    QTest::keyClick(widgetOf(form, "tbFreqStop"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(log, QStringList({"tbFreqStop.LostFocus", "tbFreqStart.GotFocus"}));
    EXPECT_EQ(scripted.count("MsgBox"), 2);
    EXPECT_TRUE(log.filter("Activate").isEmpty()) << "the boxes run no Activate or Deactivate";
}

TEST_F(forms_Focus, AWindowSwitchOrABoxLeavesTheFocusEventsOut) {
    LoggedForm first("WirixMainUi", &log);
    LoggedForm second("MultiSForm", &log);
    ASSERT_TRUE(
        first.build({row::textBox("tbLevel").at(0, 0, 1000, 300), row::button("cmdExec").at(0, 400, 900, 300)}));
    ASSERT_TRUE(second.build({row::textBox("tbStart").at(0, 0, 1000, 300)}));
    first.logFocus("tbLevel");
    second.logFocus("tbStart");
    bringUp(first);
    first.textBox("tbLevel")->setFocus();
    bringUp(second);
    second.textBox("tbStart")->setFocus();
    // There is no tbLevel.LostFocus, although the keyboard focus did leave it: the move went to
    // another window. The old window's Deactivate comes before the new one's Activate.
    EXPECT_EQ(log, QStringList({"WirixMainUi.Activate", "tbLevel.GotFocus", "WirixMainUi.Deactivate",
                                "MultiSForm.Activate", "tbStart.GotFocus"}));
    log.clear();
    // Returning to the first window gives tbLevel the focus back without a GotFocus, just as
    // leaving ran no LostFocus.
    QApplication::setActiveWindow(&first);
    EXPECT_EQ(QApplication::focusWidget(), widgetOf(first, "tbLevel"));
    MsgBox("Test Finished");
    // A null active window means that no window of the program has the focus. Neither this nor the
    // return on the next line adds an entry, as no other window of the program took over.
    QApplication::setActiveWindow(nullptr);  // the program loses the desktop's focus ...
    QApplication::setActiveWindow(&first);   // ... and gets it back
    EXPECT_EQ(log, QStringList({"MultiSForm.Deactivate", "WirixMainUi.Activate"}))
        << "the focus stays with tbLevel through every switch";
    EXPECT_EQ(first.activeControl(), first.textBox("tbLevel"));
}

TEST_F(forms_Focus, ABoxOfTheWindowsOwnRunsNoActivate) {
    struct Case {
        const char* box;
        std::function<void(Form&)> open;
    };
    // Nothing is queued for these boxes, so each closes at once with its default answer or as
    // cancelled; the test is only about the events around it.
    const Case cases[] = {
        {"message box", [](Form&) { MsgBox("Test Finished"); }},
        {"input box", [](Form&) { InputBox("Level"); }},
        {"open dialog", [](Form& f) { f.commonDialog().ShowOpen(); }},
        {"save dialog", [](Form& f) { f.commonDialog().ShowSave(); }},
        {"colour dialog", [](Form& f) { f.commonDialog().ShowColor(); }},
        {"box in a box",
         [this](Form&) {
             // The action of the outer box opens the inner one, so two boxes are open at the same
             // time. The window must stay the active one until both are closed. With times(1) the
             // rule is spent after this row.
             scripted.whenText("outer").times(1).whileOpen([] { MsgBox("inner"); });
             MsgBox("outer");
         }},
    };
    LoggedForm form("AerixMainUi", &log);
    ASSERT_TRUE(form.build({row::textBox("tbDistance").at(0, 0, 1000, 300)}));
    bringUp(form);
    form.textBox("tbDistance")->setFocus();
    // Confirms that the window is active before the boxes open, so an entry found in the loop can
    // only come from a box.
    ASSERT_EQ(log, QStringList({"AerixMainUi.Activate"}));
    for (const Case& c : cases) {
        log.clear();
        c.open(form);
        EXPECT_TRUE(log.isEmpty()) << c.box << ": " << log.join(' ').toStdString();
        // An empty log alone could also mean that the window lost its active state unnoticed, so
        // state and focus are checked separately.
        EXPECT_TRUE(form.isActiveForm()) << c.box;
        EXPECT_EQ(QApplication::focusWidget(), widgetOf(form, "tbDistance")) << c.box;
    }
}

TEST_F(forms_Focus, SwitchingModuleWindowsRunsDeactivateThenActivate) {
    // These windows have no controls, which leaves the log to the window events alone.
    LoggedForm radiated("AerixMainUi", &log);
    LoggedForm dialog("LimitUi", &log);
    bringUp(radiated);
    bringUp(dialog);  // a modeless dialog takes over
    QApplication::setActiveWindow(&radiated);
    // Each switch adds a pair, first the Deactivate of the window left, then the Activate of the
    // one entered; only the first window shown has no partner.
    EXPECT_EQ(log, QStringList({"AerixMainUi.Activate", "AerixMainUi.Deactivate", "LimitUi.Activate",
                                "LimitUi.Deactivate", "AerixMainUi.Activate"}));
    log.clear();
    // Showing and then activating the dialog are two calls for one switch, so the log has one pair
    // for them.
    dialog.showForm();
    dialog.activate();
    // The closing dialog logs nothing, so the last entry expected is the Activate of the window
    // that takes over, and it comes once even with the explicit activate() below.
    dialog.close();  // a window that unloads runs no Deactivate of its own
    radiated.activate();
    EXPECT_EQ(log, QStringList({"AerixMainUi.Deactivate", "LimitUi.Activate", "AerixMainUi.Activate"}));
}

// The launcher hosts the main windows as children of its multiple-document area: each child is
// a window of its own for Activate and Deactivate, a box over it is not.
TEST_F(forms_Focus, ChildWindowsOfTheLauncherActivateAsWindows) {
    Form launcher("Form1");
    auto* area = new QMdiArea(launcher.clientArea());
    area->resize(800, 600);
    // The area is registered before any child is added, so the first switch between children is
    // already followed.
    forms::Activation::instance().watch(area);
    // These windows are created on the heap because the area puts each into a subwindow that
    // becomes its parent; Qt then deletes them together with the launcher.
    auto* conducted = new LoggedForm("WirixMainUi", &log);
    auto* editor = new LoggedForm("EditorUi", &log);
    ASSERT_TRUE(conducted->build({row::textBox("tbLevel").at(0, 0, 1000, 300)}));
    conducted->logFocus("tbLevel");
    launcher.resize(900, 700);
    bringUp(launcher);
    QMdiSubWindow* conductedSub = area->addSubWindow(conducted);
    QMdiSubWindow* editorSub = area->addSubWindow(editor);
    conductedSub->show();
    area->setActiveSubWindow(conductedSub);
    conducted->textBox("tbLevel")->setFocus();
    editorSub->show();
    area->setActiveSubWindow(editorSub);
    area->setActiveSubWindow(conductedSub);
    // The dot in the filter matters: it keeps ".Deactivate" entries out, so this is the first real
    // Activate.
    EXPECT_EQ(log.filter(".Activate").first(), "WirixMainUi.Activate");
    EXPECT_EQ(
        log.mid(log.indexOf("EditorUi.Activate") - 1),
        QStringList({"WirixMainUi.Deactivate", "EditorUi.Activate", "EditorUi.Deactivate", "WirixMainUi.Activate"}));
    EXPECT_TRUE(log.filter("LostFocus").isEmpty()) << "another window took the focus, not another control";

    log.clear();
    // The box opens over a child window inside the launcher, and the child has to remain the
    // active form just as a top-level window does.
    MsgBox("Are You Sure you \r\n  want to EXIT  ?", vbOKCancel);
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
    EXPECT_TRUE(conducted->isActiveForm());
}

TEST_F(forms_Focus, KeysReachTheHandlersAsKeyCodesWithTheShiftState) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int keyCode;
        int shift;
        int keyAscii;  // 0: no KeyPress
    };
    // keyCode names the key and keyAscii the character. A without Shift has the code vbKeyA but
    // the character 'a'. The keypad's 5 has its own code but types an ordinary '5', and both Enter
    // keys give vbKeyReturn and 13. Arrows, F6 and Delete type no character, so KeyPress must not
    // run for them.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, vbKeyReturn, 0, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, vbKeyReturn, 0, 13},
        {Qt::Key_Escape, Qt::NoModifier, vbKeyEscape, 0, 27},
        {Qt::Key_Space, Qt::NoModifier, vbKeySpace, 0, 32},
        {Qt::Key_Left, Qt::NoModifier, vbKeyLeft, 0, 0},
        {Qt::Key_Up, Qt::ShiftModifier, vbKeyUp, vbShiftMask, 0},
        {Qt::Key_Right, Qt::ControlModifier, vbKeyRight, vbCtrlMask, 0},
        {Qt::Key_Down, Qt::AltModifier, vbKeyDown, vbAltMask, 0},
        {Qt::Key_F6, Qt::NoModifier, vbKeyF1 + 5, 0, 0},
        {Qt::Key_A, Qt::NoModifier, vbKeyA, 0, 'a'},
        {Qt::Key_5, Qt::KeypadModifier, vbKeyNumpad0 + 5, 0, '5'},
        {Qt::Key_Delete, Qt::NoModifier, vbKeyDelete, 0, 0},
        {Qt::Key_Backspace, Qt::NoModifier, vbKeyBack, 0, 8},
    };
    Form form("LimitUi");
    ASSERT_TRUE(form.build({row::textBox("tbInsert").at(0, 0, 1000, 300)}));
    EventArgs down, press;
    int presses = 0;
    // The arguments are copied out, since they are checked only after the key has been handled.
    form.on("tbInsert", Event::KeyDown, [&](EventArgs& a) { down = a; });
    form.onKeyPress("tbInsert", [&](EventArgs& a) {
        press = a;
        ++presses;
    });
    bringUp(form);
    form.textBox("tbInsert")->setFocus();
    for (const Case& c : cases) {
        // Cleared for each key, so an event that does not come shows as 0 and not as the values of
        // the key before.
        down = press = EventArgs{};
        presses = 0;
        QTest::keyClick(form.textBox("tbInsert")->widget(), c.key, c.modifiers);
        EXPECT_EQ(down.keyCode, c.keyCode) << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(down.shift, c.shift) << QKeySequence(c.key).toString().toStdString();
        // Counting the presses catches a KeyPress that came twice, which the last copied arguments
        // alone would not show.
        EXPECT_EQ(presses, c.keyAscii ? 1 : 0) << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(press.keyAscii, c.keyAscii) << QKeySequence(c.key).toString().toStdString();
    }
}

// The space bar pause: the window sees the key before its controls and takes it.
TEST_F(forms_Focus, TheSpaceBarReachesAWindowLevelHandlerAs32) {
    Form form("WirixMainUi");
    ASSERT_TRUE(form.build({row::button("cmdSetupMultiscan").at(0, 0, 1500, 400).caption("Multi Scan"),
                            row::button("cmdPause").at(0, 500, 1500, 400).caption("Pause"),
                            row::textBox("tbLevel").at(0, 1000, 1000, 300)}));
    // With the preview on, the window's handler runs before that of the focused control.
    form.setKeyPreview(true);
    QStringList seen;
    bool measureActive = true;
    form.onWindowKeyPress([&](EventArgs& a) {
        seen << QStringLiteral("window %1").arg(a.keyAscii);
        // The key is taken only when both hold, so with measureActive false a space would go on to
        // the control.
        if (a.keyAscii == 32 && measureActive) {
            form.button("cmdPause")->setFocus();
            // Setting keyAscii to 0 takes the key: neither the control's handler nor the widget
            // gets it. Moving the focus alone would not do, as the key press is still being
            // handled.
            a.keyAscii = 0;
        }
    });
    form.onKeyPress("cmdSetupMultiscan", [&](EventArgs& a) { seen << QStringLiteral("button %1").arg(a.keyAscii); });
    form.onKeyPress("tbLevel", [&](EventArgs& a) { seen << QStringLiteral("box %1").arg(a.keyAscii); });
    form.onClick("cmdSetupMultiscan", [&] { seen << "click"; });
    bringUp(form);
    form.button("cmdSetupMultiscan")->setFocus();
    // keyClick sends a press and a release. A Qt button clicks on the release after a press it has
    // seen, so a press taken by the window must leave the release without effect.
    QTest::keyClick(form.button("cmdSetupMultiscan")->widget(), Qt::Key_Space);
    EXPECT_EQ(seen, QStringList({"window 32"})) << "taken by the window: the button neither sees it nor clicks";
    EXPECT_EQ(form.activeControl(), form.button("cmdPause"));

    seen.clear();
    measureActive = false;
    form.textBox("tbLevel")->setFocus();
    // 55 is the character '7'. The window's handler sees it and leaves it unchanged, so it goes on
    // to the box and is typed there.
    QTest::keyClick(form.textBox("tbLevel")->widget(), Qt::Key_7);
    EXPECT_EQ(seen, QStringList({"window 55", "box 55"})) << "the window first, then the control";
    EXPECT_EQ(form.textBox("tbLevel")->text(), "7");

    seen.clear();
    form.setKeyPreview(false);
    // The earlier "7" stays in the box; only the list of handlers that saw the key is compared
    // here.
    QTest::keyClick(form.textBox("tbLevel")->widget(), Qt::Key_8);
    EXPECT_EQ(seen, QStringList({"box 56"})) << "without KeyPreview the window sees no key of a control";
}

// Every kind the operator can focus tells its focus moves, also the composite ones (an editable
// list box with its text field, a grid with its cells).
TEST_F(forms_Focus, EveryFocusableKindTellsItsFocusMoves) {
    LoggedForm form("WirixMainUi", &log);
    // The table is kept in a variable because its order also sets the order of the focus moves.
    // The last text box is there so that the rich text control before it has a control to lose the
    // focus to.
    const ControlTable t{
        row::textBox("tbLevel").at(0, 0, 1000, 300),
        row::comboBox("cbLimit").at(0, 400, 1000, 300).style(0).list({"1", "3", "10"}),
        row::comboBox("cbModName").at(0, 800, 1000, 300).style(2).list({"OFF", "AM"}),
        row::listBox("lstScans").at(0, 1200, 1000, 600).list({"a", "b"}),
        row::button("cmdExec").at(0, 1900, 1000, 300).caption("Start"),
        row::option("optLin").at(0, 2300, 1000, 300).caption("Lin"),
        row::checkBox("chkStep").at(0, 2700, 1000, 300).caption("Step"),
        row::grid("gridMakeTable").at(0, 3100, 3000, 1500),
        row::richText("tbEditor").at(0, 4700, 3000, 800),
        row::textBox("tbLast").at(0, 5600, 1000, 300),
    };
    ASSERT_TRUE(form.build(t));
    QStringList names;
    for (const ControlSpec& r : t) {
        names << r.name();
        form.logFocus(r.name());
    }
    bringUp(form);
    // The first control takes the focus before the loop, which starts at 1 and expects each
    // control to take it from the one before.
    form.textBox("tbLevel")->setFocus();
    log.clear();
    for (int i = 1; i < names.size(); ++i) {
        form.find(names[i])->setFocus();
        // For i = 1 this expects tbLevel.LostFocus and then cbLimit.GotFocus. In a composite
        // control an inner widget may hold the focus, but the events must carry the control's name
        // and come once.
        EXPECT_EQ(log, QStringList({names[i - 1] + ".LostFocus", names[i] + ".GotFocus"})) << names[i].toStdString();
        log.clear();
    }
}

TEST_F(forms_Focus, AWindowWithoutAFocusedControlGetsTheKeysItself) {
    Form form("WaitingUi");
    // A label does not take the focus, so no control of this window can receive the key.
    ASSERT_TRUE(form.build({row::label("lbLabel").at(0, 0, 2000, 300).caption("Loading")}));
    QList<int> codes, chars;
    form.onWindowKeyDown([&](EventArgs& a) { codes << a.keyCode; });
    form.onWindowKeyPress([&](EventArgs& a) { chars << a.keyAscii; });
    bringUp(form);
    // The key goes to the form's own widget. Its handlers run although this test never turns
    // KeyPreview on: Escape gives one KeyDown and one KeyPress with 27.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(codes, QList<int>({vbKeyEscape}));
    EXPECT_EQ(chars, QList<int>({27}));
}

TEST_F(forms_Focus, AKeyPressHandlerCanTypeAnotherCharacter) {
    Form form("frmUpper");
    ASSERT_TRUE(form.build({row::textBox("tbName").at(0, 0, 1000, 300)}));
    // The arguments come by reference, and what the handler leaves in keyAscii is what gets typed.
    form.onKeyPress("tbName", [](EventArgs& a) {
        // Small letters lie 32 above the capitals: 'a' is 97 and becomes 65, 'A'. The range check
        // leaves other characters alone.
        if (a.keyAscii >= 'a' && a.keyAscii <= 'z') a.keyAscii -= 32;
        if (a.keyAscii == '!') a.keyAscii = 0;
    });
    bringUp(form);
    form.textBox("tbName")->setFocus();
    // The four keys give A, B, nothing for the mark set to 0, and C.
    QTest::keyClicks(form.textBox("tbName")->widget(), "ab!c");
    EXPECT_EQ(form.textBox("tbName")->text(), "ABC");
}

}  // namespace
}  // namespace tarvo
