#include "model/testfacts.h"

#include "model/keyedtext.h"
#include "model/results.h"
#include "platform/files/programfolder.h"

#include <QDate>

namespace tarvo::model {

namespace {

// One key of the file and the member it holds; `lines`: a text of several lines.
struct FactKey {
    const char* name;
    QString TestFacts::*field;
    bool lines;
};

const FactKey kKeys[] = {
    {"Customer", &TestFacts::customer, false},
    {"EutDescription", &TestFacts::eutDescription, true},
    {"EutIdentification", &TestFacts::eutIdentification, false},
    {"EutCondition", &TestFacts::eutCondition, true},
    {"ReceiptDate", &TestFacts::receiptDate, false},
    {"TestLocation", &TestFacts::testLocation, false},
    {"StandardEdition", &TestFacts::standardEdition, false},
    {"PerformanceCriterion", &TestFacts::performanceCriterion, false},
    {"Deviations", &TestFacts::deviations, true},
    {"TestDate", &TestFacts::testDate, false},
    {"TestTime", &TestFacts::testTime, false},
    {"Eut", &TestFacts::eut, false},
    {"SerialNumber", &TestFacts::serialNumber, false},
    {"Operator", &TestFacts::operatorName, false},
    {"Temperature", &TestFacts::temperature, false},
    {"Humidity", &TestFacts::humidity, false},
    {"Pressure", &TestFacts::pressure, false},
    {"Application", &TestFacts::application, false},
    {"Standard", &TestFacts::standard, false},
    {"CalibrationTable", &TestFacts::calibrationTable, false},
    {"CalibrationDate", &TestFacts::calibrationDate, false},
    {"CalibrationUniformity", &TestFacts::calibrationUniformity, false},
    {"CalibrationReport", &TestFacts::calibrationReport, false},
    {"ReportNumber", &TestFacts::reportNumber, false},
    {"Amends", &TestFacts::amends, false},
    {"Issued", &TestFacts::issued, false},
};

std::vector<KeyRule<TestFacts>> rules() {
    std::vector<KeyRule<TestFacts>> r;
    for (const FactKey& k : kKeys) {
        QString TestFacts::*field = k.field;
        const bool isDate = QLatin1String(k.name) == QLatin1String("ReceiptDate");
        r.push_back({k.name, k.lines, [field, lines = k.lines, isDate](const QString& v, TestFacts& f, QString& why) {
                         if (isDate && !isFactsDate(v)) {
                             why = QStringLiteral("\"%1\" is not a date yyyy-mm-dd").arg(v);
                             return false;
                         }
                         if (lines)
                             addLine(f.*field, v);
                         else
                             f.*field = v;
                         return true;
                     }});
    }
    return r;
}

}  // namespace

QString testFactsPath(const QString& reportPath) { return fileBesideReport(reportPath, QStringLiteral("facts")); }

bool isFactsDate(const QString& text) {
    return text.isEmpty() || QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

TestFactsRead parseTestFacts(const QByteArray& bytes, const QString& source) {
    static const std::vector<KeyRule<TestFacts>> kRules = rules();
    TestFacts f;
    const QString problem = readKeyedText(bytes, source, kRules, f);
    if (!problem.isEmpty()) return {TestFacts{}, true, problem};
    return {f, true, {}};
}

TestFactsRead readTestFacts(const QString& path) {
    QString problem;
    bool missing = false;
    const std::optional<QByteArray> bytes = readKeyedFile(path, problem, &missing);
    if (missing) return {};
    if (!bytes) return {TestFacts{}, true, problem};
    return parseTestFacts(*bytes, files::resolveNoCase(path));
}

QByteArray testFactsBytes(const TestFacts& f) {
    std::vector<std::pair<QString, QString>> entries;
    for (const FactKey& k : kKeys) entries.push_back({QLatin1String(k.name), f.*(k.field)});
    return keyedTextBytes(QStringLiteral("; Tarvo Fendra test facts"), entries);
}

bool writeTestFacts(const TestFacts& f, const QString& path, files::FileError* err) {
    return files::writeFileWhole(path, testFactsBytes(f), err);
}

}  // namespace tarvo::model
