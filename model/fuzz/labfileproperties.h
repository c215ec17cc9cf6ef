#pragma once
// What the lab's own files must hold once read, whatever their bytes: the uncertainty budgets, the
// laboratory profile ("Laboratory.txt") and the calibration history read back (a calibration report's
// change lines, a table kept in History). Each check gives the property an input broke, empty when it
// holds; the fuzz targets stop on it, and the model tests run it over the seed corpora.
#include "fuzzfolder.h"
#include "model/calhistory.h"
#include "model/labprofile.h"
#include "model/leveltables.h"
#include "model/radtable.h"
#include "model/recordio.h"
#include "model/uncertainty.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <memory>

namespace tarvo::fuzzing {

inline bool within(double v, double least, double most) { return std::isfinite(v) && v >= least && v <= most; }

// A text that is one plain line: no control character (a line break, a NUL ...), nothing left to trim.
inline bool oneLine(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return text == text.trimmed();
}

// A budget taken: every figure finite and within its bounds, each divisor the one its distribution
// prescribes (a normal one a coverage factor from 1 to 15), the combined and expanded uncertainty
// finite; written, it reads back as it was. A budget refused holds nothing.
inline QString budgetBroken(const QByteArray& bytes) {
    using model::UncertaintyBudget;
    const model::BudgetRead read = model::parseUncertaintyBudget(bytes, QStringLiteral("fuzz.budget"));
    if (!read.problem.isEmpty())
        return read.budget == UncertaintyBudget{} ? QString() : QStringLiteral("a budget refused holds figures");
    if (!oneLine(read.budget.title)) return QStringLiteral("the title is not one plain line");
    for (const model::Contribution& c : read.budget.contributions) {
        if (c.name.isEmpty() || !oneLine(c.name) || c.name.contains(QLatin1Char('|')))
            return QStringLiteral("the name \"%1\" is not one line of its own").arg(c.name);
        if (!within(c.valueDb, 0, UncertaintyBudget::MostValueDb))
            return QStringLiteral("the value %1 dB is out of bounds").arg(c.valueDb);
        if (!within(c.sensitivity, -UncertaintyBudget::MostSensitivity, UncertaintyBudget::MostSensitivity))
            return QStringLiteral("the sensitivity %1 is out of bounds").arg(c.sensitivity);
        const std::optional<double> own = model::prescribedDivisor(c.distribution);
        const bool divisorTaken =
            own ? within(c.divisor, *own * 0.99, *own * 1.01)
                : within(c.divisor, UncertaintyBudget::LeastNormalDivisor, UncertaintyBudget::MostNormalDivisor);
        if (!divisorTaken)
            return QStringLiteral("the divisor %1 contradicts %2")
                .arg(c.divisor)
                .arg(model::distributionText(c.distribution));
    }
    if (!std::isfinite(read.budget.combinedDb()) || !std::isfinite(read.budget.expandedDb()))
        return QStringLiteral("the uncertainty is not finite");
    const model::BudgetRead again =
        model::parseUncertaintyBudget(model::uncertaintyBudgetBytes(read.budget), QStringLiteral("again.budget"));
    if (!again.problem.isEmpty()) return QStringLiteral("written, it is refused: ") + again.problem;
    if (!(again.budget == read.budget)) return QStringLiteral("written, it reads back otherwise");
    return {};
}

// A profile taken: its report prefix a plain name (1 to 16 letters, digits, "-", "_"), its change
// limit a finite number of dB within the lab's bounds, the signatories named; written, it reads back as
// it was.
inline QString labProfileBroken(const QByteArray& bytes) {
    using model::LabProfile;
    const model::LabProfileRead read = model::parseLabProfile(bytes, QStringLiteral("Laboratory.txt"));
    if (!read.problem.isEmpty())
        return read.profile == LabProfile{} ? QString() : QStringLiteral("a profile refused holds entries");
    const LabProfile& p = read.profile;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,16}$"));
    if (!plain.match(p.reportPrefix).hasMatch() || p.reportPrefix.contains(QLatin1Char('\n')))
        return QStringLiteral("the report prefix \"%1\" is not a plain name").arg(p.reportPrefix);
    // the reader takes a limit within 1e-12 dB of its bounds
    if (!within(p.changeLimitDb, LabProfile::LeastChangeLimitDb - 1e-12, LabProfile::MostChangeLimitDb + 1e-12))
        return QStringLiteral("the change limit %1 dB is out of bounds").arg(p.changeLimitDb);
    for (const model::Signatory& s : p.signatories)
        if (s.name.isEmpty() || !oneLine(s.name) || !oneLine(s.function))
            return QStringLiteral("the signatory \"%1\" is not named on one plain line").arg(s.name);
    const QStringList texts = {p.name, p.accreditationBody, p.accreditationNumber, p.logo};
    for (const QString& t : texts + p.address.split(QLatin1Char('\n')) + p.decisionRule.split(QLatin1Char('\n')))
        if (!oneLine(t)) return QStringLiteral("the text \"%1\" is not one plain line").arg(t);
    const model::LabProfileRead again =
        model::parseLabProfile(model::labProfileBytes(p), QStringLiteral("again/Laboratory.txt"));
    if (!again.problem.isEmpty()) return QStringLiteral("written, it is refused: ") + again.problem;
    if (!(again.profile == p)) return QStringLiteral("written, it reads back otherwise");
    return {};
}

