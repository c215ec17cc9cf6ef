/*
 * Settles where a calibration's table goes before its file is picked. calibrationTablePath builds
 * a path from the settings and passes it through agreedCalibrationTable, which may ask and may
 * change the settings' table folder. An empty string from either means the calibration must not
 * start.
 */
#include "runcore/tablefolder.h"

#include "model/tablenames.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::runcore {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString questionText(const QString& folder, const QString& otherProgram) {
    // One arg call fills all four places in a single pass, so a folder named "a%2" is shown
    // unchanged.
    return QStringLiteral(
               "The table folder \"%1\" is inside another program folder (\"%2\"), not inside this program's "
               "(\"%3\"): settings copied with a program folder still name the folder they were copied from.\r\n"
               "Yes: calibrate into that folder, among the other program's tables and their history.\r\n"
               "No: calibrate into this program's folder \"%4\", its table folder from now on.\r\n"
               "Cancel: the calibration does not start.")
        .arg(native(folder), native(otherProgram), native(files::programFolder()), native(model::defaultTablePath()));
}

}  // namespace

QString agreedCalibrationTable(const RunContext& ctx, const QString& tablePath) {
    const QFileInfo table(tablePath);
    const QString other = files::otherProgramFolderOf(table.absolutePath());
    if (other.isEmpty()) return tablePath;
    // Cancel is the default button, so a bare Enter writes nowhere.
    switch (MsgBox(questionText(table.absolutePath(), other), vbYesNoCancel | vbExclamation | vbDefaultButton3,
                   ctx.messageTitle())) {
        case vbYes: return tablePath;
        case vbNo: {
            const QString own = model::defaultTablePath();
            model::setTableFolder(ctx.settings(), own);
            // Joined without a separator: the default path has to end in one.
            return own + table.fileName();
        }
        default: return {};
    }
}

QString calibrationTablePath(const RunContext& ctx, const QString& name, const QString& ext) {
    const QString agreed =
        agreedCalibrationTable(ctx, model::tableFolderOf(ctx.settings()) + model::tableFileName(name, ext));
    if (agreed.isEmpty()) return {};
    // Only the agreed folder is kept; the name is matched again there, since No changes the
    // folder.
    return model::takeTableFile(QFileInfo(agreed).path(), name, ext).path;
}

}  // namespace tarvo::runcore
