// The three multi-scan dialogs driven through their controls, with the launcher hosting a recording
// main window: entries and their ranges, new rows, CW rows, the Enter key, activation, lists, table
// choices, the whole-table check and what Close hands to the main window.
#include "dialogtest.h"

#include "dialogs/multiscan.h"
#include "model/displaysetting.h"
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/radtable.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/files/record.h"
#include "platform/forms/units.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <functional>

using namespace tarvo;
using namespace tarvo::setup;
using namespace tarvo::setup::testing;
using model::TestSettings;

namespace {

// The rows of a record as a fresh default leaves them: every slot unset.
void unsetRows(TestSettings& s) {
    // Clears every slot of the record, which is more than the dialog's rows: slot 8 is used by the
    // save test as the one the dialog must leave alone. Minus one marks a number as unset, but
    // MsCWOn is a flag, where 0 is off and -1 is on, so it gets 0 and not -1.
    for (size_t i = 0; i < TestSettings::MsSlots; ++i) {
        s.MsStartFreq[i] = s.MsStopFreq[i] = s.MsStepFreq[i] = s.MsStepPercent[i] = -1;
        s.MsDwell[i] = s.MsDepth[i] = s.MsTestLevel[i] = s.MsCWFreq[i] = -1;
        s.MsModIndex[i] = -1;
        s.MsCWOn[i] = 0;
        s.MsTableName[i].set(QString());
    }
    // The refused C.W. time entries expect 30 in the record afterwards and " 30" in the box, so
    // their expected values depend on this starting value.
    s.CWTime = 30;
    s.MsRowCount = 0;
}

// A complete sweep row in the record.
void sweepRow(TestSettings& s, int row, float start, float stop) {
    // Fills one row so that the whole-table check finds nothing missing while the table column is
    // off. It sets neither the table name nor the CW flag, so a test with StandardMode on must
    // name a table itself, or gets the "TABLE Must be SPECIFIED" message.
    const size_t r = size_t(row);
    s.MsStartFreq[r] = start;
    s.MsStopFreq[r] = stop;
    // Both step columns get a value, because the check looks only at the one that belongs to the
    // unit the rows step in. With both at 1 the row is complete whichever way the percent flag
    // stands.
    s.MsStepFreq[r] = 1;
    s.MsStepPercent[r] = 1;
    s.MsDwell[r] = 1000;
    s.MsModIndex[r] = 0;
    s.MsDepth[r] = 80;
    s.MsTestLevel[r] = 10;
    // The limit name lives in the shared store and not in the record passed in, so this line
    // changes the automotive limit of the row whichever application's record is being filled. A
    // test that wants another limit, or none, must set it after calling sweepRow.
    store().AutoDisplay.MsLimitFile[r].set(QStringLiteral("BCI_A"));
}

// Builds the expected value of a 50-character record field. Tests that must notice stray blanks
// compare value() of the stored field with value() of this one, instead of comparing the trimmed
// texts.
model::Text<50> textOf(const QString& t) {
    model::Text<50> x;
    x.set(t);
    return x;
}

// Fixture shared by the tests here. A test prepares the record and the store, calls open(), acts
// through the operator's moves and then reads the record, the controls and the recorded message
// boxes. The pointer d is not reset when the dialog closes, so tests that look at the dialog after
// closing ask dialogOpen() or hold a QPointer.
class MultiScanTest : public DialogsTest {
public:
    // Runs after the base set-up and before a test's own preparation. The rows of each
    // application's record are emptied, not just those of the one under test, so a test may switch
    // applications with use() and still start from unset rows.
    void SetUp() override {
        DialogsTest::SetUp();
        store().ModulationNames = modulationNameList();
        // The correction is in twips; the activation test expects the window to grow by
        // twipsToPixels(140), so the two numbers must be changed together.
        store().FormWidthCorrection = 140;
        for (App a : model::kApps) unsetRows(shell::settingsOf(a));
        // A row without a limit holds the text "-1", not an empty string. The tests for emptied,
        // refused and moved limits compare with that text.
        for (auto& name : store().AutoDisplay.MsLimitFile) name.set(QStringLiteral("-1"));
    }

    // The application is stored first because rec() and closeName() depend on it, and the host is
    // opened before the dialog it serves. bringUp() activates the dialog, and activation is what
    // fills the rows from the record, so whatever a test wants shown must be in the record before
    // this call.
    MultiScanDialog* open(App a) {
        app = a;
        host = openHost(a);
        d = showMultiScanDialog(a);
        bringUp(d);
        return d;
    }
    // The application the test works on (open() sets it too).
    void use(App a) { app = a; }
    // Looks the record up at each call instead of keeping a reference, so it follows use() and
    // open(). Before either has run it answers the radiated record, the fixture's default.
    TestSettings& rec() const { return shell::settingsOf(app); }
    QString closeName() const { return multiScanProfile(app).closeName; }

