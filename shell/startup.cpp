#include "shell/startup.h"

#include "platform/files/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::shell {

namespace {
QString twoDigits(int n) { return QString::number(n).rightJustified(2, '0'); }
}  // namespace

const ProgramVersion& programVersion() {
    static const ProgramVersion v;
    return v;
}

LauncherArguments parseLauncherArguments(const QStringList& arguments) {
    LauncherArguments a;
    bool havePath = false;
    for (const QString& arg : arguments) {
        const QString upper = arg.toUpper();
        if (upper == QLatin1String("/LOG")) {
            a.debugLog = true;
        } else if (upper == QLatin1String("/REV")) {
            a.showRevision = true;
        } else if (!havePath) {
            havePath = true;
            a.settingsPath = arg;
            a.settingsPathRefused = !arg.contains(QLatin1String(".TST")) && !arg.contains(QLatin1String(".TSC")) &&
                                    !arg.contains(QLatin1String(".TSA"));
        }
    }
    return a;
}

QString launcherCaption(const ProgramVersion& v, bool showRevision) {
    QString caption = QStringLiteral("Tarvo Fendra - ") + QStringLiteral("  Rel. ") + QString::number(v.major) + '.' +
                      twoDigits(v.minor);
    if (showRevision) caption += '.' + twoDigits(v.revision);
    caption += QStringLiteral(" (") + v.comment + ')';
    return caption;
}

QString splashVersionText(const ProgramVersion& v) {
    return QStringLiteral("Versione ") + QString::number(v.major) + '.' + twoDigits(v.minor);
}

QString aboutCaption(const ProgramVersion& v) {
    return QStringLiteral("About - Tarvo Fendra v") + QString::number(v.major) + '.' + twoDigits(v.minor);
}

const QStringList& workingFolders() {
    static const QStringList folders{
        QStringLiteral("Calibrations"), QStringLiteral("Reports"),      QStringLiteral("Temp"),
        QStringLiteral("Var"),          QStringLiteral("Generators"),   QStringLiteral("Current Probes"),
        QStringLiteral("Field Meters"), QStringLiteral("Power Meters"), QStringLiteral("Sweeps"),
        QStringLiteral("Limits"),
    };
    return folders;
}

QStringList createWorkingFolders() {
    QStringList created;
    for (const QString& folder : workingFolders()) {
        const QString path = files::programPath(QStringLiteral("\\") + folder);
        if (QFileInfo(path).isDir()) continue;
        if (QDir().mkpath(path)) created << folder;
    }
    return created;
}

}  // namespace tarvo::shell
