/*
 * Gathers the facts of a laboratory report and turns them into blocks of headings, lines and
 * tables. labReportOf reads the laboratory's profile, the logo, the facts file and the uncertainty
 * budget, and gives the report its number; runLabReportOf does the same for one run under an
 * existing report, without drawing a number. leadingBlocks and closingBlocks then format the
 * filled LabReport and read no files. Trouble met while gathering goes into the report's problems
 * list rather than stopping the work, so a caller gets a report that can still be shown.
 */
#include "shell/testreport.h"

#include "model/calhistory.h"
#include "model/reportnumber.h"
#include "model/testending.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <functional>

namespace tarvo::shell {

namespace {

using pdf::Cells;

// Stands wherever a field was left blank, so that a gap in the facts is visible in the report and
// does not look like a missing row.
const QString kNotStated = QStringLiteral("not stated");

// Blanks alone count as nothing stated, but a text that has content is returned as typed, outer
// blanks included.
QString orNotStated(const QString& s) { return s.trimmed().isEmpty() ? kNotStated : s; }

// Lines as one cell: ", " between them.
QString oneLine(const QString& lines) {
    // Empty lines are dropped before joining: "Hall 2", an empty line and "North Road" become
    // "Hall 2, North Road".
    QStringList parts = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& p : parts) p = p.trimmed();
    return parts.join(QStringLiteral(", "));
}

pdf::Table itemsTable(const std::vector<std::pair<QString, QString>>& items) {
    pdf::Table t;
    t.columns = {{QStringLiteral("Item"), Cells::Words}, {QStringLiteral("Stated"), Cells::Note}};
    for (const auto& [item, stated] : items) t.rows.push_back({item, stated});
    return t;
}

// Names only the quantities that were typed, in the fixed order temperature, humidity, pressure.
// With the humidity left blank the cell holds the other two, and with all three blank it says "not
// stated".
QString ambientText(const model::TestFacts& f) {
    QStringList parts;
    struct Ambient {
        const char* what;
        QString typed;
        const QString& unit;
    };
    const Ambient ambient[] = {
        {"temperature", f.temperature.trimmed(), model::kTemperatureUnit},
        {"humidity", f.humidity.trimmed(), model::kHumidityUnit},
        {"pressure", f.pressure.trimmed(), model::kPressureUnit},
    };
    for (const Ambient& a : ambient)
        if (!a.typed.isEmpty()) parts << QLatin1String(a.what) + QLatin1Char(' ') + model::withUnit(a.typed, a.unit);
    return parts.isEmpty() ? kNotStated : parts.join(QStringLiteral(", "));
}

// The texts given, trimmed, ", " between them; "not stated" when none is.
QString joined(const QStringList& texts) {
    QStringList given;
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty()) given << t.trimmed();
    return given.isEmpty() ? kNotStated : given.join(QStringLiteral(", "));
}

// What the test did otherwise than its method says: as typed, then the run's own, then a modulation other
// than its method's and a modulation set and not applied (each once: a plan's runs name its steps' own);
// "none" when nothing.
QString deviationsText(const model::TestFacts& f, const QStringList& runDeviations) {
    // Starts from the run's own deviations so that a modulation already named there is not
    // repeated, and puts the typed text in front last. Typed "A", run "B" and modulations "B" and
    // "C" give "A; B; C".
    QStringList all = runDeviations;
    for (const QString& modulation : model::modulationDeviations(f))
        if (!all.contains(modulation)) all.append(modulation);
    if (!f.deviations.trimmed().isEmpty()) all.prepend(oneLine(f.deviations));
    return all.isEmpty() ? QStringLiteral("none") : all.join(QStringLiteral("; "));
}

// What the report states of an item of its runs: as its own facts give it, or for a report of steps (a test plan)
// each step's on a line of its own ("step 2: ..."), once where every step's is the same.
using StatedOf = std::function<QString(const model::TestFacts& facts, const QStringList& tablesNamed)>;
// Without steps the report's own facts are used, which also guarantees that the list has a first
// entry below. Two steps stating "X" give just "X"; "X" and "Y" give "step 1: X" and "step 2: Y"
// on two lines, numbered by each step's own number and not by its place in the list.
QString statedOfRuns(const LabReport& r, const StatedOf& of) {
    if (r.steps.empty()) return of(r.facts, r.tablesNamed);
    QStringList each;
    for (const StepFacts& s : r.steps) each << of(s.facts, s.tablesNamed);
    if (each.count(each.front()) == each.size()) return each.front();
    QStringList lines;
    for (std::size_t i = 0; i < r.steps.size(); ++i)
        lines << QStringLiteral("step %1: %2").arg(r.steps[i].step).arg(each[qsizetype(i)]);
    return lines.join(QLatin1Char('\n'));
}

