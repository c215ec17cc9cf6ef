#pragma once
// The display-settings record of an application: 1244 bytes, packed
// little-endian, beginning with the tag "4231$VRN" (*.rid, *.cid, *.aid).
#include "model/recordio.h"
#include "model/testmethod.h"
#include "model/testsettings.h"

#include <QString>
#include <array>

namespace tarvo::model {

// One chart trace slot, 6 bytes.
struct TraceStyle {
    qint16 Style = 0;  // kept with the colour; not drawn
    qint32 Color = 0;  // red + 256 * green + 65536 * blue
    bool operator==(const TraceStyle&) const = default;
};

struct DisplaySetting {
    static constexpr int Size = 1244;

    Text<8> Tag;              // "4231$VRN"; never checked
    qint16 AppKind = 0;       // 0 radiated, 1 conducted, 2 automotive
    qint16 MethodOption = 0;  // by application: the standard option (see condOption, autoOption)
    qint16 PresetOption = 0;
    qint16 Unused14 = 0;                      // defaults write 1
    std::array<TraceStyle, 5> TraceStyles{};  // slot 3 the monitor/field trace; 4 unused
    qint32 CursorColor = 0, BreakColor = 0;
    std::array<qint32, 2> ChartColors{};  // background, grid
    float LevelSpan = 0, RefLevel = 0, RefDivision = 0;
    float Unused74 = 0;         // defaults write 40
    float FwdCoupling = 0;      // dB
    float RadDistance = 0;      // m
    qint16 VmUnitSelected = 0;  // true: the V/m (or V) unit is chosen
    float VMSpan = 0, VMRef = 0;
    float RevCoupling = 0;  // dB
    float VSpan = 0, VRef = 0;
    float ASpan = 0, ARef = 0;  // A
    qint16 EnvImpOption = 0;    // non-zero: 150 ohm
    std::array<qint16, 3> RadGridRows{};
    std::array<qint16, 5> CondGridRows{};
    std::array<qint16, 5> AutoGridRows{};
    std::array<Text<50>, 9> MsLimitFile;  // slot 8: single-scan limit during a run
    qint32 LimitColor = 0;
    Text<50> OperatorName, CompanyName, EutName, TitleName;
    Text<20> SerialNumber;
    std::array<Text<30>, 3> RadGridNames;
    std::array<Text<30>, 5> CondGridNames;
    std::array<Text<30>, 5> AutoGridNames;
    Text<30> AmplifierName;  // empty shows and stores as "TarvoQ70"
    qint16 SatTest = 0;
    qint16 CPMode = 0, CPModeStep = 0;  // conducted closed-loop start level

    template <class Io>
    void fields(Io& io);

    CondMethodOption condOption() const { return CondMethodOption(MethodOption); }
    AutoMethodOption autoOption() const { return AutoMethodOption(MethodOption); }
    void setCondOption(CondMethodOption o) { MethodOption = qint16(o); }
    void setAutoOption(AutoMethodOption o) { MethodOption = qint16(o); }

    bool operator==(const DisplaySetting&) const = default;
};

template <class Io>
void DisplaySetting::fields(Io& io) {
    io.text(0, Tag);
    io.i16(8, AppKind);
    io.i16(10, MethodOption);
    io.i16(12, PresetOption);
    io.i16(14, Unused14);
    for (int i = 0; i < 5; ++i) {
        io.i16(16 + 6 * i, TraceStyles[i].Style);
        io.i32(18 + 6 * i, TraceStyles[i].Color);
    }
    io.i32(46, CursorColor);
    io.i32(50, BreakColor);
    io.i32(54, ChartColors[0]);
    io.i32(58, ChartColors[1]);
    io.f32(62, LevelSpan);
    io.f32(66, RefLevel);
    io.f32(70, RefDivision);
    io.f32(74, Unused74);
    io.f32(78, FwdCoupling);
    io.f32(82, RadDistance);
    io.i16(86, VmUnitSelected);
    io.f32(88, VMSpan);
    io.f32(92, VMRef);
    io.f32(96, RevCoupling);
    io.f32(100, VSpan);
    io.f32(104, VRef);
    io.f32(108, ASpan);
    io.f32(112, ARef);
    io.i16(116, EnvImpOption);
    i16Array(io, 118, RadGridRows);
    i16Array(io, 124, CondGridRows);
    i16Array(io, 134, AutoGridRows);
    textArray(io, 144, MsLimitFile);
    io.i32(594, LimitColor);
    io.text(598, OperatorName);
    io.text(648, CompanyName);
    io.text(698, EutName);
    io.text(748, TitleName);
    io.text(798, SerialNumber);
    textArray(io, 818, RadGridNames);
    textArray(io, 908, CondGridNames);
    textArray(io, 1058, AutoGridNames);
    io.text(1208, AmplifierName);
    io.i16(1238, SatTest);
    io.i16(1240, CPMode);
    io.i16(1242, CPModeStep);
}

// Result codes of the display-record readers.
constexpr qint16 DisplayReadOk = 0;
constexpr qint16 DisplayMissing = -301;     // no file; record untouched
constexpr qint16 DisplayUnreadable = -300;  // present but not readable whole; record untouched

// The default display files.
QString defaultDisplayFile(App app);  // "\Var\RadDisplaySetting.rid" ...

// The launcher's defaults for a record whose file is missing (a fresh record
// with everything else zero).
DisplaySetting defaultDisplaySetting(App app);

// True when the program folder + `relativePath` stays inside the program
// folder (a display-file name from a settings file may not leave it).
bool isProgramFolderPath(const QString& relativePath);

// Reads the program folder + `relativePath` into `rec`: DisplayReadOk,
// DisplayMissing or DisplayUnreadable (a file shorter than the record, or
// unreadable, or a path leaving the program folder). A longer file gives its
// first 1244 bytes. Never creates a file.
qint16 LoadDisplaySetting(const QString& relativePath, DisplaySetting& rec);
// The same for a full path.
qint16 loadDisplayFile(const QString& fullPath, DisplaySetting& rec);

// Writes the record whole to the program folder + `relativePath`. 0 when
// written, else the error number (the old file is kept; a path leaving the
// program folder gives 75).
qint16 SaveDisplaySetting(const QString& relativePath, const DisplaySetting& rec, files::FileError* err = nullptr);

// The fixed readers: the application's default display file.
qint16 RadLoadDisplaySetting(DisplaySetting& rec);
qint16 CondLoadDisplaySetting(DisplaySetting& rec);
qint16 AutoLoadDisplaySetting(DisplaySetting& rec);

// The amplifier name as shown and stored: an empty name is "TarvoQ70".
QString amplifierNameShown(const DisplaySetting& rec);

// The texts of the test information the display record keeps, each with the placeholder a fresh record
// holds until something is typed over it ("Operator name", "Company name", "E.U.T. name", "Serial Number").
enum class InfoText { Operator, Company, Eut, SerialNumber };
QString infoPlaceholder(InfoText which);
// What was typed for it: the text trimmed, empty when it still is the placeholder (in any case): a fact
// never states a placeholder.
QString typedInfoText(InfoText which, const QString& text);
// What a report states for it: the text typed, or "not stated" when nothing was typed over the placeholder.
QString statedInfoText(InfoText which, const QString& text);

}  // namespace tarvo::model
