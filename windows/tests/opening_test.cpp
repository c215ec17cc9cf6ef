// The window's place on opening and the space bar pause, on a small offscreen form with the store of
// a fresh program folder.
#include "windows/opening.h"

#include "shell/tests/guitest.h"

#include <memory>

namespace tarvo::windows {
namespace {

class windows_Opening : public shell::testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        form = std::make_unique<Form>(QStringLiteral("frmOpening"));
        ASSERT_TRUE(form->build({
            row::button("cmdPause").at(0, 0, 1500, 400).caption("Pause"),
            row::textBox("tbLevel").at(0, 500, 1000, 300),
        }));
        form->moveTwips(600, 900, 5000, 3000);
        form->showForm();
        // Qt gives a widget the keyboard focus only in the active window, and the pause cases
        // check which control has it.
        QApplication::setActiveWindow(form.get());
    }
    std::unique_ptr<Form> form;  // made once the application is there
};

TEST_F(windows_Opening, TheFirstPlacingOfAnOpeningWidensByTheCorrectionOnlyOnce) {
    struct Case {
        qint16 correction;
        bool alreadyCorrected;
        bool widens;
    };
    const Case cases[] = {{140, false, true}, {140, true, false}, {500, false, true}, {500, true, false}};
    for (const Case& c : cases) {
        // The case before has moved and perhaps widened the form, so each one starts again from
        // the same place and width.
        form->moveTwips(600, 900, 5000, 3000);
        const double before = form->widthTwips();
        store().FormWidthCorrection = c.correction;
        // A variable of its own, because placeAtTopLeft() both reads the flag and sets it.
        bool corrected = c.alreadyCorrected;
        placeAtTopLeft(*form, corrected);
        const double once = form->widthTwips();
        EXPECT_NEAR(form->leftTwips(), 0, 15) << c.correction;
        EXPECT_NEAR(form->topTwips(), 0, 15) << c.correction;
        if (c.widens) {
            // A lower bound only: with correction 140 the form must gain at least 140 twips, and a
            // little more also passes.
            EXPECT_GE(once - before, c.correction) << "widened by the correction " << c.correction;
        } else {
            EXPECT_NEAR(once, before, 1) << "an opening already corrected keeps its width";
        }
        EXPECT_TRUE(corrected) << "the opening counts as corrected afterwards";
        // The flag is now true whatever the case began with, so the correction must not be added a
        // second time.
        placeAtTopLeft(*form, corrected);
        EXPECT_NEAR(form->widthTwips(), once, 1) << "a second placing keeps the width";
    }
}

TEST_F(windows_Opening, OnlyTheSpaceBarOfAMeasuringRunAsksForAPause) {
    struct Case {
        int keyAscii;
        bool measuring;
        bool pauses;
    };
    // 32 is the space character. The second case has the key without a run, the last three a run
    // with another key, so each of them misses just one of the two conditions.
    const Case cases[] = {
        {32, true, true}, {32, false, false}, {13, true, false}, {'a', true, false}, {0, true, false}};
    for (const Case& c : cases) {
        store().MeasureActive = c.measuring ? kTrue : kFalse;
        store().PauseRequest = kFalse;
        // Puts the focus back in the box; otherwise the first case would leave it on the pause
        // button and the following ones would fail.
        form->textBox(QStringLiteral("tbLevel"))->setFocus();
        EventArgs key;
        key.keyAscii = c.keyAscii;
        pauseOnSpaceBar(*form, key);
        EXPECT_EQ(isSet(store().PauseRequest), c.pauses) << "key " << c.keyAscii << " measuring " << c.measuring;
        EXPECT_EQ(form->activeControl() == form->find(QStringLiteral("cmdPause")), c.pauses)
            << "the focus moves to the pause button only with the pause: key " << c.keyAscii;
    }
}

}  // namespace
}  // namespace tarvo::windows
