// The README's walkthrough of a break point, word for word: on the demo's closed loop a break point typed
// on the Settings tab "Break points", the test stopped at the first frequency at or above it with RF off
// while its box waits, then levelled on to its end; the stop in the results file.
#include "tests/readme_e2e/radiatedsteps.h"

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;

class BreakPointsWalkthrough : public RadiatedSteps {
protected:
    Walkthrough readme{QStringLiteral("breakpoints")};

    // A fatal failure here keeps googletest from running the test body, so a README without this
    // walkthrough is reported once, at the start.
    void SetUp() override {
        RadiatedSteps::SetUp();
        ASSERT_TRUE(readme.found()) << "README.md has no break points walkthrough";
    }
    // The five rows share one box name and are told apart by index, counted from 0: row 0 is the
    // one captioned "Stop 1".
    QString rowText(const char* box, int row) const {
        return window->textBox(QLatin1String(box), row)->text().trimmed();
    }
};

TEST_F(BreakPointsWalkthrough, TheSweepStopsWithRfOffAtTheBreakPointThenGoesOn) {
    openClosedLoop(readme);
    ASSERT_FALSE(HasFatalFailure());
    readme.says(QStringLiteral("80 to 200 MHz in 5 % steps"));
    // Nothing is typed for the sweep: these values come with the closed loop, and the point counts
    // further down are worked out from them.
    const model::TestSettings& s = store().RadSettings;
    EXPECT_EQ(s.StartFreq, 80);
    EXPECT_EQ(s.StopFreq, 200);
    EXPECT_EQ(s.StepPercent, 5);

    readme.says(QStringLiteral("on Settings open the tab \"Break points\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Break points")));
    readme.says(QStringLiteral("five rows, \"Stop 1\" to \"Stop 5\""));
    readme.says(QStringLiteral("(\"---\" where none is set)"));
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(plainCaption(window->label(QStringLiteral("lbBrkStop"), row)->caption()),
                  QStringLiteral("Stop %1").arg(row + 1));
        EXPECT_EQ(rowText("TxtStop", row), "---");
        EXPECT_EQ(rowText("TxtCommentStop", row), "---");
    }
    readme.says(
        QStringLiteral("In the row \"Stop 1\" type 100 in the frequency box and Turn the EUT in the comment box"));
    // The caption leads to the frequency box of its row, so the comment box beside it has to be
    // reached by name and index.
    typeBeside(*window, QStringLiteral("Stop 1"), QStringLiteral("100"));
    typeInto(window->textBox(QStringLiteral("TxtCommentStop"), 0), QStringLiteral("Turn the EUT"));
    EXPECT_EQ(rowText("TxtStop", 0), "100");
    EXPECT_EQ(rowText("TxtCommentStop", 0), "Turn the EUT");
    EXPECT_EQ(s.BreakFreq[0], 100);

    readme.says(QStringLiteral("on the Measure tab press \"Start Test\", type the title RAD3 and press Done"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(
        QStringLiteral("as it steps to 102.10 MHz, the first frequency at or above the break point, RF goes off"));
    readme.says(QStringLiteral("the box \"Turn the EUT\", titled \"Break point 1\""));
    // Both start at values the checks below reject, so a box that never opens cannot pass as a
    // correct stop.
    bool rfOffAtBox = false;
    int pointsAtBox = -1;
    // The callback runs while the box still waits for its answer, the only moment at which the
    // pause can be seen. It just records; the checks come after the run.
    boxes.answer(QStringLiteral("Turn the EUT")).whileOpen([&] {
        rfOffAtBox = rfLastOff();
        pointsAtBox = int(model::theResults().points().size());
    });
    readme.says(QStringLiteral("Answer OK: RF goes on again, the run levels 102.10 MHz and goes on to 200 MHz"));
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("RAD3"));
    ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    // Once only, although each later frequency is above 100 MHz too: a break point that has
    // stopped the run does not stop it again. The count also proves that the title check in the
    // loop below is reached.
    EXPECT_EQ(boxes.shown(QStringLiteral("Turn the EUT")), 1) << boxes.all().toStdString();
    for (const auto& r : dialogs.recordsOf(QStringLiteral("MsgBox"))) {
        if (r.text == QLatin1String("Turn the EUT")) {
            EXPECT_EQ(r.title.simplified(), "Break point 1");
        }
    }
    EXPECT_TRUE(rfOffAtBox);
    // From 80 MHz, steps of 5 % give 84, 88.2, 92.61 and 97.24, five points under 100; the next,
    // 102.10, is the one held back.
    EXPECT_EQ(pointsAtBox, 5) << "80 to 97.24 MHz levelled before the stop";
    EXPECT_TRUE(rfLastOff());

    // every point after the stop levelled in tolerance, from 102.10 MHz to 200
    const std::vector<model::ResultPoint>& points = model::theResults().points();
    // 80 x 1.05^18 is 192.5 MHz and one more step would be 202.2, past the stop, so the last point
    // is 200 itself: 19 + 1 = 20. Asserted, since the lines below index into the points.
    ASSERT_EQ(points.size(), 20u);  // 80 MHz x 1.05^0..18, then 200
    EXPECT_NEAR(points[5].freq, 102.10, 0.005);
    EXPECT_EQ(points.back().freq, 200);
    for (const model::ResultPoint& p : points)
        EXPECT_EQ(p.levelling, model::LevellingOutcome::InTolerance) << p.freq << " MHz";

    readme.says(QStringLiteral("the results file `Reports/RAD3.csv` has the stop among its points"));
    const QList<QStringList> rows = csvRows(fileBytes(QStringLiteral("Reports/RAD3.csv")));
    ASSERT_GE(rows.size(), 2);
    const QStringList head = rows.first();
    const int frequency = int(head.indexOf(QStringLiteral("Frequency (MHz)")));
    const int event = int(head.indexOf(QStringLiteral("Event"))), note = int(head.indexOf(QStringLiteral("Note")));
    ASSERT_TRUE(frequency >= 0 && event >= 0 && note >= 0) << head.join(',').toStdString();
    readme.says(QStringLiteral("a row with \"Break point 1\" in its \"Event\" column and the comment in its \"Note\""));
    int stopRow = -1;
    // Row 0 is the heading, so the search starts at 1; value() gives an empty string for a row too
    // short to have the column.
    for (int r = 1; r < rows.size(); ++r)
        if (rows[r].value(event) == QLatin1String("Break point 1")) stopRow = r;
    ASSERT_GT(stopRow, 0);
    EXPECT_EQ(rows[stopRow].value(note), "Turn the EUT");
    // Row 0 is the heading, row 1 the levelling choices, rows 2 to 6 the five points, which puts
    // the stop at 7.
    EXPECT_EQ(stopRow, 7) << "after the levelling choices' event and the five points before it";
    // The row carries the frequency the run was about to level, not the 100 typed as the break
    // point.
    EXPECT_NEAR(rows[stopRow].value(frequency).toDouble(), 102.10, 0.005);
    screenshot(QStringLiteral("readme-breakpoints.png"));
}

}  // namespace
}  // namespace tarvo::radiated::e2e
