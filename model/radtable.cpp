/*
 * Packs radiated levels into 16-bit table words and unpacks them again, and clears, saves and
 * reads whole tables through the record templates. Every decoding goes through tableWordLevel.
 */
#include "model/radtable.h"

#include "platform/files/vbnum.h"

#include <cmath>

namespace tarvo::model {

namespace {
constexpr quint16 kBit14 = 0x4000;
constexpr quint16 kBit15 = 0x8000;
}  // namespace

qint16 tableWordLevel(qint16 word) {
    const quint16 w = quint16(word);
    return qint16((w & kBit15) ? (w | kBit14) : (w & ~kBit14));
}

bool tableWordChanged(qint16 word) {
    const quint16 w = quint16(word);
    return bool(w & kBit15) != bool(w & kBit14);
}

// The fill word passes this test: 0xB63C has bit 15 set, so decoding sets bit 14 too, giving
// 0xF63C, which is -2500.
bool tableWordEmpty(qint16 word) { return tableWordLevel(word) < -2000; }

qint16 encodeTableWord(double levelDb) { return vb::CInt(levelDb * 10.0); }

qint16 encodeChangedTableWord(double levelDb) { return qint16(quint16(encodeTableWord(levelDb)) ^ kBit14); }

qint16 RadUnpackTableWord(qint16 word, qint16& flag, float genMinLevel) {
    const qint16 level = tableWordLevel(word);
    // Emptiness is tested before the changed bit, because the fill word's bits 15 and 14 differ as
    // well and it would otherwise count as a changed point.
    if (level >= -2000) {
        flag = tableWordChanged(word) ? TableFlagChanged : TableFlagPlain;
        return level;
    }
    flag = TableFlagEmpty;
    return vb::CInt(10.0 * double(genMinLevel));
}

double RadTable::pointFreq(int i) const {
    // The percentage compounds: from 100 MHz with a step of 1, point 2 lies at 102.01 MHz.
    if (StepInPercent) return double(StartFreq) * std::pow(1.0 + double(Step) / 100.0, i);
    return double(StartFreq) + i * double(Step);
}

void RadClearTableArray(RadTable& table) { table.Words.fill(TableWordEmpty); }

bool RadSaveTableFile(const QString& fullPath, const RadTable& table, files::FileError* err) {
    return writeRecordFile(fullPath, table, err);
}

bool readRadTableFile(const QString& fullPath, RadTable& table, files::FileError* err) {
    RadTable read = table;
    RadClearTableArray(read);
    const ReadStatus st = readRecordFile(fullPath, read, err);
    if (st != ReadStatus::Ok && st != ReadStatus::Long) return false;
    table = read;
    return true;
}

}  // namespace tarvo::model