    // The operator's moves.
    void type(const QString& box, int row, const QString& text) {
        // A negative row asks for a control that exists once, such as TextCWTime; otherwise the
        // row is the index, counted from 0, so row 2 is the third line on screen.
        forms::TextBox* b = row < 0 ? d->textBox(box) : d->textBox(box, row);
        // Taking the focus also makes the box typed in before lose it. In a run of type() calls
        // each box is therefore left as the next one is entered, and only the last needs leave()
        // before the record is checked.
        b->setFocus();
        b->operatorType(text);
    }
    void typeLevel(int row, const QString& text) {
        // The level column is an editable combo box, so the keys go to its inner line edit. This
        // is the path of typed levels; picking an item of the list goes through operatorSelect()
        // instead.
        forms::ComboBox* c = d->combo("ComboLevel", row);
        c->setFocus();
        QLineEdit* edit = c->comboBox()->lineEdit();
        // Selecting the whole text makes the first key replace what the box showed. Without it
        // "2,5" typed over " 10" would be mixed with the old text.
        edit->selectAll();
        // An empty text sends no keys at all through keyClicks, so the old level would stay. The
        // Delete key removes the selection, which is how an operator empties the box.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    // Moves the focus to the Close button without pressing it. That makes the current box lose the
    // focus, which is when the dialog reads, stores or refuses its text; the tests check results
    // after this call and not straight after typing.
    void leave() { d->find(closeName())->setFocus(); }
    void pressEnter(const QString& name, int row) {
        // The key goes straight to the named control's widget, whether or not it has the focus. A
        // test that wants to prove the way from one control to the next must therefore focus the
        // starting control first.
        QWidget* w = (row < 0 ? d->find(name) : d->find(name, row))->widget();
        QTest::keyClick(w, Qt::Key_Return);
    }
    void pressClose() {
        // Focus goes to the button before the click so that the box in use is left first, as with
        // a real click. settle() then lets the closing finish, after which d may point to a dialog
        // that no longer exists.
        d->find(closeName())->setFocus();
        d->button(closeName())->operatorClick();
        settle();
    }
    bool focused(const QString& name, int row = -1) const {
        QWidget* w = (row < 0 ? d->find(name) : d->find(name, row))->widget();
        QWidget* f = QApplication::focusWidget();
        // An editable combo box gives the focus to the line edit inside it, so a focused
        // descendant counts as well as the control itself. With nothing focused the answer is
        // false.
        return f && (f == w || w->isAncestorOf(f));
    }
    QStringList messages() const {
        // Collects the texts of the message boxes in the order they were shown. The question
        // before the settings file is written is among them, so tests that press Close filter it
        // out or count it in.
        QStringList out;
        for (const auto& r : dialogs.recordsOf("MsgBox")) out << r.text;
        return out;
    }
    bool dialogOpen() const { return multiScanDialog(app) != nullptr; }

    // Writes a radiated table to the test's Calibrations folder; it must run before open() for the
    // name to be in the table list. Only step, percent flag and kind vary, since the tests look at
    // how a row takes over the step.
    void writeRadTable(const QString& name, float step, qint16 percent, const char* kind) {
        model::RadTable t;
        t.StartFreq = 80;
        t.StopFreq = 1000;
        t.Step = step;
        t.StepInPercent = percent;
        t.Kind.set(QString::fromLatin1(kind));
        // A failing ASSERT in a helper returns from the helper only. The test is marked as failed
        // but runs on with no table file, so a later complaint about an empty table list is a
        // consequence of this one.
        ASSERT_TRUE(model::RadSaveTableFile(path("Calibrations/" + name + ".FAC"), t));
    }
    // The conducted counterpart, with its own record type and file extension. StepType takes the
    // place of the percent flag: the cases use 1 for percent and 0 for MHz.
    void writeCondTable(const QString& name, float step, qint16 stepType, const char* kind) {
        model::CondTable t;
        t.StartFreq = 0.15f;
        t.StopFreq = 80;
        t.Step = step;
        t.StepType = stepType;
        t.Kind.set(QString::fromLatin1(kind));
        ASSERT_TRUE(model::CondSaveTableFile(path("Calibrations/" + name + ".FCT"), t));
    }

    App app = App::Radiated;
    RecordingHost* host = nullptr;
    MultiScanDialog* d = nullptr;
};

// ---- entries: the three applications' ranges, messages, clamps and decimal commas ------------------

enum Prepare { None = 0, Percent = 1, Modulated = 2, CwRow = 4, Stripline = 8, Filled = 16 };

// One entry typed into one box of the first row, or into the single C.W. time box. After the box
// is left, the test compares three things separately: the number in the record, the text in the
// box and the message, if one is due.
struct EntryCase {
    const char* name;
    App app;
    const char* box;  // a text box of row 1, "ComboLevel" or "TextCWTime"
    const char* typed;
    // Flags of Prepare, combined with |. They set up the record or store before the dialog opens,
    // as in Filled | Modulated, which gives the row a depth to empty and a modulation that makes
    // the depth box usable.
    int prepare;
    // For a refused entry this is the value held before, so -1 for a row's box and 30 for the C.W.
    // time. For a clamped one it is the limit that was put in its place.
    float stored;
    const char* shown;
    const char* message;  // "" when accepted without a message
};

// Maps a box name to the field it writes in slot 0. A name not tested for here falls through to
// CWTime, so a case for a new box needs its own line or it would compare the wrong number.
float storedOf(const TestSettings& s, const QString& box, bool percent) {
    if (box == u"TextStartFr") return s.MsStartFreq[0];
    if (box == u"TextStopFr") return s.MsStopFreq[0];
    if (box == u"TextStepFr") return percent ? s.MsStepPercent[0] : s.MsStepFreq[0];
    if (box == u"TextDwTime") return s.MsDwell[0];
    if (box == u"TextDepth") return s.MsDepth[0];
    if (box == u"TextCW") return s.MsCWFreq[0];
    if (box == u"ComboLevel") return s.MsTestLevel[0];
    return s.CWTime;
}

// Two ways of reading a comma show here: "2,5" is 2.5 in the radiated dialog, but the other two
// stop at the comma and store 2. So "0,6" as a conducted C.W. time reads as 0 and is refused,
// while radiated "30,6" becomes 30.6 and is rounded to 31. Some values out of range are refused
// with a message, others replaced silently: a conducted level of 150 becomes 10, not 100, while a
// stripline level of 250 becomes 200.
const EntryCase kEntryCases[] = {
    {"RadiatedStartReadsTheCommaAsPoint", App::Radiated, "TextStartFr", "2,5", None, 2.5f, "2.5", ""},
    {"ConductedStartStopsAtTheComma", App::Conducted, "TextStartFr", "2,5", None, 2, "2.0", ""},
    {"AutomotiveStartStopsAtTheComma", App::Automotive, "TextStartFr", "2,5", None, 2, "2.0", ""},
    {"RadiatedStopComma", App::Radiated, "TextStopFr", "2,5", None, 2.5f, "2.5", ""},
    {"RadiatedStepComma", App::Radiated, "TextStepFr", "2,5", None, 2.5f, "2.5", ""},
    {"RadiatedDwellComma", App::Radiated, "TextDwTime", "20,5", None, 20.5f, " 20.5", ""},
    {"RadiatedDepthComma", App::Radiated, "TextDepth", "2,5", Modulated, 2.5f, " 2.5", ""},
    {"RadiatedCwComma", App::Radiated, "TextCW", "2,5", CwRow, 2.5f, " 2.5", ""},
    {"RadiatedLevelComma", App::Radiated, "ComboLevel", "2,5", None, 2.5f, " 2.5", ""},
    {"ConductedLevelStopsAtTheComma", App::Conducted, "ComboLevel", "7,5", None, 7, " 7", ""},
    {"RadiatedCwTimeRoundsToWhole", App::Radiated, "TextCWTime", "30,6", None, 31, " 31", ""},
    {"RadiatedStartTooLowKeepsTheText", App::Radiated, "TextStartFr", "0.000001", None, -1, "0.000001",
     "Invalid START Value"},
    {"ConductedStartTooLow", App::Conducted, "TextStartFr", "0.0005", None, -1, "0.0005", "Invalid START Value"},
    {"ConductedStartLowest", App::Conducted, "TextStartFr", "0.001", None, 0.001f, "0.001", ""},
    {"AutomotiveStopTooLow", App::Automotive, "TextStopFr", "0.0005", None, -1, "", "Invalid STOP Value"},
    {"AutomotiveStopLowest", App::Automotive, "TextStopFr", "0.001", None, 0.001f, "0.001", ""},
    {"ConductedStepTooSmall", App::Conducted, "TextStepFr", "0.005", None, -1, "", "Invalid STEP Value"},
    {"ConductedStepThreeDecimals", App::Conducted, "TextStepFr", "0.01", None, 0.01f, "0.010", ""},
    {"AutomotiveStepSmallest", App::Automotive, "TextStepFr", "0.01", None, 0.01f, "0.01", ""},
    {"RadiatedStepTinyMHz", App::Radiated, "TextStepFr", "0.00001", None, 0.00001f, "0.0", ""},
    {"RadiatedPercentBelowBecomes015", App::Radiated, "TextStepFr", "0.1", Percent, 0.15f, "0.15", ""},
    {"RadiatedPercentKept", App::Radiated, "TextStepFr", "0.14", Percent, 0.14f, "0.14", ""},
    {"RadiatedPercentAboveBecomes5", App::Radiated, "TextStepFr", "7", Percent, 5, "5.0", ""},
    {"ConductedPercentFollowsItsOwnFlag", App::Conducted, "TextStepFr", "0.1", Percent, 0.15f, "0.15", ""},
    {"ConductedDwellTooLong", App::Conducted, "TextDwTime", "20000", None, -1, "", "Invalid DWELL TIME Value"},
    {"RadiatedDwellLong", App::Radiated, "TextDwTime", "20000", None, 20000, " 20000", ""},
    {"RadiatedDwellTooShort", App::Radiated, "TextDwTime", "5", None, -1, "", "Invalid DWELL TIME Value"},
    {"ConductedCwTooHigh", App::Conducted, "TextCW", "1500", CwRow, -1, "", "Invalid C.W. Value"},
    {"RadiatedCwHigh", App::Radiated, "TextCW", "1500", CwRow, 1500, " 1500", ""},
    {"ConductedDepthZeroStoredShownEmpty", App::Conducted, "TextDepth", "0", Modulated, 0, "", ""},
    {"AutomotiveDepthZero", App::Automotive, "TextDepth", "0", Modulated, 0, "", ""},
    {"RadiatedDepthZeroRefused", App::Radiated, "TextDepth", "0", Modulated, -1, "", "Invalid Modulation DEPTH Value"},
    {"RadiatedDepthAbove100Refused", App::Radiated, "TextDepth", "101", Modulated, -1, "",
     "Invalid Modulation DEPTH Value"},
    {"RadiatedLevelBelowOneBecomesOne", App::Radiated, "ComboLevel", "0.5", None, 1, " 1", ""},
    {"RadiatedLevel1500Becomes999", App::Radiated, "ComboLevel", "1500", None, 999, " 999", ""},
    {"RadiatedLevel999Stays", App::Radiated, "ComboLevel", "999.5", None, 999.5f, " 999.5", ""},
    {"ConductedLevel150Becomes10", App::Conducted, "ComboLevel", "150", None, 10, " 10", ""},
    {"ConductedLevel100Stays", App::Conducted, "ComboLevel", "100", None, 100, " 100", ""},
    {"ConductedLevelBelowOneBecomesOne", App::Conducted, "ComboLevel", "0.5", None, 1, " 1", ""},
    {"StriplineLevelBelowOneBecomesOne", App::Automotive, "ComboLevel", "0.5", Stripline, 1, " 1", ""},
    {"StriplineLevelAbove200Becomes200", App::Automotive, "ComboLevel", "250", Stripline, 200, " 200", ""},
    {"StriplineLevel200Stays", App::Automotive, "ComboLevel", "200", Stripline, 200, " 200", ""},
    {"RadiatedCwTimeZeroRefused", App::Radiated, "TextCWTime", "0", None, 30, " 30", "Invalid C.W. DwellTime"},
    {"ConductedCwTimeCommaReadsZero", App::Conducted, "TextCWTime", "0,6", None, 30, " 30", "Invalid C.W. DwellTime"},
    {"AutomotiveCwTimeTooLong", App::Automotive, "TextCWTime", "101", None, 30, " 30", "Invalid C.W. DwellTime"},
    {"RadiatedEmptiedStartIsUnset", App::Radiated, "TextStartFr", "  ", Filled, -1, "", ""},
    {"ConductedEmptiedLevelIsUnset", App::Conducted, "ComboLevel", "", Filled, -1, "", ""},
    {"AutomotiveEmptiedDepthIsUnset", App::Automotive, "TextDepth", "", Filled | Modulated, -1, "", ""},
};

class MultiScanEntry : public MultiScanTest, public ::testing::WithParamInterface<EntryCase> {};

// Each case goes through the same path: prepare the record, open, type, leave, compare. The
// preparation comes before open() because activation decides from the record which boxes are
// usable and what they show.
TEST_P(MultiScanEntry, StoresShowsOrRefuses) {
    const EntryCase& c = GetParam();
    TestSettings& s = shell::settingsOf(c.app);
    // The conducted record has a percent flag of its own, so the flag set next depends on the
    // application. The same value later tells storedOf() whether to read the percent column or the
    // MHz column.
    const bool percent = c.prepare & Percent;
    (c.app == App::Conducted ? s.CondStepInPercent : s.StepInPercent) = percent ? -1 : 0;
    // The depth box is usable only when the row has a modulation; index 0 means off and leaves it
    // disabled.
    if (c.prepare & Modulated) s.MsModIndex[0] = 1;
    if (c.prepare & CwRow) s.MsCWOn[0] = -1;
    // Method 1 makes the automotive level column hold numbers that go to MsTestLevel. Otherwise
    // that column holds limit names, and a typed level would never reach the record field compared
    // below.
    if (c.prepare & Stripline) store().AutoDisplay.MethodOption = 1;
    // Gives the boxes something to empty. Starting from unset rows, the expected -1 would be there
    // already and an emptied box that stored nothing would pass unnoticed.
    if (c.prepare & Filled) {
        s.MsStartFreq[0] = 80;
        s.MsTestLevel[0] = 5;
        s.MsDepth[0] = 40;
    }
    open(c.app);
    const QString box = QString::fromLatin1(c.box);
    if (box == u"ComboLevel")
        typeLevel(0, QString::fromLatin1(c.typed));
    else
        type(box, box == u"TextCWTime" ? -1 : 0, QString::fromLatin1(c.typed));
    // The entry is judged when the box loses the focus, so nothing below may be checked before
    // this line.
    leave();

    EXPECT_FLOAT_EQ(storedOf(rec(), box, percent), c.stored);
    const QString shown = box == u"ComboLevel"   ? d->combo("ComboLevel", 0)->text()
                          : box == u"TextCWTime" ? d->textBox("TextCWTime")->text()
                                                 : d->textBox(box, 0)->text();
    EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    if (*c.message) {
        // This has to stop the test when no box was shown, because the lines below read the last
        // recorded one. Requiring exactly one also catches a refusal that is told again when the
        // focus is put back.
        ASSERT_EQ(dialogs.count("MsgBox"), 1) << messages().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, QString::fromLatin1(c.message));
        EXPECT_EQ(dialogs.last().title, "MultiScan Setup");
        EXPECT_EQ(dialogs.last().icon, vbExclamation);
        EXPECT_TRUE(focused(box, box == u"TextCWTime" ? -1 : 0)) << "the focus goes back to the box";
    } else {
        EXPECT_EQ(dialogs.count("MsgBox"), 0) << messages().join('|').toStdString();
    }
}

// The case name becomes part of the test name. GoogleTest wants such names unique within the suite
// and made of letters, digits and underscores, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(dialogs, MultiScanEntry, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a new row, CW rows, the Enter key ------------------------------------------------------------

class MultiScanPerApp : public MultiScanTest, public ::testing::WithParamInterface<App> {};

INSTANTIATE_TEST_SUITE_P(dialogs, MultiScanPerApp, ::testing::ValuesIn(model::kApps),
                         [](const auto& info) { return appName(info.param).toStdString(); });

TEST_P(MultiScanPerApp, AValidStartCompletesANewRow) {
    const App a = GetParam();
    if (a == App::Automotive) {
        // With StandardMode at 0 the limit column is switched off and its list stays empty, so no
        // name could be taken for the new row.
        shell::settingsOf(a).StandardMode = 1;  // the limit names are listed
        // Completion takes the third item of the level list. Four files are written so that the
        // third, BCI_C, is not also the last. In the other two dialogs the same rule gives 10, the
        // third of 1, 3, 10 and 30.
        for (const char* n : {"BCI_A", "BCI_B", "BCI_C", "BCI_D"}) writeFile(path(QString("Limits/%1.lts").arg(n)), {});
    }
    open(a);
    type("TextStartFr", 2, "80");
    leave();
    const TestSettings& s = rec();
    EXPECT_EQ(s.MsModIndex[2], 0);
    EXPECT_EQ(d->combo("ComboMod", 2)->listIndex(), 0);
    // The new row gets modulation 0, off, so its depth box is disabled although a depth of 80 is
    // stored and shown. The value is there for when a modulation is chosen later.
    EXPECT_FALSE(d->textBox("TextDepth", 2)->enabled());
    EXPECT_FLOAT_EQ(s.MsDwell[2], 1000);
    EXPECT_EQ(d->textBox("TextDwTime", 2)->text(), " 1000");
    EXPECT_FLOAT_EQ(s.MsStepFreq[2], 1);
    EXPECT_FLOAT_EQ(s.MsStepPercent[2], 1);
    EXPECT_EQ(d->textBox("TextStepFr", 2)->text(), "1");
    EXPECT_FLOAT_EQ(s.MsDepth[2], 80);
    EXPECT_EQ(d->textBox("TextDepth", 2)->text(), " 80");
    EXPECT_EQ(d->textBox("TextCW", 2)->text(), " 900");
    EXPECT_FLOAT_EQ(s.MsCWFreq[2], -1) << "the CW text is shown only";
    if (a == App::Automotive) {
        EXPECT_EQ(store().AutoDisplay.MsLimitFile[2].trimmed(), "BCI_C") << "the third limit name";
        EXPECT_FLOAT_EQ(s.MsTestLevel[2], -1);
    } else {
        EXPECT_FLOAT_EQ(s.MsTestLevel[2], 10);
        EXPECT_EQ(d->combo("ComboLevel", 2)->text(), " 10");
    }
    if (a == App::Radiated)
        EXPECT_TRUE(focused("TextStopFr", 2)) << "the radiated dialog moves to the stop box";
    else
        EXPECT_TRUE(focused(closeName())) << "the focus stays where the operator moved it";
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_FLOAT_EQ(s.MsStartFreq[3], -1) << "other rows untouched";
}

// A start typed (or only passed through) in a row in use completes nothing the row holds: a stored
// modulation no item shows and a limit no longer in \Limits stay as they are.
TEST_F(MultiScanTest, AStartInARowInUseKeepsWhatTheListsCannotShow) {
    // Needed before the first rec(), which would otherwise answer the radiated record and prepare
    // the wrong application.
    use(App::Automotive);
    rec().StandardMode = 1;
    for (const char* n : {"BCI_A", "BCI_B", "BCI_C"}) writeFile(path(QString("Limits/%1.lts").arg(n)), {});
    sweepRow(rec(), 0, 80, 200);
    rec().MsModIndex[0] = 2;  // an index none of the six items carries
    // Must come after sweepRow(), which names BCI_A. Three limit files exist, so completing the
    // row would have a third name, BCI_C, to put here; that OLD_LIMIT survives shows that the row
    // was not completed.
    store().AutoDisplay.MsLimitFile[0].set(QStringLiteral("OLD_LIMIT"));
    open(App::Automotive);
    EXPECT_EQ(d->combo("ComboMod", 0)->listIndex(), -1);
    EXPECT_EQ(d->combo("ComboLevel", 0)->listIndex(), -1);
    type("TextStartFr", 0, "90");
    leave();
    EXPECT_FLOAT_EQ(rec().MsStartFreq[0], 90);
    EXPECT_EQ(rec().MsModIndex[0], 2);
    EXPECT_EQ(store().AutoDisplay.MsLimitFile[0].trimmed(), "OLD_LIMIT");
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MultiScanTest, StriplineRowTakesTheThirdLevelAndBciRowsWithFewLimitsTakeNone) {
    use(App::Automotive);
    // With the stripline method the level list holds numbers, and the first row gets 150 from it.
    // As this is row 0, the test also shows that the third item is taken whatever the row.
    store().AutoDisplay.MethodOption = 1;
    open(App::Automotive);
    type("TextStartFr", 0, "80");
    leave();
    EXPECT_FLOAT_EQ(rec().MsTestLevel[0], 150);
    // The first dialog has to be gone before the method is changed, so that the next open() builds
    // the level column for limit names.
    d->unload();
    settle();

    store().AutoDisplay.MethodOption = 0;
    rec().StandardMode = 1;
    // A single limit file leaves the list with one item, so the rule of taking the third finds
    // nothing. The row must then keep "-1" and an empty box, not fall back to BCI_A.
    writeFile(path("Limits/BCI_A.lts"), {});
    open(App::Automotive);
    type("TextStartFr", 1, "80");
    leave();
    EXPECT_EQ(store().AutoDisplay.MsLimitFile[1].trimmed(), "-1") << "no third name to take";
    EXPECT_EQ(d->combo("ComboLevel", 1)->text(), "");
}

TEST_P(MultiScanPerApp, CheckingCwSwapsTheRowsBoxes) {
    open(GetParam());
    d->check("CheckCW", 1)->setFocus();
    // Checking the box hides the four sweep boxes of the row, enables the CW box with 900 in it
    // and moves the focus there with the three digits selected, so that typing replaces them. At
    // this point 900 is only a suggestion on screen.
    d->check("CheckCW", 1)->operatorClick();
    EXPECT_NE(rec().MsCWOn[1], 0);
    for (const char* box : {"TextStartFr", "TextStopFr", "TextStepFr", "TextDwTime"})
        EXPECT_FALSE(d->textBox(box, 1)->visible()) << box;
    EXPECT_TRUE(d->textBox("TextCW", 1)->enabled());
    EXPECT_EQ(d->textBox("TextCW", 1)->text(), "900");
    EXPECT_TRUE(focused("TextCW", 1));
    EXPECT_EQ(d->textBox("TextCW", 1)->selLength(), 3);

    d->check("CheckCW", 1)->setFocus();  // leaving the CW box stores what it shows
    EXPECT_FLOAT_EQ(rec().MsCWFreq[1], 900);
    // Unchecking is not the exact reverse of checking: the flag goes back to 0 and the CW box is
    // emptied and disabled, but the frequency stored a moment ago stays in the record.
    d->check("CheckCW", 1)->operatorClick();
    EXPECT_EQ(rec().MsCWOn[1], 0);
    for (const char* box : {"TextStartFr", "TextStopFr", "TextStepFr", "TextDwTime"})
        EXPECT_TRUE(d->textBox(box, 1)->visible()) << box;
    EXPECT_FALSE(d->textBox("TextCW", 1)->enabled());
    EXPECT_EQ(d->textBox("TextCW", 1)->text(), "");
    EXPECT_FLOAT_EQ(rec().MsCWFreq[1], 900) << "unchecking keeps the CW frequency";
}

TEST_F(MultiScanTest, EnterMovesAlongTheRowAndDownToRowFive) {
    // The table list needs a file, and StandardMode must be on, for the table column to be in use.
    // A disabled table box could not take the focus, and the moves through ComboTable would fail.
    writeFile(path("Calibrations/T1.FAC"), {});
    rec().StandardMode = -1;
    rec().MsCWOn[2] = -1;  // rows 3 and 5 are CW rows
    rec().MsCWOn[4] = -1;
    open(App::Radiated);
    struct Move {
        const char* from;
        int row;
        const char* to;
        int toRow;
    };
    // Rows count from 0, and -1 stands for a control that exists once. From the level of a row
    // Enter goes to the next row's start, or to its CW box when that row is a CW row, since the
    // start box is hidden there: row 1 leads to TextCW 2. Row index 4 is the last that Enter
    // reaches; there and in the rows below it the focus stays. ComboMod skips the depth box
    // because the row has no modulation yet.
    const Move moves[] = {
        {"TextStartFr", 0, "TextStopFr", 0}, {"TextStopFr", 0, "TextStepFr", 0}, {"TextStepFr", 0, "TextDwTime", 0},
        {"TextDwTime", 0, "ComboMod", 0},    {"ComboMod", 0, "ComboTable", 0},   {"ComboTable", 0, "ComboLevel", 0},
        {"ComboLevel", 0, "TextStartFr", 1}, {"ComboLevel", 1, "TextCW", 2},     {"ComboLevel", 2, "TextCW", 2},
        {"TextCW", 2, "TextStartFr", 3},     {"ComboLevel", 3, "TextCW", 4},     {"TextCWTime", -1, "cmdClose", -1},
        {"TextCW", 4, "TextCW", 4},          {"ComboLevel", 5, "ComboLevel", 5}, {"ComboLevel", 7, "ComboLevel", 7},
    };
    for (const Move& m : moves) {
        (m.row < 0 ? d->find(m.from) : d->find(m.from, m.row))->setFocus();
        // Stops at once if the starting control could not take the focus. Otherwise a hidden or
        // disabled control would look like a wrong move of the Enter key.
        ASSERT_TRUE(focused(m.from, m.row)) << m.from << "(" << m.row << ")";
        pressEnter(m.from, m.row);
        EXPECT_TRUE(focused(m.to, m.toRow)) << m.from << "(" << m.row << ") -> " << m.to << "(" << m.toRow << ")";
    }
    // The two texts differ in length on purpose: "80.0" has four characters and "100.0" has five,
    // so a selection of 5 can only be the stop box's whole text.
    d->textBox("TextStartFr", 0)->setText("80.0");
    d->textBox("TextStopFr", 0)->setText("100.0");
    d->textBox("TextStartFr", 0)->setFocus();
    pressEnter("TextStartFr", 0);
    EXPECT_TRUE(focused("TextStopFr", 0));
    EXPECT_EQ(d->textBox("TextStopFr", 0)->selLength(), 5) << "the next box's text is selected";

    // the modulation list goes to the depth box when a modulation uses it
    d->combo("ComboMod", 0)->operatorSelect(1);
    EXPECT_TRUE(focused("TextDepth", 0)) << "choosing a modulation moves to its depth";
    d->combo("ComboMod", 0)->setFocus();
    pressEnter("ComboMod", 0);
    EXPECT_TRUE(focused("TextDepth", 0));
    pressEnter("TextDepth", 0);
    EXPECT_TRUE(focused("ComboTable", 0));
}

TEST_P(MultiScanPerApp, EnterInRowFiveLevelStays) {
    store().AutoDisplay.MethodOption = 1;  // stripline: the automotive level column is in use
    open(GetParam());
    // Index 4 is the fifth row, where Enter stops. The second half, from index 3 to the start box
    // of index 4, shows that the key does work one row above it, so the first result is not just a
    // key that was ignored.
    d->combo("ComboLevel", 4)->setFocus();
    pressEnter("ComboLevel", 4);
    EXPECT_TRUE(focused("ComboLevel", 4));
    d->combo("ComboLevel", 3)->setFocus();
    pressEnter("ComboLevel", 3);
    EXPECT_TRUE(focused("TextStartFr", 4));
}

// ---- activation -------------------------------------------------------------------------------------

TEST_P(MultiScanPerApp, ActivationFillsTheRowsOnceWidenedAndFocusesRowOne) {
    const App a = GetParam();
    TestSettings& s = shell::settingsOf(a);
    // A C.W. time of 0 in the record is replaced by 30 during activation, in the record as well as
    // in the box.
    s.CWTime = 0;
    sweepRow(s, 0, 80, 1000);
    s.MsDepth[0] = 0;  // "OFF": the depth shows as stored
    s.MsCWOn[1] = -1;
    s.MsCWFreq[1] = 150;
    (a == App::Conducted ? s.CondStepInPercent : s.StepInPercent) = 0;
    // Overrides the step of 1 set by sweepRow(). A quarter shows the number of decimals: the
    // conducted dialog writes "0.250" and the other two "0.25".
    s.MsStepFreq[0] = 0.25f;
    open(a);
    EXPECT_EQ(s.CWTime, 30);
    EXPECT_EQ(d->textBox("TextCWTime")->text(), " 30");
    EXPECT_EQ(d->textBox("TextStartFr", 0)->text(), "80.0");
    EXPECT_EQ(d->textBox("TextStopFr", 0)->text(), "1000.0");
    EXPECT_EQ(d->textBox("TextDwTime", 0)->text(), " 1000");
    EXPECT_EQ(d->textBox("TextStepFr", 0)->text(), a == App::Conducted ? "0.250" : "0.25");
    EXPECT_EQ(d->textBox("TextDepth", 0)->text(), a == App::Radiated ? " 0" : "0");
    EXPECT_EQ(d->textBox("TextStartFr", 2)->text(), "");
    EXPECT_EQ(d->check("CheckCW", 1)->value(), 1);
    EXPECT_EQ(d->textBox("TextCW", 1)->text(), " 150");
    EXPECT_FALSE(d->textBox("TextStartFr", 1)->visible());
    EXPECT_TRUE(focused("TextStartFr", 0));
    // The step unit is read from the row's own label in the radiated dialog and from the column
    // heading PanUnit 2 in the others.
    const QString unitLabel = a == App::Radiated ? "PanStepUnit" : "PanUnit";
    EXPECT_EQ(d->label(unitLabel, a == App::Radiated ? 0 : 2)->caption(), "MHz");
    EXPECT_EQ(bool(d->windowFlags() & Qt::WindowStaysOnTopHint), a == App::Radiated);
    EXPECT_EQ(d->caption(), multiScanProfile(a).caption);

    // another activation refills, but widens no more
    const int width = d->width();
    switchToHost();
    bringUp(d);
    EXPECT_EQ(d->width(), width);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MultiScanTest, RowOneCwTakesTheFocusAndTheWidthGrowsByTheCorrection) {
    rec().MsCWOn[0] = -1;
    rec().MsCWFreq[0] = 100;
    rec().StepInPercent = -1;
    rec().MsStepPercent[0] = 2;
    // This instance is never shown, so its width is the one before activation corrects it. It is
    // deleted before open(), so the dialog measured next is the only one left.
    auto* fresh = new MultiScanDialog(multiScanProfile(App::Radiated));
    const int before = fresh->width();
    delete fresh;
    open(App::Radiated);
    EXPECT_EQ(d->width(), before + twipsToPixels(140));
    EXPECT_TRUE(focused("TextCW", 0));
    EXPECT_EQ(d->label("PanStepUnit", 0)->caption(), "%");
    EXPECT_EQ(d->textBox("TextStepFr", 0)->text(), "2.0");
}

TEST_F(MultiScanTest, TableColumnOffKeepsWhatItListed) {
    writeFile(path("Calibrations/T10.FAC"), {});
    rec().StandardMode = -1;
    open(App::Radiated);
    EXPECT_EQ(d->combo("ComboTable", 0)->items(), QStringList{"T10"});
    d->unload();
    settle();
    rec().StandardMode = 0;
    open(App::Radiated);
    EXPECT_FALSE(d->combo("ComboTable", 0)->enabled());
    EXPECT_FALSE(d->label("PanTabName")->enabled());
    // With the column off a new dialog starts with an empty table list. The item added by hand is
    // a marker: if the next activation cleared or refilled the list, "kept" would disappear or T10
    // would come back.
    d->combo("ComboTable", 0)->addItem("kept");
    switchToHost();
    bringUp(d);
    EXPECT_EQ(d->combo("ComboTable", 0)->items(), QStringList{"kept"});
}

TEST_F(MultiScanTest, BciColumnsAreOffWithoutLevelTables) {
    use(App::Automotive);
    // The file shows that the empty list comes from StandardMode being 0 and not from a lack of
    // limits to offer.
    writeFile(path("Limits/BCI_A.lts"), {});
    rec().StandardMode = 0;
    open(App::Automotive);
    EXPECT_EQ(d->label("PanUnit", 5)->caption(), "Limit name");
    EXPECT_FALSE(d->combo("ComboLevel", 0)->enabled());
    EXPECT_FALSE(d->label("PanLevel")->enabled());
    EXPECT_FALSE(d->combo("ComboTable", 0)->enabled());
    EXPECT_EQ(d->combo("ComboLevel", 0)->listCount(), 0);
}

// ---- lists -----------------------------------------------------------------------------------------

TEST_F(MultiScanTest, AutomotiveModulationItemsStandForTheirIndices) {
    use(App::Automotive);
    rec().MsModIndex[0] = 5;
    rec().MsModIndex[1] = 2;  // no item carries it
    rec().MsDepth[1] = 60;
    open(App::Automotive);
    EXPECT_EQ(d->combo("ComboMod", 0)->items(),
              (QStringList{"Off", "Int (1 KHz)", "Int (400Hz)", "PULSE", "External", "1HZ PULSE"}));
    EXPECT_EQ(d->combo("ComboMod", 0)->text(), "PULSE");
    EXPECT_EQ(d->combo("ComboMod", 1)->listIndex(), -1);
    EXPECT_EQ(rec().MsModIndex[1], 2) << "shown as no choice, kept in the record";
    EXPECT_TRUE(d->textBox("TextDepth", 1)->enabled()) << "the depth of the stored modulation stays editable";
    struct Pick {
        int item;
        qint16 index;
    };
    // The item's place in the list is not the index stored. Items 0, 2, 4 and 5 store 0, 4, 12 and
    // 6, and a stored 5 is shown as item 3, "PULSE". Index 2 belongs to no item, which is why the
    // second row shows no choice.
    for (const Pick p : {Pick{2, 4}, Pick{4, 12}, Pick{5, 6}, Pick{0, 0}}) {
        d->combo("ComboMod", 2)->operatorSelect(p.item);
        EXPECT_EQ(rec().MsModIndex[2], p.index) << d->combo("ComboMod", 2)->text().toStdString();
        EXPECT_EQ(d->textBox("TextDepth", 2)->enabled(), p.index >= 1);
    }
    d->combo("ComboMod", 3)->operatorSelect(1);
    EXPECT_TRUE(focused("TextDepth", 3)) << "a modulation puts the operator in its depth";
}

TEST_F(MultiScanTest, ActivationSelectsWithoutRunningTheChoices) {
    writeRadTable("T1", 0.5f, 0, "RAD");
    writeRadTable("T2", 2, -1, "RAD");
    rec().StandardMode = -1;
    // The leading blanks must not keep the name from matching the list item T2. Activation also
    // writes the name back without them, which the comparison by value() further down checks.
    rec().MsTableName[0].set("  T2");
    // Differs from the steps of both tables, 0.5 and 2. Had selecting the item at activation run
    // the same code as an operator's choice, one of those could have taken the place of 7.
    rec().MsStepFreq[0] = 7;
    rec().MsTestLevel[0] = 30;
    open(App::Radiated);
    EXPECT_EQ(d->combo("ComboTable", 0)->items(), (QStringList{"T1", "T2"}));
    EXPECT_EQ(d->combo("ComboTable", 0)->text(), "T2");
    EXPECT_EQ(rec().MsTableName[0].value(), textOf("T2").value()) << "the stored name is trimmed";
    EXPECT_EQ(d->textBox("TextStepFr", 0)->text(), "7.0") << "no table read at activation";
    EXPECT_EQ(d->combo("ComboLevel", 0)->text(), " 30");
    EXPECT_EQ(d->combo("ComboLevel", 0)->items(), (QStringList{"1", "3", "10", "30"}));
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(MultiScanTest, BciLevelColumnNamesLimits) {
    use(App::Automotive);
    for (const char* n : {"BCI_A", "BCI_B", "Car"}) writeFile(path(QString("Limits/%1.lts").arg(n)), {});
    rec().StandardMode = 1;
    // A number that no limit choice could produce. With limit names in the level column, changes
    // go to the store's MsLimitFile, and this field must still hold 77 at the end.
    rec().MsTestLevel[0] = 77;
    store().AutoDisplay.MsLimitFile[0].set("BCI_B");
    store().AutoDisplay.MsLimitFile[1].set("bci_b");  // names compare with case
    open(App::Automotive);
    EXPECT_EQ(d->label("PanUnit", 5)->caption(), "Limit name");
    EXPECT_EQ(d->combo("ComboLevel", 0)->items(), (QStringList{"BCI_A", "BCI_B", "Car"}));
    EXPECT_EQ(d->combo("ComboLevel", 0)->text(), "BCI_B");
    EXPECT_EQ(d->combo("ComboLevel", 1)->listIndex(), -1);

    // Emptying the level box puts the text "-1" in the limit's place, which is the mark for no
    // limit.
    typeLevel(0, "");
    leave();
    EXPECT_EQ(store().AutoDisplay.MsLimitFile[0].trimmed(), "-1");
    EXPECT_FLOAT_EQ(rec().MsTestLevel[0], 77) << "the test level is not touched";

    d->combo("ComboLevel", 2)->operatorSelect(2);
    EXPECT_EQ(store().AutoDisplay.MsLimitFile[2].value(), textOf("Car").value());

    // Limit names are files in the Limits folder. A typed name that climbs out of it is refused as
    // the box is left: one message, the row's old "-1" kept and the focus put back in the box.
    typeLevel(3, "../Var/x");
    leave();
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("Limit name not valid")) << dialogs.last().text.toStdString();
    EXPECT_EQ(store().AutoDisplay.MsLimitFile[3].trimmed(), "-1") << "a name leaving \\Limits is refused";
    EXPECT_TRUE(focused("ComboLevel", 3));
}

// ---- table choices ------------------------------------------------------------------------------------

// Step 5 typed in row 1, then a table chosen in its list: the row runs the table's step when the table steps
// in the unit the rows step in (and the step box keeps it); else the operator is told and the row keeps 5.
// Every step-unit caption shows the rows' unit; the dialog opened again shows the row as it was left.
struct TableStepCase {
    const char* name;
    App app;
    bool rowsInPercent;
    float tableStep;
    qint16 tablePercentFlag;  // radiated StepInPercent / conducted StepType
    const char* kind;
    float rowStep;      // the row's step afterwards, in the rows' unit
    const char* shown;  // the step box
    const char* told;   // the box's first line; "" none
};

// The outcome depends on two questions: does the table step in the rows' unit, and can the step
// box hold the number. A table whose kind is not the dialog's own counts as stepping in percent
// whatever its flag says. A step of 0.0125 MHz needs four decimals and the radiated box shows two,
// so it is not taken; 0.1 % lies below the 0.15 that a typed step is raised to, so it is refused
// as well.
const TableStepCase kTableStepCases[] = {
    {"RadiatedMHzRowsMHzTable", App::Radiated, false, 0.5f, 0, "RAD", 0.5f, "0.5", ""},
    {"RadiatedPercentRowsPercentTable", App::Radiated, true, 1.25f, -1, "RAD", 1.25f, "1.25", ""},
    // a table of another kind steps in percent
    {"RadiatedPercentRowsForeignKind", App::Radiated, true, 2, 0, "CND", 2, "2.0", ""},
    {"RadiatedMHzRowsPercentTable", App::Radiated, false, 2, -1, "RAD", 5, "5.0",
     "The step of table \"Tab_A\" is 2 %: the multi-scan rows step in MHz."},
    {"RadiatedMHzRowsFinerTableThanTheBoxShows", App::Radiated, false, 0.0125f, 0, "RAD", 5, "5.0",
     "The step of table \"Tab_A\" is 0.0125 MHz: a row's step box does not hold it."},
    {"ConductedMHzRowsMHzTable", App::Conducted, false, 0.05f, 0, "CND", 0.05f, "0.050", ""},
    {"ConductedPercentRowsPercentTable", App::Conducted, true, 2, 1, "CND", 2, "2.0", ""},
    {"ConductedPercentRowsMHzTable", App::Conducted, true, 0.5f, 0, "CND", 5, "5.0",
     "The step of table \"Tab_A\" is 0.5 MHz: the multi-scan rows step in %."},
    {"ConductedMHzRowsForeignKind", App::Conducted, false, 2, 0, "RAD", 5, "5.000",
     "The step of table \"Tab_A\" is 2 %: the multi-scan rows step in MHz."},
    {"ConductedPercentRowsTableFinerThanTheRowsTake", App::Conducted, true, 0.1f, 1, "CND", 5, "5.0",
     "The step of table \"Tab_A\" is 0.1 %: a row's step box does not hold it."},
};

class MultiScanTableStep : public MultiScanTest, public ::testing::WithParamInterface<TableStepCase> {
protected:
    // The row's step, its box and every caption of the step unit the dialog shows.
    void expectRowShown(const TableStepCase& c, const char* when) {
        // Compares the column of the unit in use, so a step written to the other column fails
        // here. It is called after the choice, after the step box is left and after reopening,
        // with the same expectations each time.
        const float stored = c.rowsInPercent ? rec().MsStepPercent[0] : rec().MsStepFreq[0];
        EXPECT_FLOAT_EQ(stored, c.rowStep) << when;
        EXPECT_EQ(d->textBox("TextStepFr", 0)->text(), QString::fromLatin1(c.shown)) << when;
        const QString unit = c.rowsInPercent ? "%" : "MHz";
        for (int r = 0; r < MultiScanRows; ++r)
            EXPECT_EQ(d->label("PanStepUnit", r)->caption(), unit) << when << ", row " << r + 1;
        // The conducted dialog shows the unit a second time in its column heading, and that must
        // agree with the labels in the rows.
        if (c.app == App::Conducted) {
            EXPECT_EQ(d->label("PanUnit", 2)->caption(), unit) << when;
        }
    }
};

INSTANTIATE_TEST_SUITE_P(dialogs, MultiScanTableStep, ::testing::ValuesIn(kTableStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MultiScanTableStep, ARowRunsItsTablesStepAsShown) {
    const TableStepCase& c = GetParam();
    use(c.app);
    if (c.app == App::Radiated)
        writeRadTable("Tab_A", c.tableStep, c.tablePercentFlag, c.kind);
    else
        writeCondTable("Tab_A", c.tableStep, c.tablePercentFlag, c.kind);
    // The radiated cases write a .FAC file and still find it in their list with FCT set here; the
    // conducted cases write a .FCT file.
    store().TableExt = "FCT";
    rec().StandardMode = -1;
    (c.app == App::Conducted ? rec().CondStepInPercent : rec().StepInPercent) = c.rowsInPercent ? 1 : 0;
    sweepRow(rec(), 0, 80, 200);
    open(c.app);
    const QString unit = c.rowsInPercent ? "%" : "MHz";
    EXPECT_EQ(d->label("PanStepUnit", 0)->caption(), unit) << "at activation";

    leave();  // the start box the dialog focused (the radiated dialog then focuses the stop box)
    // Puts a known step in the row that none of the tables has. A refused table must leave exactly
    // this 5, and a table that is taken must visibly replace it.
    type("TextStepFr", 0, "5");
    leave();
    ASSERT_FLOAT_EQ(c.rowsInPercent ? rec().MsStepPercent[0] : rec().MsStepFreq[0], 5);
    d->combo("ComboTable", 0)->operatorSelect(0);
    // The name is stored in each case, also when the step is not taken over; the message is about
    // the step alone.
    EXPECT_EQ(rec().MsTableName[0].value(), textOf("Tab_A").value()) << "the row names its table";
    if (*c.told) {
        ASSERT_EQ(dialogs.count("MsgBox"), 1) << messages().join('|').toStdString();
        EXPECT_EQ(dialogs.last().text, QString::fromLatin1(c.told) + "\r\nThe step of row 1 is not changed.");
        EXPECT_EQ(dialogs.last().title, MultiScanTitle);
    } else {
        EXPECT_EQ(dialogs.count(), 0) << messages().join('|').toStdString();
    }
    expectRowShown(c, "after the choice");
    // Entering and leaving the box makes the dialog read its own text again. The stored step must
    // come through that unchanged, which is why a table step the box cannot hold is not accepted
    // in the first place.
    d->textBox("TextStepFr", 0)->setFocus();
    leave();
    expectRowShown(c, "after the step box was left");

    // Answering No means the settings file is not written. The dialog opened next therefore shows
    // what is left in the record in memory.
    dialogs.whenText("The settings file will be changed").answer(vbNo);
    pressClose();
    ASSERT_FALSE(dialogOpen()) << messages().join('|').toStdString();
    open(c.app);
    expectRowShown(c, "opened again");
}

TEST_P(MultiScanPerApp, AMissingOrShortTableLeavesStepAndUnit) {
    const App a = GetParam();
    const QString ext = a == App::Radiated ? "FAC" : a == App::Conducted ? "FCT" : "A4T";
    store().TableExt = ext;
    // Two kinds of unusable file: one that is deleted after it has been listed, and one of 100
    // zero bytes that cannot be loaded as a table. Both must exist when the dialog opens, or they
    // would not be in the list to be chosen.
    writeFile(path("Calibrations/Gone." + ext), QByteArray(10, 'x'));
    writeFile(path("Calibrations/Short." + ext), QByteArray(100, '\0'));
    shell::settingsOf(a).StandardMode = 1;
    shell::settingsOf(a).MsStepFreq[0] = 3;
    open(a);
    ASSERT_EQ(d->combo("ComboTable", 0)->items(), (QStringList{"Gone", "Short"}));
    QFile::remove(path("Calibrations/Gone." + ext));
    const QString stepBefore = d->textBox("TextStepFr", 0)->text();
    // If the box were empty, the later comparison would also hold for a step that was never shown.
    ASSERT_FALSE(stepBefore.isEmpty());
    // Not every dialog needs to have a unit label per row, so a null answer is allowed here and
    // again in the loop.
    const QString unitBefore = d->label("PanStepUnit", 0) ? d->label("PanStepUnit", 0)->caption() : QString();
    for (int item : {0, 1}) {
        dialogs.clearRecords();
        d->combo("ComboTable", 0)->operatorSelect(item);
        // The chosen name goes into the record although its file cannot be read; only the step and
        // the unit keep their old values.
        EXPECT_EQ(rec().MsTableName[0].trimmed(), d->combo("ComboTable", 0)->list(item)) << "the name is stored";
        EXPECT_EQ(d->textBox("TextStepFr", 0)->text(), stepBefore);
        if (d->label("PanStepUnit", 0)) {
            EXPECT_EQ(d->label("PanStepUnit", 0)->caption(), unitBefore);
        }
        if (a == App::Automotive) {
            EXPECT_EQ(dialogs.count(), 0) << "the automotive dialog reads no table";
            continue;
        }
        ASSERT_EQ(dialogs.count("MsgBox"), 1);
        EXPECT_EQ(dialogs.last().text, "TABLE cannot be loaded");
        EXPECT_EQ(dialogs.last().icon, vbCritical);
        EXPECT_TRUE(dialogs.last().title.startsWith("FILE ")) << dialogs.last().title.toStdString();
    }
}

// Two tables of one 50-letter stem: a row's table named by the longer one would be the shorter one once
// stored. Choosing it is refused with the reason, and the row keeps the table it named.
TEST_P(MultiScanPerApp, ARowsTableNamedLongerThanTheSettingsKeepIsRefused) {
    const App a = GetParam();
    const QString ext = a == App::Radiated ? "FAC" : a == App::Conducted ? "FCT" : "A4T";
    store().TableExt = ext;
    // The stem fills the 50 characters of the record field exactly. With " 3 V-m", six more, the
    // longer name has the 56 characters named in the message, and cut to 50 it would be the name
    // of the other table.
    const QString stem(50, QLatin1Char('T'));
    for (const QString& name : {stem, stem + " 3 V-m"}) writeFile(path("Calibrations/" + name + "." + ext), {});
    shell::settingsOf(a).StandardMode = 1;
    shell::settingsOf(a).MsTableName[0].set("None");
    open(a);
    // Looks the item up by name, so the test does not depend on the order in which the list shows
    // the two. The check after it keeps a missing item, -1, from being selected.
    const int longer = int(d->combo("ComboTable", 0)->items().indexOf(stem + " 3 V-m"));
    ASSERT_GE(longer, 0) << d->combo("ComboTable", 0)->items().join(" | ").toStdString();
    dialogs.clearRecords();
    d->combo("ComboTable", 0)->operatorSelect(longer);
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.contains("it is 56 characters long in the settings file, which holds 50"))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(rec().MsTableName[0].trimmed(), "None");
}

// A row's table whose name two files of the folder answer ("Twin.FAC" beside "Twin.fac", copied from another
// system): the list shows the name of each, and choosing it is refused with one box naming both files; the row
// keeps the table it named, and no step is read from either.
TEST_P(MultiScanPerApp, ARowsTableNamedByTwoFilesIsRefused) {
    const App a = GetParam();
    const QString ext = a == App::Radiated ? "FAC" : a == App::Conducted ? "FCT" : "A4T";
    store().TableExt = ext;
    // The two names differ only in the case of the extension, so the test needs a file system that
    // keeps them apart. On one that does not, the second write would hit the first file and the
    // list would hold a single Twin.
    for (const QString& e : {ext, ext.toLower()}) writeFile(path("Calibrations/Twin." + e), {});
    shell::settingsOf(a).StandardMode = 1;
    shell::settingsOf(a).MsTableName[0].set("None");
    open(a);
    ASSERT_EQ(d->combo("ComboTable", 0)->items(), (QStringList{"Twin", "Twin"}));
    dialogs.clearRecords();
    d->combo("ComboTable", 0)->operatorSelect(0);
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.contains("\"Twin\" names 2 files")) << dialogs.last().text.toStdString();
    for (const QString& e : {ext, ext.toLower()})
        EXPECT_TRUE(dialogs.last().text.contains("\"Twin." + e + "\"")) << dialogs.last().text.toStdString();
    EXPECT_EQ(rec().MsTableName[0].trimmed(), "None");
}