// Gives methodStated the signature StatedOf asks for; the tables have no part in the method's
// text.
QString methodOf(const model::TestFacts& f, const QStringList&) { return methodStated(f); }

// Points without a reading of the EUT are passed over, so they count towards no verdict.
int countOf(const model::RunResults& results, const QString& verdict) {
    const auto& points = results.points();
    return int(std::count_if(points.begin(), points.end(),
                             [&](const model::ResultPoint& p) { return p.eut && p.eut->verdict == verdict; }));
}

// First means first in the order the points are stored, which need not be the lowest frequency.
// The result is empty when no point has the verdict, so conformityStatement calls it only after
// countOf found at least one.
QString firstFrequencyOf(const model::RunResults& results, const QString& verdict) {
    for (const model::ResultPoint& p : results.points())
        if (p.eut && p.eut->verdict == verdict) return model::resultNumber(p.freq) + QStringLiteral(" MHz");
    return {};
}

// A draft is not issued: it has no date of issue.
QString issueDateText(const LabReport& r) {
    return r.issued ? orNotStated(r.issueDate) : QStringLiteral("none: a draft is not issued");
}

// The standard and method whose budget the report states: "ISO 11452-5 stripline"; one the program keeps
// no budget for as its facts name it.
QString budgetMethodOf(const LabReport& r) {
    // The quoted form serves a method named in the facts for which takeMethodBudget found no
    // match.
    if (r.budgetMethod) return model::budgetMethodText(*r.budgetMethod);
    const QString named = r.facts.method.trimmed();
    return named.isEmpty() ? QStringLiteral("this report's method") : QStringLiteral("the method \"%1\"").arg(named);
}

// Worded to follow "meet" or "meets" in the statement of conformity, so a blank criterion still
// leaves a complete sentence.
QString criterionOf(const LabReport& r) {
    const QString c = r.facts.performanceCriterion.trimmed();
    return c.isEmpty() ? QStringLiteral("the performance criterion") : QStringLiteral("performance criterion ") + c;
}

}  // namespace

// The edition comes first and the settings' standard follows in brackets only when it differs.
// Edition "ISO 11452-2:2019" with standard "ISO 11452-2" gives "ISO 11452-2:2019 (settings: ISO
// 11452-2)"; two equal texts appear once, and a standard without an edition appears as the bracket
// alone.
QString methodStated(const model::TestFacts& f) {
    QStringList parts;
    if (!f.standardEdition.trimmed().isEmpty()) parts << f.standardEdition.trimmed();
    if (!f.standard.trimmed().isEmpty() && f.standard.trimmed() != f.standardEdition.trimmed())
        parts << QStringLiteral("(settings: %1)").arg(f.standard.trimmed());
    return parts.isEmpty() ? kNotStated : parts.join(QLatin1Char(' '));
}

