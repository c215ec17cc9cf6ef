/*
 * Shows one shared progress window whose bar moves by itself on a 200 ms timer until SetLimit
 * stops the timer; from then on the caller moves it through SetValue. The Abort button only raises
 * a flag, so the working code has to poll getAbortState. WaitingUi creates the window when none is
 * open, and closeWaitingUi drops the pointer so that the next use starts anew.
 */
#include "shell/progresswindow.h"

#include "store/store.h"

namespace tarvo::shell {

namespace {

QPointer<ProgressWindow> g_window;
QPointer<QWidget> g_parent;

ControlTable progressTable() {
    return {
        row::label("lbLabel").at(120, 120, 3750, 285).caption(""),
        row::progressBar("pbWaiting").at(120, 480, 3750, 330).range(0, 100),
        row::timer("WaitTimer").interval(200).enabled(),
        row::button("cmdAbort").at(1440, 1065, 1095, 375).caption("Abort"),
    };
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : Form(QStringLiteral("WaitingUi"), parent) {
    setWindowFlag(Qt::Tool);
    setCaption(QStringLiteral("Tarvo Fendra"));
    build(progressTable());
    onTimer("WaitTimer", [this] { animationTick(); });
    onClick("cmdAbort", [this] { abort_ = true; });
    onLoad([this] {
        position_ = 0;
        step_ = 10;
        progressBar("pbWaiting")->setValue(0);
        // The height of 990 ends above the Abort button, whose top is at 1065; initSat raises it
        // to 1980.
        setClientSizeTwips(3990 + store().FormWidthCorrection, 990);
    });
    load();
}

void ProgressWindow::SetLabel(const QString& text) { label("lbLabel")->setCaption(text); }

void ProgressWindow::SetLimit(int minimum, int maximum) {
    // Stopped first, as a later tick would overwrite the value the caller sets.
    timer("WaitTimer")->setEnabled(false);
    progressBar("pbWaiting")->setMin(minimum);
    progressBar("pbWaiting")->setMax(maximum);
}

void ProgressWindow::SetValue(int value) { progressBar("pbWaiting")->setValue(value); }

void ProgressWindow::initSat() { setClientSizeTwips(scaleWidth(), 1980); }

QString ProgressWindow::labelText() const { return label("lbLabel")->caption(); }

int ProgressWindow::barValue() const { return int(progressBar("pbWaiting")->value()); }

bool ProgressWindow::animating() const { return timer("WaitTimer")->armed(); }

// With the range 0 to 100 the bar shows 10, 20 and so on up to 90, then 0 again.
void ProgressWindow::animationTick() {
    auto* bar = progressBar("pbWaiting");
    const int range = int(bar->max());
    // the position stays within the bar's range, so a long animation never overflows
    position_ = range > 0 ? (position_ + step_) % range : 0;
    bar->setValue(position_);
}

ProgressWindow* WaitingUi() {
    if (!g_window) g_window = new ProgressWindow(g_parent);
    return g_window;
}

ProgressWindow* openWaitingUi() { return g_window; }

void closeWaitingUi() {
    if (g_window) {
        ProgressWindow* w = g_window;
        // Cleared before the close, so that code running during it finds no open window.
        g_window = nullptr;
        w->close();
        w->deleteLater();
    }
}

void setWaitingUiParent(QWidget* parent) { g_parent = parent; }

}  // namespace tarvo::shell