// ---- the whole-table check --------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    App app;
    // Runs before the dialog opens and may change the store as well as the record it is given.
    std::function<void(TestSettings&)> prepare;
    std::function<void(MultiScanTest&)> act;  // after opening (may be empty)
    // Queued before Close is pressed and used for the first question only. The later question
    // about the settings file has its own answer in the test.
    int answer;                               // to the table question; 0 none
    bool open;                                // the dialog stays open
    // The number of rows in use after closing up. A failed or abandoned check leaves 0, which
    // switches multi-scan off, even when earlier rows were complete.
    int count;                                // MsRowCount afterwards
    const char* message;                      // "" none
    int buttons;
    const char* focus;  // control with the focus after a failure
    int focusRow;
    // Called after the click on Close but before the events are settled, because it may look at
    // the controls of a dialog that is about to be deleted.
    std::function<void(const TestSettings&, MultiScanDialog&)> verify;
    int told = 1;  // times the message is shown (the unload of a closing dialog checks again)
};

// Leaves the second row empty between two filled ones. The third has values of its own, 1000 to
// 2000, modulation 1 and depth 50, so it can be recognised once it has moved up.
void rowsOneAndThree(TestSettings& s) {
    sweepRow(s, 0, 80, 1000);
    sweepRow(s, 2, 1000, 2000);
    s.MsModIndex[2] = 1;
    s.MsDepth[2] = 50;
}

