/*
 * Looks an application's main window up afresh at each call, keeping no pointer to it, and runs a
 * method on it by name, so a window that is gone yields false.
 */
#include "dialogs/mainwindow.h"

#include "shell/appwindows.h"
#include "shell/launcher.h"

#include <QApplication>

namespace tarvo::setup {

Form* mainWindowOf(model::App app) {
    const QString name = shell::appWindowName(app);
    if (shell::Launcher* l = shell::launcher()) {
        if (Form* child = l->childWindow(name)) return child;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<Form*>(w);
        // Case is ignored here, so a form named "aerixmainui" also answers.
        if (form && form->name().compare(name, Qt::CaseInsensitive) == 0) return form;
    }
    return nullptr;
}

bool callMainWindow(model::App app, const QString& method, const QVariantList& args) {
    Form* window = mainWindowOf(app);
    if (!window) {
        qWarning("%s: no %s window to call", qPrintable(method), qPrintable(shell::appWindowName(app)));
        return false;
    }
    QString error;  // a missing method is told by the window itself
    window->callMethod(method, args, &error);
    // Only an empty error text counts as success; the method's own result is not passed on.
    return error.isEmpty();
}

}  // namespace tarvo::setup
