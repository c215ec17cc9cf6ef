// The README's multi-scan walkthrough, word for word: two rows typed into the radiated multi-scan dialog
// on the demo's closed loop (the dialog filling in a new row, the settings file left as it was), the
// multi-scan enabled and run: each row over its own band at its own level, the trace broken between
// them, each point's row in the results file.
#include "tests/readme_e2e/radiatedsteps.h"

#include "dialogs/multiscan.h"
#include "model/tracefile.h"

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;

class MultiScanWalkthrough : public RadiatedSteps {
protected:
    Walkthrough readme{QStringLiteral("multiscan")};
    // Set by the test once Setup has opened the dialog, and followed without a check by the
    // helpers below; they may be called only between that moment and the press on Close.
    setup::MultiScanDialog* dialog = nullptr;

    void SetUp() override {
        RadiatedSteps::SetUp();
        ASSERT_TRUE(readme.found()) << "README.md has no multi-scan walkthrough";
    }
    // The operator types into a row's box and leaves it (the dialog takes a box as it is left).
    void typeInRow(const char* box, int row, const QString& text) {
        forms::TextBox* b = dialog->textBox(QLatin1String(box), row);
        b->setFocus();
        b->operatorType(text);
        // The focus moves to the Close button without pressing it: leaving the box is what makes
        // the dialog take the text, and fill in a new row. The events then run so that the next
        // read sees the outcome.
        dialog->find(QStringLiteral("cmdClose"))->setFocus();
        QApplication::processEvents();
    }
    QString rowText(const char* box, int row) const {
        return dialog->textBox(QLatin1String(box), row)->text().trimmed();
    }
    QString rowChoice(const char* list, int row) const {
        return dialog->combo(QLatin1String(list), row)->text().trimmed();
    }
    // A row as the dialog shows it: start, stop, step, dwell, modulation, depth, level (numbers as numbers).
    void expectRow(int row, const QStringList& expected) const {
        auto number = [](const QString& text) { return text.isEmpty() ? text : QString::number(text.toDouble()); };
        const QStringList shown{number(rowText("TextStartFr", row)), number(rowText("TextStopFr", row)),
                                number(rowText("TextStepFr", row)),  number(rowText("TextDwTime", row)),
                                rowChoice("ComboMod", row),          number(rowText("TextDepth", row)),
                                number(rowChoice("ComboLevel", row))};
        // Rows count from 0 in the code and from 1 in the README, so the message gives the
        // README's number.
        EXPECT_EQ(shown, expected) << "row " << row + 1;
    }
};