// Expects the third row's values in the second and unset values where they came from. The controls
// are checked besides the record, because the depth box must become enabled along with the
// modulation that moved into its row.
void rowThreeMovedUp(const TestSettings& s, MultiScanDialog& d) {
    EXPECT_FLOAT_EQ(s.MsStartFreq[1], 1000);
    EXPECT_FLOAT_EQ(s.MsStopFreq[1], 2000);
    EXPECT_EQ(s.MsModIndex[1], 1);
    EXPECT_FLOAT_EQ(s.MsDepth[1], 50);
    EXPECT_FLOAT_EQ(s.MsStartFreq[2], -1);
    EXPECT_FLOAT_EQ(s.MsStopFreq[2], -1);
    EXPECT_EQ(s.MsModIndex[2], -1);
    EXPECT_EQ(d.textBox("TextStartFr", 1)->text(), "1000.0");
    EXPECT_EQ(d.combo("ComboMod", 1)->listIndex(), 1);
    EXPECT_TRUE(d.textBox("TextDepth", 1)->enabled());
    EXPECT_EQ(d.textBox("TextStartFr", 2)->text(), "");
    EXPECT_EQ(d.combo("ComboMod", 2)->listIndex(), -1);
}

const CheckCase kCheckCases[] = {
    {"RadiatedAllEmptyPasses", App::Radiated, [](TestSettings&) {}, {}, 0, false, 0, "", 0, "", 0, {}},
    {"ConductedAllEmptyPasses", App::Conducted, [](TestSettings&) {}, {}, 0, false, 0, "", 0, "", 0, {}},
    {"RadiatedClosesUpRowThree", App::Radiated, rowsOneAndThree, {}, 0, false, 2, "", 0, "", 0, rowThreeMovedUp},
    {"ConductedClosesUpRowThree", App::Conducted, rowsOneAndThree, {}, 0, false, 2, "", 0, "", 0, rowThreeMovedUp},
    {"AutomotiveClosesUpRowThreeWithItsLimit",
     App::Automotive,
     [](TestSettings& s) {
         rowsOneAndThree(s);
         // Replaces the BCI_A that sweepRow() gave the third row. A "Car" found in the second row
         // can then only have come from there, which shows that the limit in the store moves
         // together with the record's fields.
         store().AutoDisplay.MsLimitFile[2].set("Car");
     },
     {},
     0,
     false,
     2,
     "",
     0,
     "",
     0,
     [](const TestSettings& s, MultiScanDialog& d) {
         rowThreeMovedUp(s, d);
         EXPECT_EQ(store().AutoDisplay.MsLimitFile[1].trimmed(), "Car");
         EXPECT_EQ(store().AutoDisplay.MsLimitFile[2].trimmed(), "-1");
     }},
    {"RadiatedRowOfZerosIsEmpty",
     App::Radiated,
     [](TestSettings& s) {
         rowsOneAndThree(s);
         // Start and stop of 0 count as unset just as -1 does, so this row is closed up like one
         // that was never filled.
         s.MsStartFreq[1] = s.MsStopFreq[1] = 0;
     },
     {},
     0,
     false,
     2,
     "",
     0,
     "",
     0,
     rowThreeMovedUp},
    {"ConductedCwRowWithoutFrequencyIsEmpty",
     App::Conducted,
     [](TestSettings& s) {
         // A CW row is judged by its frequency: checked but without one it is empty, even with a
         // modulation set. The sweep below moves up into its place, the CW mark is cleared in both
         // rows, and one row is counted.
         s.MsCWOn[0] = -1;
         s.MsModIndex[0] = 0;
         sweepRow(s, 1, 10, 80);
     },
     {},
     0,
     false,
     1,
     "",
     0,
     "",
     0,
     [](const TestSettings& s, MultiScanDialog& d) {
         EXPECT_EQ(s.MsCWOn[0], 0);
         EXPECT_FLOAT_EQ(s.MsStartFreq[0], 10);
         EXPECT_EQ(d.check("CheckCW", 0)->value(), 0);
         EXPECT_EQ(d.check("CheckCW", 1)->value(), 0);
     }},
    {"LastCwRowWithoutFrequencyIsNotCounted",
     App::Radiated,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         // Index 7 is the last row, so nothing can move up from below to replace it. It must still
         // be left out of the count, which stays at 1.
         s.MsCWOn[7] = -1;
     },
     {},
     0,
     false,
     1,
     "",
     0,
     "",
     0,
     {}},
    {"RadiatedStartAboveStop",
     App::Radiated,
     [](TestSettings& s) {
         for (int r = 0; r < 3; ++r) sweepRow(s, r, 80, 100);
         sweepRow(s, 3, 100, 80);
     },
     {},
     0,
     true,
     0,
     "Start HIGHER then Stop in LINE 4",
     vbOKOnly,
     "TextStartFr",
     3,
     [](const TestSettings&, MultiScanDialog& d) {
         EXPECT_EQ(d.textBox("TextStartFr", 3)->selLength(), d.textBox("TextStartFr", 3)->text().size());
     }},
    {"AutomotiveStartEqualStop",
     App::Automotive,
     [](TestSettings& s) {
         for (int r = 0; r < 3; ++r) sweepRow(s, r, 80, 100);
         // Equal frequencies are refused too, with a message of their own instead of the one for a
         // start above the stop.
         sweepRow(s, 3, 80, 80);
     },
     {},
     0,
     true,
     0,
     "Start EQUAL to Stop in LINE 4",
     vbOKOnly,
     "TextStartFr",
     3,
     {}},
    {"ConductedOnlyAStop",
     App::Conducted,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         // One frequency is enough for the row not to count as empty, so it is neither dropped nor
         // closed up, and the missing start is reported.
         s.MsStopFreq[1] = 200;
     },
     {},
     0,
     true,
     0,
     "START Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "TextStartFr",
     1,
     {}},
    {"RadiatedOnlyAStart",
     App::Radiated,
     [](TestSettings& s) { s.MsStartFreq[0] = 80; },
     {},
     0,
     true,
     0,
     "STOP Must be SPECIFIED in LINE 1",
     vbOKOnly,
     "TextStopFr",
     0,
     {}},
    {"RadiatedModulationWithoutDepthTakes80",
     App::Radiated,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.MsModIndex[1] = 1;
         // A missing depth is not reported. The check fills in 80 and passes, unlike a missing
         // modulation, step or dwell time.
         s.MsDepth[1] = -1;
     },
     {},
     0,
     false,
     2,
     "",
     0,
     "",
     0,
     [](const TestSettings& s, MultiScanDialog&) { EXPECT_FLOAT_EQ(s.MsDepth[1], 80); }},
    {"RadiatedMissingModulation",
     App::Radiated,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         // The gap is in the second row because the dialog opens with the focus in the first row's
         // start box. Leaving that box for Close completes missing values of its row, so a gap
         // there could be filled before the check sees it.
         s.MsModIndex[1] = -1;
     },
     {},
     0,
     true,
     0,
     "MODULATION TYPE Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "ComboMod",
     1,
     {}},
    {"RadiatedMissingTableCancelAbandonsTheRows",
     App::Radiated,
     [](TestSettings& s) {
         // Switches the table column on, which makes a table compulsory, and sweepRow() names
         // none. Cancel gives up the rows and lets the dialog close, but closing checks them once
         // more, hence the message appears twice and the count is 0.
         s.StandardMode = -1;
         sweepRow(s, 0, 80, 100);
     },
     {},
     vbCancel,
     false,
     0,
     "TABLE Must be SPECIFIED in LINE 1",
     vbOKCancel,
     "",
     0,
     {},
     2},
    {"RadiatedMissingTableOkStaysOpen",
     App::Radiated,
     [](TestSettings& s) {
         s.StandardMode = -1;
         sweepRow(s, 0, 80, 100);
     },
     {},
     vbOK,
     true,
     0,
     "TABLE Must be SPECIFIED in LINE 1",
     vbOKCancel,
     "ComboTable",
     0,
     {}},
    {"ConductedMissingTableHasOkOnly",
     App::Conducted,
     [](TestSettings& s) {
         // Same situation as the radiated cases, but here the box has only an OK button, so there
         // is no way to abandon the rows and no answer needs to be queued.
         s.StandardMode = 1;
         sweepRow(s, 0, 80, 100);
     },
     {},
     0,
     true,
     0,
     "TABLE Must be SPECIFIED in LINE 1",
     vbOKOnly,
     "ComboTable",
     0,
     {}},
    {"AutomotiveMissingTableHasOkOnly",
     App::Automotive,
     [](TestSettings& s) {
         s.StandardMode = 1;
         store().AutoDisplay.MethodOption = 1;
         sweepRow(s, 0, 80, 100);
     },
     {},
     0,
     true,
     0,
     "TABLE Must be SPECIFIED in LINE 1",
     vbOKOnly,
     "ComboTable",
     0,
     {}},
    {"AutomotiveCwRowWithoutDwellTime",
     App::Automotive,
     [](TestSettings& s) {
         s.MsCWOn[0] = -1;
         s.MsCWFreq[0] = 100;
         s.MsModIndex[0] = 0;
         store().AutoDisplay.MsLimitFile[0].set("BCI_A");
     },
     [](MultiScanTest& t) {
         // The time has to be emptied after opening, because activation would replace a 0 in the
         // record by 30. An emptied box is accepted without a message when it is left; the check
         // on Close is what reports it.
         t.type("TextCWTime", -1, "");
         t.leave();
     },
     0,
     true,
     0,
     "C.W. Dwell Time Must be SPECIFIED",
     vbOKOnly,
     "TextCWTime",
     -1,
     {}},
    {"RadiatedMissingMHzStepNamesTheScan",
     App::Radiated,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.StepInPercent = 0;
         // The percent step of this row is still 1 from sweepRow(). The check must therefore look
         // at the column of the unit in use, and not be content with a step in either.
         s.MsStepFreq[1] = -1;
     },
     {},
     0,
     true,
     0,
     "STEP Must be SPECIFIED in SCAN # 2",
     vbOKOnly,
     "TextStepFr",
     1,
     {}},
    {"RadiatedMissingPercentStepNamesTheLine",
     App::Radiated,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.StepInPercent = -1;
         s.MsStepPercent[1] = -1;
     },
     {},
     0,
     true,
     0,
     "STEP Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "TextStepFr",
     1,
     {}},
    {"ConductedMissingMHzStepNamesTheLine",
     App::Conducted,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.CondStepInPercent = 0;
         s.StepInPercent = -1;  // not the conducted flag
         s.MsStepFreq[1] = -1;
     },
     {},
     0,
     true,
     0,
     "STEP Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "TextStepFr",
     1,
     {}},
    {"AutomotiveMissingPercentStep",
     App::Automotive,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.StepInPercent = -1;
         s.MsStepPercent[1] = -1;
     },
     {},
     0,
     true,
     0,
     "STEP Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "TextStepFr",
     1,
     {}},
    {"RadiatedMissingDwell",
     App::Radiated,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.MsDwell[1] = -1;
     },
     {},
     0,
     true,
     0,
     "DWELL TIME Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "TextDwTime",
     1,
     {}},
    {"ConductedMissingLevel",
     App::Conducted,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.MsTestLevel[1] = -1;
     },
     {},
     0,
     true,
     0,
     "LEVEL Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "ComboLevel",
     1,
     {}},
    {"BciRowWithoutLimit",
     App::Automotive,
     [](TestSettings& s) {
         sweepRow(s, 0, 80, 100);
         s.StandardMode = 1;  // the limit column is in use
         store().TableExt = "A4T";
         // With StandardMode on a table is compulsory as well, and a missing one would be reported
         // in place of the limit. The row therefore names a table that exists.
         writeFile(files::programPath("\\Calibrations\\T.A4T"), {});
         s.MsTableName[0].set("T");
         // Takes back the BCI_A set by sweepRow(). This case writes no limit files, so leaving the
         // start box finds no third name to fill in, and the gap may be in the first row here.
         store().AutoDisplay.MsLimitFile[0].set("-1");
     },
     {},
     0,
     true,
     0,
     "LEVEL limit Must be SPECIFIED in LINE 1",
     vbOKOnly,
     "ComboLevel",
     0,
     {}},
    {"StriplineRowWithoutLevel",
     App::Automotive,
     [](TestSettings& s) {
         store().AutoDisplay.MethodOption = 1;
         sweepRow(s, 0, 80, 100);
         sweepRow(s, 1, 100, 200);
         s.MsTestLevel[1] = -1;
     },
     {},
     0,
     true,
     0,
     "LEVEL Must be SPECIFIED in LINE 2",
     vbOKOnly,
     "ComboLevel",
     1,
     {}},
};

