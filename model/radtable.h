#pragma once
// Level tables: the 16-bit table word and the radiated table record (*.FAC,
// 3503 bytes).
//
// A table word is a level in tenths of a dB. Bit 14 normally repeats the sign
// bit 15; a "changed" point has bit 14 inverted. A word that decodes below
// -2000 (-200.0 dB) is an empty point; the fill value is -18884 (0xB63C).
#include "model/recordio.h"

#include <array>

namespace tarvo::model {

constexpr qint16 TableWordEmpty = -18884;
constexpr int TablePoints = 1701;

// Flags of a decoded word.
constexpr qint16 TableFlagPlain = 0;
constexpr qint16 TableFlagChanged = -1;
constexpr qint16 TableFlagEmpty = 2;

// The level of a word in tenths of a dB with bit 14 made equal to bit 15, and
// whether bit 14 differed (a changed point).
qint16 tableWordLevel(qint16 word);
bool tableWordChanged(qint16 word);
// A word decoding below -2000 tenths.
bool tableWordEmpty(qint16 word);

// The plain word of a level in dB (tenths rounded, halves to even) and the
// changed word (bit 14 inverted).
qint16 encodeTableWord(double levelDb);
qint16 encodeChangedTableWord(double levelDb);

// Decodes a word: `flag` becomes 0 plain, -1 changed, 2 empty. An empty point
// gives `genMinLevel` (dBm) in tenths, rounded, so callers dividing by 10 drive
// the generator at its lowest allowed level.
qint16 RadUnpackTableWord(qint16 word, qint16& flag, float genMinLevel);

struct RadTable {
    static constexpr int Size = 3503;

    float StartFreq = 0;  // MHz, point 0
    float StopFreq = 0;   // MHz
    float Step = 0;       // percent when StepInPercent, else MHz
    float Level = 0;      // V/m
    std::array<qint16, TablePoints> Words{};
    Text<80> Comment;
    qint16 StepInPercent = 0;
    Text<3> Kind;  // "RAD"

    template <class Io>
    void fields(Io& io) {
        io.f32(0, StartFreq);
        io.f32(4, StopFreq);
        io.f32(8, Step);
        io.f32(12, Level);
        i16Array(io, 16, Words);
        io.text(3418, Comment);
        io.i16(3498, StepInPercent);
        io.text(3500, Kind);
    }
    bool operator==(const RadTable&) const = default;

    // Frequency of point i: start x (1 + step/100)^i in percent, else start + i x step.
    double pointFreq(int i) const;
};

// Sets all 1701 words to the empty fill; header, comment and kind unchanged.
void RadClearTableArray(RadTable& table);

// Writes the table whole (3503 bytes).
bool RadSaveTableFile(const QString& fullPath, const RadTable& table, files::FileError* err = nullptr);

// Reads a table: the words are cleared first, then the record is read. True
// when read; false for a missing, short or unreadable file, leaving `table`
// as it was.
bool readRadTableFile(const QString& fullPath, RadTable& table, files::FileError* err = nullptr);

}  // namespace tarvo::model
