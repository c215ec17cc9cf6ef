#pragma once
// The plan's own box: a text and up to three answers ("OK", "Skip step", "Stop plan" before a step with a
// prompt; "Retry step", "Skip step", "Stop plan" after a step a fault ended). It never blocks: the plan
// waits for its answer while the windows go on (no run is on while it is open, so RF is off). It stays on
// top of the program's windows.
#include "platform/forms/form.h"

#include <QStringList>

#include <functional>

namespace tarvo::shell {

class PlanQuestion : public Form {
    Q_OBJECT
public:
    // `answered` hears the index of the button chosen; closing the box answers the last (Stop plan).
    PlanQuestion(const QString& text, const QStringList& buttons, std::function<void(int)> answered,
                 QWidget* parent = nullptr);
    QString text() const;
    QStringList buttons() const { return buttons_; }
    // The operator's choice of the button `index`, as a click gives it.
    void choose(int index);

private:
    QStringList buttons_;
    std::function<void(int)> answered_;
    bool done_ = false;
};

}  // namespace tarvo::shell
