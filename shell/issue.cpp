#include "shell/issue.h"

#include "model/filestowrite.h"
#include "model/labprofile.h"
#include "model/reportnumber.h"
#include "model/testfacts.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "store/processstate.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <cstdio>
#include <set>
#include <utility>

namespace tarvo::shell {

namespace {

const QStringList kRegisterHeadings = {QStringLiteral("Report number"), QStringLiteral("Issued"),
                                       QStringLiteral("Report"),        QStringLiteral("PDF"),
                                       QStringLiteral("SHA-256"),       QStringLiteral("Amends")};
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
const QString kVoid = QStringLiteral("void: ");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Why a number given is void, as its row says.
const QString kNoReportHoldsIt = QStringLiteral(
    "no report holds it (the program stopped before the report's facts kept it, or the facts were written anew)");
const QString kIssueStoppedBeforeItsPdf = QStringLiteral("its issue stopped before the issued PDF was written");

QString fileProblem(const QString& what, const QString& path, const files::FileError& err) {
    return QStringLiteral("%1 %2 cannot be written: %3").arg(what, QDir::toNativeSeparators(path), err.text());
}

QString relativeToProgram(const QString& path) {
    return path.isEmpty() ? QString() : QDir(files::programFolder()).relativeFilePath(path);
}

QString issuedPdfOf(const QString& number) {
    return issuedFolder() + QLatin1Char('/') + number + QStringLiteral(".pdf");
}

// The numbers the register holds, each with whether it is void.
struct Register {
    QHash<QString, bool> numbers;  // number -> void
    QString problem;               // it cannot be read: none then
    bool holds(const QString& n) const { return numbers.contains(n); }
    bool holdsVoid(const QString& n) const { return numbers.value(n, false); }
};

Register readRegister() {
    Register r;
    const QString path = issuedRegisterPath();
    if (!QFileInfo::exists(path)) return r;
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(path, &err);
    std::vector<QStringList> rows;
    if (!bytes) {
        r.problem =
            QStringLiteral("The register %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), err.text());
    } else if (!model::parseCsv(QString::fromUtf8(*bytes).remove(QChar(0xFEFF)), rows)) {
        r.problem = QStringLiteral("The register %1 cannot be read: a quoted field of it never ends")
                        .arg(QDir::toNativeSeparators(path));
    }
    if (!r.problem.isEmpty()) return r;
    for (const QStringList& row : rows) {
        if (row.value(0).isEmpty() || row == kRegisterHeadings) continue;
        r.numbers.insert(row[0], row.value(1).startsWith(kVoid));
    }
    return r;
}

// The register with the rows added, written whole; an older register is kept row for row.
bool addToRegister(const std::vector<QStringList>& rows, files::FileError* err, QString* problem) {
    const QString path = issuedRegisterPath();
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        const std::optional<QByteArray> old = files::readFileWhole(path, err);
        if (!old) {
            *problem =
                QStringLiteral("The register %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), err->text());
            return false;
        }
        bytes = *old;
        if (!bytes.isEmpty() && !bytes.endsWith("\r\n")) bytes += "\r\n";  // a row cut short stays a row of its own
    } else {
        bytes = kByteOrderMark + model::csvRow(kRegisterHeadings) + "\r\n";
    }
    for (const QStringList& row : rows) bytes += model::csvRow(row) + "\r\n";
    if (files::writeFileWhole(path, bytes, err, files::Links::Refuse)) return true;
    *problem = fileProblem(QStringLiteral("The register"), path, *err);
    return false;
}

// The register's row of a number given and never issued.
QStringList voidRow(const QString& number, const QString& why, const QString& report = {}, const QString& amends = {}) {
    return {number, kVoid + why, relativeToProgram(report), QString(), QString(), amends};
}

// The report beside its facts ("Reports/RAD1.facts": "Reports/RAD1.txt", a calibration's *.WHL, a test
// plan's PDF, or the name without an ending); the facts themselves when none is there.
QString reportBesideFacts(const QString& factsPath) {
    QString base = factsPath;
    base.chop(QStringLiteral(".facts").size());
    for (const QString& candidate :
         {base + QStringLiteral(".txt"), base + QStringLiteral(".WHL"), base + QStringLiteral(".pdf"), base}) {
        const QString found = files::resolveNoCase(candidate);
        if (QFileInfo(found).isFile()) return found;
    }
    return factsPath;
}

// The accounting's work: the rows it adds and the facts it mends (their number spent: none any more).
class Accounting {
public:
    explicit Accounting(Register reg) : reg_(std::move(reg)) {
        for (auto it = reg_.numbers.cbegin(); it != reg_.numbers.cend(); ++it) hold(it.key());
    }

    void factsOf(const QString& factsPath, Accounted& out) {
        const model::TestFactsRead read = model::readTestFacts(factsPath);
        if (!read.problem.isEmpty()) {
            out.factsProblems << read.problem;
            allFactsKnown_ = false;
            return;
        }
        model::TestFacts f = read.facts;
        const QString n = f.reportNumber;
        if (n.isEmpty()) return;
        hold(n);
        if (reg_.holds(n)) {
            // a void number, or an issued one in facts that do not say so (copied): never issued again
            if (reg_.holdsVoid(n) || f.issued.isEmpty()) mend(factsPath, f);
            return;
        }
        if (f.issued.isEmpty()) return;  // a draft: its report may still issue it
        const QString report = reportBesideFacts(factsPath);
        const QString pdf = issuedPdfOf(n);
        if (QFileInfo(pdf).isFile()) {
            issuedRow(n, f.issued, report, pdf, f.amends, out);
        } else {
            add(voidRow(n, kIssueStoppedBeforeItsPdf, report, f.amends), true);
            out.voided << n;
            mend(factsPath, f);
        }
    }

    void issuedPdf(const QFileInfo& pdf, Accounted& out) {
        const QString n = pdf.completeBaseName();
        if (!model::isPlainReportNumber(n) || reg_.holds(n)) return;
        hold(n);
        issuedRow(n, pdf.lastModified().toString(kTimeFormat), {}, pdf.filePath(), {}, out);
    }

    // Each number of the counter's year up to its last that nothing holds: given, and never issued.
    void numbersNothingHolds(const QString& prefix, Accounted& out) {
        if (!allFactsKnown_) return;  // a number may be held by facts that cannot be read
        const model::ReportCounterRead counter = model::readReportCounter();
        if (!counter.problem.isEmpty()) out.factsProblems << counter.problem;
        if (!counter.found || !counter.problem.isEmpty()) return;
        for (int s = 1; s <= counter.counter.last; ++s) {
            if (held_.count({counter.counter.year, s})) continue;
            const QString n = model::reportNumberText(prefix, counter.counter.year, s);
            add(voidRow(n, kNoReportHoldsIt), true);
            out.voided << n;
        }
    }

    const std::vector<QStringList>& rows() const { return rows_; }
    // The facts whose number is spent, written without it (and without their mark of issue).
    void writeMends(Accounted& out) {
        for (auto& [path, facts] : mends_) {
            facts.reportNumber.clear();
            facts.issued.clear();
            files::FileError err;
            if (!model::writeTestFacts(facts, path, &err))
                out.factsProblems << fileProblem(QStringLiteral("The report's facts"), path, err);
        }
    }

private:
    void hold(const QString& n) {
        if (const std::optional<model::ReportNumberParts> p = model::reportNumberParts(n))
            held_.insert({p->year, p->sequence});
    }
    void add(const QStringList& row, bool isVoid) {
        rows_.push_back(row);
        reg_.numbers.insert(row[0], isVoid);
    }
    void mend(const QString& path, const model::TestFacts& f) { mends_.emplace_back(path, f); }
    void issuedRow(const QString& n, const QString& when, const QString& report, const QString& pdf,
                   const QString& amends, Accounted& out) {
        files::FileError err;
        const std::optional<QByteArray> bytes = files::readFileWhole(pdf, &err);
        if (!bytes) {
            out.factsProblems << QStringLiteral("The issued PDF %1 cannot be read: %2")
                                     .arg(QDir::toNativeSeparators(pdf), err.text());
            return;
        }
        add({n, when, relativeToProgram(report), relativeToProgram(pdf), sha256Of(*bytes), amends}, false);
        out.registered << n;
    }

    Register reg_;
    std::set<std::pair<int, int>> held_;  // the year and sequence of each number a file holds
    std::vector<QStringList> rows_;
    std::vector<std::pair<QString, model::TestFacts>> mends_;
    bool allFactsKnown_ = true;
};

// The register's row of an issue stopped by its PDF, and the facts then without the void number.
void voidAfterFailedPdf(const QString& number, const QString& why, const QString& reportPath, model::TestFacts facts) {
    files::FileError err;
    QString problem;
    if (!addToRegister({voidRow(number, why, reportPath, facts.amends)}, &err, &problem)) return;  // the next start
    facts.reportNumber.clear();
    facts.issued.clear();
    model::writeTestFacts(facts, model::testFactsPath(reportPath));
}

}  // namespace

QString issuedRegisterPath() { return model::issuedRegisterPath(); }
QString issuedFolder() { return model::issuedReportsFolder(); }

QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Accounted accountForReportNumbers() {
    Accounted out;
    const model::ReportNumbersLock lock;
    if (!lock.held()) {
        out.problem = lock.problem();
        return out;
    }
    Register reg = readRegister();
    if (!reg.problem.isEmpty()) {
        out.problem = reg.problem;
        return out;
    }
    Accounting accounting(std::move(reg));
    const QDir reports(files::programPath(QStringLiteral("\\Reports")));
    for (const QFileInfo& f : reports.entryInfoList({QStringLiteral("*.facts")}, QDir::Files, QDir::Name))
        accounting.factsOf(f.filePath(), out);
    for (const QFileInfo& f : QDir(issuedFolder()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        accounting.issuedPdf(f, out);
    accounting.numbersNothingHolds(model::readLabProfile().profile.reportPrefix, out);
    if (accounting.rows().empty()) return out;
    // the register first: a stop before the facts are mended leaves what the next accounting mends
    files::FileError err;
    if (!addToRegister(accounting.rows(), &err, &out.problem)) {
        out.registered.clear();
        out.voided.clear();
        return out;
    }
    accounting.writeMends(out);
    return out;
}

void accountForReportNumbersAtStart() {
    const Accounted a = accountForReportNumbers();
    QStringList problems = a.factsProblems;
    if (!a.problem.isEmpty()) problems.prepend(a.problem);
    for (const QString& p : problems) std::fprintf(stderr, "Tarvo Fendra: %s\n", qPrintable(p));
}

QStringList removeLeftTemporariesAtStart(const QStringList& folders) {
    QStringList kept;
    for (const QString& folder : folders) {
        // what a run stopped short left is kept first: its journal, its whole results left as a temporary
        for (const QString& line : model::keepRunsStoppedShort(folder)) {
            std::fprintf(stderr, "Tarvo Fendra: %s\n", qPrintable(line));
            kept << line;
        }
        const files::LeftTemporaries left = files::removeLeftTemporaries(folder);
        for (const QString& path : left.removed)
            std::fprintf(stderr, "Tarvo Fendra: removed %s, left by a write that never ended\n",
                         qPrintable(QDir::toNativeSeparators(path)));
        for (const QString& path : left.left)
            std::fprintf(stderr, "Tarvo Fendra: %s, left by a write that never ended, cannot be removed\n",
                         qPrintable(QDir::toNativeSeparators(path)));
    }
    return kept;
}

void tellRunsKeptAtStart(const QStringList& kept) {
    if (kept.isEmpty()) return;
    MsgBox(QStringLiteral("Runs that stopped before their end were found at this start:\r\n\r\n") +
               kept.join(QStringLiteral("\r\n\r\n")),
           vbInformation | vbOKOnly, QStringLiteral("Tarvo Fendra"));
}

namespace {

// The number a report's draft holds, which its issue takes (none: the issue gives it the counter's next).
QString draftNumberOf(const model::TestFacts& facts) { return facts.issued.isEmpty() ? facts.reportNumber : QString(); }

}  // namespace

NumberTaken numberIssueTakes(const QString& reportPath) {
    const model::TestFactsRead facts = model::readTestFacts(model::testFactsPath(reportPath));
    if (!facts.problem.isEmpty()) return {{}, facts.problem};
    if (const QString draft = draftNumberOf(facts.facts); !draft.isEmpty()) return {draft, {}};
    const model::ReportNumber next =
        model::peekReportNumber(model::readLabProfile().profile.reportPrefix, QDate::currentDate().year());
    return {next.number, next.problem};
}

namespace {

QString notIssuedText(const QString& reportPath) {
    return QStringLiteral("The report %1 is not issued: ").arg(QDir::toNativeSeparators(reportPath));
}

// Where the issued PDF and the register go, when a symbolic link is on the way to them.
QString linkRefusingTheIssue(const QString& pdf) {
    for (const QString& path : {pdf, issuedRegisterPath()}) {
        const QString link = files::linkOnTheWay(path);
        if (!link.isEmpty())
            return QStringLiteral(
                       "%1 is a symbolic link: the issued PDF and the register %2 are never written "
                       "through a link")
                .arg(link, QDir::toNativeSeparators(issuedRegisterPath()));
    }
    return {};
}

// Why the issue of `report` cannot write one of its files now (a link at the register or at Issued, a full
// or read-only folder), looked at before any number is promised or given; empty when each can be written.
QString issueFilesProblem(const ReportToIssue& report) {
    const model::TestFactsRead facts = model::readTestFacts(model::testFactsPath(report.reportPath));
    const bool givesNumber = facts.problem.isEmpty() && draftNumberOf(facts.facts).isEmpty();
    const std::optional<model::Unwritable> u =
        model::firstUnwritable(model::issueFilesOf(report.reportPath, givesNumber));
    return u ? model::cannotBeWrittenText(*u) + QLatin1Char('.') : QString();
}

// issueReport once the numbers given are accounted for, under their lock.
Issued issueAccounted(const ReportToIssue& report, const QString& asked) {
    Issued out;
    const QString reportPath = report.reportPath;
    const QString notIssued = notIssuedText(report.shownPath);
    LabReport lab = report.labItems();
    if (lab.reportNumber.isEmpty()) {
        out.problem = notIssued + QStringLiteral("it has no report number.");
        if (!lab.problems.isEmpty())
            out.problem += QStringLiteral("\r\n\r\n") + lab.problems.join(QStringLiteral("\r\n\r\n"));
        return out;
    }
    // the number names the issued PDF's file: a plain name, once in the register, the one agreed
    if (!model::isPlainReportNumber(lab.reportNumber)) {
        out.problem = notIssued + model::notAReportNumber(lab.reportNumber);
        return out;
    }
    const Register reg = readRegister();
    if (!reg.problem.isEmpty() || reg.holds(lab.reportNumber)) {
        out.problem = notIssued + (reg.problem.isEmpty() ? QStringLiteral("its number %1 is in the register %2 already")
                                                               .arg(lab.reportNumber, issuedRegisterPath())
                                                         : reg.problem);
        return out;
    }
    if (!asked.isEmpty() && lab.reportNumber != asked) {
        out.problem =
            notIssued +
            QStringLiteral("it takes the number %1 now, not %2 as asked; issue it again").arg(lab.reportNumber, asked);
        return out;
    }
    const QString pdf = issuedPdfOf(lab.reportNumber);
    if (const QString link = linkRefusingTheIssue(pdf); !link.isEmpty()) {
        out.problem = notIssued + link;
        return out;
    }
    const QDateTime now = QDateTime::currentDateTime();
    lab.issueDate = now.date().toString(Qt::ISODate);
    lab.issued = true;

    // 1. the facts say it is issued: from here on its number is never given to a PDF again
    files::FileError err;
    const QString factsPath = model::testFactsPath(reportPath);
    model::TestFacts facts = lab.facts;
    facts.issued = now.toString(kTimeFormat);
    if (!model::writeTestFacts(facts, factsPath, &err)) {
        out.problem = fileProblem(QStringLiteral("The report's facts"), factsPath, err) +
                      QStringLiteral("; the report is not issued");
        return out;
    }
    // 2. the issued PDF, whole
    const QByteArray bytes = report.pdfBytes(lab);
    if (bytes.isEmpty() || !files::makeFolder(issuedFolder(), &err) ||
        !files::writeFileWhole(pdf, bytes, &err, files::Links::Refuse)) {
        if (bytes.isEmpty()) err = files::makeFileError(files::ErrDeviceIO);
        out.problem = fileProblem(QStringLiteral("The issued PDF"), pdf, err) +
                      QStringLiteral("; its number %1 is void (%2) and not used again")
                          .arg(lab.reportNumber, QDir::toNativeSeparators(issuedRegisterPath()));
        voidAfterFailedPdf(lab.reportNumber, QStringLiteral("the issued PDF could not be written (%1)").arg(err.text()),
                           reportPath, facts);
        return out;
    }
    // 3. the register
    const QString hash = sha256Of(bytes);
    if (!addToRegister({{lab.reportNumber, facts.issued, relativeToProgram(report.shownPath), relativeToProgram(pdf),
                         hash, facts.amends}},
                       &err, &out.problem)) {
        out.problem += QStringLiteral("; the issued PDF %1 gets its row at the next start or issue")
                           .arg(QDir::toNativeSeparators(pdf));
        return out;
    }
    out.number = lab.reportNumber;
    out.pdfPath = pdf;
    out.sha256 = hash;
    return out;
}

// Why the issue of `report` cannot go on now, under the lock of the numbers: a file it writes that cannot be
// written, or numbers given that cannot be accounted for; empty when it can.
QString issueCannotGoOn(const ReportToIssue& report, const model::ReportNumbersLock& lock) {
    if (!lock.held()) return lock.problem();
    if (const QString problem = issueFilesProblem(report); !problem.isEmpty()) return problem;
    return accountForReportNumbers().problem;
}

}  // namespace

ReportToIssue runReportToIssue(const QString& reportPath) {
    auto report = std::make_shared<PdfReport>();  // made with the lab's items, then as issued
    ReportToIssue r;
    r.reportPath = r.shownPath = reportPath;
    r.title = QFileInfo(reportPath).completeBaseName();
    r.labItems = [report, reportPath] {
        *report = pdfReportOf(reportPath);
        return report->lab.value_or(LabReport{});
    };
    r.pdfBytes = [report](const LabReport& lab) {
        report->lab = lab;
        readResultsFileOf(*report);
        return pdfReportBytes(*report);
    };
    return r;
}

Issued issueReport(const ReportToIssue& report, const QString& asked) {
    const model::ReportNumbersLock lock;  // from the accounting to the register's row
    if (const QString problem = issueCannotGoOn(report, lock); !problem.isEmpty())
        return {{}, {}, {}, notIssuedText(report.shownPath) + problem};
    return issueAccounted(report, asked);
}

Issued issueReport(const QString& reportPath, const QString& asked) {
    return issueReport(runReportToIssue(reportPath), asked);
}

QString issueReportAndTell(const ReportToIssue& report) {
    NumberTaken takes;
    // the number it takes now, once every file it writes was looked at; the lock is not held while the
    // operator answers
    {
        const model::ReportNumbersLock lock;
        const QString problem = issueCannotGoOn(report, lock);
        takes = problem.isEmpty() ? numberIssueTakes(report.reportPath) : NumberTaken{{}, problem};
    }
    if (takes.number.isEmpty()) {
        MsgBox(notIssuedText(report.shownPath) + takes.problem, vbOKOnly | vbExclamation, QStringLiteral("Issue"));
        return {};
    }
    const QString question =
        QStringLiteral(
            "Issue the report %1, \"%2\", as report %3?\r\n\r\nIts PDF is frozen as %4 and registered in %5; "
            "the number is then spent.")
            .arg(QDir::toNativeSeparators(report.shownPath), report.title, takes.number,
                 QDir::toNativeSeparators(issuedPdfOf(takes.number)), QDir::toNativeSeparators(issuedRegisterPath()));
    if (MsgBox(question, vbOKCancel | vbQuestion | vbDefaultButton2, QStringLiteral("Issue")) != vbOK) return {};
    const Issued issued = issueReport(report, takes.number);
    if (issued.number.isEmpty()) {
        MsgBox(issued.problem, vbOKOnly | vbExclamation, QStringLiteral("Issue"));
        return {};
    }
    MsgBox(QStringLiteral("Report %1 is issued as %2\r\nSHA-256: %3\r\n\r\nA later change is a new report that "
                          "names this one as the report it amends.")
               .arg(issued.number, QDir::toNativeSeparators(issued.pdfPath), issued.sha256),
           vbOKOnly | vbInformation, QStringLiteral("Issue"));
    return issued.pdfPath;
}

namespace {

struct PlanOfLastRuns {
    QPointer<const QObject> runner;
    QString title;
    std::optional<ReportToIssue> report;  // once the plan has ended
    int runsEnded = 0;                    // the runs ended when it was set
};

PlanOfLastRuns& planOfLastRuns() {
    static PlanOfLastRuns plan;
    static const bool resetRegistered = [] {
        registerStateReset(QStringLiteral("shell/plan of the last runs"), [] { plan = PlanOfLastRuns{}; });
        return true;
    }();
    (void)resetRegistered;
    return plan;
}

}  // namespace

void setPlanOfLastRuns(const QObject* runner, const QString& title, std::optional<ReportToIssue> report) {
    planOfLastRuns() = {runner, title, std::move(report), lastRun().runsEnded};
}

LastRunToIssue lastRunToIssue() {
    const LastRun& last = lastRun();
    const PlanOfLastRuns& plan = planOfLastRuns();
    const bool sinceThePlan = last.runsEnded != plan.runsEnded;  // a run ended since it was set
    if (plan.report && !sinceThePlan) return {plan.report, {}};
    if (!plan.report && plan.runner && sinceThePlan)
        return {std::nullopt,
                QStringLiteral("The report %1 is a step of the test plan \"%2\", which is running: the plan's "
                               "report is issued as one, once the plan has ended.")
                    .arg(QDir::toNativeSeparators(last.reportPath), plan.title)};
    return {runReportToIssue(last.reportPath), {}};
}

}  // namespace tarvo::shell
