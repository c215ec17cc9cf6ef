/*
 * Counts report numbers on from a small keyed text file that holds the last year and sequence
 * given. To give a number, the code takes the lock, reads and checks the counter, works out the
 * number together with the counter that records it, writes that counter and only then returns the
 * number. Failures travel upward as problem texts, and a result is usable only when its problem is
 * empty. The lock has two layers sharing one process-wide state: a mutex between threads and a
 * lock file between programs.
 */
#include "model/reportnumber.h"

#include "model/keyedtext.h"
#include "platform/files/filelock.h"
#include "platform/files/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace tarvo::model {

namespace {

const QString kCounterComment = QStringLiteral("; Tarvo Fendra report numbers: the last given");

// Writes `into` only on success, so a refused value leaves the key at -1. Text too large for an
// int fails in toInt and gets the same message as a value out of range.
bool wholeNumber(const QString& v, int least, int most, int& into, QString& why) {
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < least || n > most) {
        why = QStringLiteral("\"%1\" is not a whole number from %2 to %3").arg(v).arg(least).arg(most);
        return false;
    }
    into = n;
    return true;
}

// What the file holds; a key it lacks stays -1.
struct Keys {
    // -1 lies below the least value either rule accepts, so it cannot be mistaken for a number
    // read from the file.
    int year = -1;
    int last = -1;
};

const std::vector<KeyRule<Keys>> kRules = {
    {"Year", false,
     [](const QString& v, Keys& c, QString& why) { return wholeNumber(v, 1, MostReportYear, c.year, why); }},
    {"Last", false,
     [](const QString& v, Keys& c, QString& why) { return wholeNumber(v, 0, MostReportSequence, c.last, why); }},
};

const QString kUntilMended = QStringLiteral(
    "; no report number is given until the counter file is mended (its last number and year as they were)");

// The number after the counter's for `prefix` in the clock's `year`, and the counter that gives it.
struct Next {
    QString number;
    ReportCounter counter;
    QString problem;
};

// Only reads; the caller holds the lock if the number is to be given. With the counter at 2026 and
// 42, a clock in 2026 gives 43, one in 2027 starts again at 1, one in 2025 still gives 43 of 2026,
// and one in 2024 is refused. Without a counter file the clock's year starts at 1.
Next nextAfter(const QString& prefix, int year, const QString& counterPath) {
    const ReportCounterRead read = readReportCounter(counterPath);
    if (!read.problem.isEmpty()) return {{}, {}, read.problem + kUntilMended};
    const ReportCounter& c = read.counter;
    if (read.found && c.year > year + MostYearsAheadOfClock)
        return {{},
                {},
                QStringLiteral("%1: its year %2 is ahead of this computer's clock (%3); no report number is given "
                               "until the clock or the counter's year is mended")
                    .arg(files::resolveNoCase(counterPath))
                    .arg(c.year)
                    .arg(year)};
    // a year behind the counter's (a clock set back a little) keeps counting in the counter's year
    const int y = read.found ? std::max(year, c.year) : year;
    const int next = read.found && y == c.year ? c.last + 1 : 1;
    // A counter's year was already checked when it was parsed, but the clock's year comes from the
    // caller and is checked only here.
    if (y < 1 || y > MostReportYear)
        return {{}, {}, QStringLiteral("The year %1 is not a year of a report number").arg(y)};
    // After 99999 the sequence does not wrap, since that would repeat numbers; giving resumes once
    // the clock reaches a later year.
    if (next > MostReportSequence)
        return {{},
                {},
                QStringLiteral("%1: the numbers of %2 are all given (the last is %3); no report number is given "
                               "in %2")
                    .arg(files::resolveNoCase(counterPath))
                    .arg(y)
                    .arg(MostReportSequence)};
    return {reportNumberText(prefix, y, next), {y, next}, {}};
}

constexpr int kDefaultWaitMs = 20000;
int g_waitMs = kDefaultWaitMs;

// The lock this program holds: the threads of the program take turns, and the file lock is taken by the
// first hold and let go by the last.
struct HeldNumbers {
    // Recursive, so a thread that already holds the numbers can call nextReportNumber without
    // blocking itself. A standard mutex must be unlocked by the thread that locked it, so a
    // ReportNumbersLock has to be destroyed on the thread that made it.
    std::recursive_timed_mutex turn;
    // Read and changed only while `turn` is held, as is `file`.
    int depth = 0;
    std::unique_ptr<files::FileLock> file;
};
HeldNumbers& heldNumbers() {
    static HeldNumbers held;
    return held;
}

QString lockPathBeside(const QString& counterPath) {
    return QFileInfo(files::resolveNoCase(counterPath)).absolutePath() + QStringLiteral("/.ReportNumber.lock");
}

}  // namespace

ReportNumbersLock::ReportNumbersLock(const QString& counterPath) {
    HeldNumbers& held = heldNumbers();
    const QString lockPath = QDir::toNativeSeparators(lockPathBeside(counterPath));
    const QString busy = QStringLiteral(
                             "The report numbers are held by another program on this folder (%1 was not free "
                             "within %2 s); no number is given and nothing is written: try again")
                             .arg(lockPath)
                             .arg(g_waitMs / 1000.0);
    if (!held.turn.try_lock_for(std::chrono::milliseconds(g_waitMs))) {
        problem_ = busy;
        return;
    }
    if (held.depth == 0) {
        auto file = std::make_unique<files::FileLock>(lockPathBeside(counterPath), g_waitMs);
        if (!file->held()) {
            problem_ = file->busy() ? busy
                                    : QStringLiteral(
                                          "The lock of the report numbers %1 cannot be taken: %2; no number "
                                          "is given and nothing is written")
                                          .arg(lockPath, file->error().text());
            // The destructor does nothing for a lock that was not held, so the turn must be given
            // back here or other threads would wait in vain.
            held.turn.unlock();
            return;
        }
        held.file = std::move(file);
    }
    ++held.depth;
}

