#include "model/modelmessages.h"

#include "model/levelling.h"
#include "platform/forms/dialogs.h"

namespace tarvo::model {

void showFileFailure(const files::FileError& err) { MsgBox(err.text(), vbOKOnly | vbExclamation, DefaultMsgTitle); }

void showBadName(const QString& what, const QString& name) {
    MsgBox(what + QStringLiteral(" name not valid: \"") + name +
               QStringLiteral("\"\r\nA name may not be empty or hold \"/\", \"\\\" or \"..\"."),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
}

bool acceptFileStem(const QString& what, const QString& name) {
    if (isSafeFileStem(name)) return true;
    showBadName(what, name);
    return false;
}

void showLimitNotFound() { MsgBox(QStringLiteral("File not found."), vbOKOnly | vbCritical, DefaultMsgTitle); }

}  // namespace tarvo::model
