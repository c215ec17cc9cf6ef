/*
 * Pins down which events a control raises, depending on whether code or the operator changes it.
 * The fixture builds one window from a table and connects its controls to handlers that write to a
 * shared log. Tests then act through setters, which stand for code, or through the operator
 * methods and real key events, and compare the log. Since the log collects everything since the
 * last clear, an exact comparison also shows that no extra event came.
 */
#include "platform/forms/form.h"
#include "support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tarvo {
namespace {

using test::FormsTest;

class forms_Events : public FormsTest {
protected:
    // The base SetUp runs first, then the window is built, and last the handlers are connected.
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_TRUE(form.build({
            row::textBox("tbLevel").at(0, 0, 1200, 300).text("0"),
            row::textBox("tbMakeComment").at(0, 400, 1200, 900).text("").multiLine(),
            row::label("lbStatus", 1).at(0, 1400, 1200, 300).caption("Status"),
            row::frame("frRad").at(1500, 0, 3000, 1500).caption(""),
            row::option("optRad", 0).in("frRad").at(100, 200, 2500, 255).caption("16 points - 75%").value(1),
            row::option("optRad", 1).in("frRad").at(100, 500, 2500, 255).caption("4 Points - 100%"),
            row::option("optLin").at(5000, 0, 1000, 255).caption("Lin"),
            row::checkBox("chkSatTest").at(5000, 400, 1500, 255).caption("Saturation test"),
            row::tabStrip("SSTConfig").at(0, 2000, 6000, 2000).tabs({"Setups", "Components", "Settings"}),
            row::button("cmdExec").at(7000, 0, 1200, 400).caption("Start Test"),
            row::comboBox("cbMod").at(7000, 600, 1200, 300).style(2).list({"OFF", "AM", "PM"}),
        }));
        for (const char* name :
             {"tbLevel", "tbMakeComment", "lbStatus", "optRad", "optLin", "chkSatTest", "cmdExec", "cbMod"}) {
            // A QString copy is captured by value, because the handlers run long after this loop
            // has ended.
            const QString n = name;
            // The index tells members of a control array apart, as in "lbStatus(1).Change"; a
            // control outside an array reports -1.
            form.onChange(n, [this, n](int i) { log << QStringLiteral("%1(%2).Change").arg(n).arg(i); });
            form.onClick(n, [this, n](int i) { log << QStringLiteral("%1(%2).Click").arg(n).arg(i); });
        }
        // The handler gets the tab that was left, not the one chosen, and that is the number
        // logged.
        form.onTabClick("SSTConfig",
                        [this](int, int previous) { log << QStringLiteral("SSTConfig.TabClick %1").arg(previous); });
    }
    Form form{"frmEvents"};
    QStringList log;
};

TEST_F(forms_Events, TextChangeRunsOnlyOnARealChange) {
    struct Case {
        QString text;
        bool changes;
    };
    // The order of the rows matters: each text is compared with what the row before left in the
    // box, and the first with the "0" from the table.
    const Case cases[] = {{"0", false}, {"-10.5", true}, {"-10.5", false}, {"", true},
                          {"", false},  {" ", true},     {"a\r\nb", true}, {"a\r\nb", false}};
    for (const Case& c : cases) {
        log.clear();
        form.textBox("tbLevel")->setText(c.text);
        EXPECT_EQ(log.size(), c.changes ? 1 : 0) << "text '" << c.text.toStdString() << "'";
        EXPECT_EQ(form.textBox("tbLevel")->text(), c.text) << "any text comes back unchanged";
    }
}

TEST_F(forms_Events, ChangeRunsSynchronouslyBeforeSetTextReturns) {
    QString seen;
    // The handler reads the box itself, so it also proves that the new text is stored before
    // Change runs.
    form.onChange("tbLevel", [&] { seen = form.textBox("tbLevel")->text(); });
    form.textBox("tbLevel")->setText("12.5");
    EXPECT_EQ(seen, "12.5");
}

