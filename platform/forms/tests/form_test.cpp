/*
 * Builds a Form from a table of control rows and checks how it names, finds, changes, loads and
 * unloads its controls. The fixture gives each of its tests a fresh form from sampleTable(), so
 * the names, captions and positions expected below are those of that table. Controls are addressed
 * by name and index, with -1 standing for no index. The log of unknown names lives outside the
 * form, behind free functions, so the tests that read it clear it, switch recording on for a few
 * calls, then switch it off and clear it again. The last two tests cover teardown and the modal
 * loop.
 */
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "support.h"

#include <QMenu>
#include <QTimer>

namespace tarvo {
namespace {

using forms::Control;
using test::FormsTest;

// A small window with every kind the registry must keep, in a known order.
ControlTable sampleTable() {
    // A row can only sit in a container that is already there, since add() refuses an unknown
    // parent; so mnuFile, frSetups(0) and SSTMain stand above the rows that name them. An array
    // member used as parent is written with its index, "frSetups(0)", while the second argument
    // for SSTMain picks the tab page.
    return {
        row::menu("mnuFile").caption("&File"),
        row::menu("mnuFileChilds", 0).in("mnuFile").caption("Open setting").shortcut("Ctrl+O"),
        row::menu("mnuFileChilds", 1).in("mnuFile").caption("-"),
        row::frame("frSetups", 0).at(180, 645, 2385, 1860).caption("Setups"),
        row::option("optRad", 0).in("frSetups(0)").at(120, 300, 2000, 255).caption("16 points - 75%").value(1),
        row::option("optRad", 1).in("frSetups(0)").at(120, 600, 2000, 255).caption("4 Points - 100%"),
        row::timer("TimerDwell").interval(0).disabled(),
        row::line("lnReference", 0).ends(15, 30, 1500, 30),
        row::shape("shDot", 3).at(300, 300, 150, 150).shape(3).fillStyle(0),
        row::textBox("TxtFreq").at(1234, 567, 1500, 300).text("27"),
        row::tabStrip("SSTMain").at(4000, 0, 4260, 3000).tabs({"Setup table", "Measure"}).currentTab(1),
        row::button("cmdExec").in("SSTMain", 1).at(300, 700, 1800, 585).caption("Start Test"),
    };
}

// An ASSERT that fails in SetUp keeps the test body from running, so the tests may use the
// looked-up controls of the sample table without building anything themselves.
class forms_Registry : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_TRUE(form.build(sampleTable()));
    }
    // This name comes back in the records of unknown names and in the error text of callMethod(),
    // and the tests below compare against it.
    Form form{"AerixMainUi"};
};

// The order is that of the table rows, with children listed flat after their container. Array
// members show their index in brackets, even a lone one such as shDot(3); single controls show the
// bare name.
TEST_F(forms_Registry, EnumeratesEveryKindInCreationOrder) {
    QStringList names;
    for (Control* c : form.controls()) names << c->displayName();
    EXPECT_EQ(names,
              QStringList({"mnuFile", "mnuFileChilds(0)", "mnuFileChilds(1)", "frSetups(0)", "optRad(0)", "optRad(1)",
                           "TimerDwell", "lnReference(0)", "shDot(3)", "TxtFreq", "SSTMain", "cmdExec"}));
}

TEST_F(forms_Registry, FindsByNameAndIndexWithoutRegardToCase) {
    struct Case {
        QString name;
        int index;
        QString expected;
    };
    const Case cases[] = {
        {"optRad", 1, "optRad(1)"}, {"OPTRAD", 0, "optRad(0)"},
        {"txtfreq", -1, "TxtFreq"}, {"optRad", -1, ""},  // an array needs its index
        {"optRad", 2, ""},                               // no such member
        {"TxtFreq", 0, ""},                              // a single control has no index
        {"nothing", -1, ""},
    };
    for (const Case& c : cases) {
        Control* found = form.find(c.name, c.index);
        // A look-up that finds nothing becomes a null QString, which Qt compares as equal to "",
        // so the empty expected names in the table mean "not found".
        EXPECT_EQ(found ? found->displayName() : QString(), c.expected) << c.name.toStdString() << " " << c.index;
    }
    EXPECT_NE(form.option("optRad", 1), nullptr);
    EXPECT_EQ(form.textBox("optRad", 1), nullptr) << "a typed look-up of another kind finds nothing";
    EXPECT_EQ(form.array("optRad").size(), 2);
}

