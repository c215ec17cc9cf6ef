#pragma once
// A test window that carries the chart controls as a test window does, in a fresh program folder
// holding the unit icons, with the store and the chart state reset.
#include "charts/graphlib.h"
#include "platform/forms/canvas.h"
#include "platform/forms/form.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace tarvo::charts::testing {

// The display settings the launcher gives a new application (colours and scales).
model::DisplaySetting defaultDisplay(qint16 appKind);

class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws the chart with an inner size of widthPx x heightPx pixels.
    void draw(bool isLog, float start, float stop, qint16 unitKind = 0, int widthPx = 700, int heightPx = 470);
    // Shows the linear or the logarithmic chart picture, as the window's options do.
    void showChart(bool isLog);

    forms::Canvas* lin() const { return window->canvas("pctGrLin"); }
    forms::Canvas* log() const { return window->canvas("pctGrLog"); }
    forms::Control* control(const QString& name, int index = -1) const { return window->find(name, index); }
    // Colour of the back-buffer pixel under the user-unit point (x, y) of a chart picture.
    static qint64 colorAt(forms::Canvas* c, double x, double y);
    // Whether a pixel of the colour lies within `radius` pixels of the point.
    static bool colorNear(forms::Canvas* c, double x, double y, qint64 color, int radius = 1);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<Form> window;
    model::DisplaySetting display;
};

}  // namespace tarvo::charts::testing