TEST_F(forms_Events, OperatorTypingRaisesChangeAndKeepsLineEnds) {
    // operatorType replaces the whole text, turning "0" into "7"; the real key press then adds to
    // it, which gives "75" and a second Change.
    form.textBox("tbLevel")->operatorType("7");
    QTest::keyClick(form.textBox("tbLevel")->widget(), Qt::Key_5);
    EXPECT_EQ(form.textBox("tbLevel")->text(), "75");
    EXPECT_EQ(log, QStringList({"tbLevel(-1).Change", "tbLevel(-1).Change"}));

    log.clear();
    form.textBox("tbMakeComment")->setText("line 1\r\nline 2");
    // Typing the same text again must count as no change. That holds only if the box still has CR
    // LF between the lines; had they become plain line feeds, a second Change would be logged.
    form.textBox("tbMakeComment")->operatorType("line 1\r\nline 2");
    EXPECT_EQ(log, QStringList({"tbMakeComment(-1).Change"})) << "CR LF survives the editor widget";
    form.textBox("tbLevel")->setEnabled(false);
    form.textBox("tbLevel")->operatorType("9");
    EXPECT_EQ(form.textBox("tbLevel")->text(), "75") << "nobody types into a disabled box";
}

TEST_F(forms_Events, LabelChangeOnRealChange) {
    form.label("lbStatus", 1)->setCaption("Status");
    EXPECT_TRUE(log.isEmpty());
    form.label("lbStatus", 1)->setCaption("Running");
    EXPECT_EQ(log, QStringList({"lbStatus(1).Change"}));
}

TEST_F(forms_Events, LabelShowsADoubledAmpersandAsOne) {
    forms::Label* status = form.label("lbStatus", 1);
    status->setCaption("Checking && Making     TABLE");
    EXPECT_EQ(qobject_cast<QLabel*>(status->widget())->text(), "Checking & Making     TABLE");
    EXPECT_EQ(status->caption(), "Checking && Making     TABLE") << "the caption reads back as written";
    // Only a doubled ampersand is reduced; a single one is shown as it stands and not taken as a
    // shortcut mark.
    status->setCaption("R&S SMB100A");
    EXPECT_EQ(qobject_cast<QLabel*>(status->widget())->text(), "R&S SMB100A");
}