class MultiScanCheck : public MultiScanTest, public ::testing::WithParamInterface<CheckCase> {};

INSTANTIATE_TEST_SUITE_P(dialogs, MultiScanCheck, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MultiScanCheck, CloseChecksTheRows) {
    const CheckCase& c = GetParam();
    c.prepare(shell::settingsOf(c.app));
    open(c.app);
    if (c.act) c.act(*this);
    // Opening and preparing must not have shown a box. Any message recorded from here on belongs
    // to Close.
    ASSERT_EQ(dialogs.count(), 0) << messages().join('|').toStdString();
    if (c.answer) dialogs.queueAnswer(c.answer);
    dialogs.whenText("The settings file will be changed").answer(vbNo);
    MultiScanDialog* dialog = d;
    // The QPointer becomes null when the dialog is deleted, which is how the last line tells
    // whether it closed. The plain pointer beside it serves the checks made before that.
    QPointer<MultiScanDialog> alive = d;
    // Does by hand what pressClose() does, but without its settle(), so that the focus and the
    // controls can still be examined below.
    dialog->find(closeName())->setFocus();
    dialog->button(closeName())->operatorClick();
    QStringList shown = messages();
    shown.removeAll("The settings file will be changed, are you sure?");
    if (*c.message) {
        ASSERT_EQ(shown.size(), c.told) << shown.join('|').toStdString();
        for (int i = 0; i < c.told; ++i) {
            EXPECT_EQ(shown[i], QString::fromLatin1(c.message));
            // The index fits both lists because the messages about the rows come before the
            // question about the settings file, so removing that question does not shift them.
            const auto box = dialogs.recordsOf("MsgBox")[i];
            EXPECT_EQ(box.title, "MultiScan Setup");
            EXPECT_EQ(box.buttons, c.buttons);
            EXPECT_EQ(box.icon, vbExclamation);
        }
    } else {
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    }
    EXPECT_EQ(rec().MsRowCount, c.count);
    if (*c.focus) {
        EXPECT_TRUE(focused(c.focus, c.focusRow)) << c.focus;
    }
    if (c.verify) c.verify(rec(), *dialog);
    // Only now may a closed dialog be deleted; after this line it must not be used except through
    // the QPointer.
    settle();
    EXPECT_EQ(bool(alive), c.open) << "the dialog stays open only after a failing check";
}

