/*
 * Forwards a calibration's changes of the lab's settings to the holder reached through the
 * application, and settles what becomes of an aborted calibration's table. The operator's answer,
 * or its unasked substitute, becomes an AbortedTable value; the caller writes the file, and
 * abortedTableWritten then acts on that value.
 */
#include "runcore/labsettings.h"

#include "model/calhistory.h"
#include "model/tablenames.h"
#include "platform/forms/dialogs.h"
#include "store/store.h"

#include <QDir>

namespace tarvo::runcore {

void holdLabSettings(RunContext& ctx) { labSettingsHeld(ctx.app()).hold(ctx.settings()); }

void labTableIs(RunContext& ctx, const QString& name) {
    labSettingsHeld(ctx.app()).tableIs(ctx.settings(), name);
    // Saved after the holder has the new name, so the file written names this table. The callback
    // may be unset.
    if (ctx.saveDefaultSettings) ctx.saveDefaultSettings();
}

void keepTableForItsMaking(RunContext& ctx) { labSettingsHeld(ctx.app()).keepTableForItsMaking(); }

bool giveLabSettingsBack(RunContext& ctx) { return labSettingsHeld(ctx.app()).giveBack(ctx.settings()); }

void endTableMaking(RunContext& ctx) { labSettingsHeld(ctx.app()).endTableMaking(ctx.settings()); }

AbortedTable askForAbortedTable(const RunContext& ctx, bool measuredAny) {
    if (!measuredAny) return AbortedTable::None;
    // Any answer but vbOK counts as Cancel.
    return MsgBox(makeTableAnywayQuestion(abortedTableFile(ctx)), vbOKCancel | vbQuestion,
                  QStringLiteral("ABORT Calibrate")) == vbOK
               ? AbortedTable::LabTable
               : AbortedTable::None;
}

QString makeTableAnywayQuestion(const QString& tableFile) {
    return QStringLiteral(
               "Make a table anyway?\r\n\r\nOK: the points measured so far are kept as the table \"%1\", and the "
               "next test takes it as its table.\r\nCancel: no table is made; the table in use stays as it was.")
        .arg(QDir::toNativeSeparators(tableFile));
}

AbortedTable abortedTableUnasked(bool measuredAny) { return measuredAny ? AbortedTable::Kept : AbortedTable::None; }

// Built from the TableName in force at the call, so call it while the settings still name the
// table being made.
QString abortedTableName(const RunContext& ctx) {
    QString name = ctx.settings().TableName.value();
    // NULs go first because trimmed() does not strip them: a blank followed by a NUL would
    // otherwise survive in front of the suffix.
    name.remove(QChar(0));
    return model::abortedTableName(name.trimmed());
}

QString abortedTableFile(const RunContext& ctx) {
    return model::tableFileToWrite(model::tableFolderOf(ctx.settings()), abortedTableName(ctx),
                                   model::tableExtension(ctx.app(), ctx.display().autoOption()));
}

void abortedTableWritten(RunContext& ctx, const QString& name, AbortedTable wanted) {
    if (wanted == AbortedTable::LabTable) labTableIs(ctx, name);
}

}  // namespace tarvo::runcore
