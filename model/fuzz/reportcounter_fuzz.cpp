// The report-number counter: any bytes are read as a counter within its bounds or refused with the file
// named, and what the program writes of it reads back the same. The next number is given only from a
// counter taken: a plain name of the lab's prefix, the counter's year or the clock's, the sequence after
// the counter's (1 in a new year), the counter then holding it; a counter refused stays as it was.
#include "fuzzfolder.h"
#include "model/reportnumber.h"

#include <algorithm>
#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const QByteArray valid = reportCounterBytes({2026, 42});
    constexpr int clockYear = 2026;
    const QByteArray file = fuzzing::recordInput(valid, data, size);
    const QString path = folder.put(QStringLiteral("Reports/ReportNumber.txt"), file);

    const ReportCounterRead read = parseReportCounter(file, path);
    if (read.problem.isEmpty()) {
        const ReportCounter& c = read.counter;
        if (c.year < 1 || c.year > MostReportYear || c.last < 0 || c.last > MostReportSequence) std::abort();
        const ReportCounterRead back = parseReportCounter(reportCounterBytes(c), path);
        if (!back.problem.isEmpty() || !(back.counter == c)) std::abort();
    } else if (!(read.counter == ReportCounter{}) || !read.problem.startsWith(path)) {
        std::abort();
    }

    const ReportNumber peeked = peekReportNumber(QStringLiteral("TR"), clockYear, path);
    const ReportNumber given = nextReportNumber(QStringLiteral("TR"), clockYear, path);
    if (peeked.number != given.number) std::abort();
    const std::optional<QByteArray> after = files::readFileWhole(path);
    if (given.number.isEmpty()) {
        if (given.problem.isEmpty() || after != file) std::abort();  // refused: said, and the file as it was
        return 0;
    }
    if (!read.problem.isEmpty() || !isPlainReportNumber(given.number)) std::abort();
    const std::optional<ReportNumberParts> parts = reportNumberParts(given.number);
    const ReportCounter& c = read.counter;
    const int year = std::max(clockYear, c.year);
    if (!parts || parts->prefix != QLatin1String("TR") || parts->year != year ||
        parts->sequence != (year == c.year ? c.last + 1 : 1) || parts->sequence > MostReportSequence)
        std::abort();
    const ReportCounterRead now = parseReportCounter(after.value_or(QByteArray()), path);
    if (!now.problem.isEmpty() || !(now.counter == ReportCounter{parts->year, parts->sequence})) std::abort();
    return 0;
}