// Cancel to the missing table closes the dialog; its unload checks the rows again and asks once more,
// and even OK to that second question (which keeps the dialog open after Close) lets it close, with
// multi-scan off.
TEST_F(MultiScanTest, CancelToTheMissingTableIsAskedAgainByTheUnload) {
    rec().StandardMode = -1;
    sweepRow(rec(), 0, 80, 100);
    open(App::Radiated);
    // The answers are used in the order queued: Cancel for the check made by Close, OK for the one
    // made by the unload.
    dialogs.queueAnswer(vbCancel);
    dialogs.queueAnswer(vbOK);
    dialogs.whenText("The settings file will be changed").answer(vbNo);
    QPointer<MultiScanDialog> alive = d;
    pressClose();
    EXPECT_EQ(messages(), (QStringList{"TABLE Must be SPECIFIED in LINE 1", "TABLE Must be SPECIFIED in LINE 1",
                                       "The settings file will be changed, are you sure?"}));
    EXPECT_EQ(rec().MsRowCount, 0);
    EXPECT_FALSE(alive);
}

TEST_F(MultiScanTest, ValidateRowsAnswersItsResult) {
    rec().StandardMode = -1;
    sweepRow(rec(), 0, 80, 100);
    open(App::Radiated);
    dialogs.queueAnswer(vbCancel);
    // Called directly, the check only reports: Cancel gives RowsAbandoned and OK gives RowsFailed,
    // and the dialog stays open for the next call. What follows from the result is up to the
    // caller.
    EXPECT_EQ(d->ValidateRows(), RowsAbandoned);
    dialogs.queueAnswer(vbOK);
    EXPECT_EQ(d->ValidateRows(), RowsFailed);
    // The check reads StandardMode from the record at each call. With the table no longer
    // compulsory, the same row passes and is counted without the dialog being activated again.
    rec().StandardMode = 0;
    EXPECT_EQ(d->ValidateRows(), RowsPassed);
    EXPECT_EQ(rec().MsRowCount, 1);
}