// Builds the heading table and, for a test, the note on what the results cover. Calibration
// reports share the first five rows but then take a much shorter list, without customer, item
// tested or conditions.
std::vector<ReportBlock> leadingBlocks(const LabReport& r, const QStringList& runDeviations,
                                       const QString& endedShort) {
    const model::TestFacts& f = r.facts;
    QString number = r.reportNumber.isEmpty() ? QStringLiteral("none given") : r.reportNumber;
    // Filled by labReportOf when the facts belonged to a report already issued, so the reader can
    // see which report this one replaces.
    if (!f.amends.isEmpty()) number += QStringLiteral(" (amends report %1, which it replaces)").arg(f.amends);
    std::vector<std::pair<QString, QString>> items = {
        {QStringLiteral("Report number"), number},
        {QStringLiteral("Status"), r.issued ? QStringLiteral("issued") : QStringLiteral("draft, not issued")},
        {QStringLiteral("Laboratory"), orNotStated(r.lab.name)},
        {QStringLiteral("Address"), orNotStated(oneLine(r.lab.address))},
        {QStringLiteral("Accreditation"), joined({r.lab.accreditationBody, r.lab.accreditationNumber})},
    };
    if (!r.calibration) {
        const std::vector<std::pair<QString, QString>> test = {
            {QStringLiteral("Test location"), orNotStated(f.testLocation)},
            {QStringLiteral("Customer"), orNotStated(f.customer)},
            {QStringLiteral("Method"), statedOfRuns(r, methodOf)},
            {QStringLiteral("Item tested"), orNotStated(f.eut)},
            {QStringLiteral("Description"), orNotStated(oneLine(f.eutDescription))},
            {QStringLiteral("Identification"),
             joined({f.eutIdentification, f.serialNumber.trimmed().isEmpty()
                                              ? QString()
                                              : QStringLiteral("S/N ") + f.serialNumber.trimmed()})},
            {QStringLiteral("Condition on receipt"), orNotStated(oneLine(f.eutCondition))},
            {QStringLiteral("Date of receipt"), orNotStated(f.receiptDate)},
            {QStringLiteral("Date of test"), orNotStated((f.testDate + QLatin1Char(' ') + f.testTime).trimmed())},
            {QStringLiteral("Date of issue"), issueDateText(r)},
            {QStringLiteral("Environmental conditions"), ambientText(f)},
            {QStringLiteral("Performance criterion applied"), orNotStated(f.performanceCriterion)},
            {QStringLiteral("Deviations from the method"), deviationsText(f, runDeviations)},
            {QStringLiteral("Calibration used"), statedOfRuns(r, model::calibrationUsedText)},
            {QStringLiteral("Operator"), orNotStated(f.operatorName)},
        };
        items.insert(items.end(), test.begin(), test.end());
        if (!endedShort.isEmpty()) {
            // The row is found by its label, so the text here must stay equal to the one in the
            // table above. If they differed, the search would give the end of the list and the
            // insertion point one past it would be invalid.
            const auto dateOfTest = std::find_if(items.begin(), items.end(), [](const auto& item) {
                return item.first == QLatin1String("Date of test");
            });
            items.insert(dateOfTest + 1, {QStringLiteral("How the test ended"), endedShort});
        }
    } else {
        items.push_back({QStringLiteral("Date of issue"), issueDateText(r)});
        if (!endedShort.isEmpty()) items.push_back({QStringLiteral("How the calibration ended"), endedShort});
        items.push_back({QStringLiteral("Deviations from the method"), deviationsText(f, runDeviations)});
    }
    ReportBlock head{
        r.calibration ? QStringLiteral("Calibration report") : QStringLiteral("Test report"), {}, itemsTable(items)};
    std::vector<ReportBlock> blocks{std::move(head)};
    if (!r.calibration)
        blocks.push_back({{},
                          {QStringLiteral("The results relate only to the item tested, as received. This report "
                                          "shall not be reproduced except in full without the written approval "
                                          "of the laboratory.")},
                          {}});
    return blocks;
}

// Decides in a fixed order: a reason the results give against any statement, then no monitoring at
// all, then NOGO points, then failed channels, and PASS only when none of these applies. Null
// results are allowed and end as not monitored.
QString conformityStatement(const LabReport& r, const model::RunResults* results) {
    if (const QString why = results ? model::noConformityWhy(*results) : QString(); !why.isEmpty())
        return QStringLiteral("No statement of conformity: ") + why;
    // One point with a reading of the EUT is enough to count the test as monitored.
    const bool watched = results && std::any_of(results->points().begin(), results->points().end(),
                                                [](const model::ResultPoint& p) { return p.eut.has_value(); });
    if (!watched)
        return QStringLiteral(
            "No statement of conformity: the EUT's behaviour was not monitored by the program during the test.");
    const int nogo = countOf(*results, model::EutNoGo);
    const int failed = countOf(*results, model::EutChannelFailed);
    // Tested before the failed channels because one NOGO settles the matter whatever happened
    // elsewhere: 2 NOGO points and 1 failed channel give FAIL with "2 NOGO points". The sentence
    // for failed channels relies on this order when it says that there is no NOGO point elsewhere.
    if (nogo > 0)
        return QStringLiteral("FAIL: the EUT does not meet %1: %2 NOGO point%3, the first at %4.")
            .arg(criterionOf(r))
            .arg(nogo)
            .arg(nogo == 1 ? QString() : QStringLiteral("s"))
            .arg(firstFrequencyOf(*results, model::EutNoGo));
    if (failed > 0)
        return QStringLiteral(
                   "No statement of conformity: at %1 point%2 a monitor channel failed (the first at %3), so the "
                   "EUT's behaviour there is not known; no NOGO point elsewhere.")
            .arg(failed)
            .arg(failed == 1 ? QString() : QStringLiteral("s"))
            .arg(firstFrequencyOf(*results, model::EutChannelFailed));
    return QStringLiteral("PASS: the EUT meets %1: no NOGO point at any of the %2 points tested.")
        .arg(criterionOf(r))
        .arg(results->points().size());
}

