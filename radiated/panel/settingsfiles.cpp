// The radiated settings loaders with the window's side of them, the table name and table information,
// and the exit question.
#include "windows/settingsfiles.h"
#include "driverlink/procedures.h"
#include "model/settingsload.h"
#include "radiated/panel/radpanel.h"
#include "shell/launcher.h"
#include "store/store.h"

#include <cmath>

namespace tarvo::radiated {

namespace {

// The factor is derived from RadSettings and cached in the store, so it goes stale when those
// settings change; both loaders below call this once their load is done.
void recomputePowerFactor() { store().PmAttFactor = float(model::powerReadingFactor(store().RadSettings)); }

}  // namespace

// The control's type decides where the text goes, a control that is neither text box nor combo box
// taking it as its caption. A name or index not found changes nothing.
void showText(Form& w, const QString& name, const QString& text, int index) {
    forms::Control* c = w.find(name, index);
    if (!c) return;
    if (auto* box = qobject_cast<forms::TextBox*>(c))
        box->setText(text);
    else if (auto* list = qobject_cast<forms::ComboBox*>(c))
        list->setText(text);
    else
        c->setCaption(text);
}

// Reads from the same place showText writes to. A missing control gives an empty string, which a
// caller cannot tell from an empty control.
QString shownText(const Form& w, const QString& name, int index) {
    forms::Control* c = w.find(name, index);
    if (!c) return {};
    if (auto* box = qobject_cast<forms::TextBox*>(c)) return box->text();
    if (auto* list = qobject_cast<forms::ComboBox*>(c)) return list->text();
    return c->caption();
}

qint16 RadLoadTestSettings(Form& w, const QString& path) {
    const model::SettingsLoad load = windows::loadSettingsFile(model::App::Radiated, path);
    if (load.Result == 0) {
        if (load.DefaultsSet) RadShowScanParameters(w);
        RadShowTableName(w);
        RadApplyMultiscanMode(w);
    }
    // Runs after a nonzero result too, so the factor follows whatever RadSettings holds by then.
    recomputePowerFactor();
    return load.Result;
}

void RadLoadDefaultSettings(Form& w, bool useDefaultFile) {
    windows::loadDefaultSettings(model::App::Radiated,
                                 useDefaultFile ? model::DefaultsFile::LoadIfPresent : model::DefaultsFile::Rewrite);
    RadShowScanParameters(w);
    recomputePowerFactor();
}

void RadShowTableName(Form& w) {
    GlobalStore& g = store();
    const model::TableNameShown shown = model::RadTableNameShown(g.RadSettings, g.RadTableData);
    if (!shown.Shown) return;
    if (auto* frame = w.frame(QStringLiteral("frTable"), 1)) frame->setCaption(shown.Caption);
}

// The result comes from the view alone: a box the window lacks is skipped and does not change it.
bool RadShowTableData(Form& w, const model::RadTable& table, const QString& text) {
    const model::TableDataView view = model::RadTableDataView(table, store().RadSettings, text);
    for (int i = 0; i < int(view.Boxes.size()); ++i) {
        auto* box = w.textBox(QStringLiteral("tbTableData"), i);
        if (!box) continue;
        const model::TableBox& b = view.Boxes[std::size_t(i)];
        QString text = b.Text;
        if (i == 5)  // the file name, without its leading blanks
            while (!text.isEmpty() && text.front().isSpace()) text.remove(0, 1);
        box->setText(text);
        // A negative colour stands for none given, and the box keeps the one it has.
        if (b.Color >= 0) box->setForeColor(b.Color);
    }
    return view.differs();
}

// True means the question was asked and not answered with OK. False lets the exit go on: at once
// if it was accepted before, else after the steps below. With `ask` false the answer stays vbOK,
// so those steps follow without a question.
bool RadConfirmExit(bool ask) {
    if (isSet(store().ExitAccepted)) return false;
    int answer = vbOK;
    if (ask)
        answer =
            MsgBox(QStringLiteral("Are You Sure you ") + QChar(13) + QChar(13) + QStringLiteral("  want to EXIT  ?"),
                   vbOKCancel | vbQuestion, store().RunMsgTitle.isEmpty() ? DefaultMsgTitle : store().RunMsgTitle);
    if (answer != vbOK) return true;
    // a run still on ends first, RF off, before its drivers go
    driverlink::rad().exitWithRfOff();
    if (shell::Launcher* l = shell::launcher()) l->EnableButton();
    return false;
}

}  // namespace tarvo::radiated