// ---- what Close hands to the main window ---------------------------------------------------------------

struct CloseCase {
    const char* name;
    App app;
    bool passing;
    // Names of the main window's methods in the order they are called; the test compares the whole
    // list, so an extra or repeated call fails too.
    QStringList calls;
};

// A passing check closes the dialog, and its unload refreshes the main window before the save,
// which gives the first call. The save and the refresh after it come in both cases, so a failing
// check just lacks that first call while the dialog stays open.
const CloseCase kCloseCases[] = {
    {"RadiatedPassing", App::Radiated, true, {"RadShowScanParameters", "mnuSaveSetting", "RadShowScanParameters"}},
    {"RadiatedFailing", App::Radiated, false, {"mnuSaveSetting", "RadShowScanParameters"}},
    {"ConductedPassing", App::Conducted, true, {"CondShowScanParameters", "SaveSettings", "CondShowScanParameters"}},
    {"ConductedFailing", App::Conducted, false, {"SaveSettings", "CondShowScanParameters"}},
    {"AutomotivePassing",
     App::Automotive,
     true,
     {"AutoShowScanParameters", "mnuSaveSetting", "AutoShowScanParameters"}},
    {"AutomotiveFailing", App::Automotive, false, {"mnuSaveSetting", "AutoShowScanParameters"}},
};

