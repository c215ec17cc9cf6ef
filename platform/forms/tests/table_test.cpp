/*
 * Edits control tables by row name and checks that row order, container contents and fault reports
 * come out right. The tests take a fresh baseLayout() or a literal table, change it where needed,
 * then compare rowOrder() or the list from check() with what is expected. Two of them also hand
 * the table to Form::build(), which must follow the table's order and refuse a table with faults.
 * A bad edit does not stop the test: the table keeps the fault and reports it afterwards.
 */
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "support.h"

namespace tarvo {
namespace {

using test::FormsTest;

class forms_Table : public FormsTest {};

// Lists the names in the order Form::controls() yields them. An array element carries its index,
// so the first option button reads optRad(0), and the list can be compared directly with
// rowOrder().
QStringList creationOrder(const Form& form) {
    QStringList names;
    for (const forms::Control* c : form.controls()) names << c->displayName();
    return names;
}

QStringList rowOrder(const ControlTable& table) {
    QStringList names;
    for (const ControlSpec& r : table) names << r.displayName();
    return names;
}

// A base layout in the manner of the windows that share one: a settings frame with an
// option array, a run frame with its buttons, a status label.
ControlTable baseLayout() {
    // Returned by value, so a caller can spoil its copy without touching another test. A frame
    // stands before the rows that name it as parent. The buttons keep a gap of 120: cmdPause
    // starts at 1440, which is 120 + 1200 + 120.
    return {
        row::frame("frSettings").at(120, 120, 4000, 2000).caption("Settings"),
        row::option("optRad", 0).in("frSettings").at(120, 300, 2000, 255).caption("16 points - 75%").value(1),
        row::option("optRad", 1).in("frSettings").at(120, 600, 2000, 255).caption("4 Points - 100%"),
        row::textBox("tbLevel").in("frSettings").at(120, 900, 1200, 315).text("10"),
        row::frame("frRun").at(120, 2200, 4000, 1000).caption("Run"),
        row::button("cmdExec").in("frRun").at(120, 300, 1200, 375).caption("Start Test"),
        row::button("cmdPause").in("frRun").at(1440, 300, 1200, 375).caption("Pause"),
        row::label("lbStatus").at(120, 3300, 4000, 255).caption("Ready"),
    };
}

TEST_F(forms_Table, EditsKeepTheCreationOrder) {
    ControlTable t = baseLayout();
    // The new row takes the old one's place though both name and kind differ, so cbLimit ends up
    // between the option buttons and frRun rather than at the end.
    t.replace("tbLevel", row::comboBox("cbLimit").in("frSettings").at(120, 900, 1200, 315).list({"1", "3", "10"}));
    t.remove("optRad(1)");
    t.insertAfter("cmdExec", {row::button("cmdRF").in("frRun").at(2760, 300, 900, 375).caption("RF ON")});
    t.insertBefore("lbStatus", {row::timer("TimerDwell").interval(0)});
    t.row("cmdPause").caption("Hold");
    EXPECT_TRUE(t.problems().isEmpty()) << t.problems().join('\n').toStdString();
    const QStringList expected{"frSettings", "optRad(0)", "cbLimit",    "frRun",   "cmdExec",
                               "cmdRF",      "cmdPause",  "TimerDwell", "lbStatus"};
    EXPECT_EQ(rowOrder(t), expected);

    Form form("WirixMainUi");
    // A failed build has to end the test here, because the lines below dereference controls that
    // might then be absent.
    ASSERT_TRUE(form.build(t)) << form.buildProblems().join('\n').toStdString();
    EXPECT_EQ(creationOrder(form), expected) << "the window enumerates its controls as the table made them";
    EXPECT_EQ(form.button("cmdPause")->caption(), "Hold");
    EXPECT_EQ(form.combo("cbLimit")->listCount(), 3);
    EXPECT_EQ(form.textBox("tbLevel"), nullptr);
}

TEST_F(forms_Table, RemovingAContainerTakesWhatItHolds) {
    ControlTable t = baseLayout();
    // Both additions land at the end of the table, after lbStatus, and lbInner hangs two levels
    // below frRun. Removal therefore has to follow the parent names down, not just drop the rows
    // next to the frame: five of the ten rows go.
    t.add(row::frame("frInner").in("frRun").at(0, 600, 1000, 300));
    t.add(row::label("lbInner").in("frInner").caption("deep"));
    t.remove("frRun");
    EXPECT_EQ(rowOrder(t), QStringList({"frSettings", "optRad(0)", "optRad(1)", "tbLevel", "lbStatus"}));
    EXPECT_TRUE(t.check().isEmpty()) << t.check().join('\n').toStdString();
}

TEST_F(forms_Table, FaultsAreNamedByTheCheck) {
    struct Case {
        const char* what;
        std::function<void(ControlTable&)> spoil;
        const char* named;  // a word the problem must carry
    };
    // The last three cases address rows that do not exist. The call itself goes through, even with
    // a setter chained to row(), and the fault is read from check() afterwards.
    const Case cases[] = {
        {"misspelt property", [](ControlTable& t) { t.row("tbLevel").prop("MaxLenght", 5); }, "MaxLenght"},
        {"property of another kind", [](ControlTable& t) { t.row("lbStatus").interval(100); }, "Interval"},
        {"duplicate name and index", [](ControlTable& t) { t.add(row::option("optRad", 1).in("frSettings")); },
         "optRad(1)"},
        {"duplicate name in another case", [](ControlTable& t) { t.add(row::label("LBSTATUS")); }, "LBSTATUS"},
        {"single control and array at once", [](ControlTable& t) { t.add(row::textBox("tbLevel", 0)); }, "tbLevel"},
        {"unknown parent", [](ControlTable& t) { t.add(row::label("lbX").in("frMissing")); }, "frMissing"},
        {"parent that holds nothing", [](ControlTable& t) { t.add(row::label("lbY").in("tbLevel")); }, "tbLevel"},
        {"tab page without a tab strip", [](ControlTable& t) { t.add(row::label("lbZ").in("frRun", 2)); }, "frRun"},
        {"edit of a missing row", [](ControlTable& t) { t.row("cmdExecute").caption("x"); }, "cmdExecute"},
        {"removal of a missing row", [](ControlTable& t) { t.remove("optRad(7)"); }, "optRad(7)"},
        {"insertion after a missing row", [](ControlTable& t) { t.insertAfter("cmdStop", {row::label("lbW")}); },
         "cmdStop"},
    };
    // The unspoilt layout must be without problems, or the count of one below would not belong to
    // the spoiling.
    EXPECT_TRUE(baseLayout().check().isEmpty());
    for (const Case& c : cases) {
        ControlTable t = baseLayout();
        c.spoil(t);
        const QStringList problems = t.check();
        // Exactly one problem is demanded, so a single mistake must not set off follow-up
        // messages. The assertion also guards the call to first(), which needs a non-empty list.
        ASSERT_EQ(problems.size(), 1) << c.what << ": " << problems.join('\n').toStdString();
        EXPECT_TRUE(problems.first().contains(QLatin1String(c.named)))
            << c.what << ": " << problems.first().toStdString();
        Form form("frmCheck");
        EXPECT_FALSE(form.build(t)) << c.what << ": building tells too";
        EXPECT_EQ(form.buildProblems(), problems) << c.what;
    }
}

// Every typed setter is a property the kind it is meant for takes, so the typed style never
// leaves a setting out without a word.
TEST_F(forms_Table, EveryTypedSetterReachesItsControl) {
    // No form is built from this table: the test relies on check() naming a property that a kind
    // does not take, as it does for an interval on a label in the fault cases. A new typed setter
    // is covered only once it is added here by hand.
    const ControlTable t{
        row::menu("mnuFile").caption("&File"),
        row::menu("mnuOpen").in("mnuFile").caption("Open").shortcut("Ctrl+O").checked().enabled(),
        row::frame("frA").at(0, 0, 3000, 3000).caption("A").borderStyle(1).font("Arial", 9, true),
        row::label("lbA")
            .in("frA")
            .at(10, 10, 100, 100)
            .caption("x")
            .alignment(2)
            .wordWrap()
            .autoSize(false)
            .backStyle(1)
            .borderStyle(1)
            .foreColor(vbRed)
            .backColor(vbWhite)
            .fontItalic()
            .toolTip("t")
            .tag("g"),
        row::textBox("tbA").at(0, 0, 100, 100).text("1").locked().multiLine().maxLength(5).alignment(1).visible(),
        row::button("cmdA").at(0, 0, 100, 100).caption("Go").disabled(),
        row::option("optA").at(0, 0, 100, 100).caption("A").value(1),
        row::checkBox("chkA").at(0, 0, 100, 100).caption("A").value(2),
        row::comboBox("cbA").at(0, 0, 100, 100).style(2).list({"a", "b"}).listIndex(1),
        row::listBox("lstA").at(0, 0, 100, 100).multiSelect().list({"a", "b"}).listIndex(0),
        row::pictureBox("pctA").at(0, 0, 100, 100).scaleMode(3).fillStyle(0).fillColor(vbBlue).borderStyle(0),
        row::image("imgA").at(0, 0, 100, 100).picture(QImage(4, 4, QImage::Format_RGB32)).stretch(),
        row::timer("tmrA").interval(100).disabled(),
        row::line("lnA").ends(0, 0, 100, 100).borderColor(vbRed).borderWidth(2).borderStyle(2),
        row::shape("shA")
            .at(0, 0, 100, 100)
            .shape(3)
            .fillStyle(0)
            .fillColor(vbGreen)
            .borderColor(vbBlack)
            .borderWidth(2)
            .backStyle(1),
        row::tabStrip("sstA").at(0, 0, 3000, 2000).tabs({"One", "Two"}).currentTab(1),
        row::label("lbOnTab").in("sstA", 1).at(0, 400, 100, 100).caption("on page 1"),
        row::grid("gridA").at(0, 0, 2000, 2000).cells(4, 3, 1, 1),
        row::progressBar("pbA").at(0, 0, 100, 100).range(0, 50).value(20),
        row::richText("rtA").at(0, 0, 100, 100).text("rich").locked(),
        row::toolbar("tbrA").at(0, 0, 1000, 300),
        row::statusBar("sbA").at(0, 0, 1000, 300),
    };
    const QStringList problems = t.check();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
}  // namespace tarvo
