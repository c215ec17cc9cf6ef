// The levelling choices dialog, driven through its controls: it shows the file beside the settings
// file, OK writes the file whole, Cancel and a refused settle time write nothing, a bad file is shown
// as the defaults with its message and kept until OK, and the settings file keeps every byte.
#include "dialogtest.h"

#include "dialogs/levellingchoices.h"
#include "model/levellingchoices.h"

#include <QPointer>

using namespace tarvo;
using namespace tarvo::setup;
using namespace tarvo::setup::testing;

namespace {

// Keeps a settings file and the path of the choices file that belongs to it. The tests open the
// dialog through open(), act on d, and judge the outcome by the choices file, read back through
// written() or as raw bytes.
class LevellingTest : public DialogsTest {
public:
    void SetUp() override {
        DialogsTest::SetUp();
        host = openHost(App::Radiated);
        settings = path(QStringLiteral("Var/RadDefault.tst"));
        // The content is filler with one repeated byte, so a single byte changed, added or lost by
        // the dialog shows up when the file is compared later.
        writeFile(settings, QByteArray(1865, '\x5a'));
        // The model derives the path from the settings file, so the tests look where the model
        // places the choices and repeat no naming rule of their own.
        choices = model::levellingChoicesPath(settings);
    }
    SetLevelling* open() {
        // d always points at the dialog opened last. Once that dialog has closed the pointer is
        // stale until the next open().
        d = showLevellingDialog(settings);
        bringUp(d);
        return d;
    }
    // OK, and whether the dialog closed.
    bool pressOk() {
        // Null after settle() means the dialog object was destroyed, which is how an accepted OK
        // is told from a refused one.
        QPointer<SetLevelling> alive = d;
        d->button("cmdOK")->operatorClick();
        settle();
        return alive.isNull();
    }
    // Reads the file at every call, so it must be called after the OK whose result is wanted.
    model::ChoicesRead written() const { return model::readLevellingChoices(choices); }

