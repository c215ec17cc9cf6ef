#include "runcore/labsettings.h"

#include "model/calhistory.h"
#include "platform/forms/dialogs.h"
#include "store/store.h"

namespace tarvo::runcore {

void holdLabSettings(RunContext& ctx) { labSettingsHeld(ctx.app()).hold(ctx.settings()); }

void labTableIs(RunContext& ctx, const QString& name) {
    labSettingsHeld(ctx.app()).tableIs(ctx.settings(), name);
    if (ctx.saveDefaultSettings) ctx.saveDefaultSettings();
}

void keepTableForItsMaking(RunContext& ctx) { labSettingsHeld(ctx.app()).keepTableForItsMaking(); }

bool giveLabSettingsBack(RunContext& ctx) { return labSettingsHeld(ctx.app()).giveBack(ctx.settings()); }

void endTableMaking(RunContext& ctx) { labSettingsHeld(ctx.app()).endTableMaking(ctx.settings()); }

AbortedTable askForAbortedTable(bool measuredAny) {
    if (!measuredAny) return AbortedTable::None;
    return MsgBox(QStringLiteral("Make a table anyway?"), vbOKCancel | vbQuestion, QStringLiteral("ABORT Calibrate")) ==
                   vbOK
               ? AbortedTable::LabTable
               : AbortedTable::None;
}

AbortedTable abortedTableUnasked(bool measuredAny) { return measuredAny ? AbortedTable::Kept : AbortedTable::None; }

QString abortedTableName(const RunContext& ctx) {
    QString name = ctx.settings().TableName.value();
    name.remove(QChar(0));
    return model::abortedTableName(name.trimmed());
}

void abortedTableWritten(RunContext& ctx, const QString& name, AbortedTable wanted) {
    if (wanted == AbortedTable::LabTable) labTableIs(ctx, name);
}

}  // namespace tarvo::runcore
