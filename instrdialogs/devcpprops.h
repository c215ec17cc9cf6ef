#pragma once
// DevCPPropsUi, the device and current-probe dialog: the operator adds a passive device (a bulk-current
// injection probe, a coupling/decoupling network, a clamp) or a current-monitoring probe to the open
// application's instrument list, or changes one. The conducted and automotive windows open it from
// their device and probe menus:
//
//   instrdialogs::showDevCPPropsUi()->initUi(this, kind, appIndex);          // kind 3 device, 4 probe
//   instrdialogs::showDevCPPropsUi()->initModUi(this, kind, entry, appIndex);
//
// Save stores the entry (a changed one is removed and added again at the end of its list), rewrites the
// application's instrument list and calls the caller's public method "initDevCPGrid". An empty name or
// a name another entry of the list has is refused with the dialog open and the entry kept.

#include <QPointer>

#include "model/instruments.h"
#include "platform/forms/form.h"

namespace tarvo::instrdialogs {

class DevCPPropsUi : public Form {
    Q_OBJECT
public:
    explicit DevCPPropsUi(QWidget* parent = nullptr);

    void initUi(Form* caller, int kind, int app);
    void initModUi(Form* caller, int kind, const model::InstrumentPtr& instr, int app);

    Form* callerForm() const { return callerForm_; }
    int dlgKind() const { return dlgKind_; }
    int dlgApp() const { return dlgApp_; }
    bool editMode() const { return editMode_; }
    QString origName() const { return origName_; }
    // Closed (unloaded) after it was opened: the next opening takes a fresh window.
    bool closed() const { return closed_; }

private:
    void cmdChooseFileClick();
    void cmdSaveClick();
    void closeDialog();
    QString listFile() const;

    QPointer<Form> callerForm_;
    int dlgKind_ = 0;
    int dlgApp_ = 0;
    bool editMode_ = false;
    bool closed_ = false;
    QString origName_;
};

// The dialog of the current opening, or a new one.
DevCPPropsUi* devCPPropsUi();
// Shows it without waiting (it loads on its first showing) and returns it.
DevCPPropsUi* showDevCPPropsUi();

}  // namespace tarvo::instrdialogs
