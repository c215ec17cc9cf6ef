/*
 * Sets up the file dialog afresh for each use and derives one file name from another by its
 * extension, working on text alone.
 */
#include "windows/settingsdialogs.h"

#include "platform/files/programfolder.h"

namespace tarvo::windows {

void prepareSettingsDialog(CommonDialog& d, const QString& filter, const QString& title, const QString& defaultExt) {
    d.InitDir = files::programPath(QStringLiteral("\\Var"));
    d.Filter = filter;
    d.FilterIndex = 1;
    d.DialogTitle = title;
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    // Drops the name left by an earlier use of the same dialog.
    d.FileName.clear();
    d.DefaultExt = defaultExt;
}

bool hasSettingsExtension(const QString& name, const SettingsFileKind& kind) {
    return name.contains(QLatin1Char('.') + kind.extension, Qt::CaseInsensitive);
}

QString displayFileForTitle(const QString& title, const SettingsFileKind& kind) {
    const QString dotted = QLatin1Char('.') + kind.extension;
    QString display = title;
    // The last match is swapped: with TSC and cid, "Lab.tsc" gives "\Var\Lab.cid", and "Lab",
    // having no match, gives the same.
    const int at = int(display.lastIndexOf(dotted, -1, Qt::CaseInsensitive));
    if (at >= 0)
        display.replace(at, dotted.size(), QLatin1Char('.') + kind.displayExtension);
    else
        display += QLatin1Char('.') + kind.displayExtension;
    return QStringLiteral("\\Var\\") + display;
}

}  // namespace tarvo::windows