// The standard uncertainty is computed by each contribution and shown with three decimals, one
// more than the results in budgetResultLines, so small contributions do not vanish in rounding.
pdf::Table budgetTable(const model::UncertaintyBudget& b) {
    pdf::Table t;
    t.columns = {{QStringLiteral("Contribution"), Cells::Note},
                 {QStringLiteral("Value (dB)")},
                 {QStringLiteral("Distribution"), Cells::Words},
                 {QStringLiteral("Divisor")},
                 {QStringLiteral("Sensitivity")},
                 {QStringLiteral("Standard uncertainty (dB)")}};
    for (const model::Contribution& c : b.contributions)
        t.rows.push_back({c.name, model::budgetNumber(c.valueDb), model::distributionText(c.distribution),
                          model::budgetNumber(c.divisor), model::budgetNumber(c.sensitivity),
                          QString::number(c.standardDb(), 'f', 3)});
    return t;
}

// The factor k = 2 is fixed wording here while the value comes from expandedDb(), so a change of
// the factor there has to be made in this text too.
QStringList budgetResultLines(const model::UncertaintyBudget& b) {
    return {QStringLiteral("Combined standard uncertainty: %1 dB").arg(b.combinedDb(), 0, 'f', 2),
            QStringLiteral("Expanded uncertainty (k = 2, about 95 %): %1 dB").arg(b.expandedDb(), 0, 'f', 2)};
}

// Puts the signatures after the closing blocks of the run, so that the end-of-report line is the
// last thing in the report.
std::vector<ReportBlock> closingBlocks(const LabReport& r, const model::RunResults* results,
                                       const QString& noStatementWhy) {
    std::vector<ReportBlock> blocks = runClosingBlocks(r, results, noStatementWhy);
    for (ReportBlock& b : signatureBlocks(r)) blocks.push_back(std::move(b));
    return blocks;
}

// Gives only what belongs to the results, without the signatures. A calibration gets no statement
// of conformity, but the uncertainty block is always added, if only to say that nothing is stated.
std::vector<ReportBlock> runClosingBlocks(const LabReport& r, const model::RunResults* results,
                                          const QString& noStatementWhy) {
    std::vector<ReportBlock> blocks;
    if (!r.calibration) {
        const QString rule = oneLine(r.lab.decisionRule);
        // A reason passed in by the caller replaces the evaluation altogether: the results are
        // then not looked at, even if they hold NOGO points.
        blocks.push_back({QStringLiteral("Statement of conformity"),
                          {noStatementWhy.isEmpty() ? conformityStatement(r, results)
                                                    : QStringLiteral("No statement of conformity: ") + noStatementWhy,
                           QStringLiteral("Decision rule: ") +
                               (rule.isEmpty() ? QStringLiteral("none stated in the laboratory's profile") : rule)},
                          {}});
    }
    ReportBlock u{QStringLiteral("Measurement uncertainty"), {}, {}};
    // Keeps apart a budget file that exists but cannot be used, whose reason is printed, and a
    // method without any budget, which ends in the last branch.
    if (!r.budgetProblem.isEmpty()) {
        u.lines << QStringLiteral("No uncertainty is stated: the uncertainty budget kept for %1 is not taken. ")
                           .arg(budgetMethodOf(r)) +
                       r.budgetProblem;
    } else if (r.budget && !r.budget->contributions.empty()) {
        if (!r.budget->title.isEmpty()) u.lines << r.budget->title;
        u.lines << budgetResultLines(*r.budget);
        // The example figures are printed all the same, so this line has to go with them to keep
        // them from being read as the laboratory's own.
        if (r.budget->example)
            u.lines << QStringLiteral(
                "These are the program's example values: the laboratory has not yet replaced them with its own.");
        u.table = budgetTable(*r.budget);
    } else {
        u.lines << QStringLiteral("Not stated: no uncertainty budget is kept for %1.").arg(budgetMethodOf(r));
    }
    blocks.push_back(std::move(u));
    return blocks;
}