TEST_F(forms_Registry, StrictNamesRecordEveryLookUpThatFindsNothingButTheOptionalOnes) {
    forms::clearUnknownNames();
    forms::setStrictNames(true);
    // Four of these calls must leave a record, in call order: the misspelt name, the index on a
    // single control, the typed look-up and the click. A hit, findOptional() and has() leave none,
    // so code may probe for a control without filling the log.
    form.find("optRad", 1);        // found
    form.find("optRaid", 1);       // misspelt
    form.find("TxtFreq", 0);       // a single control looked up as an array member
    form.button("cmdExit");        // a typed look-up
    form.findOptional("cmdHelp");  // a control only some windows have
    EXPECT_FALSE(form.has("lbMissing"));
    form.runClick("cmdStop");
    forms::setStrictNames(false);
    // Recording is off again, so this miss must not show up in the list read next.
    form.find("afterStrict");
    QStringList recorded;
    for (const forms::UnknownName& u : forms::unknownNames())
        recorded << u.form + ":" + u.name + "(" + QString::number(u.index) + ")";
    EXPECT_EQ(recorded, QStringList({"AerixMainUi:optRaid(1)", "AerixMainUi:TxtFreq(0)", "AerixMainUi:cmdExit(-1)",
                                     "AerixMainUi:cmdStop(-1)"}));
    forms::clearUnknownNames();
    EXPECT_TRUE(forms::unknownNames().isEmpty());
}

// The setters take the name in any case and the index last, with -1 when it is left out. Each case
// then reads all four properties back, so a setter that also touched a neighbour, such as
// optRad(0) instead of optRad(1), would show.
TEST_F(forms_Registry, SetsAndReadsAControlByName) {
    form.setCaption("cmdExec", "Abort");
    form.setCaption("OPTRAD", "4 points", 1);
    form.setText("TxtFreq", "80");
    form.setText("cmdExec", "ignored");  // a button has no Text: its caption stays
    form.setEnabled("optRad", false, 0);
    form.setVisible("shDot", false, 3);
    struct Case {
        QString name;
        int index;
        QString caption, text;
        bool enabled, visible;
    };
    // A property that a kind does not have reads as empty: the text box has no caption, the button
    // no text, and the shape neither.
    const Case cases[] = {
        {"cmdExec", -1, "Abort", "", true, true},
        {"optRad", 1, "4 points", "", true, true},
        {"optRad", 0, "16 points - 75%", "", false, true},
        {"TxtFreq", -1, "", "80", true, true},
        {"shDot", 3, "", "", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form.caption(c.name, c.index), c.caption) << c.name.toStdString();
        EXPECT_EQ(form.text(c.name, c.index), c.text) << c.name.toStdString();
        EXPECT_EQ(form.isEnabled(c.name, c.index), c.enabled) << c.name.toStdString();
        EXPECT_EQ(form.isVisible(c.name, c.index), c.visible) << c.name.toStdString();
    }
    EXPECT_EQ(form.caption(), "") << "the window's own caption is not a control's";
}

