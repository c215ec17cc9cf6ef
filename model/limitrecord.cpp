/*
 * Builds, loads, saves and compares current-limit tables and words them for messages. Comparison
 * and text both stop at the count bandsInUse gives, so values left in later bands play no part in
 * them. Files are read in two ways: LoadLimitFile tells the user of a failure, while
 * limitFileNamed returns nothing and lets each caller choose the fallback, which is the limit in
 * use, the default limit or words saying that no file holds it.
 */
#include "model/limitrecord.h"

#include "model/modelmessages.h"
#include "platform/files/programfolder.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace tarvo::model {

int LimitRecord::bandsInUse() const {
    // The index is tested before the band is read, so a full table with no zero start frequency
    // gives 51 and never reads past the array.
    int n = 0;
    while (n < LimitBandCount && Bands[n].StartFreq != 0) ++n;
    return n;
}

QString tolerancePositionText(qint16 position) {
    switch (position) {
        case 0: return QStringLiteral("Boundary");
        case 1: return QStringLiteral("Above");
        default: return QStringLiteral("Below");
    }
}

LimitRecord defaultLimitRecord() {
    LimitRecord r;
    r.LimitName.set(QStringLiteral("Default"));
    r.Bands[0] = LimitBand{0.15f, 400.0f, 200.0f, 200.0f};
    r.MaxLevel = 200;
    r.MinFreq = 0.15f;
    r.MaxFreq = 400;
    r.LogScale = 0;
    return r;
}

QString limitFilePath(const QString& name) {
    return files::programPath(QStringLiteral("\\Limits\\") + name.trimmed() + QStringLiteral(".lts"));
}

bool SaveLimitFile(const QString& fullPath, const LimitRecord& limit, files::FileError* err) {
    return writeRecordFile(fullPath, limit, err);
}

bool LoadLimitFile(const QString& fullPath, LimitRecord& limit) {
    LimitRecord read;
    if (readRecordFile(fullPath, read) != ReadStatus::Ok) {
        showLimitNotFound();
        return false;
    }
    // Copied only after a whole read, so a failed one cannot leave the caller's limit half filled.
    limit = read;
    return true;
}

namespace {

// The limit file a name names, read whole without a box; none when the name names no file in Limits or
// the file cannot be read whole.
std::optional<LimitRecord> limitFileNamed(const QString& limitName) {
    QString name = limitName;
    // NULs go before the trim, because trimmed() does not count them as white space and would keep
    // blanks standing in front of them.
    name.remove(QChar(0));
    name = name.trimmed();
    const bool named = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                       !name.contains(QLatin1String(".."));
    LimitRecord read;
    if (!named || readRecordFile(limitFilePath(name), read) != ReadStatus::Ok) return std::nullopt;
    return read;
}

}  // namespace

LimitRecord limitOfTable(const QString& tableLimitName, const LimitRecord& inUse) {
    return limitFileNamed(tableLimitName).value_or(inUse);
}

bool sameCurrents(const LimitRecord& a, const LimitRecord& b) {
    // Equal counts are checked first, so the comparison below stays within both lists. LogScale
    // counts only as zero or not zero: 1 and -1 are alike.
    const int bands = a.bandsInUse();
    if (bands != b.bandsInUse() || (a.LogScale != 0) != (b.LogScale != 0)) return false;
    return std::equal(a.Bands.begin(), a.Bands.begin() + bands, b.Bands.begin());
}

LimitRecord limitNamed(const QString& name) { return limitFileNamed(name).value_or(defaultLimitRecord()); }

// With no file the comparison is against the default limit, so a limit in use with the default's
// one band counts as saved.
bool limitNotSaved(const QString& name, const LimitRecord& inUse) { return !sameCurrents(limitNamed(name), inUse); }

namespace {

// Six significant digits hide the single-precision tail: 0.15f shows as 0.15, not 0.150000006.
QString shortNumber(float v) { return QString::number(double(v), 'g', 6); }

QString bandText(const LimitBand& b) {
    const QString currents = b.StartLevel == b.StopLevel
                                 ? shortNumber(b.StartLevel)
                                 : shortNumber(b.StartLevel) + QLatin1Char('-') + shortNumber(b.StopLevel);
    return shortNumber(b.StartFreq) + QLatin1Char('-') + shortNumber(b.StopFreq) + QStringLiteral(" MHz: ") + currents +
           QStringLiteral(" mA");
}

}  // namespace

QString limitBandsText(const LimitRecord& limit) {
    QStringList bands;
    for (int b = 0; b < limit.bandsInUse(); ++b) bands << bandText(limit.Bands[size_t(b)]);
    QString text = bands.isEmpty() ? QStringLiteral("no bands") : bands.join(QStringLiteral("; "));
    if (limit.LogScale != 0) text += QStringLiteral(" (log scale)");
    return text;
}

QString limitNotSavedText(const QString& name, const LimitRecord& inUse) {
    // Read directly and not through limitNamed, whose default bands would be shown as if a file
    // held them.
    const std::optional<LimitRecord> file = limitFileNamed(name);
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("Limit \"") + name.trimmed() + QStringLiteral("\" in use is not saved.") + crLf +
           QStringLiteral("In use: ") + limitBandsText(inUse) + crLf + QStringLiteral("In its file: ") +
           (file ? limitBandsText(*file) : QStringLiteral("no file holds it"));
}

}  // namespace tarvo::model
