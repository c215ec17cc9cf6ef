/*
 * Chooses the bench for an application and carries out the steps that are alike in all the
 * windows: opening the calibration panel, entering two multi-scan rows, and typing a table name by
 * real key and focus events. A bench from makeBench() still needs setUp(); one from benchOfRun()
 * has had it, and has its start file asked for where needed, so open() can follow at once.
 */
#include "runbench.h"

#include <QApplication>
#include <QTest>

namespace tarvo::runbenches {

std::unique_ptr<RunBench> makeBench(App app) {
    switch (app) {
        case App::Radiated: return makeRadiatedBench();
        case App::Conducted: return makeConductedBench();
        case App::Automotive: return makeAutomotiveBench();
    }
    return nullptr;
}

std::unique_ptr<RunBench> benchOfRun(App app, RunKind kind) {
    std::unique_ptr<RunBench> b = makeBench(app);
    b->setUp();
    if (app == App::Radiated && kind == RunKind::Test) b->useStartFile(RunKind::Test);
    return b;
}

void RunBench::showCalibrationPanel() {
    Form& w = form();
    w.tabStrip(QStringLiteral("SSTMain"))->setTab(0);
    w.option(QStringLiteral("optTable"), 1)->setValue(true);
    w.runClick(QStringLiteral("optTable"), 1);
    QApplication::processEvents();
}

namespace {

// The widget that takes a control's keys and focus.
QWidget* editorOf(forms::Control* control) {
    // A compound widget hands its focus to a proxy; keys sent to the outer widget would miss the
    // editor.
    QWidget* widget = control ? control->widget() : nullptr;
    return widget && widget->focusProxy() ? widget->focusProxy() : widget;
}

// The operator clicks into the widget: the window it is in active, the focus moved with a mouse's reason.
bool clickInto(QWidget* widget) {
    if (!widget) return false;
    QWidget* top = widget->window();
    top->activateWindow();
    // A widget gets the application's focus only in an active window, so the check below would
    // fail without this wait.
    if (!QTest::qWaitForWindowActive(top)) return false;
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    return QApplication::focusWidget() == widget;
}

}  // namespace

void RunBench::setTwoRows(model::TestSettings& s, const TwoRows& rows) {
    for (std::size_t r = 0; r < 2; ++r) {
        s.MsStartFreq[r] = rows.spans[r].first;
        s.MsStopFreq[r] = rows.spans[r].second;
        s.MsStepPercent[r] = rows.stepPercent;
        s.MsStepFreq[r] = 1;
        s.MsDwell[r] = rows.dwellMs;
        s.MsTestLevel[r] = rows.level;
        s.MsModIndex[r] = 1;
        s.MsDepth[r] = 80;
        s.MsCWOn[r] = 0;
        s.MsCWFreq[r] = rows.cwMhz;
        s.MsTableName[r].set(rows.table);
    }
    // Exactly the two rows filled above are in force; entries of further rows are left untouched.
    s.MsRowCount = 2;
}

bool RunBench::typeTableName(const QString& name) {
    Form& w = form();
    QWidget* box = editorOf(w.find(QStringLiteral("tbMakeFile")));
    if (!clickInto(box)) return false;
    // Selects the old text, so that the typed name replaces it instead of joining it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, name);
    if (!clickInto(editorOf(w.find(QStringLiteral("tbMakeComment"))))) return false;
    // Read after the focus has left, so a name that the box's LostFocus changed gives false.
    return w.textBox(QStringLiteral("tbMakeFile"))->text() == name;
}

const char* appName(App app) {
    return app == App::Radiated ? "Radiated" : app == App::Conducted ? "Conducted" : "Automotive";
}

}  // namespace tarvo::runbenches
