// The closed-loop start-level dialog of the conducted application, driven through its controls.
#include "dialogtest.h"

#include "dialogs/cpmode.h"
#include "model/displaysetting.h"
#include "platform/files/programfolder.h"
#include "store/store.h"

#include <QPointer>

using namespace tarvo;
using namespace tarvo::setup;
using namespace tarvo::setup::testing;

namespace {

// Keeps a plain pointer to the dialog opened last. The dialog deletes itself after closing, so d
// must not be used again until open() has replaced it.
class CPModeTest : public DialogsTest {
public:
    void SetUp() override {
        DialogsTest::SetUp();
        host = openHost(App::Conducted);
    }
    // Values the dialog is to show go into store() before this call.
    SetCPMode* open() {
        d = showCPModeDialog();
        bringUp(d);
        return d;
    }
    // The focus has to be in the box first, or moving it to the button would not count as leaving
    // the box.
    void typeStepDown(const QString& text) {
        d->textBox("tbSDValue")->setFocus();
        d->textBox("tbSDValue")->operatorType(text);
        d->find("cmdExit")->setFocus();  // leaving the box reads it
    }
    RecordingHost* host = nullptr;
    SetCPMode* d = nullptr;
};

// For a refused entry, stored is the value that was there before typing.
struct StepCase {
    const char* name;
    const char* typed;
    qint16 stored;
    bool refused;
};

// Halves round to the even neighbour, so 6.5 gives 6 and 7.5 gives 8, and 6,4 is read as 6.4 and
// gives 6. The refused entries expect the 4 that the test stores beforehand; 99999999 would not
// fit the qint16 either.
const StepCase kStepCases[] = {
    {"CommaIsAPoint", "6,4", 6, false},      {"HalfGoesDownToEven", "6.5", 6, false},
    {"HalfGoesUpToEven", "7.5", 8, false},   {"NoNumberIsZero", "abc", 0, false},
    {"HundredIsTheMost", "100", 100, false}, {"NegativeRefused", "-3", 4, true},
    {"AboveHundredRefused", "150", 4, true}, {"OverflowRefused", "99999999", 4, true},
};

class CPModeStep : public CPModeTest, public ::testing::WithParamInterface<StepCase> {};

// The case name becomes part of the test's name, where GoogleTest takes no spaces or punctuation,
// hence the joined words.
INSTANTIATE_TEST_SUITE_P(dialogs, CPModeStep, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CPModeStep, LeavingTheBoxStoresWholeDecibels) {
    const StepCase& c = GetParam();
    store().CondDisplay.CPMode = 1;
    // No accepted case ends in 4, so finding 4 afterwards shows that a refused entry left the
    // setting alone.
    store().CondDisplay.CPModeStep = 4;
    open();
    typeStepDown(QString::fromLatin1(c.typed));
    EXPECT_EQ(store().CondDisplay.CPModeStep, c.stored);
    EXPECT_EQ(d->textBox("tbSDValue")->text(), QString::number(c.stored)) << "the stored value is shown";
    EXPECT_EQ(dialogs.count("MsgBox"), c.refused ? 1 : 0);
}

TEST_F(CPModeTest, TheOptionsChooseTheModeAndTheStepDownBox) {
    store().CondDisplay.CPMode = 1;
    store().CondDisplay.CPModeStep = 10;
    open();
    EXPECT_EQ(d->caption(), "C.P.Limit approach");
    EXPECT_TRUE(d->option("optCPMode", 1)->value());
    EXPECT_TRUE(d->textBox("tbSDValue")->enabled());
    EXPECT_EQ(d->textBox("tbSDValue")->text(), "10");
    EXPECT_EQ(d->getDescription(1), "SD 10dB");
    // The same description, reached by method name as another window would call it.
    EXPECT_EQ(d->callMethod("getDescription", {0}).toString(), "N");
    EXPECT_EQ(d->getDescription(2), "D");
    // Index 3 lies past the three options and yields an empty text.
    EXPECT_EQ(d->getDescription(3), "");

    d->option("optCPMode", 2)->operatorClick();
    EXPECT_EQ(store().CondDisplay.CPMode, 2);
    EXPECT_FALSE(d->textBox("tbSDValue")->enabled());
    EXPECT_FALSE(d->label("lbSDValue")->enabled());
    d->option("optCPMode", 0)->operatorClick();
    EXPECT_EQ(store().CondDisplay.CPMode, 0);
}

TEST_F(CPModeTest, ClosingReadsTheBoxOnlyUnderStepDown) {
    store().CondDisplay.CPMode = 0;
    store().CondDisplay.CPModeStep = 3;
    open();
    d->textBox("tbSDValue")->setText("20");  // not left: only a close under Step down reads it
    // A QPointer turns null when its object is destroyed, so it can be tested after the dialog is
    // gone, where d could not.
    QPointer<SetCPMode> alive = d;
    d->button("cmdExit")->operatorClick();
    settle();
    EXPECT_FALSE(alive);
    EXPECT_EQ(store().CondDisplay.CPModeStep, 3);

    // The step is still 3 from the first half, so a 12 can only come from the box being read on
    // closing.
    store().CondDisplay.CPMode = 1;
    open();
    d->textBox("tbSDValue")->setText("12");
    EXPECT_TRUE(d->close());  // the window's own close box
    settle();
    EXPECT_EQ(store().CondDisplay.CPModeStep, 12);
    EXPECT_EQ(cpModeDialog(), nullptr);
}

TEST_F(CPModeTest, TheModeIsSavedWithTheConductedDisplaySettings) {
    open();
    d->option("optCPMode", 1)->operatorClick();
    typeStepDown("10");
    d->button("cmdExit")->operatorClick();
    settle();
    // The answer is scripted before the save, because the question comes up inside the
    // SaveSettings call.
    dialogs.whenText("The settings file will be changed").answer(vbYes);
    ASSERT_TRUE(host->callMethod("SaveSettings").isNull());  // the conducted window's save
    const QByteArray bytes = readFile(files::programPath(displayFile(App::Conducted)));
    ASSERT_EQ(bytes.size(), model::DisplaySetting::Size);
    // The field is two bytes, low byte first, so a step of 10 is stored as 10 then 0. Going
    // through quint8 keeps a byte above 127 from being extended with its sign.
    EXPECT_EQ(qint16(quint8(bytes[1240]) | quint8(bytes[1241]) << 8), 1) << "mode at 1240";
    EXPECT_EQ(qint16(quint8(bytes[1242]) | quint8(bytes[1243]) << 8), 10) << "step-down at 1242";

    // the next program start reads them back, and the dialog shows them
    store().CondDisplay = model::DisplaySetting{};
    // The store was just reset to defaults, so the values checked next must have come from the
    // file.
    ASSERT_EQ(model::LoadDisplaySetting(displayFile(App::Conducted), store().CondDisplay), model::DisplayReadOk);
    open();
    EXPECT_TRUE(d->option("optCPMode", 1)->value());
    EXPECT_EQ(d->textBox("tbSDValue")->text(), "10");
}

}  // namespace