TEST_F(forms_Registry, AMissingNameChangesNothingReadsEmptyAndIsRecorded) {
    forms::clearUnknownNames();
    forms::setStrictNames(true);
    form.setCaption("lbNone", "x");
    form.setText("tbNone", "x", 2);
    form.setEnabled("optRad", false, 5);
    form.setVisible("cmdNone", false);
    // The || chain stops at the first true operand, so all four reads run only if each gives empty
    // or false. That is why the list below holds eight records, four from the setters and the same
    // four again from the reads.
    const bool found = !form.caption("lbNone").isEmpty() || !form.text("tbNone", 2).isEmpty() ||
                       form.isEnabled("optRad", 5) || form.isVisible("cmdNone");
    // Recording ends before the checks, so nothing that runs later adds to the list being
    // compared.
    forms::setStrictNames(false);
    EXPECT_FALSE(found);
    QStringList recorded;
    for (const forms::UnknownName& u : forms::unknownNames()) recorded << u.name + "(" + QString::number(u.index) + ")";
    EXPECT_EQ(recorded, QStringList({"lbNone(-1)", "tbNone(2)", "optRad(5)", "cmdNone(-1)", "lbNone(-1)", "tbNone(2)",
                                     "optRad(5)", "cmdNone(-1)"}));
    forms::clearUnknownNames();
    // optRad(5) was to be disabled and does not exist; its neighbour optRad(0) must still be
    // enabled.
    EXPECT_TRUE(form.isEnabled("optRad", 0) && form.isVisible("cmdExec"));
}

// A refused row returns null and leaves the control count as it was. The three reasons are a name
// that differs from TxtFreq only in case, a parent that does not exist, and a parent that exists
// but cannot hold children.
TEST_F(forms_Registry, RefusesTakenNamesAndUnknownParents) {
    const auto before = form.controls().size();
    EXPECT_EQ(form.add(row::label("txtFREQ").caption("x")), nullptr);
    EXPECT_EQ(form.add(row::label("lbX").in("frMissing").caption("x")), nullptr);
    EXPECT_EQ(form.add(row::label("lbY").in("TxtFreq").caption("x")), nullptr) << "a text box is no container";
    EXPECT_EQ(form.controls().size(), before);
}

TEST_F(forms_Registry, GeometryInTwipsRoundTrips) {
    forms::TextBox* box = form.textBox("TxtFreq");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->left(), 1234);
    EXPECT_EQ(box->top(), 567);
    // At 15 twips to the pixel the widget gets rounded values: 1234 / 15 = 82.3 gives 82, 567 / 15
    // = 37.8 gives 38, and 1500 by 300 gives 100 by 20.
    EXPECT_EQ(box->widget()->geometry(), QRect(82, 38, 100, 20));
    // 3007 twips lands on pixel 200, which alone would read back as 3000. The control therefore
    // has to keep the twips it was given rather than work them out from the widget.
    box->setLeft(3007);
    box->setWidth(1499);
    EXPECT_EQ(box->left(), 3007) << "code reads back exactly what it set";
    EXPECT_EQ(box->width(), 1499);
    EXPECT_EQ(box->widget()->x(), 200);
    // The way from pixels to twips and back loses nothing: 77 * 15 = 1155, and 1155 / 15 = 77.
    EXPECT_EQ(twipsToPixels(pixelsToTwips(77)), 77);
    form.setClientSizeTwips(14070, 10650);
    EXPECT_EQ(form.scaleWidth(), 14070);
    EXPECT_EQ(form.scaleHeight(), 10650);
}

