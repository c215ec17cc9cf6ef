// A test's facts beside its report: any bytes are read as facts or refused with the file named. Facts
// taken hold report numbers that are plain names (never a path: the issued PDF is named by one; checked
// by the target's own rule) and a receipt date that is a day, and what the program writes of them reads back the same; a file refused
// leaves no facts.
#include "fuzzfolder.h"
#include "model/testfacts.h"

#include <cstdlib>

using namespace tarvo;
using namespace tarvo::model;

namespace {

TestFacts someFacts() {
    TestFacts f;
    f.customer = QStringLiteral("Example Radio Ltd");
    f.eutDescription = QStringLiteral("Car radio\n12 V, 2 A");
    f.receiptDate = QStringLiteral("2026-12-01");
    f.deviations = QStringLiteral("Step 2 % instead of 1 %");
    f.reportNumber = QStringLiteral("TR-2026-0042");
    f.amends = QStringLiteral("TR-2026-0007");
    f.issued = QStringLiteral("2026-12-14 10:05:00");
    return f;
}

// A report number as the lab gives them, by a rule of its own (never the reader's): none, or 1 to 40
// letters, digits, "-" and "_".
bool plainOrNone(const QString& number) {
    if (number.size() > 40) return false;
    for (const QChar c : number) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' ||
              u == u'_'))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::FuzzFolder folder;
    static const QByteArray valid = testFactsBytes(someFacts());
    const QByteArray file = fuzzing::recordInput(valid, data, size);
    const QString path = folder.put(QStringLiteral("Reports/Fuzz.facts"), file);
    const TestFactsRead read = readTestFacts(path);
    if (!read.found) std::abort();
    if (!(read.facts == parseTestFacts(file, path).facts)) std::abort();
    if (!read.problem.isEmpty()) {
        if (!(read.facts == TestFacts{}) || !read.problem.startsWith(path)) std::abort();
        return 0;
    }
    const TestFacts& f = read.facts;
    if (!plainOrNone(f.reportNumber) || !plainOrNone(f.amends) || !isFactsDate(f.receiptDate)) std::abort();
    const QByteArray written = testFactsBytes(f);
    const TestFactsRead back = parseTestFacts(written, path);
    if (!back.problem.isEmpty() || !(back.facts == f) || testFactsBytes(back.facts) != written) std::abort();
    return 0;
}
