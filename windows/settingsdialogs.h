#pragma once
// What the radiated and conducted File menus share: the settings-file dialog, the extension test and
// the display-settings file that goes with a settings file saved under a new name.
#include "platform/forms/dialogs.h"

namespace tarvo::windows {

struct SettingsFileKind {
    QString extension;         // "TSC", "TST"
    QString displayExtension;  // "cid", "rid"
};

// Prepares the window's dialog for a settings file in the program's Var folder.
void prepareSettingsDialog(CommonDialog& d, const QString& filter, const QString& title, const QString& defaultExt);

// True when the chosen name carries the settings extension, in any letter case.
bool hasSettingsExtension(const QString& name, const SettingsFileKind& kind);

// "\Var\" + the chosen file title whose settings extension (any case) is swapped for the display
// extension, or the display extension added; never the settings file itself.
QString displayFileForTitle(const QString& title, const SettingsFileKind& kind);

}  // namespace tarvo::windows
