#pragma once
// The automotive current-limit table "\Limits\<name>.lts": 876 bytes, up to 51
// bands (a band whose start frequency is 0 ends the list).
#include "model/recordio.h"

#include <array>

namespace tarvo::model {

struct LimitBand {
    float StartFreq = 0, StopFreq = 0;    // MHz
    float StartLevel = 0, StopLevel = 0;  // mA
    bool operator==(const LimitBand&) const = default;
};

constexpr int LimitBandCount = 51;

struct LimitRecord {
    static constexpr int Size = 876;

    Text<40> LimitName;
    std::array<LimitBand, LimitBandCount> Bands{};
    float MaxLevel = 0;              // mA
    float MinFreq = 0, MaxFreq = 0;  // MHz
    float Tolerance = 0;             // %
    qint16 TolerancePosition = 0;    // 0 "Boundary", 1 "Above", else "Below"
    qint16 LogScale = 0;             // interpolate over log frequency

    template <class Io>
    void fields(Io& io) {
        io.text(0, LimitName);
        for (int b = 0; b < LimitBandCount; ++b) {
            const int off = 40 + 16 * b;
            io.f32(off, Bands[b].StartFreq);
            io.f32(off + 4, Bands[b].StopFreq);
            io.f32(off + 8, Bands[b].StartLevel);
            io.f32(off + 12, Bands[b].StopLevel);
        }
        io.f32(856, MaxLevel);
        io.f32(860, MinFreq);
        io.f32(864, MaxFreq);
        io.f32(868, Tolerance);
        io.i16(872, TolerancePosition);
        io.i16(874, LogScale);
    }
    bool operator==(const LimitRecord&) const = default;

    // Bands in use: from band 0 up to the first whose StartFreq is 0.
    int bandsInUse() const;
};

// "Boundary", "Above" or "Below".
QString tolerancePositionText(qint16 position);

// The automotive default table: "Default", one band 0.15-400 MHz from 200 mA,
// highest level 200 mA, the other bands zero.
LimitRecord defaultLimitRecord();

// "\Limits\<trimmed name>.lts" under the program folder.
QString limitFilePath(const QString& name);

// Writes the record whole (876 bytes).
bool SaveLimitFile(const QString& fullPath, const LimitRecord& limit, files::FileError* err = nullptr);

// Takes the file only when it is exactly 876 bytes; otherwise shows "File not
// found." (critical, "Tarvo Fendra"), leaves `limit` unchanged and creates
// nothing. True when read.
bool LoadLimitFile(const QString& fullPath, LimitRecord& limit);

// The limit a level table was made for, by the name it carries (`tableLimitName`): that limit file read
// whole, without a box; `inUse` when the table names none, or a file that cannot be read. A test from the
// table states what its levels give (a threshold's current) from it, not from a limit applied since.
LimitRecord limitOfTable(const QString& tableLimitName, const LimitRecord& inUse);

// Whether two limits ask for the same current at every frequency: the same bands in use, band for band,
// drawn the same way between their ends (linear or on the log scale). Their names, tolerances and the
// extremes kept beside the bands take no part.
bool sameCurrents(const LimitRecord& a, const LimitRecord& b);

// The limit a name stands for, as the automotive window takes it when it opens: its file in Limits read
// whole, without a box; the default limit when there is no such file.
LimitRecord limitNamed(const QString& name);

// Whether the limit in use, named `name`, asks for other currents than the limit that name stands for
// (limitNamed): a limit applied and not saved. A table made at it would name a limit it was not made at,
// and a table that names `name` was made at another current than the one in use.
bool limitNotSaved(const QString& name, const LimitRecord& inUse);

// The currents of a limit's bands in use, compactly, band after band: "1-400 MHz: 100 mA", a sloped band
// "1-400 MHz: 100-60 mA", "; " between bands, " (log scale)" after them when drawn over log frequency.
QString limitBandsText(const LimitRecord& limit);

// The lines telling a limit in use, named `name`, that is not saved (limitNotSaved): its name, the currents in
// use and those of its file (or that no file holds it), one a line.
QString limitNotSavedText(const QString& name, const LimitRecord& inUse);

}  // namespace tarvo::model