ReportNumbersLock::~ReportNumbersLock() {
    if (!held()) return;
    HeldNumbers& h = heldNumbers();
    // The file lock goes before the turn does. The next thread then finds depth 0 with no file
    // lock left over and takes its own.
    if (--h.depth == 0) h.file.reset();
    h.turn.unlock();
}

int reportNumbersWaitMs() { return g_waitMs; }
void setReportNumbersWaitMs(int ms) { g_waitMs = ms; }

QString reportCounterPath() { return files::programPath(QStringLiteral("\\Reports\\ReportNumber.txt")); }
QString issuedRegisterPath() { return files::programPath(QStringLiteral("\\Reports\\issued.csv")); }
QString issuedReportsFolder() { return files::programPath(QStringLiteral("\\Reports\\Issued")); }

ReportCounterRead parseReportCounter(const QByteArray& bytes, const QString& source) {
    Keys k;
    // The line end catches a cut the keys cannot show: "Last = 42" cut to "Last = 4" still parses,
    // and counting on from it would give 5 a second time.
    QString problem = readKeyedText(bytes, source, kRules, k);
    // written whole, the counter always holds both and ends with its line end: anything less was cut
    if (problem.isEmpty() && (k.year < 0 || k.last < 0 || !bytes.endsWith("\r\n")))
        problem = QStringLiteral("%1: it is not whole (its year, its last number and its line end)").arg(source);
    // `found` stays true for a damaged counter, which keeps it apart from a missing one.
    if (!problem.isEmpty()) return {{}, true, problem};
    return {{k.year, k.last}, true, {}};
}

ReportCounterRead readReportCounter(const QString& counterPath) {
    // a counter reached through a link holds no number of this folder's: it is not read
    if (const QString link = files::linkOnTheWay(counterPath); !link.isEmpty())
        return {
            {}, true, QStringLiteral("%1: %2").arg(files::resolveNoCase(counterPath), files::linkRefused(link).text())};
    QString problem;
    bool missing = false;
    const std::optional<QByteArray> bytes = readKeyedFile(counterPath, problem, &missing);
    // A missing file is the normal start of numbering and carries no problem. Any other failed
    // read must carry one, or counting would restart at 1.
    if (missing) return {};
    if (!bytes) return {{}, true, problem};
    return parseReportCounter(*bytes, files::resolveNoCase(counterPath));
}

QByteArray reportCounterBytes(const ReportCounter& c) {
    return keyedTextBytes(kCounterComment, {{"Year", QString::number(c.year)}, {"Last", QString::number(c.last)}});
}

// The sequence is padded to at least four digits: 42 becomes "0042", while 12345 keeps all five.
QString reportNumberText(const QString& prefix, int year, int sequence) {
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(year).arg(sequence, 4, 10, QLatin1Char('0'));
}

ReportNumber nextReportNumber(const QString& prefix, int year, const QString& counterPath) {
    // Lives until the function returns, so reading, counting and writing form one step for other
    // holders. A caller that must also register the number takes its own lock first, and this one
    // nests in it.
    const ReportNumbersLock lock(counterPath);
    if (!lock.held()) return {{}, lock.problem()};
    const Next n = nextAfter(prefix, year, counterPath);
    if (!n.problem.isEmpty()) return {{}, n.problem};
    files::FileError err;
    if (!files::writeFileWhole(counterPath, reportCounterBytes(n.counter), &err, files::Links::Refuse))
        return {{}, QStringLiteral("The report-number counter %1 cannot be written: %2").arg(counterPath, err.text())};
    return {n.number, {}};
}

// Takes no lock and reserves nothing, so another program may be given the same number before the
// caller asks for it.
ReportNumber peekReportNumber(const QString& prefix, int year, const QString& counterPath) {
    const Next n = nextAfter(prefix, year, counterPath);
    return {n.number, n.problem};
}

bool isPlainReportNumber(const QString& number) { return isPlainName(number, MostReportNumberChars); }

QString notAReportNumber(const QString& number) {
    return QStringLiteral(
               "\"%1\" is not a report number (1 to %2 letters, digits, \"-\" or \"_\": the lab's "
               "prefix, the year and the sequence)")
        .arg(number)
        .arg(MostReportNumberChars);
}

// The prefix may contain "-" itself, because the last two groups are always the digits:
// "TR-A-2026-0042" gives "TR-A", 2026 and 42. At most nine sequence digits keep toInt from
// overflowing. The counter's bounds are not applied, so a sequence of 0 is accepted.
std::optional<ReportNumberParts> reportNumberParts(const QString& number) {
    static const QRegularExpression parts(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z0-9_-]+)-([0-9]{1,4})-([0-9]{1,9})")));
    const QRegularExpressionMatch m = parts.match(number);
    if (!m.hasMatch()) return std::nullopt;
    return ReportNumberParts{m.captured(1), m.captured(2).toInt(), m.captured(3).toInt()};
}

}  // namespace tarvo::model
