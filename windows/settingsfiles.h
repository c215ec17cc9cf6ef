#pragma once
// What the three windows' settings files share: the pair of records an application has in use and
// the files they belong to, the File menu's dialogs, the display-settings file that goes with a
// settings file, writing a record whole, Save, Save As and the default pair, and the settling of the
// texts a record holds before the window shows them.
//
// Each window keeps what is its own: its texts, the records' fields it shows and the order it takes
// a file in.
#include "model/settingsload.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

namespace tarvo::windows {

// ---- the pair in use ---------------------------------------------------------------------------

// The records an application has in use, with the files they were read from or written to last.
struct SettingsInUse {
    model::App app;
    model::TestSettings& settings;
    model::DisplaySetting& display;
    QString& settingsFile;  // absolute path
    QString& displayFile;   // "\Var\..." below the program folder
};

// The application's records and files in the store.
SettingsInUse settingsInUse(model::App app);

// Read a settings file, or set the factory defaults, under the application's rules into the records
// in use; the settings file in use and the extensions the defaults choose follow the load. The answer
// tells what the load did.
model::SettingsLoad loadSettingsFile(model::App app, const QString& path);
model::SettingsLoad loadDefaultSettings(model::App app, model::DefaultsFile use);

// Raises LoadingSettings for as long as the window shows a record just taken, however that ends.
class LoadingSettingsScope {
public:
    LoadingSettingsScope();
    ~LoadingSettingsScope();
    LoadingSettingsScope(const LoadingSettingsScope&) = delete;
    LoadingSettingsScope& operator=(const LoadingSettingsScope&) = delete;
};

// ---- choosing a file ---------------------------------------------------------------------------

struct SettingsFileKind {
    QString extension;         // "TST", "TSC", "TSA"
    QString displayExtension;  // "rid", "cid", "aid"
};

// What one of the window's settings dialogs shows, and the extension it adds to a bare name.
struct SettingsDialogTexts {
    QString filter;
    QString title;
    QString defaultExt;
};

// A message box's text and style; its title is the program's.
struct Notice {
    QString text;
    int style = vbOKOnly;
};

// Prepares the window's dialog for a settings file in the program's Var folder.
void prepareSettingsDialog(CommonDialog& d, const QString& filter, const QString& title, const QString& defaultExt);

// True when the chosen name carries the settings extension, in any letter case.
bool hasSettingsExtension(const QString& name, const SettingsFileKind& kind);

// The settings file the operator opens; empty, after saying so, when none was chosen ("No File
// selected.") or the name lacks the settings extension ("Bad file extension").
QString chooseSettingsFileToOpen(CommonDialog& d, const SettingsDialogTexts& texts, const SettingsFileKind& kind);

// The name the operator saves the settings under; empty, after `noneChosen`, when none was chosen.
QString chooseSettingsFileToSave(CommonDialog& d, const SettingsDialogTexts& texts, const Notice& noneChosen);

// The operator's yes to "The settings file will be changed, are you sure?" (with the window's icon).
bool confirmSettingsChange(int icon);

// ---- the display-settings file of a settings file ----------------------------------------------

// "\Var\" + the chosen file title whose last settings extension (any case, anywhere in the title) is
// swapped for the display extension, or the display extension added; never the settings file itself.
QString displayFileForTitle(const QString& title, const SettingsFileKind& kind);

// "\Var\" + the file name of `path` whose settings extension is swapped for the display extension
// only where it ends the name (any case), else the display extension added; never the settings file.
QString displayFileForEnding(const QString& path, const SettingsFileKind& kind);

// The display file a settings record names, without its NULs and blanks.
QString displayFileNamedIn(const model::TestSettings& settings);

// The display settings in `displayFile` become the ones in use, when that file is there and readable;
// else the display record and file stay as they are.
void takeDisplayFileNamed(const QString& displayFile, const SettingsInUse& inUse);

// ---- writing -----------------------------------------------------------------------------------

// Write a record whole; a file that cannot be written is reported to the operator and the answer
// is false.
bool saveSettingsRecord(const QString& path, const model::TestSettings& settings);
bool saveDisplayRecord(const QString& relativePath, const model::DisplaySetting& display);

// A settings record and a display record with the files they are to be written to.
struct PairToWrite {
    QString settingsPath;
    model::TestSettings settings;
    QString displayPath;
    const model::DisplaySetting& display;
};

// The records in use, to the files in use.
PairToWrite pairInUse(const SettingsInUse& inUse);

// The default pair: the settings in use naming the default display file, to the default settings
// file; the display settings in use to the default display file. The records in use keep naming
// the display file of their own pair.
PairToWrite defaultPair(const SettingsInUse& inUse);

// Writes the settings file, then the display file only when the settings file was written; true
// when both were.
bool writeSettingsThenDisplay(const PairToWrite& pair);

// Writes both files, each whatever became of the other.
void writeEachFile(const PairToWrite& pair);

// Save As: writes the settings in use naming `displayFile` to `settingsPath`, then the display
// settings to `displayFile`. Only a pair written whole becomes the one in use (both files, and the
// display file the settings name); otherwise nothing in use changes.
bool saveAsPair(const SettingsInUse& inUse, const QString& settingsPath, const QString& displayFile);

// ---- the texts of a record, settled before they are shown --------------------------------------

// The table folder without NULs and blanks, a folder inside the program folder kept relative to it
// (model::storedTableFolder); an empty one becomes the default table folder.
void settleTablePath(model::TestSettings& settings);

// The table name without its NULs, stored so; the answer is the name to show (no padding).
QString settleTableName(model::TestSettings& settings);

// The amplifier name to show: without NULs and blanks; an empty one becomes "TarvoQ70", stored so.
QString settleAmplifierName(model::DisplaySetting& display);

// The standard of the option a window shows as chosen, for a record that names none (a settings file
// shown without writing the option's preset), so a test's report states the method it follows; a
// record that names one keeps it, and nothing else of the record changes.
void settleStandardName(model::TestSettings& settings, const QString& standard);

// ---- showing a record --------------------------------------------------------------------------

// The display record's colours on their swatches: the two chart colours (pctChart), break, cursor
// and limit, and the four traces (pctTraces). A swatch the window lacks is passed over.
void showRecordColours(Form& w, const model::DisplaySetting& display);

// The CW switch as the settings hold it: "CW ON" or "CW OFF" on cmdCW, the CW frequency box and its
// unit enabled only while CW is on.
void showCwSwitch(Form& w, bool on);

}  // namespace tarvo::windows