    RecordingHost* host = nullptr;
    SetLevelling* d = nullptr;
    QString settings, choices;
};

TEST_F(LevellingTest, ShowsTheDefaultsWhenThereIsNoFileAndWritesTheChoicesWhole) {
    open();
    EXPECT_EQ(d->caption(), "Levelling choices");
    EXPECT_TRUE(d->option("optLevelling", 0)->value());
    EXPECT_TRUE(d->option("optSettling", 0)->value());
    EXPECT_FALSE(d->textBox("tbSettleTime")->enabled()) << "the settle time belongs to the confirmed settling";
    EXPECT_EQ(d->check("chkCarrier")->value(), 0);

    // Index 1 is the computed levelling and, on the next line, the confirmed settling, as the
    // values read back below show; index 0 is the default of both.
    d->option("optLevelling", 1)->operatorClick();
    d->option("optSettling", 1)->operatorClick();
    // The box must be enabled by the choice of settling before a time is typed into it.
    EXPECT_TRUE(d->textBox("tbSettleTime")->enabled());
    d->textBox("tbSettleTime")->setText("40");
    d->check("chkCarrier")->operatorClick();
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
    const model::ChoicesRead r = written();
    EXPECT_TRUE(r.problem.isEmpty());
    EXPECT_EQ(r.choices.levelling, model::LevellingMethod::Computed);
    EXPECT_EQ(r.choices.settling, model::SettlingMethod::Confirmed);
    EXPECT_EQ(r.choices.settleMs, 40);
    EXPECT_TRUE(r.choices.carrierLevelling);
    EXPECT_EQ(readFile(settings), QByteArray(1865, '\x5a')) << "the settings record keeps every byte";

    // opened again, it shows what was written; an emptied settle time is the prescribed waits
    open();
    EXPECT_TRUE(d->option("optLevelling", 1)->value());
    EXPECT_EQ(d->textBox("tbSettleTime")->text(), "40");
    d->textBox("tbSettleTime")->setText("");
    ASSERT_TRUE(pressOk());
    // An empty box is stored as no value at all, which differs from a settle time of 0, a number
    // inside the accepted range.
    EXPECT_EQ(written().choices.settleMs, std::nullopt);
}

TEST_F(LevellingTest, CancelWritesNothing) {
    open();
    d->option("optLevelling", 1)->operatorClick();
    d->button("cmdCancel")->operatorClick();
    settle();
    EXPECT_EQ(levellingDialog(), nullptr);
    // No OK came before in this test, so the mere existence of the file would mean that Cancel
    // wrote it.
    EXPECT_FALSE(QFile::exists(choices));
}

TEST_F(LevellingTest, ASettleTimeOutOfRangeIsRefusedAndNothingWritten) {
    // One value just below the range, one just above it, a fraction and a word: 0 and 10000 are
    // the limits, and only whole numbers count.
    for (const char* typed : {"-1", "10001", "2.5", "soon"}) {
        open();
        d->option("optSettling", 1)->operatorClick();
        d->textBox("tbSettleTime")->setText(QString::fromLatin1(typed));
        // Message records add up over the rounds, so each round compares with the count taken just
        // before its own OK.
        const int before = dialogs.count("MsgBox");
        EXPECT_FALSE(pressOk()) << typed << ": the dialog stays open";
        EXPECT_EQ(dialogs.count("MsgBox"), before + 1) << typed;
        EXPECT_TRUE(dialogs.last().text.contains("whole number of ms from 0 to 10000")) << typed;
        EXPECT_FALSE(QFile::exists(choices)) << typed;
        d->button("cmdCancel")->operatorClick();
        settle();
    }
}

// The instruments' pace is taken with the computed levelling on the confirmed settling, and refused
// with either missing: the dialog stays open and writes nothing.
TEST_F(LevellingTest, TheInstrumentsPaceNeedsTheComputedLevellingOnTheConfirmedSettling) {
    struct PaceCase {
        const char* name;
        // Option indexes to click: 0 is stepped or prescribed waits, 1 is computed or confirmed.
        int levelling, settling;
        bool taken;
    };
    // The accepted case has to stay last. It writes the choices file, after which the refused
    // cases could no longer expect the file to be absent, nor the dialog to open on the prescribed
    // pace.
    const PaceCase cases[] = {
        {"stepped, prescribed waits", 0, 0, false},
        {"computed, prescribed waits", 1, 0, false},
        {"stepped, confirmed", 0, 1, false},
        {"computed, confirmed", 1, 1, true},
    };
    for (const PaceCase& c : cases) {
        open();
        EXPECT_TRUE(d->option("optPace", 0)->value()) << c.name << ": the prescribed pace by default";
        d->option("optLevelling", c.levelling)->operatorClick();
        d->option("optSettling", c.settling)->operatorClick();
        // Pace is chosen after the other two options, so the combination is complete when OK
        // judges it.
        d->option("optPace", 1)->operatorClick();
        const int before = dialogs.count("MsgBox");
        EXPECT_EQ(pressOk(), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(dialogs.count("MsgBox"), before) << c.name;
            EXPECT_EQ(written().choices.pace, model::CalibrationPace::Instruments) << c.name;
            // A second dialog is needed because OK closed the first; it proves that the pace is
            // loaded as well as written.
            open();
            EXPECT_TRUE(d->option("optPace", 1)->value()) << c.name << ": shown again as written";
            d->button("cmdCancel")->operatorClick();
            settle();
            continue;
        }
        ASSERT_EQ(dialogs.count("MsgBox"), before + 1) << c.name;
        EXPECT_TRUE(
            dialogs.last().text.contains("\"Instruments\" needs the \"Computed\" levelling and the "
                                         "\"Instrument-confirmed\" settling"))
            << c.name << ": " << dialogs.last().text.toStdString();
        EXPECT_FALSE(QFile::exists(choices)) << c.name;
        d->button("cmdCancel")->operatorClick();
        settle();
    }
}

TEST_F(LevellingTest, ABadFileIsShownAsTheDefaultsWithItsMessageAndKeptUntilOk) {
    // The first line is valid and differs from the default, the second is not. This shows whether
    // a good line before the bad one leaks into the dialog.
    writeFile(choices, "Levelling = computed\r\nSettling = often\r\n");
    open();
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.last().text.contains("line 2")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(d->option("optLevelling", 0)->value()) << "the defaults, not half of the file";
    d->button("cmdCancel")->operatorClick();
    settle();
    // Comparing raw bytes proves that showing the defaults did not repair or rewrite the file
    // behind the operator's back.
    EXPECT_EQ(readFile(choices), QByteArray("Levelling = computed\r\nSettling = often\r\n"));
    open();
    // OK without a change writes the defaults shown over the bad file, so it reads back without a
    // problem and with every choice off.
    ASSERT_TRUE(pressOk());
    EXPECT_TRUE(written().problem.isEmpty());
    EXPECT_TRUE(written().choices.allOff());
}

}  // namespace