class MultiScanClose : public MultiScanTest, public ::testing::WithParamInterface<CloseCase> {};

INSTANTIATE_TEST_SUITE_P(dialogs, MultiScanClose, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(MultiScanClose, CallsTheMainWindowInOrder) {
    const CloseCase& c = GetParam();
    sweepRow(shell::settingsOf(c.app), 0, 80, 100);
    sweepRow(shell::settingsOf(c.app), 1, 100, 200);
    if (!c.passing) shell::settingsOf(c.app).MsDwell[1] = -1;  // row 1 would be completed when left
    open(c.app);
    // Drops what was recorded while the host and the dialog were opened, so the list holds only
    // the calls made by Close.
    calls.clear();
    dialogs.whenText("The settings file will be changed").answer(vbNo);
    QPointer<MultiScanDialog> alive = d;
    pressClose();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(bool(alive), !c.passing);
    const int questions = int(messages().count("The settings file will be changed, are you sure?"));
    EXPECT_EQ(questions, 1) << "the main window asks before it writes";
    EXPECT_FALSE(QFileInfo::exists(settingsFile(c.app))) << "No writes nothing";
}

TEST_P(MultiScanPerApp, TheWindowsCloseBoxChecksAndRefreshes) {
    const App a = GetParam();
    sweepRow(shell::settingsOf(a), 0, 80, 100);
    sweepRow(shell::settingsOf(a), 1, 100, 200);
    shell::settingsOf(a).MsDwell[1] = -1;
    open(a);
    calls.clear();
    // A count that is plainly wrong. Finding 0 afterwards proves that closing by the window's own
    // box ran the check and reset it, rather than leaving an old 0 in place.
    shell::settingsOf(a).MsRowCount = 5;
    // Unlike the Close button, the window's close box closes the dialog even though the check
    // fails. The message is shown once, and the only call to the main window is the refresh, with
    // no save.
    EXPECT_TRUE(d->close());
    settle();
    EXPECT_EQ(messages(), QStringList{"DWELL TIME Must be SPECIFIED in LINE 2"});
    EXPECT_EQ(shell::settingsOf(a).MsRowCount, 0);
    EXPECT_EQ(calls, QStringList{multiScanProfile(a).refreshMethod});
    EXPECT_EQ(multiScanDialog(a), nullptr);
}

// ---- the saved settings file ---------------------------------------------------------------------------

TEST_P(MultiScanPerApp, TheWindowsSaveWritesTheRowsAndLeavesSlotNine) {
    const App a = GetParam();
    TestSettings& s = shell::settingsOf(a);
    // Fills the whole record with defaults, so the file written below is complete. unsetRows() has
    // to come after it, since the test needs the rows empty whatever the defaults put there.
    model::setDefaultSettings(a, s, QStringLiteral("\\Var\\x"), path("Calibrations/"));
    s.StandardMode = 0;
    unsetRows(s);
    // slot 8: the single-scan set-up a run keeps there, values the dialog must never touch
    s.MsStartFreq[8] = 11;
    s.MsStopFreq[8] = 22;
    s.MsStepFreq[8] = 0.5f;
    s.MsStepPercent[8] = 3;
    s.MsDwell[8] = 44;
    s.MsModIndex[8] = 7;
    s.MsDepth[8] = 55;
    s.MsTableName[8].set("SLOT9");
    s.MsTestLevel[8] = 66;
    s.MsCWOn[8] = -1;
    s.MsCWFreq[8] = 0;  // a CW row without frequency: empty, would be dropped if it were looked at
    // Gives the automotive rows a numeric level, so a typed start completes them as in the other
    // two dialogs and no limit file is needed.
    store().AutoDisplay.MethodOption = 1;
    // The file as it stands before the dialog opens is the reference for the byte comparisons at
    // the end.
    ASSERT_TRUE(model::writeSettingsFile(settingsFile(a), s));
    const QByteArray before = readFile(settingsFile(a));

    open(a);
    // Only start and stop are typed; step, dwell time, modulation and level come from the
    // completion of a new row. The third row is used and the second left empty, so Close also has
    // to close up the gap before saving.
    type("TextStartFr", 0, "80");
    type("TextStopFr", 0, "1000");
    type("TextStartFr", 2, "1000");
    type("TextStopFr", 2, "2000");
    type("TextCWTime", -1, "12");
    leave();
    ASSERT_EQ(dialogs.count(), 0) << messages().join('|').toStdString();
    // Here the question about the settings file must be answered Yes, as the test is about what is
    // written.
    dialogs.setDefaultAnswer(vbYes);
    pressClose();

    const QByteArray after = readFile(settingsFile(a));
    ASSERT_EQ(after.size(), TestSettings::Size);
    const TestSettings saved = model::recordFromBytes<TestSettings>(after);
    EXPECT_EQ(saved.MsRowCount, 2);
    // Reads the two bytes directly, low byte first, so the place in the file is checked without
    // relying on the record type: 2 rows are stored as 02 00.
    EXPECT_EQ(qint16(quint8(after[1254]) | quint8(after[1255]) << 8), 2) << "rows in use at 1254";
    EXPECT_EQ(qint16(quint8(after[1256]) | quint8(after[1257]) << 8), 12) << "CW dwell time at 1256";
    EXPECT_FLOAT_EQ(saved.MsStartFreq[0], 80);
    EXPECT_FLOAT_EQ(saved.MsStopFreq[0], 1000);
    EXPECT_FLOAT_EQ(saved.MsStartFreq[1], 1000) << "row 3 closed up into row 2";
    EXPECT_FLOAT_EQ(saved.MsStopFreq[1], 2000);
    EXPECT_FLOAT_EQ(saved.MsDwell[1], 1000);
    EXPECT_FLOAT_EQ(saved.MsStepFreq[1], 1);
    EXPECT_EQ(saved.MsModIndex[1], 0);
    EXPECT_FLOAT_EQ(saved.MsStartFreq[2], -1);
    for (int slot = 3; slot < 8; ++slot) EXPECT_FLOAT_EQ(saved.MsStartFreq[size_t(slot)], -1) << slot;

    // every byte outside the rows, and every byte of slot 8, is what the file held before
    struct Field {
        int offset, width;
    };
    // Offset and element width of each row field in the file. Each field has nine elements, so
    // slot 8 is at offset + 8 * width: the first is at 480 + 32 = 512 and ends at 516, where the
    // next field begins. The last, 1218 + 36, ends at 1254, where the row count follows.
    const Field slot8[] = {{480, 4}, {516, 4},  {552, 4},  {588, 4},  {624, 4}, {660, 2},
                           {678, 4}, {714, 50}, {1164, 4}, {1200, 2}, {1218, 4}};
    for (const Field f : slot8) {
        const int at = f.offset + 8 * f.width;
        EXPECT_EQ(after.mid(at, f.width), before.mid(at, f.width)) << "slot 8 at " << at;
    }
    // The row fields start at 480, and the row count and C.W. time end at 1258. Together with the
    // line below, this proves that the save changed nothing before or after that range.
    EXPECT_EQ(after.left(480), before.left(480));
    EXPECT_EQ(after.mid(1258), before.mid(1258));
}

// ---- screenshots ------------------------------------------------------------------------------------

TEST_P(MultiScanPerApp, ScreenshotWithThreeRows) {
    const App a = GetParam();
    TestSettings& s = shell::settingsOf(a);
    store().AutoDisplay.MethodOption = 1;
    s.StandardMode = 1;
    // The table files written next get this extension, so the names set for the rows are found in
    // the list and appear in the picture.
    store().TableExt = a == App::Radiated ? "FAC" : a == App::Conducted ? "FCT" : "A5T";
    for (const char* t : {"Tab_1V", "Tab_3V", "Tab_10V"})
        writeFile(path(QString("Calibrations/%1.%2").arg(t, store().TableExt)), {});
    sweepRow(s, 0, 80, 1000);
    sweepRow(s, 1, 1000, 2000);
    s.MsModIndex[1] = 1;
    s.MsTableName[0].set("Tab_3V");
    s.MsTableName[1].set("Tab_10V");
    s.MsTableName[2].set("Tab_1V");
    s.MsCWOn[2] = -1;
    s.MsCWFreq[2] = 900;
    s.MsModIndex[2] = 0;
    s.MsTestLevel[2] = 3;
    // Replaces the levels and the modulation index by values the automotive dialog uses: with the
    // stripline method the level column takes numbers up to 200, and index 4 is its "Int (400Hz)"
    // item.
    if (a == App::Automotive) {
        s.MsTestLevel[0] = 100;
        s.MsTestLevel[1] = 150;
        s.MsTestLevel[2] = 200;
        s.MsModIndex[1] = 4;
    }
    open(a);
    // Lets pending layout and paint events run first, so the picture shows the filled rows. The
    // picture is not compared with a reference; the test fails only when it is empty or cannot be
    // saved.
    QApplication::processEvents();
    const QImage shot = d->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString folder =
        qEnvironmentVariable("TARVO_TEST_ARTIFACTS", QStringLiteral(TARVO_BINARY_DIR "/test-artifacts"));
    // QImage::save() does not create folders, so the target folder has to exist before the picture
    // is written. Each application gets its own file name, so the three pictures do not overwrite
    // each other.
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/multiscan-" + appName(a).toLower() + ".png"));
}

}  // namespace
