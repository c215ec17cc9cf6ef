#pragma once
// The settings record of a test: 1865 bytes, packed little-endian, shared by
// the three applications (*.TST radiated, *.TSC conducted, *.TSA automotive).
#include "model/app.h"
#include "model/recordio.h"

#include <QString>
#include <array>

namespace tarvo::model {

struct TestSettings {
    static constexpr int Size = 1865;
    static constexpr int MsSlots = 9;

    float StartFreq = 0, StopFreq = 0;       // MHz
    float StepFreq = 0;                      // step in MHz
    float Dwell = 0;                         // ms
    float TestLevel = 0;                     // V/m, V, or the automotive method's unit
    float Toller = 0;                        // tolerance, unit of TestLevel
    float GenMinLevel = 0, GenMaxLevel = 0;  // dBm
    qint32 ProbeInterval = 0;                // levelling timer, ms
    float GenBusAddr = 0;
    qint16 MeterComPort = 0;
    Text<20> GenName, GenDriver;
    Text<20> CondPmName, CondPmDriver;  // conducted power meter
    float CondPmBusAddr = 0;
    Text<20> DeviceName, CurrentProbeName;
    Text<20> MeterName, MeterDriver;  // radiated meter 1, automotive field meter
    float MeterBusAddr = 0;
    Text<20> PmName, PmDriver;  // radiated second power meter, automotive power meter
    float PmBusAddr = 0;
    qint16 PmComPort = 0;
    float CWFreq = 0;
    qint16 CWOn = 0;
    qint16 StandardMode = 0;       // non-zero: levels from a level table
    qint16 Positions = 0;          // calibration positions
    qint16 ModIndex = 0;           // 0 "OFF" .. 12 "Ext" (radiated also -1)
    float Depth = 0;               // %
    float StepPercent = 0;         // step in %
    qint16 CondStepInPercent = 0;  // conducted percent flag
    qint16 StepInPercent = 0;      // radiated and automotive percent flag
    qint16 Unused280 = 0;
    std::array<float, 6> BreakFreq{};
    std::array<Text<20>, 6> BreakComment;
    qint16 GenComPort = 0;
    Text<50> TableName;  // "None"/"NONE" = none
    qint16 MultiScan = 0;
    std::array<float, MsSlots> MsStartFreq{}, MsStopFreq{}, MsStepFreq{}, MsStepPercent{}, MsDwell{};
    std::array<qint16, MsSlots> MsModIndex{};
    std::array<float, MsSlots> MsDepth{};
    std::array<Text<50>, MsSlots> MsTableName;
    std::array<float, MsSlots> MsTestLevel{};
    std::array<qint16, MsSlots> MsCWOn{};
    std::array<float, MsSlots> MsCWFreq{};
    qint16 MsRowCount = 0;  // rows in use (readers clamp to 0..8)
    qint16 CWTime = 0;      // s, 1..100; -1 none
    QByteArray Unused1258 = QByteArray(4, '\0');
    float Attenuation = 0;     // dB
    qint16 MeterKind = 0;      // 1 power meter, 0 field meter
    float SeptumDistance = 0;  // m
    qint16 Unused1272 = 0;
    qint16 CalMethod = 0;  // non-zero: constant field strength
    Text<20> StandardName;
    qint16 EnvImpedance = 0;  // non-zero: 150 ohm
    Text<40> DisplayFile;     // "\Var\CondDisplaySetting.cid"
    qint16 PmAttenuation = 0, PmAttOn = 0;
    Text<40> LimitFile;  // automotive current limit
    qint16 PowerLimitFactor = 0;
    Text<5> GenBusType, MeterBusType, CondPmBusType, PmBusType;
    qint16 AttOn = 0;
    float Dwell2Step = 0;         // ms
    Text<250> TablePath;          // table folder, ending in a separator
    qint16 PeakConservation = 0;  // automotive
    quint8 Unused1662 = 0;
    qint16 PowerLimitInWatt = 0;
    qint16 PowerLimit = 0;  // W
    std::array<qint16, 99> Unused1667{};

    template <class Io>
    void fields(Io& io);

    bool operator==(const TestSettings&) const = default;