TEST_F(forms_Registry, InitialStateComesFromTheTable) {
    EXPECT_TRUE(form.option("optRad", 0)->value());
    EXPECT_FALSE(form.option("optRad", 1)->value());
    EXPECT_EQ(form.textBox("TxtFreq")->text(), "27");
    // Tabs count from 0, so currentTab(1) in the table opens on "Measure", and caption 0 is "Setup
    // table".
    EXPECT_EQ(form.tabStrip("SSTMain")->tab(), 1);
    EXPECT_EQ(form.tabStrip("SSTMain")->tabCaption(0), "Setup table");
    EXPECT_EQ(form.menu("mnuFileChilds", 0)->action()->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(form.menu("mnuFileChilds", 1)->action()->isSeparator());
    EXPECT_FALSE(form.timer("TimerDwell")->armed());
    EXPECT_EQ(form.line("lnReference", 0)->x2(), 1500);
    EXPECT_EQ(form.button("cmdExec")->widget()->parentWidget(), form.tabStrip("SSTMain")->childArea(1))
        << "a control sits on its tab page";
}

// A menu item whose caption is "-" is a separator line, not an item or a heading with a "-".
TEST_F(forms_Registry, DashCaptionDrawsASeparatorLine) {
    ASSERT_NE(form.add(row::menu("mnuFileChilds", 2).in("mnuFile").caption("&Save setting")), nullptr);
    form.showForm();
    QMenu* file = form.menu("mnuFile")->subMenu();
    // popup() returns at once, where exec() would block the test, and it lays the menu out so that
    // actionGeometry() has real heights to give.
    file->popup(QPoint(0, 0));
    QAction* separator = form.menu("mnuFileChilds", 1)->action();
    QAction* item = form.menu("mnuFileChilds", 2)->action();
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(form.menu("mnuFileChilds", 1)->caption(), "-");
    EXPECT_LT(file->actionGeometry(separator).height(), file->fontMetrics().height() / 2)
        << "a thin line, not a line of text";
    EXPECT_GE(file->actionGeometry(item).height(), file->fontMetrics().height());
    // The same QAction switches from separator to item, so the pointer taken above stays good
    // across the caption change.
    form.menu("mnuFileChilds", 1)->setCaption("Recent");
    EXPECT_FALSE(separator->isSeparator()) << "a caption again makes it an item";
    EXPECT_EQ(separator->text(), "Recent");
    file->hide();
}

// The new member takes container and caption from optRad(0): it sits in frSetups(0) and reads "16
// points - 75%". It stays hidden until code shows it, which leaves time to move it or give it a
// caption of its own.
TEST_F(forms_Registry, LoadedArrayMemberCopiesItsModelAndStartsHidden) {
    Control* c = form.loadArrayMember("optRad", 5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, form.option("optRad", 5));
    EXPECT_FALSE(c->visible());
    EXPECT_EQ(c->container(), form.frame("frSetups", 0));
    EXPECT_EQ(c->caption(), "16 points - 75%");
    EXPECT_EQ(form.loadArrayMember("optRad", 5), nullptr) << "the index is taken";
    EXPECT_EQ(form.loadArrayMember("TxtFreq", 1), nullptr) << "not an array";
    int clicked = -1;
    // The handler hangs on the array's name and not on one member; the index it is handed tells
    // which member was clicked.
    form.onClick("optRad", [&](int i) { clicked = i; });
    form.option("optRad", 5)->setVisible(true);
    form.option("optRad", 5)->operatorClick();
    EXPECT_EQ(clicked, 5) << "handlers reach members loaded later";
    form.unloadArrayMember("optRad", 5);
    EXPECT_EQ(form.find("optRad", 5), nullptr);
}

TEST_F(forms_Registry, CallsPublicMethodsByName) {
    form.registerMethod("EseguiScansione",
                        [](const QVariantList& args) { return QVariant(args.value(0).toInt() * 2); });
    EXPECT_TRUE(form.hasMethod("eseguiscansione"));
    QString error;
    // The argument list reaches the registered function as it is: 21 comes in as args.value(0) and
    // goes out as 42. On success the error text stays empty.
    EXPECT_EQ(form.callMethod("EseguiScansione", {21}, &error).toInt(), 42);
    EXPECT_TRUE(error.isEmpty());

    // An unknown method gives an invalid QVariant, and the error names both the method and the
    // window, so a caller can tell a failed call from one that returned an empty value.
    const QVariant missing = form.callMethod("initDevCPGrid", {}, &error);
    EXPECT_FALSE(missing.isValid());
    EXPECT_TRUE(error.contains("initDevCPGrid")) << error.toStdString();
    EXPECT_TRUE(error.contains("AerixMainUi")) << error.toStdString();
    EXPECT_FALSE(form.hasMethod("initDevCPGrid"));
}

TEST_F(forms_Registry, UnloadAsksQueryUnloadAndCanBeCancelled) {
    int mode = -1;
    bool refuse = true;
    // The second argument tells who asks: 1 for unload() from code, 0 for a close of the window.
    // Setting cancel makes either call return false and leaves the window open. The handler reads
    // refuse by reference, so changing the variable later changes its answer.
    form.onQueryUnload([&](bool& cancel, int unloadMode) {
        mode = unloadMode;
        cancel = refuse;
    });
    form.showForm();
    EXPECT_TRUE(form.isLoaded());
    EXPECT_FALSE(form.unload());
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.close()) << "the operator's close is asked too";
    EXPECT_EQ(mode, 0);
    refuse = false;
    EXPECT_TRUE(form.unload());
    EXPECT_FALSE(form.isVisible());
}