TEST_F(MultiScanWalkthrough, TwoRowsEachLevelledOverItsBandAtItsLevel) {
    openClosedLoop(readme);
    ASSERT_FALSE(HasFatalFailure());
    // Kept from before the dialog opens, to show after the answer No that the file has not changed
    // by a byte.
    const QByteArray settingsFile = fileBytes(QStringLiteral("Var/801-3-84.TST"));

    readme.says(QStringLiteral("on Settings press \"Setup\" in the frame \"Multiscan\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Setup")));
    dialog = setup::multiScanDialog(model::App::Radiated);
    ASSERT_NE(dialog, nullptr);
    readme.says(QStringLiteral("the dialog \"Fendra - Radiated - MULTISCAN Setup\""));
    EXPECT_EQ(dialog->caption().simplified(), "Fendra - Radiated - MULTISCAN Setup");
    readme.says(QStringLiteral("eight rows of Start, Stop, Step, Dwell, Modulation, Depth, Table Name, Level and C W"));
    QStringList headings;
    for (const char* h :
         {"PanStartFr", "PanStop", "PanStep", "PanDwellTime", "PanMod", "PanDepth", "PanTabName", "PanLevel", "PanCW"})
        headings << plainCaption(dialog->label(QLatin1String(h))->caption());
    // Joined into one string, so the order of the headings is checked along with their words.
    EXPECT_EQ(headings.join(", "), "Start, Stop, Step, Dwell, Modulation, Depth, Table Name, Level, C W");

    readme.says(
        QStringLiteral("Row 1 holds the settings file's own row: 80 to 1000 MHz, Step 1 %, Dwell 1000 ms, "
                       "Modulation \"OFF\", Depth 80, Level 10 V/m"));
    expectRow(0, {"80", "1000", "1", "1000", "OFF", "80", "10"});
    readme.says(QStringLiteral("type Stop 100 and Step 5 there and choose Modulation \"Int AM 1kHz\""));
    typeInRow("TextStopFr", 0, QStringLiteral("100"));
    typeInRow("TextStepFr", 0, QStringLiteral("5"));
    pick(dialog->combo(QStringLiteral("ComboMod"), 0), QStringLiteral("Int AM 1kHz"));
    readme.says(
        QStringLiteral("Row 2 is empty: type Start 150 (a new row fills in Step 1, Dwell 1000, Modulation "
                       "\"OFF\", Depth 80 and Level 10 itself)"));
    expectRow(1, {"", "", "", "", "", "", ""});
    typeInRow("TextStartFr", 1, QStringLiteral("150"));
    // Only Start was typed; Stop stays empty because the dialog has no value to offer for it,
    // while step, dwell, modulation, depth and level are filled in. The seven empty strings above
    // show that none of them was there before.
    expectRow(1, {"150", "", "1", "1000", "OFF", "80", "10"});
    readme.says(
        QStringLiteral("then Stop 160 and Step 5, choose Modulation \"Int AM 1kHz\" and Level 3. A closed loop "
                       "needs no table"));
    typeInRow("TextStopFr", 1, QStringLiteral("160"));
    typeInRow("TextStepFr", 1, QStringLiteral("5"));
    pick(dialog->combo(QStringLiteral("ComboMod"), 1), QStringLiteral("Int AM 1kHz"));
    pick(dialog->combo(QStringLiteral("ComboLevel"), 1), QStringLiteral("3"));
    // Row 1 is read again after row 2 has been filled in, which shows that the typing and the
    // choices reached only the row they were meant for.
    expectRow(0, {"80", "100", "5", "1000", "Int AM 1kHz", "80", "10"});
    expectRow(1, {"150", "160", "5", "1000", "Int AM 1kHz", "80", "3"});
    EXPECT_EQ(dialog->label(QStringLiteral("PanStepUnit"), 0)->caption().trimmed(), "%");

    readme.says(QStringLiteral("press \"Close\" and answer \"The settings file will be changed, are you sure?\": No"));
    boxes.answer(QStringLiteral("The settings file will be changed, are you sure?"), vbNo);
    ASSERT_TRUE(clickButton(*dialog, QStringLiteral("Close")));
    // The closed dialog is deleted through a posted event; it has to be delivered before the
    // dialog can be expected gone. From here on the pointer in the fixture must not be followed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(setup::multiScanDialog(model::App::Radiated), nullptr);
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("(the rows hold until the window closes; Yes writes them into 801-3-84.TST)"));
    EXPECT_EQ(fileBytes(QStringLiteral("Var/801-3-84.TST")), settingsFile);
    // A reference into the store, so the check of MultiScan after the tick sees the value as it is
    // then. The row count is 2 although the answer was No: that answer keeps the rows from the
    // file, not from the settings in memory.
    const model::TestSettings& s = store().RadSettings;
    EXPECT_EQ(s.MsRowCount, 2);

    readme.says(QStringLiteral("tick \"Enabled\" in the frame \"Multiscan\""));
    QApplication::setActiveWindow(window->window());  // back in the window after the dialog
    QApplication::processEvents();
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    ASSERT_TRUE(tick(*window, QStringLiteral("Enabled"), true));
    EXPECT_NE(s.MultiScan, 0);
    readme.says(QStringLiteral("the sweep's own boxes give way to \"MultiScan Parameters ( 2 )\""));
    // Both sides of the change are checked: the sweep's four boxes are off the screen and the
    // label with the number of rows is on it.
    for (const char* box : {"tbFreqStart", "tbFreqStop", "tbFreqStep", "tbDwell"})
        EXPECT_FALSE(onScreen(window->textBox(QLatin1String(box)))) << box;
    auto* header = window->label(QStringLiteral("lbNewMultiscan"));
    EXPECT_TRUE(onScreen(header));
    EXPECT_EQ(header->caption().simplified(), "MultiScan Parameters ( 2 )");

    readme.says(QStringLiteral("on the Measure tab press \"Start Test\", type the title RAD4 and press Done"));
    readme.says(QStringLiteral("Row 1 levels 80 to 100 MHz to 10 V/m, then row 2 150 to 160 MHz to 3 V/m"));
    readme.says(QStringLiteral("the chart's trace broken between them; \"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    // The press leaves the title still to be given; only after Done does the run go on, and
    // runUntilIdle() sees it to its end.
    informationDone(boxes, QStringLiteral("RAD4"));
    ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_TRUE(rfLastOff());

    // each row over its band, levelled to its level within the tolerance of 1 V/m, as the bench's model
    // gives the field; the trace broken between the rows
    const testbench::BenchModel benchModel = bench->model();
    // The counters are indexed by the row's number, so index 0 stays unused.
    int row = 1, points[3] = {0, 0, 0};
    for (const model::TracePoint& p : model::theTrace().Points) {
        if (p.isBreak()) {
            // A break moves on to row 2 only once row 1 has a point, so a break at the start of
            // the trace changes nothing, and a later one leaves the row at 2.
            if (points[1] > 0) row = 2;
            continue;
        }
        ++points[row];
        const double field = benchModel.radiatedField(p.GenFreq, p.GenLevel, 1);
        const double level = row == 1 ? 10 : 3;
        EXPECT_TRUE(row == 1 ? p.GenFreq >= 80 && p.GenFreq <= 100 : p.GenFreq >= 150 && p.GenFreq <= 160)
            << "row " << row << ": " << p.GenFreq << " MHz";
        // With the line below this allows 9.95 to 11.15 V/m in row 1 and 2.95 to 4.15 V/m in row
        // 2; the two ranges do not meet, so a row run at the other's level fails.
        EXPECT_GE(field, level - 0.05) << p.GenFreq << " MHz";
        EXPECT_LE(field, level + 1.15) << p.GenFreq << " MHz";
    }
    // The next step from 97.24 MHz would be 102.1, past the stop, so the stop itself is the sixth
    // point; in row 2 the step after 157.5 would be 165.4, and 160 takes its place.
    EXPECT_EQ(points[1], 6);  // 80 MHz x 1.05^0..4, then 100
    EXPECT_EQ(points[2], 3);  // 150, 157.5, 160
    readme.says(QStringLiteral("The results file `Reports/RAD4.csv` gives each point its row (\"Row\" 1 or 2)"));
    const QList<QStringList> rows = csvRows(fileBytes(QStringLiteral("Reports/RAD4.csv")));
    ASSERT_FALSE(rows.isEmpty());
    const int rowColumn = int(rows.first().indexOf(QStringLiteral("Row")));
    const int frequency = int(rows.first().indexOf(QStringLiteral("Frequency (MHz)")));
    const int levelling = int(rows.first().indexOf(QStringLiteral("Levelling")));
    // indexOf() gives -1 for a heading that is not there; it must not be used as a column.
    ASSERT_TRUE(rowColumn >= 0 && frequency >= 0 && levelling >= 0);
    int csvPoints = 0;
    for (const QStringList& r : rows.mid(1)) {
        if (r.value(levelling).isEmpty()) continue;  // an event's row
        ++csvPoints;
        // The bands lie apart, 80 to 100 and 150 to 160 MHz, so the frequency alone tells which
        // row a point belongs to.
        EXPECT_EQ(r.value(rowColumn), r.value(frequency).toDouble() <= 100 ? "1" : "2") << r.join(',').toStdString();
    }
    // 6 points of row 1 and 3 of row 2, as in the trace: no point is missing from the file or
    // written twice.
    EXPECT_EQ(csvPoints, 9);
    screenshot(QStringLiteral("readme-multiscan.png"));
}

}  // namespace
}  // namespace tarvo::radiated::e2e
