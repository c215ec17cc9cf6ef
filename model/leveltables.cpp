/*
 * Finds points on the frequency grid of the level tables, builds table names, and reads and writes
 * table files. The table types differ in how they mark the unit of their step, so gridOf turns
 * each into a TableGrid, where the search is written once. Reads go into a fresh record that
 * replaces the caller's only when a whole record came in, so a failed load shows its message and
 * leaves the table in use unchanged.
 */
#include "model/leveltables.h"

#include "model/levelling.h"
#include "model/modelmessages.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"

#include <QFileInfo>
#include <cmath>
#include <memory>

namespace tarvo::model {

// Levels are compared as encoded tenths, not as doubles, so a difference lost in the encoding does
// not mark the point changed. The decoder demands flag, which has no part in the choice.
qint16 TableWordOver(qint16 oldWord, double levelDb, float genMinLevel) {
    qint16 flag = 0;
    const qint16 old = RadUnpackTableWord(oldWord, flag, genMinLevel);
    const qint16 plain = encodeTableWord(levelDb);
    return plain == old ? plain : encodeChangedTableWord(levelDb);
}

// Just the table words are emptied; the grid, comment and device stay, and in an automotive table
// the forward and reverse values too.
void CondClearTableArray(CondTable& table) { table.Levels.fill(TableWordEmpty); }
void AutoClearTableArray(AutoTable& table) { table.Levels.fill(TableWordEmpty); }

// ---- grid ---------------------------------------------------------------------------

namespace {

bool outsideGrid(const TableGrid& g, float f) { return f < g.Start || f > g.Stop; }

// Point n of a percent grid and its ratio, in single precision as the tables are.
float percentRatio(const TableGrid& g) { return 1.0f + g.Step / 100.0f; }

// Needs a positive start and step: a step of 0 makes r 1, and its logarithm a zero divisor.
qint32 percentSteps(const TableGrid& g, float f, float r) {
    return vb::CLng(std::log(double(f) / double(g.Start)) / std::log(double(r)));
}

}  // namespace

qint16 TableGrid::indexOf(float f) const {
    // 0 is also the index of the first point, so a caller that must tell the two apart has to
    // check the range itself.
    if (outsideGrid(*this, f) || !(Start > 0.0f) || !(Step > 0.0f)) return 0;
    qint32 n;
    if (Percent) {
        const float r = percentRatio(*this);
        n = percentSteps(*this, f, r);
        // The point found by logarithm is checked against the next one in MHz, and a tie stays.
        // Start 100, step 1 percent, f 102: the quotient 1.99 rounds to 2, point 2 lies at 102.01
        // and point 3 near 103.03, so n stays 2.
        const float g = float(double(Start) * std::pow(double(r), double(n)));
        const float d0 = std::fabs(f - g);
        const float d1 = std::fabs(f - r * g);
        if (d1 < d0) ++n;
    } else {
        n = vb::CLng((double(f) - double(Start)) / double(Step));
    }
    // An index past the table's points cannot be read: outside, as beyond stop.
    if (n < 0 || n >= TablePoints) return 0;
    return qint16(n);
}

float TableGrid::freqAt(float f) const {
    if (outsideGrid(*this, f)) return 0.0f;
    if (!Percent) {
        // A MHz grid without a positive step has one point, its start; this also avoids a division
        // by zero.
        if (!(Step > 0.0f)) return Start;
        const qint32 n = vb::CLng((double(f) - double(Start)) / double(Step));
        return float(double(Start) + double(n) * double(Step));
    }
    if (!(Start > 0.0f) || !(Step > 0.0f)) return 0.0f;  // no grid to stand on
    const float r = percentRatio(*this);
    const qint16 k = vb::CInt(std::log(double(f) / double(Start)) / std::log(double(r)));
    return float(double(Start) * std::pow(double(r), k));
}

TableGrid gridOf(const RadTable& t) { return {t.StartFreq, t.StopFreq, t.Step, t.StepInPercent != 0}; }
TableGrid gridOf(const CondTable& t) { return {t.StartFreq, t.StopFreq, t.Step, t.StepType != 0}; }
TableGrid gridOf(const AutoTable& t) { return {t.StartFreq, t.StopFreq, t.Step, true}; }

// ---- names -------------------------------------------------------------------------

namespace {
QString wholeLevel(const TestSettings& s) { return QString::number(vb::CLng(double(s.TestLevel))); }
}  // namespace

QString RadTableFileName(const QString& text, qint16 index, const TestSettings& s) {
    return QStringLiteral("tab_") + QString::number(index) + wholeLevel(s) + text;
}

QString CondTableName(const QString& suffix, const TestSettings& s) {
    return QStringLiteral("tabc_") + wholeLevel(s) + suffix;
}

QString AutoTableName(const QString& suffix, TestSettings& s, qint16 striplineMode) {
    if (striplineMode == 1) return QStringLiteral("tab_") + wholeLevel(s) + suffix;
    if (striplineMode != 0) return QString();
    QString limit = s.LimitFile.value();
    // Just leading blanks go; trailing ones are left to the field. In a text of blanks lead
    // reaches the size and an empty text is stored.
    qsizetype lead = 0;
    while (lead < limit.size() && limit.at(lead) == QLatin1Char(' ')) ++lead;
    s.LimitFile.set(limit.mid(lead));
    return QStringLiteral("tab_") + s.LimitFile.value() + suffix;
}

// ---- files -------------------------------------------------------------------------

bool CondSaveTableFile(const QString& fullPath, const CondTable& table, files::FileError* err) {
    return writeRecordFile(fullPath, table, err);
}

bool AutoSaveTableFile(const QString& fullPath, const AutoTable& table, files::FileError* err) {
    return writeRecordFile(fullPath, table, err);
}

namespace {

// Reads a whole table record into `table` (the record's bytes of a longer
// file); anything less leaves it as it was and shows the reader's message.
template <class T>
bool readTable(const QString& path, const QString& shownName, T& table) {
    auto read = std::make_unique<T>();
    const ReadStatus st = readRecordFile(path, *read);
    if (st != ReadStatus::Ok && st != ReadStatus::Long) {
        showTableNotLoaded(shownName);
        return false;
    }
    table = *read;
    return true;
}

// The slash is added only when missing, and an empty folder gives the bare file name instead of
// one at the root.
QString joinFolder(const QString& folder, const QString& fileName) {
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f + fileName;
}

}  // namespace

bool RadReadTableFile(const QString& fullPath, RadTable& table) { return readTable(fullPath, fullPath, table); }

bool CondReadTableFile(const QString& folder, const QString& fileName, CondTable& table) {
    return readTable(joinFolder(folder, fileName), fileName, table);
}

bool AutoReadTableFile(const QString& folder, const QString& fileName, AutoTable& table) {
    return readTable(joinFolder(folder, fileName), fileName, table);
}

QString currentProbeFolder() {
    QString folder = files::programPath(QStringLiteral("\\Current Probes"));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

qint16 LoadCurrentProbe(const QString& probeFileName, ProbeTable& probe) {
    // Built ahead of the name check because the refusal message shows it too; the file is opened
    // after the check.
    const QString path = currentProbeFolder() + probeFileName;
    // A factor-file name comes from the instrument list, which may be edited by hand: it never leaves
    // the probes folder.
    if (!isSafeFileStem(probeFileName)) {
        showProbeNotFound(path);
        return 0;
    }
    ProbeTable read;
    const ReadStatus st = readRecordFile(path, read);
    if (st != ReadStatus::Ok && st != ReadStatus::Long) {
        showProbeNotFound(path);
        return 0;
    }
    // Set in the local copy, so the file's value for the last point does not reach probe.
    read.Factor[ProbeTable::Points - 1] = 0;
    probe = read;
    return 1;
}

void SetTableHeader(const TestSettings& s, RadCalVector& v) {
    v.StartFreq = s.StartFreq;
    v.StopFreq = s.StopFreq;
    // The unit of the step follows StepInPercent, as does the flag written below; the two have to
    // agree, or a percentage would be read as MHz.
    v.Step = s.StepInPercent ? s.StepPercent : s.StepFreq;
    v.Level = s.TestLevel;
    v.Positions = s.Positions;
    v.CalMethod = s.CalMethod;
    v.StepInPercent = s.StepInPercent ? -1 : 0;
    v.Kind.set(QStringLiteral("RAD"));
}

}  // namespace tarvo::model