TEST_F(forms_Events, OptionValueFromCodeRunsNoClick) {
    // Option 0 starts chosen by the table, so this call changes two buttons and still runs no
    // Click for either.
    form.option("optRad", 1)->setValue(true);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(form.option("optRad", 1)->value());
    EXPECT_FALSE(form.option("optRad", 0)->value()) << "options in one container exclude each other";
    EXPECT_FALSE(form.option("optLin")->value()) << "another container is another group";
    form.option("optRad", 1)->setValue(false);
    EXPECT_FALSE(form.option("optRad", 1)->value()) << "code may leave no option chosen";
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(forms_Events, OperatorClickOnAnOptionRunsClickEvenWhenChosen) {
    form.option("optRad", 1)->operatorClick();
    // The second click changes no value, but the handler runs again: for the operator it is the
    // click that counts, not the change.
    form.option("optRad", 1)->operatorClick();
    EXPECT_EQ(log, QStringList({"optRad(1).Click", "optRad(1).Click"}));
    EXPECT_TRUE(form.option("optRad", 1)->value());
    EXPECT_FALSE(form.option("optRad", 0)->value());
}

TEST_F(forms_Events, CheckBoxFromCodeRunsNoClickOperatorToggles) {
    form.check("chkSatTest")->setValue(1);
    // Code can set the third state, 2; the operator's clicks below move from 0 to 1 and back to 0.
    form.check("chkSatTest")->setValue(2);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(form.check("chkSatTest")->value(), 2);
    form.check("chkSatTest")->setValue(0);
    form.check("chkSatTest")->operatorClick();
    EXPECT_EQ(form.check("chkSatTest")->value(), 1);
    form.check("chkSatTest")->operatorClick();
    EXPECT_EQ(form.check("chkSatTest")->value(), 0);
    EXPECT_EQ(log, QStringList({"chkSatTest(-1).Click", "chkSatTest(-1).Click"}));
}

TEST_F(forms_Events, TabChangeFromCodeRunsItsHandler) {
    forms::TabStrip* strip = form.tabStrip("SSTConfig");
    strip->setTab(2);
    // Choosing the current tab again runs nothing. The log therefore has two entries: 0 was left
    // for 2, then 2 was left for 0.
    strip->setTab(2);
    strip->operatorSelect(0);
    EXPECT_EQ(log, QStringList({"SSTConfig.TabClick 0", "SSTConfig.TabClick 2"}));
    EXPECT_EQ(strip->tab(), 0);
    // The strip has three tabs, 0 to 2, so 7 is ignored and the current tab stays.
    strip->setTab(7);
    EXPECT_EQ(strip->tab(), 0) << "a tab that does not exist is not chosen";
}

TEST_F(forms_Events, ButtonsClickFromCodeButNotForTheOperatorWhenDisabled) {
    form.button("cmdExec")->operatorClick();
    form.button("cmdExec")->setEnabled(false);
    form.button("cmdExec")->operatorClick();
    EXPECT_EQ(log.size(), 1);
    form.button("cmdExec")->click();
    EXPECT_EQ(log.size(), 2) << "code can still run the Click";
}

TEST_F(forms_Events, ListIndexChangeClicks) {
    forms::ComboBox* combo = form.combo("cbMod");
    EXPECT_EQ(combo->listIndex(), -1) << "filling a list chooses nothing";
    combo->setListIndex(1);
    combo->setListIndex(1);
    EXPECT_EQ(combo->text(), "AM");
    combo->operatorSelect(1);
    EXPECT_EQ(log, QStringList({"cbMod(-1).Click", "cbMod(-1).Click"}));
    // The list becomes FM, OFF, AM, PM, so the index of the chosen AM moves from 1 to 2 and its
    // text stays.
    combo->addItem("FM", 0);
    EXPECT_EQ(combo->listIndex(), 2) << "the chosen item keeps its place when one is inserted above";
    EXPECT_EQ(combo->text(), "AM");
}

TEST_F(forms_Events, ListSelectionFromCodeCanLeaveClickOut) {
    // A control can also be added to a window that is already built.
    ASSERT_NE(form.add(row::listBox("lstScans").at(0, 3000, 2000, 1500).list({"Scan 1", "Scan 2", "Scan 3"})), nullptr);
    form.onClick("lstScans", [this](int) { log << "lstScans.Click"; });
    struct Case {
        const char* list;
        forms::ListControl* control;
    };
    // Both kinds are driven through their common ListControl type, so one set of steps holds for
    // each.
    const Case cases[] = {{"combo", form.combo("cbMod")}, {"list", form.list("lstScans")}};
    for (const Case& c : cases) {
        log.clear();
        // The Click is left out for this call alone; no flag stays behind that would mute the next
        // setListIndex.
        c.control->selectWithoutClick(2);
        EXPECT_EQ(c.control->listIndex(), 2) << c.list;
        EXPECT_TRUE(log.isEmpty()) << c.list;
        c.control->setListIndex(1);
        EXPECT_EQ(log.size(), 1) << c.list << ": the next choice from code clicks as before";
        // An index of -1 clears the choice, again without a Click, and empties the combo's text.
        c.control->selectWithoutClick(-1);
        EXPECT_EQ(c.control->listIndex(), -1) << c.list;
        EXPECT_EQ(log.size(), 1) << c.list;
    }
    EXPECT_EQ(form.combo("cbMod")->text(), "");
}

TEST_F(forms_Events, EditableComboTextChangesAndListChoicesClick) {
    ASSERT_NE(form.add(row::comboBox("cbosize").at(0, 3000, 645, 315).text("8").list({"8", "10", "12"})), nullptr);
    QStringList seen;
    form.onChange("cbosize", [&] { seen << "Change " + form.combo("cbosize")->text(); });
    form.onClick("cbosize", [&] { seen << "Click " + form.combo("cbosize")->text(); });
    forms::ComboBox* combo = form.combo("cbosize");
    EXPECT_EQ(combo->text(), "8");
    combo->setText("8");
    combo->setText("9");
    // Choosing from the list replaces "9" with "12" but runs Click only, and the handler already
    // reads the new text.
    combo->operatorSelect(2);
    EXPECT_EQ(seen, QStringList({"Change 9", "Click 12"}));
    EXPECT_EQ(combo->listIndex(), 2);
}

TEST_F(forms_Events, NoEventRunsWhileTheTableIsBuilt) {
    Form other("frmQuiet");
    QStringList seen;
    // Handlers are connected by name before the controls exist, so they would hear any event the
    // build raised for the initial text or tab. The later setText proves they were connected.
    other.onChange("tbX", [&] { seen << "Change"; });
    other.onTabClick("SST", [&](int, int) { seen << "TabClick"; });
    other.build({row::textBox("tbX").at(0, 0, 100, 100).text("initial"),
                 row::tabStrip("SST").at(0, 0, 100, 100).prop("Tabs", 3).currentTab(2)});
    EXPECT_TRUE(seen.isEmpty());
    other.textBox("tbX")->setText("later");
    EXPECT_EQ(seen, QStringList({"Change"}));
}

}  // namespace
}  // namespace tarvo