// Names and functions come from the laboratory's profile, one row for each signatory, while date
// and signature are left open to be filled in by hand.
std::vector<ReportBlock> signatureBlocks(const LabReport& r) {
    std::vector<ReportBlock> blocks;
    ReportBlock sign{QStringLiteral("Authorisation"),
                     {QStringLiteral("This report is authorised by the person who signs below.")},
                     {}};
    sign.table.columns = {{QStringLiteral("Name"), Cells::Words},
                          {QStringLiteral("Function"), Cells::Words},
                          {QStringLiteral("Date"), Cells::Words},
                          {QStringLiteral("Signature"), Cells::Words}};
    // room to write: a date and a signature by hand
    const QString date = QString(14, QChar(0x00a0));
    // No-break spaces are used because ordinary ones may be collapsed or broken across lines in
    // layout, which would close up the column. A profile without signatories gets one row in which
    // this width also serves for the name and the function.
    const QString signature = QString(40, QChar(0x00a0));
    if (r.lab.signatories.empty()) sign.table.rows.push_back({signature, signature, date, signature});
    for (const model::Signatory& s : r.lab.signatories)
        sign.table.rows.push_back({s.name, s.function, date, signature});
    blocks.push_back(std::move(sign));
    blocks.push_back({{}, {QStringLiteral("End of report ") + r.reportNumber}, {}});
    return blocks;
}

namespace {

// Indexed by model::appIndex, so the order must follow that function. The words are also stored in
// the facts as the application, and changing one would keep applicationOf from recognising facts
// written earlier.
const char* const kAppWords[] = {"radiated", "conducted", "automotive"};

// Why a budget file read states no uncertainty: its refusal, or that it holds no contribution.
QString budgetProblemOf(const model::BudgetRead& read, const QString& path) {
    // A file that is simply not there gives an empty text, since having no budget is not a problem
    // to report.
    if (!read.problem.isEmpty()) return read.problem + QLatin1Char('.');
    if (read.found && read.budget.contributions.empty())
        return QStringLiteral("%1 holds no contribution.").arg(files::resolveNoCase(path));
    return {};
}

// The standard and method the facts name (`method` when they name none, else the window's) and its budget.
void takeMethodBudget(LabReport& r, std::optional<model::BudgetMethod> method) {
    // Needs r.app to be set already, because the window's method depends on it. value_or evaluates
    // its argument first, so the window's method is read from the store even when `method` is
    // given. The text is written into the facts and then looked up again, so named and defaulted
    // methods take the same path.
    if (r.facts.method.isEmpty()) r.facts.method = model::budgetMethodText(method.value_or(windowBudgetMethod(r.app)));
    r.budgetMethod = model::budgetMethodNamed(r.facts.method);
    // A method the program does not know leaves both budget and problem empty, and the report then
    // says that no budget is kept for it.
    if (!r.budgetMethod) return;
    const QString budgetPath = model::uncertaintyBudgetPath(*r.budgetMethod);
    const model::BudgetRead budget = model::readUncertaintyBudget(budgetPath);
    // A budget without contributions is taken over here as well, but the next line gives it a
    // problem text, which runClosingBlocks prints in place of the figures.
    if (budget.found && budget.problem.isEmpty()) r.budget = budget.budget;
    r.budgetProblem = budgetProblemOf(budget, budgetPath);
    if (!r.budgetProblem.isEmpty()) r.problems << r.budgetProblem;
}

}  // namespace

QString applicationWord(model::App app) { return QLatin1String(kAppWords[model::appIndex(app)]); }

// The reverse of applicationWord, without regard to letter case. An empty or unknown word gives no
// value, and the callers here then fall back on the application they were given.
std::optional<model::App> applicationOf(const QString& word) {
    for (const model::App app : model::kApps)
        if (word.compare(applicationWord(app), Qt::CaseInsensitive) == 0) return app;
    return std::nullopt;
}

// Reflects the test method in the store and the option shown at the moment of the call, so the
// answer can change between two calls.
model::BudgetMethod windowBudgetMethod(model::App app) {
    return model::budgetMethodOf(app, store().testMethod(), displayOf(app).MethodOption);
}

// Reads a run's own facts and budget and then lays the report's identity over them. Nothing is
// written and no number is drawn. With an empty path the facts stay at their defaults, and
// application and method come from the arguments.
LabReport runLabReportOf(const LabReport& report, const QString& factsPath, std::optional<model::BudgetMethod> method) {
    LabReport r;
    if (!factsPath.isEmpty()) {
        const model::TestFactsRead facts = model::readTestFacts(factsPath);
        r.facts = facts.facts;
        if (!facts.problem.isEmpty()) r.problems << facts.problem;
    }
    // The application named in the run's facts wins: facts saying "conducted" under a radiated
    // report give a conducted run. It has to be settled before the budget, which is chosen by it.
    r.app = applicationOf(r.facts.application).value_or(report.app);
    takeMethodBudget(r, method);
    return underReport(r, report);
}

