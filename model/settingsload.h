#pragma once
// Loading a settings file under an application's rules, the factory defaults
// with the default settings file, and the data the windows show from the
// settings: the radiated table name and table header, and the summary of the
// conducted and automotive multi-scan rows.
//
// These functions work on the records they are given and never touch a
// window: they answer what is to be shown or stored, and the caller shows it.
#include "model/displaysetting.h"
#include "model/radtable.h"
#include "model/testsettings.h"

#include <array>

namespace tarvo::model {

// The records one application's loaders work on.
struct SettingsContext {
    App app;
    TestSettings& settings;
    DisplaySetting& display;
    // The display-settings file in use ("\Var\RadDisplaySetting.rid"); the
    // defaults store it (cut to 40 characters) in DisplayFile.
    QString displayFile;
};

// What a load did.
struct SettingsLoad {
    // The radiated result: 0 the file was read or the defaults were set; 1 the
    // file was not taken (settings unchanged). The other applications: 0.
    qint16 Result = 0;
    bool FileTaken = false;    // the settings now hold the file's record
    bool DefaultsSet = false;  // the settings now hold the factory defaults
    // The settings file in use afterwards (absolute path); empty when it stays
    // as it was.
    QString SettingsFile;
    // Conducted and automotive defaults: the settings and table extensions to
    // use from now on ("TSC"/"FCT", "TSA"/"FAT"); empty otherwise.
    QString SettingsExt, TableExt;
};

// How the defaults treat the default settings file.
enum class DefaultsFile {
    LoadIfPresent,  // an existing default file is loaded; a missing one is created from the defaults
    Rewrite,        // the defaults are written to the default file
    MemoryOnly      // the defaults stay in memory; the default file is left alone
};

// The application's factory defaults, in the settings and in the display
// record (grid flags, impedance option, automotive row limits), then the
// default file by `use`. The settings file in use becomes the default file.
// Conducted and automotive: the level-table switch and the percent flag are 1
// afterwards, whatever the default file holds.
SettingsLoad LoadDefaultSettings(const SettingsContext& c, DefaultsFile use);

// Reads a settings file under the application's checks.
// Radiated: a missing file sets the defaults without a message; a file that is
// not exactly one record long (or cannot be read) shows "File panel corrupt!"
// titled with its path and changes nothing (result 1); a record failing a
// check shows "File panel corrupt!" / "Default will be set" and sets the
// defaults.
// Conducted and automotive: a missing, short, unreadable or failing file shows
// "File panel corrupt!" / "Default will be set" and sets the defaults.
// The defaults set after a failure stay in memory; the default file is only
// rewritten when it is itself the file that failed.
SettingsLoad LoadTestSettings(const SettingsContext& c, const QString& path);

inline SettingsLoad RadLoadTestSettings(const SettingsContext& c, const QString& path) {
    return LoadTestSettings(c, path);
}
inline SettingsLoad CondLoadTestSettings(const SettingsContext& c, const QString& path) {
    return LoadTestSettings(c, path);
}
inline SettingsLoad AutoLoadTestSettings(const SettingsContext& c, const QString& path) {
    return LoadTestSettings(c, path);
}
inline SettingsLoad RadLoadDefaultSettings(const SettingsContext& c, DefaultsFile use) {
    return LoadDefaultSettings(c, use);
}
inline SettingsLoad CondLoadDefaultSettings(const SettingsContext& c, DefaultsFile use) {
    return LoadDefaultSettings(c, use);
}
inline SettingsLoad AutoLoadDefaultSettings(const SettingsContext& c, DefaultsFile use) {
    return LoadDefaultSettings(c, use);
}

// Writes the settings whole; the caller reports a failure.
inline bool RadSaveTestSettings(const QString& path, const TestSettings& s, files::FileError* err = nullptr) {
    return writeSettingsFile(path, s, err);
}
inline bool CondSaveTestSettings(const QString& path, const TestSettings& s, files::FileError* err = nullptr) {
    return writeSettingsFile(path, s, err);
}
inline bool AutoSaveTestSettings(const QString& path, const TestSettings& s, files::FileError* err = nullptr) {
    return writeSettingsFile(path, s, err);
}

// ---- what the radiated window shows -----------------------------------------------

// The radiated table name: NULs are dropped from the settings' table name; an
// empty name becomes "None" and nothing is shown (Shown false). Otherwise the
// caption is the name; a name holding "NONE" sets the table's start to 0; the
// table file (the settings' table folder, the name, ".FAC") is read into
// `table` when it exists.
struct TableNameShown {
    bool Shown = false;
    QString Caption;
    bool TableRead = false;
};
TableNameShown RadTableNameShown(TestSettings& radSettings, RadTable& table);

// The six table-information boxes: start, stop, step, level, comment, text.
// A box's colour is black or red (the table value differs from the settings)
// or blue (the table's range is wider); -1 leaves the colour as it is.
constexpr qint32 BoxBlack = 0x000000;
constexpr qint32 BoxRed = 0x0000FF;
constexpr qint32 BoxBlue = 0xFF0000;
struct TableBox {
    QString Text;
    qint32 Color = -1;
};
struct TableDataView {
    std::array<TableBox, 6> Boxes;
    int Differences = 0;
    bool differs() const { return Differences > 0; }
};
TableDataView RadTableDataView(const RadTable& table, const TestSettings& radSettings, const QString& text);

// ---- what the conducted and automotive windows show ------------------------------------

// The texts of the set-up fields summarising the multi-scan rows in use:
// tbFreqStart, tbFreqStop, tbFreqStep, tbDwell, tbCW, the level list cbLimit
// and (automotive) tbLimit. Numbers in the system's number format.
struct MultiScanSummary {
    QString FreqStart, FreqStop, FreqStep, Dwell, CW, Level, LimitName;
};
MultiScanSummary CondSettingsSummary(const TestSettings& condSettings);
// The automotive rows: as the conducted, and the row-0 limit name of the
// display record beside an agreeing level (both empty when the levels differ).
MultiScanSummary AutoSettingsSummary(const TestSettings& autoSettings, const DisplaySetting& autoDisplay);

}  // namespace tarvo::model
