#pragma once
// Which window of the program is the active one, as the windows' Activate and
// Deactivate see it. Qt's active window changes far more often: a message box or
// a common dialog takes it while it is open, the whole program loses it to
// another program. Only a change from one window of the program (a Form, or a
// Form hosted as a child of a multiple-document area) to another runs Deactivate
// of the one and then Activate of the other.

#include <QList>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QWidget;

namespace tarvo {
class Form;
}

namespace tarvo::forms {

class Activation : public QObject {
    Q_OBJECT
public:
    static Activation& instance();

    Form* activeForm() const { return active_; }
    // Follows Qt's active window (every Form calls it when its activation changes).
    void sync();
    // `form` becomes the active window: Deactivate of the one before, Activate of `form`.
    void activate(Form* form);
    // A window that unloads stops being the active one without a Deactivate. (A window
    // that is only hidden stays active until another takes over, which runs its Deactivate.)
    void forget(Form* form);
    // The child windows of this area are windows of their own: activating a child (by the
    // operator or by code) activates its Form; the host window itself is active only while it
    // has no active child.
    void watch(QMdiArea* area);

private:
    Activation() = default;
    Form* windowFormOf(QWidget* topLevel) const;
    QPointer<Form> active_;
    QList<QPointer<QMdiArea>> areas_;
};

}  // namespace tarvo::forms
