/*
 * Marks a window's measurement displays as read-outs, picking them by name from one fixed list.
 */
#include "windows/readouts.h"

#include "platform/forms/control.h"

namespace tarvo::windows {

const QStringList& readOutNames() {
    static const QStringList names{
        QStringLiteral("lbCurrFreq"), QStringLiteral("lbCurrLevel"),   QStringLiteral("lbMonitorMeas"),
        QStringLiteral("lbFwdMeas"),  QStringLiteral("lbRevMeas"),     QStringLiteral("lbStatus"),
        QStringLiteral("tbMakeFreq"), QStringLiteral("tbMakeLevel"),   QStringLiteral("tbMakeMonitor"),
        QStringLiteral("tbMakePM"),   QStringLiteral("tbMakeForward"), QStringLiteral("tbMakeReverse"),
    };
    return names;
}

// Reaches only controls that exist at the call, so it belongs after their creation. Controls
// sharing a listed name are all marked.
void keepReadOutsReadable(Form& window) {
    for (forms::Control* c : window.controls())
        if (readOutNames().contains(c->name())) c->setReadOut(true);
}

}  // namespace tarvo::windows