// A frequency and a level read back from the history: a frequency above 0 up to the bound, a level
// finite within the bound.
inline bool levelPointTaken(double mhz, double db) {
    return within(mhz, 0, model::CalibrationChange::MostMhz) && mhz > 0 &&
           within(db, -model::CalibrationChange::MostLevelDb, model::CalibrationChange::MostLevelDb);
}

// The change lines of a report read back: every point's figures finite within the bounds, the limit
// within the lab's bounds (as the profile's reader takes it, within 1e-12 dB); written as a report's
// lines again, they read back with the same limit.
inline QString changeBroken(const QStringList& lines) {
    const std::optional<model::CalibrationChange> c = model::changeInReport(lines);
    if (!c) return {};
    if (!within(c->limitDb, model::LabProfile::LeastChangeLimitDb - 1e-12,
                model::LabProfile::MostChangeLimitDb + 1e-12))
        return QStringLiteral("the limit %1 dB is out of bounds").arg(c->limitDb);
    for (const model::LevelChange& p : c->points)
        if (!levelPointTaken(p.freq, p.beforeDb) || !levelPointTaken(p.freq, p.nowDb))
            return QStringLiteral("the row at %1 MHz holds a figure out of bounds").arg(double(p.freq));
    const std::optional<model::CalibrationChange> again = model::changeInReport(c->reportLines());
    if (!again || again->limitDb != c->limitDb)
        return QStringLiteral("written, the limit %1 dB reads back otherwise").arg(c->limitDb, 0, 'g', 17);
    return {};
}

// A table kept in History read for its levels: every point's frequency and level finite within the
// bounds; held against itself, every point is compared (each frequency has its key).
inline QString keptTableBroken(const QString& tablePath) {
    const std::optional<std::vector<model::TableLevel>> levels = model::tableLevelsOf(tablePath);
    if (!levels) return {};
    for (const model::TableLevel& l : *levels)
        if (!levelPointTaken(l.freq, l.levelDb))
            return QStringLiteral("the point at %1 MHz is out of bounds").arg(double(l.freq));
    const model::CalibrationChange self = model::compareLevels(*levels, *levels, 1);
    if (self.points.size() != levels->size()) return QStringLiteral("the table held against itself lost points");
    return {};
}

// A valid table of a kind: 80-1000 MHz in 1 % steps, every point at -20 dBm.
template <class Table>
QByteArray validTable(std::array<qint16, model::TablePoints> Table::*words) {
    auto t = std::make_unique<Table>();
    t->StartFreq = 80;
    t->StopFreq = 1000;
    t->Step = 1;
    ((*t).*words).fill(qint16(-200));
    return model::recordBytes(*t);
}

// The calibration history read back from an input whose first byte chooses: a calibration report's
// text (0), or a table kept in History (1 .. 4: *.FAC, *.FCT, *.A4T, *.A5T) laid over a valid one as
// recordInput lays records, written into `folder`.
inline QString calibrationHistoryBroken(const QByteArray& input, const QString& folder) {
    static const QByteArray valid[] = {validTable<model::RadTable>(&model::RadTable::Words),
                                       validTable<model::CondTable>(&model::CondTable::Levels),
                                       validTable<model::AutoTable>(&model::AutoTable::Levels),
                                       validTable<model::AutoTable>(&model::AutoTable::Levels)};
    static const char* const extensions[] = {"FAC", "FCT", "A4T", "A5T"};
    if (input.isEmpty()) return {};
    const int kind = quint8(input[0]) % 5;
    const QByteArray rest = input.mid(1);
    if (kind == 0) return changeBroken(QString::fromUtf8(rest).split(QLatin1Char('\n')));
    const QString path = folder + QStringLiteral("/Fuzz 2026-12-01 100500.") + QLatin1String(extensions[kind - 1]);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write ") + path;
    file.write(recordInput(valid[kind - 1], reinterpret_cast<const uint8_t*>(rest.constData()), size_t(rest.size())));
    file.close();
    return keptTableBroken(path);
}

}  // namespace tarvo::fuzzing
