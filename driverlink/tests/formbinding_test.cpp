// The launcher's hidden text boxes hold the client boxes' texts.
#include <gtest/gtest.h>

#include <QApplication>

#include "driverlink/formbinding.h"
#include "platform/forms/form.h"
#include "printers.h"

using namespace tarvo;
using namespace tarvo::driverlink;

namespace {

// Follows text between client boxes and a form's text boxes in both directions, from before the
// binding until after the form is destroyed.
TEST(driverlink_FormBinding, LauncherTextBoxesHoldTheBoxTexts) {
    int argc = 1;
    char name[] = "driverlink_form_test";
    char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so both are locals that outlive it.
    QApplication app(argc, argv);
    BoxSet boxes;
    boxes.box("TxtLevel").setText("-10.0");
    {
        Form form("Form1");
        ASSERT_TRUE(form.build({row::frame("frDDE"), row::textBox("TxtFreq").in("frDDE"),
                                row::textBox("TxtLevel").in("frDDE"), row::textBox("TxTPmlev").in("frDDE")}));
        EXPECT_EQ(bindClientBoxes(boxes, form), 3);
        // Set before the binding, so binding itself must carry existing text over.
        EXPECT_EQ(form.textBox("TxtLevel")->text(), "-10.0");
        boxes.box("TxtFreq").setText("80.000 MHz");
        EXPECT_EQ(form.textBox("TxtFreq")->text(), "80.000 MHz");
        form.textBox("TxTPmlev")->setText("12.00 V/m");
        EXPECT_EQ(boxes.box("TxTPmlev").text(), "12.00 V/m");
        boxes.box("TxTPmlev").setText("3 V/m");
    }
    // The window is gone: the boxes keep their texts on their own.
    EXPECT_EQ(boxes.box("TxTPmlev").text(), "3 V/m");
    // With the form destroyed, a write still forwarded to its text box would reach a dead object.
    boxes.box("TxtFreq").setText("90.000 MHz");
    EXPECT_EQ(boxes.box("TxtFreq").text(), "90.000 MHz");
}

}  // namespace
