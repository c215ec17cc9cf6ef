/*
 * Takes the automotive window through the README's opening steps and leaves it ready for a test
 * from the new table. A step looks up its words in the README, does what they say in the window,
 * then checks the outcome in the settings store, the instrument set or the program folder. Box
 * answers and the limit file are queued before the click that calls for them. The order matters:
 * the applied limit comes before the table that bears its name, and the sweep before the
 * calibration that runs over it. A failed assertion leaves only the helper it stands in, so
 * callers must check HasFatalFailure.
 */
#pragma once
// The automotive walkthrough's first steps, shared by the walkthroughs that go on from them: on a program
// folder laid out as the demo, the automotive window opened, the demo limit opened and applied, and the
// table-making calibration on the jig (tab_BENCH100), each step's words looked up in `readme`.
#include "tests/autorun_e2e/limiteditorbench.h"
#include "tests/readme_e2e/walkthrough.h"

#include "dialogs/limiteditor.h"
#include "platform/files/fileio.h"
#include "testbench/benchmodel/benchfile.h"

namespace tarvo::automotive::testing {

// On the bench with the limit editor the program's File > Limits opens.
class AutomotiveSteps : public LimitEditorBench {
protected:
    QString benchText() const override { return testbench::demoBenchText(); }

    // Answers given here stand for the fixture's whole life, so a walkthrough that goes on from
    // the calibration still has them.
    readme::NamedBoxes boxes{dialogs};

    bool idle() { return run().phase() == RunPhase::Idle; }

    // The walkthrough's sweep typed on Settings: Start 1, Stop 180, Step 5 (MHz, MHz, %).
    void typeTheSweep() {
        using namespace tarvo::readme;
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
        typeBeside(*window, QStringLiteral("Start"), QStringLiteral("1"));
        typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("180"));
        typeBeside(*window, QStringLiteral("Step"), QStringLiteral("5"));
        // Read back from the store with no button pressed in between: typing in the boxes is
        // enough to set the sweep.
        const model::TestSettings& s = store().AutoSettings;
        EXPECT_EQ(s.StartFreq, 1);
        EXPECT_EQ(s.StopFreq, 180);
        EXPECT_EQ(s.StepPercent, 5);
    }

    // Steps 1-4 of the automotive walkthrough: the window, the limit, the sweep and the calibration.
    void calibrateOnTheLimit(readme::Walkthrough& readme) {
        using namespace tarvo::readme;
        readme.says(QStringLiteral("open Automotive"));
        open();
        // the operator works in the window: it is the active one
        QApplication::setActiveWindow(window->window());
        QApplication::processEvents();
        readme.says(QStringLiteral("on Setups choose \"ISO 11452 - 4\""));
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
        ASSERT_TRUE(chooseOption(*window, QStringLiteral("ISO 11452 - 4")));
        readme.says(
            QStringLiteral("BENCH Q51 (Generators) and BENCH BCI METER (Power Meters) are chosen at the first start"));
        const model::InstrumentSet& set = model::instruments();
        // Nothing has been clicked on the instrument tabs yet, so these are the window's own
        // choices. The assertion also guards the two pointers used next.
        ASSERT_TRUE(set.SelGenerator && set.SelPowerMeter);
        EXPECT_EQ(set.SelGenerator->InstrName, kGenerator);
        EXPECT_EQ(set.SelPowerMeter->InstrName, kTerMeter);
        readme.says(QStringLiteral("double-click BENCH BCI PROBE on Devices"));
        doubleClickInstrument(*window, QStringLiteral("Devices"), 3, kBciDevice);
        ASSERT_TRUE(set.SelDevice);
        EXPECT_EQ(set.SelDevice->InstrName, kBciDevice);

        readme.says(QStringLiteral("File > Limits > Open opens the limit editor and, at once, its own open dialog"));
        readme.says(QStringLiteral("choose BENCH100.lts"));
        // Queued before the menu is chosen, because the editor brings up its open dialog at once,
        // inside that click.
        dialogs.queueFile(bench->path(QStringLiteral("Limits/BENCH100.lts")));
        ASSERT_TRUE(chooseMenu(*window, QStringLiteral("Limits"), QStringLiteral("Open")));
        setup::SetLimitsUI* editor = setup::limitEditor();
        ASSERT_NE(editor, nullptr) << boxes.all().toStdString();
        readme.says(QStringLiteral("\"Below\""));
        EXPECT_TRUE(editor->option(QStringLiteral("optToler"), 1)->value()) << "the tolerance lies below the limit";
        readme.says(QStringLiteral("press Apply"));
        readme.says(QStringLiteral("\"Do you want to save limit?\": No"));
        boxes.answer(QStringLiteral("Do you want to save limit?"), vbNo);
        ASSERT_TRUE(clickButton(*editor, QStringLiteral("Apply")));
        EXPECT_EQ(store().LimitData.LimitName.trimmed(), "BENCH100");
        readme.says(QStringLiteral("then press the editor's \"Close\""));
        ASSERT_TRUE(clickButton(*editor, QStringLiteral("Close")));
        // The closed editor is deleted later, through a posted event that processEvents alone may
        // leave waiting. Sending the deferred deletes explicitly makes limitEditor() return null
        // below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(setup::limitEditor(), nullptr) << "the editor is closed";

        readme.says(QStringLiteral("on Settings type Start 1, Stop 180, Step 5"));
        typeTheSweep();
        // An assertion that fails in typeTheSweep returns only from there; without this line the
        // calibration would run on a wrong sweep.
        if (HasFatalFailure()) return;

        readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\""));
        ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
        ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
        readme.says(QStringLiteral("(its name is tab_BENCH100)"));
        EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), "tab_BENCH100");
        readme.says(QStringLiteral("press \"Start Cal\""));
        readme.says(QStringLiteral("\"Would you like to save this sweep?\": No"));
        // This No also serves the test that follows the calibration, where the same question comes
        // up again.
        boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
        readme.says(QStringLiteral("\"Calibration Finished\""));
        boxes.answer(QStringLiteral("Calibration Finished"));
        ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
        ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
        EXPECT_EQ(boxes.shown(QStringLiteral("Calibration Finished")), 1) << boxes.all().toStdString();
        EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
        readme.says(QStringLiteral("Calibrations/tab_BENCH100.A4T"));
        EXPECT_TRUE(QFileInfo::exists(bench->path(QStringLiteral("Calibrations/tab_BENCH100.A4T"))));
        readme.says(QStringLiteral("Reports/tab_BENCH100 "));
        // The space before the star keeps the match to this table's name followed by a space and
        // more text, and exactly one such report may exist after one calibration.
        EXPECT_EQ(reportCount(bench->folder(), QStringLiteral("tab_BENCH100 *.WHL")), 1);
    }
};

}  // namespace tarvo::automotive::testing
