/*
 * Lets the user choose how a closed-loop step starts and writes each choice straight into the
 * conducted display settings, so there is no OK step and no way to cancel. An option click goes
 * through chosen(), the step-down box through readStepDown(), and both ask whether a run forbids
 * the change before they store it. A refusal puts the held value back on the screen.
 */
#include "dialogs/cpmode.h"

#include "dialogs/dialogstate.h"
#include "dialogs/limitlayout.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "runcore/runcontrols.h"
#include "store/store.h"

namespace tarvo::setup {

SetCPMode::SetCPMode(QWidget* parent) : Form(QStringLiteral("SetCPMode"), parent) {
    registerDialogReset();
    setCaption(QStringLiteral("C.P.Limit approach"));
    build(cpModeTable());
    setClientSizeTwips(CPModeWidth, CPModeHeight);
    onLoad([this] {
        const qint16 mode = store().CondDisplay.CPMode;
        if (mode >= 0 && mode <= 2) {
            // A stored mode outside 0 to 2 has no option button, so none is set then.
            option("optCPMode", mode)->setValue(true);
            chosen(mode);
        }
        textBox("tbSDValue")->setText(QString::number(store().CondDisplay.CPModeStep));
    });
    onClick("optCPMode", [this](int i) { chosen(i); });
    onLostFocus("tbSDValue", [this](int) { readStepDown(); });
    onClick("cmdExit", [this] { unload(); });
    onUnload([this](bool&) { closing(); });
    registerMethod(QStringLiteral("getDescription"), [this](const QVariantList& a) {
        return QVariant(getDescription(a.isEmpty() ? qint16(-1) : qint16(a.first().toInt())));
    });
}

// A refused change sets the held option again and calls this once more with index equal to held,
// which skips the question, so the recursion ends there. With mode 0 held, a refused click on 1
// shows option 0 and disables the step box again.
void SetCPMode::chosen(int index) {
    if (!option("optCPMode", index)->value()) return;
    const qint16 held = store().CondDisplay.CPMode;
    if (index != held && held >= 0 && held <= 2 &&
        runcore::changeRefusedWhileRunning(model::App::Conducted,
                                           QStringLiteral("The limit approach is not changed"))) {
        option("optCPMode", held)->setValue(true);
        chosen(held);  // the approach held shown again
        return;
    }
    store().CondDisplay.CPMode = qint16(index);
    const bool stepDown = index == 1;
    textBox("tbSDValue")->setEnabled(stepDown);
    label("lbSDValue")->setEnabled(stepDown);
}

void SetCPMode::readStepDown() {
    QString text = textBox("tbSDValue")->text();
    model::FixDecimal(text);
    const qint32 db = vb::CLng(vb::Val(text));
    // A reference into the store: assigning to it below changes the setting itself.
    qint16& stored = store().CondDisplay.CPModeStep;
    if (db < 0 || db > 100) {
        MsgBox(QStringLiteral("The step down is a whole number of dB from 0 to 100."), vbOKOnly | vbExclamation);
        textBox("tbSDValue")->setText(QString::number(stored));
        return;
    }
    // Leaving the box with its value unchanged asks nothing, even during a run.
    if (db != stored &&
        runcore::changeRefusedWhileRunning(model::App::Conducted, QStringLiteral("The step down is not changed"))) {
        textBox("tbSDValue")->setText(QString::number(stored));
        return;
    }
    stored = qint16(db);
    textBox("tbSDValue")->setText(QString::number(stored));
}

// Catches a step typed just before closing. The unload is not cancelled, so after a refused value
// the dialog still closes and the stored step stays.
void SetCPMode::closing() {
    if (option("optCPMode", 1)->value()) readStepDown();
}

QString SetCPMode::getDescription(qint16 mode) const {
    switch (mode) {
        case 0: return QStringLiteral("N");
        case 1: return QStringLiteral("SD ") + QString::number(store().CondDisplay.CPModeStep) + QStringLiteral("dB");
        case 2: return QStringLiteral("D");
        default: return {};
    }
}

SetCPMode* showCPModeDialog() {
    return showDialogOf<SetCPMode>(DialogSlot::CPMode, [] { return new SetCPMode(); });
}

SetCPMode* cpModeDialog() { return openDialogOf<SetCPMode>(DialogSlot::CPMode); }

}  // namespace tarvo::setup
