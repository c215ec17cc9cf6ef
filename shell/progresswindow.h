#pragma once
// The progress window WaitingUi: one line of text and a progress bar, animated while something of
// open length happens, or showing progress over a range set with SetLimit. Every use starts with a
// freshly loaded window; the callers close it when done.

#include "platform/forms/form.h"

#include <QPointer>

namespace tarvo::shell {

class ProgressWindow : public Form {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    void SetLabel(const QString& text);
    void SetLimit(int minimum, int maximum);  // stops the animation
    void SetValue(int value);
    bool getAbortState() const { return abort_; }
    void initSat();  // brings the Abort button into view

    QString labelText() const;
    int barValue() const;
    bool animating() const;
    void animationTick();  // one tick of WaitTimer

private:
    int step_ = 10;
    int position_ = 0;
    bool abort_ = false;
};

// The window of the current use, loaded afresh when none is open (shown modeless by the caller).
ProgressWindow* WaitingUi();
// The window when one is open, else nullptr.
ProgressWindow* openWaitingUi();
// Closes the window when one is open.
void closeWaitingUi();

// The parent new progress windows get (the launcher sets itself).
void setWaitingUiParent(QWidget* parent);

}  // namespace tarvo::shell