TEST(forms_EveryKind, TakesTheCommonPropertiesAndUnloadsCleanly) {
    // A plain TEST has no fixture to set things up, and Qt needs its application object before the
    // first widget is built, so this call comes ahead of the Form.
    test::app();
    const ControlKind kinds[] = {
        ControlKind::Label,       ControlKind::TextBox,  ControlKind::CommandButton, ControlKind::OptionButton,
        ControlKind::CheckBox,    ControlKind::ComboBox, ControlKind::ListBox,       ControlKind::Frame,
        ControlKind::PictureBox,  ControlKind::Image,    ControlKind::Timer,         ControlKind::Menu,
        ControlKind::Line,        ControlKind::Shape,    ControlKind::TabStrip,      ControlKind::Grid,
        ControlKind::ProgressBar, ControlKind::RichText, ControlKind::Toolbar,       ControlKind::StatusBar};
    auto form = std::make_unique<Form>("frmAll");
    int i = 0;
    for (ControlKind kind : kinds) {
        // All kinds share the array name "ctl" and differ only in index, from ctl(0) for the label
        // to ctl(19) for the status bar; a name counts as taken only together with its index.
        Control* c = form->add(ControlSpec(kind, "ctl", i++).at(100, 100, 1500, 600).caption("x").foreColor(255));
        ASSERT_NE(c, nullptr) << forms::kindName(kind).toStdString();
        EXPECT_EQ(c->kind(), kind);
        // What a window lock does to every control, and back.
        for (bool on : {false, true}) {
            EXPECT_TRUE(c->setProperty("Enabled", on));
            EXPECT_EQ(c->enabled(), on) << forms::kindName(kind).toStdString();
            EXPECT_TRUE(c->setProperty("Visible", on));
            EXPECT_EQ(c->visible(), on);
        }
        // The refused set must also leave the old value alone: the line still reads 100 from its
        // row, while the other kinds read the new 300.
        EXPECT_EQ(c->setProperty("Left", 300), kind != ControlKind::Line) << "a line is placed by its ends";
        EXPECT_EQ(c->property("Left").toDouble(), kind == ControlKind::Line ? 100 : 300);
        EXPECT_FALSE(c->setProperty("NoSuchProperty", 1));
    }
    form->showForm();
    // Events still waiting from showing the window are handled while it exists; the second call,
    // after the reset, would bring out anything still queued that reaches for a destroyed control.
    DoEventsOnce();
    form.reset();  // tearing the window down runs no handler and leaves nothing behind
    DoEventsOnce();
}

TEST_F(forms_Registry, RunModalReturnsWhenTheWindowIsUnloaded) {
    bool unloaded = false;
    form.onUnload([&](bool&) { unloaded = true; });
    // runModal() does not return until the window is unloaded, so the unload has to be queued
    // beforehand. The zero timer fires once the modal loop runs, and the unload handler leaves its
    // bool alone, which lets the unload go through.
    QTimer::singleShot(0, &form, [&] { form.unload(); });
    form.runModal();
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isLoaded());
}

}  // namespace
}  // namespace tarvo
