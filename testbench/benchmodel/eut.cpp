/*
 * Works out whether the simulated EUT works or fails by replaying the generator's published
 * changes through the bench model. readEut is the centre: it takes the lock, parses the stored
 * record, lets followGenerator apply the unseen changes and the reset, writes the record back if
 * it differs, and derives the condition and the supply voltage from it. The record file is the
 * state the readers share, so reading and writing it stay under one lock. resetEutOfBench touches
 * only the bench file; the next reading takes the reset up.
 */
#include "testbench/benchmodel/eut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cmath>
#include <thread>

#include "platform/files/fileio.h"

namespace tarvo::testbench {

namespace {

// The changes after the one the record took (by time stamp, then by the generator's count of changes).
bool isAfter(const StateChange& change, const StateChange& seen) {
    // The count decides between changes with the same millisecond stamp: after a record at time
    // 500, sequence 7, a change at 500 with sequence 8 is new, while 7 read again is not.
    return change.timeMs > seen.timeMs || (change.timeMs == seen.timeMs && change.state.sequence > seen.state.sequence);
}

// A number as the EUT's one-line description writes it: "62.4", "50", "0.013".
QString shortNumber(double v) { return QString::number(v, 'g', 4); }

// The lock every reader of the EUT takes around reading, following and writing its record. A reader that
// dies lets it go with its descriptor; one that hangs holding it costs the others this long at most.
class RecordLock {
public:
    explicit RecordLock(const QString& recordPath) {
        // The lock sits on a file of its own, so it can be taken before any record exists.
        // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the
        // lock after this process closed its own.
        fd_ = ::open(QFile::encodeName(recordPath + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0644);
        if (fd_ < 0) return;
        // LOCK_NB makes each try return at once, where a plain LOCK_EX could wait without end. The
        // pauses are at least 1 ms, so 2000 tries take two seconds or somewhat more. After that
        // held_ stays false, as it does when the file cannot be opened, so the caller must ask
        // held().
        for (int waitedMs = 0; waitedMs < TimeLimitMs; ++waitedMs) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~RecordLock() {
        if (fd_ >= 0) ::close(fd_);  // lets the lock go
    }
    // A copy would close the same descriptor, and the first close would already let the lock go.
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool held() const { return held_; }

private:
    static constexpr int TimeLimitMs = 2000;
    int fd_ = -1;
    bool held_ = false;
};

// The leading semicolon makes parseEutRecord skip this line.
const char* const RecordHeader =
    "; the simulated EUT's record (testbench/benchmodel/eut.h); remove it for a fresh EUT\n";

}  // namespace

QString eutUnit(EutQuantity quantity) {
    switch (quantity) {
        case EutQuantity::Field: return QStringLiteral("V/m");
        case EutQuantity::Voltage: return QStringLiteral("V");
        case EutQuantity::Current:
        case EutQuantity::LoopCurrent: return QStringLiteral("mA");
    }
    return {};
}

double eutExposure(const BenchModel& model, EutQuantity quantity, double mhz, double genDbm) {
    switch (quantity) {
        case EutQuantity::Field: return model.radiatedField(mhz, genDbm, 0);
        case EutQuantity::Voltage: return model.conductedVoltage(mhz, genDbm, true);
        // The model gives amperes while eutUnit says mA: 0.05 A becomes 50.
        case EutQuantity::Current: return 1000 * model.bciCurrent(mhz, genDbm);
        case EutQuantity::LoopCurrent: return 1000 * model.conductedCurrent(mhz, genDbm);
    }
    return 0;
}

std::optional<double> eutExposure(const BenchModel& model, const EutConfig& eut, const GeneratorState& state) {
    if (!state.hasSignal()) return std::nullopt;
    return eutExposure(model, eut.quantity, state.freqMhz, state.levelDbm);
}

bool eutOverCurve(const BenchModel& model, const EutConfig& eut, const GeneratorState& state) {
    // Without a curve the EUT cannot fail, and at() is not asked about an empty table.
    if (eut.susceptibility.points.empty()) return false;
    const std::optional<double> exposure = eutExposure(model, eut, state);
    // No signal counts as not over, so switching RF off ends a disturbance just as a lower level
    // does.
    return exposure && *exposure > eut.susceptibility.at(state.freqMhz);
}

EutRecord followGenerator(const std::optional<EutRecord>& record, const std::vector<StateChange>& changes,
                          const BenchModel& model, const EutConfig& eut) {
    // A fresh record starts with the bench's present reset value, so the comparison further down
    // finds no reset to carry out.
    EutRecord r = record.value_or(EutRecord{{}, false, std::nullopt, false, eut.reset});
    auto take = [&](const StateChange& change) {
        const bool over = eutOverCurve(model, eut, change.state);
        if (over && eut.latchUp) r.latched = true;
        // Only the step from over to not over starts the recovery, so this must run while r.over
        // still holds the previous change's result. Over at 1000, below at 1200 and lower still at
        // 1300 leaves clearedAtMs at 1200.
        if (!over && r.over) r.clearedAtMs = change.timeMs;
        r.over = over;
        r.seen = change;
    };
    if (!record) {
        if (!changes.empty()) take(changes.back());
    } else {
        // take moves r.seen on, so each change is compared with the last one taken, not with the
        // one the stored record held.
        for (const StateChange& change : changes)
            if (isAfter(change, r.seen)) take(change);
    }
    // Handled after the changes, so that r.over speaks for the newest of them when the latch is
    // decided again.
    if (eut.reset != r.reset) {
        r.reset = eut.reset;
        r.latched = r.over && eut.latchUp;
        r.clearedAtMs.reset();
    }
    return r;
}

EutCondition eutCondition(const EutRecord& record, const EutConfig& eut, qint64 nowMs) {
    if (record.over) return EutCondition::Over;
    if (eut.latchUp && record.latched) return EutCondition::LatchedUp;
    // With clearedAtMs 1200 and recoveryMs 500 the EUT is recovering up to 1699 and works at 1700.
    // nowMs must come from the clock that stamped the changes.
    if (record.clearedAtMs && nowMs < *record.clearedAtMs + eut.recoveryMs) return EutCondition::Recovering;
    return EutCondition::Working;
}

// parseEutRecord demands every key written here and refuses others, so a new field has to be added
// in both places.
QByteArray eutRecordText(const EutRecord& r) {
    QByteArray text = RecordHeader;
    text += "seen time=" + QByteArray::number(r.seen.timeMs) + ' ' +
            stateWords(r.seen.state).join(QLatin1Char(' ')).toLatin1() + '\n';
    text += "over " + QByteArray(r.over ? "1" : "0") + '\n';
    text += "cleared " + (r.clearedAtMs ? QByteArray::number(*r.clearedAtMs) : QByteArray("none")) + '\n';
    text += "latched " + QByteArray(r.latched ? "1" : "0") + '\n';
    text += "reset " + r.reset.toUtf8() + '\n';
    return text;
}

std::optional<EutRecord> parseEutRecord(const QByteArray& text, QString* error) {
    EutRecord r;
    QStringList found;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space is the value, so the words of "seen" stay together and
        // a reset value may hold spaces or be empty.
        const QString value = line.section(QLatin1Char(' '), 1);
        auto fail = [&](const QString& why) {
            if (error) *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        if (found.contains(key)) return fail(QStringLiteral("\"%1\" is given again").arg(key));
        found << key;
        bool ok = true;
        if (key == QLatin1String("seen")) {
            const QStringList words = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Without the "time=" prefix the state stays empty and the line is refused, whatever
            // number the next statement finds.
            const auto state =
                words.value(0).startsWith(QLatin1String("time=")) ? stateOfWords(words.mid(1)) : std::nullopt;
            r.seen.timeMs = words.value(0).mid(5).toLongLong(&ok);
            ok = ok && state.has_value();
            if (ok) r.seen.state = *state;
        } else if (key == QLatin1String("over") || key == QLatin1String("latched")) {
            ok = value == QLatin1String("0") || value == QLatin1String("1");
            (key == QLatin1String("over") ? r.over : r.latched) = value == QLatin1String("1");
        } else if (key == QLatin1String("cleared")) {
            if (value != QLatin1String("none")) r.clearedAtMs = value.toLongLong(&ok);
        } else if (key == QLatin1String("reset")) {
            r.reset = value;
        } else {
            return fail(QStringLiteral("unknown key \"%1\"").arg(key));
        }
        if (!ok) return fail(QStringLiteral("bad value \"%1\"").arg(value));
    }
    // A record cut short must not pass with default values, which would lose a latch-up or a
    // recovery under way.
    for (const char* key : {"seen", "over", "cleared", "latched", "reset"}) {
        if (found.contains(QLatin1String(key))) continue;
        if (error) *error = QStringLiteral("\"%1\" is missing").arg(QLatin1String(key));
        return std::nullopt;
    }
    return r;
}

QString eutRecordPath(const QString& generatorStatePath) {
    return QFileInfo(generatorStatePath).dir().filePath(QStringLiteral("eut.state"));
}

QString EutReading::description() const {
    switch (condition) {
        case EutCondition::Working: return QStringLiteral("working");
        case EutCondition::Over:
            return QStringLiteral("failing: %1 %2 at %3 MHz, over its curve's %4 %2")
                .arg(shortNumber(exposure.value_or(0)), eutUnit(quantity), QString::number(freqMhz, 'f', 3),
                     shortNumber(thresholdAt));
        case EutCondition::Recovering:
            return QStringLiteral("failing: recovering, works again in %1 ms").arg(recoveredAtMs - nowMs);
        case EutCondition::LatchedUp: return QStringLiteral("failing: latched up, until reset");
    }
    return {};
}

std::optional<EutReading> readEut(const BenchConfig& bench, const QString& statePath, qint64 nowMs, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!bench.eut) return fail(QStringLiteral("the bench has no EUT (no [eut] section)"));
    const EutConfig& eut = *bench.eut;
    const BenchModel model(bench);
    const QString path = eutRecordPath(statePath);

