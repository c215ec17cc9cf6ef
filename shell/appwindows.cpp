#include "shell/appwindows.h"

#include "driverlink/procedures.h"
#include "model/instrumentlist.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::shell {

namespace {
AppWindowFactory& factory() {
    static AppWindowFactory f;
    return f;
}

void exitDriversOf(int app) {
    switch (app) {
        case AppRadiated: driverlink::RadExitDrivers(); break;
        case AppConducted: driverlink::CondExitDrivers(); break;
        default: driverlink::AutoExitDrivers(); break;
    }
}
}  // namespace

QString appWindowName(int app) {
    switch (app) {
        case AppRadiated: return QStringLiteral("AerixMainUi");
        case AppConducted: return QStringLiteral("WirixMainUi");
        default: return QStringLiteral("VurizorMainUi");
    }
}

QString instrumentListFile(int app) {
    switch (app) {
        case AppRadiated: return QStringLiteral("\\Var\\RadInstrumentsData.asc");
        case AppConducted: return QStringLiteral("\\Var\\CondInstrumentsData.asc");
        default: return QStringLiteral("\\Var\\AutoInstrumentsData.asc");
    }
}

void setAppWindowFactory(AppWindowFactory f) { factory() = std::move(f); }

Form* createAppWindow(int app, QWidget* parent) {
    if (factory()) return factory()(app, parent);
    return new AppWindowStandIn(app, parent);
}

bool confirmApplicationExit(int app, bool ask) {
    if (isSet(store().ExitAccepted)) return false;
    int answer = vbOK;
    if (ask)
        answer =
            MsgBox(QStringLiteral("Are You Sure you ") + QStringLiteral("\r\n") + QStringLiteral("  want to EXIT  ?"),
                   vbOKCancel);
    if (answer != vbOK) return true;
    exitDriversOf(app);
    if (Launcher* l = launcher()) l->EnableButton();
    return false;
}

AppWindowStandIn::AppWindowStandIn(int app, QWidget* parent) : Form(appWindowName(app), parent), app_(app) {
    static const char* captions[] = {"Radiated immunity", "Conducted immunity", "Automotive immunity"};
    setCaption(QString::fromLatin1(captions[qBound(0, app, 2)]));
    build({{ControlKind::Label, "lbStatus", 0, "", -1, 240, 240, 6000, 300, "", {}}});
    for (const char* name : {"EseguiScansione", "AbilitaControlliAttuali", "setPause", "loadTableFile",
                             "initComponentsGrid", "SetStatus"}) {
        const QString method = QString::fromLatin1(name);
        registerMethod(method, [this, method](const QVariantList&) {
            calls_ << method;
            return QVariant(false);
        });
    }
    registerMethod(QStringLiteral("Form_Activate"), [this](const QVariantList&) {
        closeWaitingUi();
        store().ActiveModule = qint16(app_);
        store().MainFormActive = kTrue;
        return QVariant();
    });
    // the list the window saves when it closes is the one it read when it opened; a list file that
    // could not be read is left as it is
    const QString list = files::programPath(instrumentListFile(app_));
    listReadable_ = !QFileInfo::exists(list) || files::readFileWhole(list).has_value();
    model::LoadInstrumentsFile(list);
    onQueryUnload([this](bool& cancel, int) {
        if (listReadable_) model::SaveInstrumentsFile(instrumentListFile(app_));
        cancel = confirmApplicationExit(app_, true);
    });
    load();
}

}  // namespace tarvo::shell