// Works on a copy and takes over what identifies the report: laboratory, logo, number, issue state
// and the kind of report. The run keeps its application, its remaining facts, its budget and its
// own problems; the problems of the report are not carried over.
LabReport underReport(const LabReport& run, const LabReport& report) {
    LabReport r = run;
    r.lab = report.lab;
    r.logo = report.logo;
    r.reportNumber = report.reportNumber;
    r.issueDate = report.issueDate;
    r.issued = report.issued;
    r.calibration = report.calibration;
    r.facts.reportNumber = report.facts.reportNumber;
    r.facts.amends = report.facts.amends;
    r.facts.issued = report.facts.issued;
    return r;
}

// Besides reading, this may draw a new report number and write it to the facts file. The returned
// number stays empty when the facts cannot be read or no number can be had, and leadingBlocks then
// prints "none given".
LabReport labReportOf(const QString& reportPath, model::App app, bool calibration,
                      std::optional<model::BudgetMethod> method) {
    LabReport r;
    r.calibration = calibration;
    const model::LabProfileRead lab = model::readLabProfile();
    r.lab = lab.profile;
    if (!lab.problem.isEmpty()) r.problems << lab.problem;
    const QString logo = model::labLogoPath(r.lab);
    if (const QString why = files::labPathProblem(r.lab.logo.trimmed()); !why.isEmpty())
        r.problems << QStringLiteral("The logo %1.").arg(why);
    if (!logo.isEmpty()) {
        // A file that cannot be read and bytes that are no image both leave the logo null, so the
        // single test below covers the two cases.
        if (const std::optional<QByteArray> bytes = files::readFileWhole(logo)) r.logo = QImage::fromData(*bytes);
        if (r.logo.isNull()) r.problems << QStringLiteral("The logo %1 is not an image the program reads.").arg(logo);
    }

    const QString factsPath = model::testFactsPath(reportPath);
    const model::TestFactsRead facts = model::readTestFacts(factsPath);
    r.facts = facts.facts;
    r.app = applicationOf(r.facts.application).value_or(app);
    // Done before the facts are checked for a problem, so that a report returned early without a
    // number still has its method and budget.
    takeMethodBudget(r, method);
    if (!facts.problem.isEmpty()) {
        // a facts file that cannot be read is never written over: the report gets no number this time
        r.problems << facts.problem + QStringLiteral("; the report gets no number until it is mended");
        return r;
    }
    // Must come before the test for an empty number: facts issued as "A-7" turn into amends "A-7"
    // with the number cleared, which makes the code below draw a new one.
    if (!r.facts.issued.isEmpty()) {  // an issued report stays as issued: this is a new one amending it
        r.facts.amends = r.facts.reportNumber;
        r.facts.reportNumber.clear();
        r.facts.issued.clear();
    }
    if (r.facts.application.isEmpty()) r.facts.application = applicationWord(r.app);
    // A draft that already has a number keeps it, and its facts file is not written again.
    if (r.facts.reportNumber.isEmpty()) {
        const model::ReportNumbersLock lock;  // from the number given to the facts that keep it
        // The lock lives to the end of this block and so covers the writing of the facts too;
        // letting it go sooner could give two reports the same number. If it was not obtained, no
        // number is looked for and the lock's own problem is passed on.
        const model::ReportNumber n = lock.held()
                                          ? model::nextReportNumber(r.lab.reportPrefix, QDate::currentDate().year())
                                          : model::ReportNumber{{}, lock.problem()};
        if (!n.problem.isEmpty()) {
            r.problems << n.problem;
            return r;
        }
        r.facts.reportNumber = n.number;
        files::FileError err;
        // When writing fails, the report still carries the number this time, but the file does not
        // hold it, so the problem list has to say so.
        if (!model::writeTestFacts(r.facts, factsPath, &err))
            r.problems << QStringLiteral("The report's facts %1 cannot be written (%2): its number %3 is not kept.")
                              .arg(factsPath, err.text(), n.number);
    }
    r.reportNumber = r.facts.reportNumber;
    return r;
}

}  // namespace tarvo::shell