    // Multi-scan rows in use, clamped to 0..8 (the file is not rewritten).
    int msRowCountClamped() const;
    // The table is "None"/"NONE" (or empty).
    bool hasNoTable() const;
};

template <class Io>
void TestSettings::fields(Io& io) {
    io.f32(0, StartFreq);
    io.f32(4, StopFreq);
    io.f32(8, StepFreq);
    io.f32(12, Dwell);
    io.f32(16, TestLevel);
    io.f32(20, Toller);
    io.f32(24, GenMinLevel);
    io.f32(28, GenMaxLevel);
    io.i32(32, ProbeInterval);
    io.f32(36, GenBusAddr);
    io.i16(40, MeterComPort);
    io.text(42, GenName);
    io.text(62, GenDriver);
    io.text(82, CondPmName);
    io.text(102, CondPmDriver);
    io.f32(122, CondPmBusAddr);
    io.text(126, DeviceName);
    io.text(146, CurrentProbeName);
    io.text(166, MeterName);
    io.text(186, MeterDriver);
    io.f32(206, MeterBusAddr);
    io.text(210, PmName);
    io.text(230, PmDriver);
    io.f32(250, PmBusAddr);
    io.i16(254, PmComPort);
    io.f32(256, CWFreq);
    io.i16(260, CWOn);
    io.i16(262, StandardMode);
    io.i16(264, Positions);
    io.i16(266, ModIndex);
    io.f32(268, Depth);
    io.f32(272, StepPercent);
    io.i16(276, CondStepInPercent);
    io.i16(278, StepInPercent);
    io.i16(280, Unused280);
    f32Array(io, 282, BreakFreq);
    textArray(io, 306, BreakComment);
    io.i16(426, GenComPort);
    io.text(428, TableName);
    io.i16(478, MultiScan);
    f32Array(io, 480, MsStartFreq);
    f32Array(io, 516, MsStopFreq);
    f32Array(io, 552, MsStepFreq);
    f32Array(io, 588, MsStepPercent);
    f32Array(io, 624, MsDwell);
    i16Array(io, 660, MsModIndex);
    f32Array(io, 678, MsDepth);
    textArray(io, 714, MsTableName);
    f32Array(io, 1164, MsTestLevel);
    i16Array(io, 1200, MsCWOn);
    f32Array(io, 1218, MsCWFreq);
    io.i16(1254, MsRowCount);
    io.i16(1256, CWTime);
    io.raw(1258, Unused1258);
    io.f32(1262, Attenuation);
    io.i16(1266, MeterKind);
    io.f32(1268, SeptumDistance);
    io.i16(1272, Unused1272);
    io.i16(1274, CalMethod);
    io.text(1276, StandardName);
    io.i16(1296, EnvImpedance);
    io.text(1298, DisplayFile);
    io.i16(1338, PmAttenuation);
    io.i16(1340, PmAttOn);
    io.text(1342, LimitFile);
    io.i16(1382, PowerLimitFactor);
    io.text(1384, GenBusType);
    io.text(1389, MeterBusType);
    io.text(1394, CondPmBusType);
    io.text(1399, PmBusType);
    io.i16(1404, AttOn);
    io.f32(1406, Dwell2Step);
    io.text(1410, TablePath);
    io.i16(1660, PeakConservation);
    io.u8(1662, Unused1662);
    io.i16(1663, PowerLimitInWatt);
    io.i16(1665, PowerLimit);
    i16Array(io, 1667, Unused1667);
}

// ---- defaults -------------------------------------------------------------

// The values an application's default procedure puts in the record before it
// looks for its default file. Fields the application leaves alone stay as they
// are. `displayFile` is the application's display-file path ("\Var\...");
// `tablePath` the table folder (program folder + "Calibrations/"), stored as storedTableFolder says.
void setDefaultSettings(App app, TestSettings& s, const QString& displayFile, const QString& tablePath);

// The default settings files: "\Var\RadDefault.tst", "\Var\CondDefault.TSC",
// "\Var\AutoDefault.TSA" (found without case on reading).
QString defaultSettingsFile(App app);

// ---- value checks ---------------------------------------------------------

// Fields outside the bounds the application's reader accepts (bounds
// inclusive; the names of the failing fields are added to `failed`).
int countSettingsFaults(App app, const TestSettings& s, QStringList* failed = nullptr);

// Takes a chosen instrument's level range (dBm) as the generator range of the settings, narrowed to what a
// settings file holds: a generator that goes lower or higher than the file can say is driven within the
// file's range, so the settings saved at START read back.
void takeGeneratorRange(App app, TestSettings& s, float low, float high);

// Reading a settings file under the application's rules.
enum class SettingsRead {
    Ok,           // read and passed the checks; the record was replaced
    Missing,      // no file; record unchanged, nothing created
    WrongLength,  // radiated: not exactly 1865 bytes; record unchanged
    Unreadable,   // present but could not be read; record unchanged
    Corrupt       // short (conducted, automotive) or failing a check; record unchanged
};
// The record is replaced only on Ok. Conducted and automotive files longer
// than the record are read for their first 1865 bytes.
SettingsRead readSettingsFile(App app, const QString& path, TestSettings& s, files::FileError* err = nullptr);

// Writes the record whole (1865 bytes).
bool writeSettingsFile(const QString& path, const TestSettings& s, files::FileError* err = nullptr);

// The program folder's level-table folder, "<program folder>/Calibrations/".
QString defaultTablePath();
// A table folder as the settings record keeps it in TablePath: a folder inside the program folder
// relative to it, in the backslash form ending in "\" ("Calibrations\", "Tables\Mine\"), so a program
// folder copied elsewhere names its own tables; a folder outside it absolute, ending in "/". A text
// not starting with "/" is taken as the record's own form already and kept.
QString storedTableFolder(const QString& folder);
// Makes `folder` the settings' table folder, stored as storedTableFolder says.
void setTableFolder(TestSettings& s, const QString& folder);
// The level-table folder the settings name, absolute and ending in "/": TablePath without padding,
// "\" read as a separator, a path not starting with "/" taken under the program folder; none named, the
// program folder's Calibrations folder. A folder that is not there (a path written on another system, a
// drive not mounted) stays the one named, never another: who reads a table there says it is not
// (tableFolderThere), so no table of the same name is taken from another folder.
QString tableFolderOf(const TestSettings& s);
// Why the settings record cannot keep `folder` (absolute) as its table folder: read back, TablePath would
// name another folder (a letter outside Windows-1252, longer than the field, a "\" in a name, a name that
// begins or ends with a blank). Empty when it reads back as `folder` itself.
QString tableFolderProblem(const QString& folder);
// Why the settings record cannot keep `name` (a table file's name without its extension) as its table's
// name: read back, TableName would name another table (a letter outside Windows-1252, longer than the
// field, a name that begins or ends with a blank). Empty when it reads back as `name` itself. The table
// folder's rule, for the name: a table the record cannot name is not chosen, saved or made under it.
QString tableNameProblem(const QString& name);

// The power-reading factor of the radiated run: 10^(Attenuation/10).
double powerReadingFactor(const TestSettings& s);

// Copies multi-scan row `row` into the single-scan fields before it runs.
void applyMultiScanRow(TestSettings& s, int row);

}  // namespace tarvo::model