    // Held until the function returns, so no other reader can write its record between this read
    // and the write below.
    const RecordLock lock(path);
    if (!lock.held()) return fail(QStringLiteral("cannot lock %1.lock").arg(path));
    std::optional<EutRecord> record;
    QFile file(path);
    // Only a missing file means a fresh EUT; a record that is there but unreadable is an error and
    // is not overwritten.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read %1").arg(path));
        QString why;
        record = parseEutRecord(file.readAll(), &why);
        if (!record) return fail(QStringLiteral("%1: %2").arg(path, why));
    }
    const EutRecord next = followGenerator(record, readStateChanges(statePath), model, eut);
    files::FileError fileError;
    // With no stored record the two differ, so the first reading writes one. Later readings that
    // find nothing new leave the file alone, since the passing of time changes no field.
    if (next != record && !files::writeFileWhole(path, eutRecordText(next), &fileError))
        return fail(QStringLiteral("cannot write %1: %2").arg(path, fileError.text()));

    EutReading r;
    r.condition = eutCondition(next, eut, nowMs);
    // failing() looks at r.condition, which must be set before this.
    r.supplyV = r.failing() ? eut.failedSupplyV : eut.supplyV;
    r.quantity = eut.quantity;
    r.freqMhz = next.seen.state.freqMhz;
    r.exposure = eutExposure(model, eut, next.seen.state);
    r.thresholdAt = eut.susceptibility.points.empty() ? 0 : eut.susceptibility.at(r.freqMhz);
    r.recoveredAtMs = next.clearedAtMs.value_or(0) + eut.recoveryMs;
    r.nowMs = nowMs;
    return r;
}

std::optional<EutReading> readEutOfBench(const QString& benchFile, qint64 nowMs, QString* error) {
    const std::optional<BenchConfig> bench = readBenchFile(benchFile, error);
    if (!bench) return std::nullopt;
    if (!bench->eut) {
        if (error) *error = QStringLiteral("%1 has no [eut] section: no EUT stands on this bench").arg(benchFile);
        return std::nullopt;
    }
    // A relative statePath starts at the folder above the bench file's own: for
    // /bench/Var/Bench.ini, "Var/gen.state" becomes /bench/Var/gen.state. An absolute one stays as
    // it is.
    const QDir programFolder(QFileInfo(benchFile).absoluteDir().absoluteFilePath(QStringLiteral("..")));
    return readEut(*bench, QDir::cleanPath(programFolder.filePath(bench->statePath)), nowMs, error);
}

bool resetEutOfBench(const QString& benchFile, QString* error) {
    const std::optional<BenchConfig> bench = readBenchFile(benchFile, error);
    if (!bench) return false;
    if (!bench->eut) {
        if (error) *error = QStringLiteral("%1 has no [eut] section: no EUT stands on this bench").arg(benchFile);
        return false;
    }
    bool isNumber = false;
    // followGenerator takes any value unlike the record's as a reset, so counting up is enough:
    // "4" becomes "5", and a text such as "now" becomes "1".
    const qlonglong last = bench->eut->reset.toLongLong(&isNumber);
    return setBenchValue(benchFile, QStringLiteral("eut.reset"), QString::number(isNumber ? last + 1 : 1), error);
}

}  // namespace tarvo::testbench
