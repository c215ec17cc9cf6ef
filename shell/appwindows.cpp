#include "shell/appwindows.h"

#include "driverlink/driverlink.h"
#include "model/instrumentlist.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "shell/launcher.h"
#include "shell/progresswindow.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::shell {

namespace {}  // namespace

// Automotive leaves the switch and shares the last return with any value outside the enum; the
// other lookups by application do the same.
QString appWindowName(App app) {
    switch (app) {
        case App::Radiated: return QStringLiteral("AerixMainUi");
        case App::Conducted: return QStringLiteral("WirixMainUi");
        case App::Automotive: break;
    }
    return QStringLiteral("VurizorMainUi");
}

QString instrumentListFile(App app) {
    switch (app) {
        case App::Radiated: return QStringLiteral("\\Var\\RadInstrumentsData.asc");
        case App::Conducted: return QStringLiteral("\\Var\\CondInstrumentsData.asc");
        case App::Automotive: break;
    }
    return QStringLiteral("\\Var\\AutoInstrumentsData.asc");
}

const AppWindowMaker& AppWindowMakers::of(App app) const {
    switch (app) {
        case App::Radiated: return radiated;
        case App::Conducted: return conducted;
        case App::Automotive: break;
    }
    return automotive;
}

Form* AppWindowMakers::make(App app, QWidget* parent) const {
    const AppWindowMaker& maker = of(app);
    return maker ? maker(parent) : new AppWindowStandIn(app, parent);
}

AppWindowMaker standInWindowMaker(App app) {
    return [app](QWidget* parent) { return new AppWindowStandIn(app, parent); };
}

bool askExit(const ExitQuestion& question) {
    return MsgBox(question.text, question.style, question.title) == question.exitAnswer;
}

ExitQuestion standInExitQuestion() {
    return {QStringLiteral("Are You Sure you \r\n  want to EXIT  ?"), vbOKCancel, DefaultMsgTitle, vbOK};
}

bool confirmApplicationExit(App app, const ExitQuestion& question, bool ask) {
    if (isSet(store().ExitAccepted)) return false;
    // Returning here leaves the drivers and the launcher untouched, so a cancelled close changes
    // nothing in either.
    if (ask && !askExit(question)) return true;
    driverlink::driverLink(app).exitWithRfOff();
    // There may be no launcher, in which case the exit goes on without it.
    if (Launcher* l = launcher()) l->EnableButton();
    return false;
}

AppWindowStandIn::AppWindowStandIn(App app, QWidget* parent) : Form(appWindowName(app), parent), app_(app) {
    // Indexed by model::appIndex, so the order must follow it: radiated, conducted, automotive.
    static const char* captions[] = {"Radiated immunity", "Conducted immunity", "Automotive immunity"};
    setCaption(QString::fromLatin1(captions[model::appIndex(app)]));
    build({row::label("lbStatus", 0).at(240, 240, 6000, 300).caption("")});
    for (const char* name : {"EseguiScansione", "AbilitaControlliAttuali", "setPause", "loadTableFile",
                             "initComponentsGrid", "SetStatus"}) {
        const QString method = QString::fromLatin1(name);
        // Each handler keeps its own copy of the name, records the call and returns false without
        // doing anything else.
        registerMethod(method, [this, method](const QVariantList&) {
            calls_ << method;
            return QVariant(false);
        });
    }
    onActivate([this] {
        closeWaitingUi();
        store().ActiveModule = qint16(model::appIndex(app_));
        store().MainFormActive = kTrue;
    });
    // the list the window saves when it closes is the one it read when it opened; a list file that
    // could not be read is left as it is
    const QString list = files::programPath(instrumentListFile(app_));
    // A missing file counts as readable, so a first list can still be saved. Only a file that
    // exists but cannot be read blocks saving, which would overwrite it.
    listReadable_ = !QFileInfo::exists(list) || files::readFileWhole(list).has_value();
    model::LoadInstrumentsFile(list);
    onQueryUnload([this](bool& cancel, int) {
        // Saving comes before the question, so the list is written even if the operator then
        // cancels.
        if (listReadable_) model::SaveInstrumentsFile(instrumentListFile(app_));
        cancel = confirmApplicationExit(app_, standInExitQuestion());
    });
    load();
}

}  // namespace tarvo::shell
