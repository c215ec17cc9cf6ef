#pragma once
// A host window for the chart handlers of one application: the chart controls, the application's
// chart panel and the few window controls the handlers touch (read-outs, table-making boxes,
// start and stop boxes, set-up pictures, menus), in a fresh program folder with the unit icons,
// with scripted dialogs, a fake clock and the store and chart state reset. The window is "active"
// and its chart drawn as a test window's activation would draw it.
#include "charts/windowchart.h"
#include "model/tracefile.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace tarvo::charts::testing {

// Pixel size of the host's chart area (pctGraph), twips / 15.
inline constexpr int kGraphWidthPx = 706;
inline constexpr int kGraphHeightPx = 438;

// The window controls beside the chart and its panel that the handlers reach.
ControlTable hostWindowRows(model::App app);

class ChartHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the host window of `app`, attaches the handlers and draws the chart from 80 to 1000 MHz.
    void open(model::App app, ChartLinks links = {});

    Form& w() const { return *window; }
    WindowChart& chart() const { return *handlers; }
    model::DisplaySetting& display() const { return handlers->display(); }
    model::TestSettings& settings() const { return handlers->settings(); }
    forms::Control* control(const QString& name, int index = -1) const { return window->find(name, index); }
    QString text(const QString& name, int index = -1) const;
    QString caption(const QString& name, int index = -1) const { return control(name, index)->caption(); }
    QStringList items(const QString& list) const;

    // The operator's actions.
    void typeAndLeave(const QString& name, const QString& text);  // types, then leaves the control
    void typeAndEnter(const QString& name, const QString& text);  // types, then presses Enter
    void choose(const QString& list, const QString& item);        // picks an entry of a list
    void click(const QString& name, int index = -1);              // a click (buttons, options, menus, pictures)
    void pressKey(const QString& name, Qt::Key key);              // a key on a chart picture
    void mouseDown(const QString& chartPicture, double x, Qt::MouseButton button = Qt::LeftButton);
    void selectChart(bool log);  // the operator picks optLin or optLog

    // A trace of points at the given frequencies (level -30 - i, forward -10, reverse -40, monitor 5 + i).
    void makeTrace(const std::vector<float>& freqs, qint16 appKind, qint16 unitKind = 0, bool breakAtEnd = false);
    // Colour of the back-buffer pixel under a user-unit point of a chart picture; -1 outside.
    static qint64 colorAt(forms::Canvas* c, double x, double y);
    static bool colorNear(forms::Canvas* c, double x, double y, qint64 color, int radius = 1);
    // Number of pixels of a colour in a chart picture's column at x.
    static int countInColumn(forms::Canvas* c, double x, qint64 color);
    forms::Canvas* lin() const { return window->canvas("pctGrLin"); }
    forms::Canvas* log() const { return window->canvas("pctGrLog"); }
    // The y where the chart module draws a level of the main scale.
    static double levelY(bool log, float level);

    QString programFolder() const { return folder->path(); }
    // Saves the chart area as test-artifacts/<name>.png.
    void saveArtifact(const QString& name);

    std::unique_ptr<QTemporaryDir> folder;
    ScriptedDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<Form> window;
    WindowChart* handlers = nullptr;
    model::App app = model::App::Radiated;
};

// Parameterised over the three applications, the cases named after them.
class ChartHostPerApp : public ChartHostTest, public ::testing::WithParamInterface<model::App> {};
std::string appName(const ::testing::TestParamInfo<model::App>& info);

}  // namespace tarvo::charts::testing
