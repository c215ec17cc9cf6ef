#include "shell/plan/planreport.h"

#include "model/modelmessages.h"
#include "model/results.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "shell/pdfpages.h"
#include "shell/pdfreport.h"
#include "shell/reportheader.h"
#include "shell/testreport.h"

#include <algorithm>

#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace tarvo::shell {

namespace {

QString stepVerdict(const model::StepProgress& p) {
    switch (p.state) {
        case model::StepState::Done: return p.verdict;
        case model::StepState::Failed: return QStringLiteral("failed");
        default: return model::stepStateWord(p.state);
    }
}

QString datesText(const model::PlanState& state) {
    const QDateTime first = state.firstStarted(), last = state.lastEnded();
    if (!first.isValid()) return QStringLiteral("not run");
    const QString from = first.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return last.isValid() ? from + QStringLiteral(" to ") + last.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : from;
}

// A table of the cover: its texts from column `textFrom` on broken into lines within the width the numbers
// leave, so the table stands on the cover's page whatever a title, a fault or a retry says.
pdf::Table tableOf(const QStringList& headings, const QList<QStringList>& rows, int textFrom) {
    pdf::Table t;
    for (int i = 0; i < headings.size(); ++i)
        t.columns.push_back({headings[i], i >= textFrom ? pdf::Cells::Note : pdf::Cells::Number});
    for (const QStringList& r : rows) t.rows.push_back(r);
    return t;
}

pdf::Table stepsTable(const model::TestPlan& plan) {
    QList<QStringList> rows;
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const model::PlanStep& s = plan.steps[i];
        rows << QStringList{QString::number(i + 1), s.title,
                            model::planAppWord(s.app) + QLatin1Char(' ') + model::planRunWord(s.run),
                            QFileInfo(s.settings).fileName(), s.table};
    }
    return tableOf({QStringLiteral("Step"), QStringLiteral("Title"), QStringLiteral("Run"), QStringLiteral("Settings"),
                    QStringLiteral("Table")},
                   rows, 1);
}

void drawCover(pdf::Pages& pages, const model::TestPlan& plan, const model::PlanState& state, const LabReport& lab,
               const QStringList& deviations) {
    if (!lab.logo.isNull()) pages.logo(lab.logo);
    pages.title(plan.title);
    drawReportBlocks(pages, leadingBlocks(lab, deviations));
    const std::pair<const char*, QString> lines[] = {
        {"EUT", plan.eut},           {"Standard", plan.standard}, {"Lab", plan.lab}, {"Operator", plan.operatorName},
        {"Dates", datesText(state)},
    };
    for (const auto& [label, value] : lines)
        if (!value.isEmpty()) pages.paragraph(QLatin1String(label) + QStringLiteral(": ") + value);
    pages.heading(QStringLiteral("Steps"));
    const pdf::Table steps = stepsTable(plan);
    pages.table(steps, pages.fit(steps));
    pages.heading(QStringLiteral("Summary"));
    const pdf::Table summary = tableOf(planSummaryHeadings(), planSummaryRows(plan, state), 1);
    pages.table(summary, pages.fit(summary));
}

QString resultsFileOf(const model::StepProgress& p) {
    return p.report.isEmpty() ? QString() : model::fileBesideReport(p.report, QStringLiteral("csv"));
}

// "Reports/<plan title>.txt": the name the plan's files take, as a run's files take its report's.
QString planReportBase(const model::TestPlan& plan) { return model::reportPathOf(plan.title); }

// "2 (The run ended without its report.;\n...)": what each earlier attempt of a step retried did, each on a line
// of its own.
QString retriesText(const model::StepProgress& p) {
    if (p.retried.isEmpty()) return {};
    return QStringLiteral("%1 (%2)").arg(p.retried.size()).arg(p.retried.join(QStringLiteral(";\n")));
}

// The facts of each step whose run wrote them (its report, and its facts read), in the steps' order.
std::vector<StepFacts> stepsFacts(const model::PlanState& state) {
    std::vector<StepFacts> steps;
    for (std::size_t i = 0; i < state.steps.size(); ++i) {
        const model::StepProgress& p = state.steps[i];
        if (p.report.isEmpty()) continue;
        const model::TestFactsRead read = model::readTestFacts(model::testFactsPath(p.report));
        if (read.found && read.problem.isEmpty())
            steps.push_back({int(i) + 1, read.facts, model::tablesNamedInReport(reportFileText(p.report))});
    }
    return steps;
}

// What each step states of its own: its standard, how it was levelled with the tables it replayed and their
// calibrations, and the modulations its EUT got and those set and not applied. The plan's facts keep one only
// where every step's is the same (its report states each step's).
struct StepsOwn {
    QString (*stated)(const StepFacts& step);
    std::vector<QString model::TestFacts::*> fields;
};
const StepsOwn kStepsOwn[] = {
    {[](const StepFacts& s) { return methodStated(s.facts); },
     {&model::TestFacts::standard, &model::TestFacts::standardEdition}},
    {[](const StepFacts& s) { return model::calibrationUsedText(s.facts, s.tablesNamed); },
     {&model::TestFacts::levelling, &model::TestFacts::calibrationTable, &model::TestFacts::calibrationMade,
      &model::TestFacts::calibrationFileDate, &model::TestFacts::calibrationUniformity,
      &model::TestFacts::calibrationReport, &model::TestFacts::rowCalibrations}},
    {[](const StepFacts& s) { return s.facts.modulation + QLatin1Char('|') + s.facts.modulationNotApplied; },
     {&model::TestFacts::modulation, &model::TestFacts::modulationNotApplied}},
};

// The facts the plan's report states: those typed for its first step that has them, the plan's EUT and
// operator over them, the dates of its steps, the standard, the calibration and the modulation where every
// step's is the same; its number, the report it amends and its issue as the plan's own facts keep them.
model::TestFacts planFacts(const model::TestPlan& plan, const model::PlanState& state, const model::TestFacts& kept) {
    const std::vector<StepFacts> steps = stepsFacts(state);
    model::TestFacts f = steps.empty() ? model::TestFacts{} : steps.front().facts;
    for (const StepsOwn& own : kStepsOwn) {
        const bool same = std::all_of(steps.begin(), steps.end(),
                                      [&](const StepFacts& s) { return own.stated(s) == own.stated(steps.front()); });
        if (!same)
            for (QString model::TestFacts::*field : own.fields) (f.*field).clear();
    }
    if (!plan.eut.isEmpty()) f.eut = plan.eut;
    if (!plan.operatorName.isEmpty()) f.operatorName = plan.operatorName;
    f.testDate = state.firstStarted().isValid() ? datesText(state) : QString();
    f.testTime.clear();
    f.reportNumber = kept.reportNumber;
    f.amends = kept.amends;
    f.issued = kept.issued;
    return f;
}

model::App planApp(const model::TestPlan& plan) {
    return plan.steps.empty() ? model::App::Radiated : plan.steps.front().app;
}

// A step's section of the plan's report: its report with the results read from its file.
struct StepSection {
    std::size_t step;
    PdfReport report;
};

bool watchedTheEut(const StepSection& s) {
    if (!s.report.results) return false;
    const std::vector<model::ResultPoint>& points = s.report.results->points();
    return std::any_of(points.begin(), points.end(), [](const model::ResultPoint& p) { return p.eut.has_value(); });
}

// Why the plan's report states no conformity: the first step not done, or done and its points not read
// (its report or results file gone or damaged), or a step that did not watch the EUT beside steps that
// did; empty when every step's points are known (or no step watched the EUT: the statement says so).
QString noPlanStatementWhy(const model::TestPlan& plan, const model::PlanState& state,
                           const std::vector<StepSection>& sections) {
    auto stepName = [&](std::size_t i) {
        return QStringLiteral("step %1 of %2 (\"%3\")").arg(i + 1).arg(plan.steps.size()).arg(plan.steps[i].title);
    };
    for (std::size_t i = 0; i < plan.steps.size() && i < state.steps.size(); ++i) {
        const model::StepProgress& p = state.steps[i];
        const QString step = stepName(i);
        if (p.state != model::StepState::Done)
            return QStringLiteral("%1 is %2, so the plan's test is not complete.").arg(step, stepVerdict(p));
        const bool read = std::any_of(sections.begin(), sections.end(),
                                      [&](const StepSection& s) { return s.step == i && s.report.results; });
        if (!read)
            return QStringLiteral(
                       "the points of %1 cannot be read from its results, so the plan's points are not all known.")
                .arg(step);
    }
    for (const StepSection& s : sections)
        if (const QString why = s.report.results ? model::noConformityWhy(*s.report.results) : QString();
            !why.isEmpty())
            return QStringLiteral("in %1 %2").arg(stepName(s.step), why);
    if (std::none_of(sections.begin(), sections.end(), watchedTheEut)) return {};
    for (const StepSection& s : sections)
        if (!watchedTheEut(s))
            return QStringLiteral(
                       "the EUT's behaviour was not monitored in %1, so it is not known at all of the plan's points.")
                .arg(stepName(s.step));
    return {};
}

// The statement of conformity, the uncertainty and the signatures of the whole plan: its steps' points
// together, and no statement while a step's points are not all known.
std::vector<ReportBlock> planClosingBlocks(const LabReport& lab, const model::TestPlan& plan,
                                           const model::PlanState& state, const std::vector<StepSection>& sections) {
    model::RunResults all;
    all.begin();
    for (const StepSection& s : sections)
        if (s.report.results)
            for (const model::ResultPoint& p : s.report.results->points()) all.addPoint(p);
    return closingBlocks(lab, &all, noPlanStatementWhy(plan, state, sections));
}

}  // namespace

QString planPdfPath(const model::TestPlan& plan) {
    return model::fileBesideReport(planReportBase(plan), QStringLiteral("pdf"));
}

QStringList planSummaryHeadings() {
    return {QStringLiteral("Step"),
            QStringLiteral("Run"),
            QStringLiteral("Verdict"),
            QStringLiteral("NOGO points"),
            QStringLiteral("Lowest threshold (dBm)"),
            QStringLiteral("Retries")};
}

QList<QStringList> planSummaryRows(const model::TestPlan& plan, const model::PlanState& state) {
    QList<QStringList> rows;
    for (std::size_t i = 0; i < plan.steps.size() && i < state.steps.size(); ++i) {
        const model::StepProgress& p = state.steps[i];
        const bool done = p.state == model::StepState::Done;
        const model::PlanStep& step = plan.steps[i];
        const QString run =
            QStringLiteral("%1 (%2 %3)").arg(step.title, model::planAppWord(step.app), model::planRunWord(step.run));
        const bool counted = done && p.verdict != model::StepNotMonitored;
        // a failed step says what ended it (a fault, a file of its run not written)
        const bool failed = p.state == model::StepState::Failed && !p.why.isEmpty();
        rows << QStringList{QString::number(i + 1),
                            run,
                            failed ? stepVerdict(p) + QStringLiteral(": ") + p.why : stepVerdict(p),
                            counted ? QString::number(p.nogoPoints) : QString(),
                            p.lowestThresholdDbm ? model::resultNumber(*p.lowestThresholdDbm) : QString(),
                            retriesText(p)};
    }
    return rows;
}

QByteArray planResultsCsv(const model::TestPlan& plan, const model::PlanState& state) {
    QStringList headings{QStringLiteral("Step"), QStringLiteral("Step title"), QStringLiteral("Step verdict")};
    struct StepRows {
        int step;
        QStringList headings;
        std::vector<QStringList> rows;
    };
    std::vector<StepRows> steps;
    for (std::size_t i = 0; i < plan.steps.size() && i < state.steps.size(); ++i) {
        const QString file = resultsFileOf(state.steps[i]);
        if (file.isEmpty()) continue;
        const std::optional<QByteArray> bytes = files::readFileWhole(file);
        if (!bytes) continue;
        QByteArray text = *bytes;
        if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
        std::vector<QStringList> rows;
        if (!model::parseCsv(QString::fromUtf8(text), rows) || rows.empty()) continue;
        StepRows s{int(i) + 1, rows.front(), {rows.begin() + 1, rows.end()}};
        for (const QString& h : s.headings)
            if (!headings.contains(h)) headings << h;
        steps.push_back(std::move(s));
    }
    QByteArray out("\xEF\xBB\xBF");
    out += model::csvRow(headings) + "\r\n";
    for (const StepRows& s : steps) {
        for (const QStringList& r : s.rows) {
            QStringList row(headings.size());
            row[0] = QString::number(s.step);
            row[1] = plan.steps[std::size_t(s.step - 1)].title;
            row[2] = stepVerdict(state.steps[std::size_t(s.step - 1)]);
            for (int c = 0; c < s.headings.size() && c < r.size(); ++c) row[headings.indexOf(s.headings[c])] = r[c];
            out += model::csvRow(row) + "\r\n";
        }
    }
    return out;
}

QByteArray planPdfBytes(const model::TestPlan& plan, const model::PlanState& state, const LabReport& lab) {
    std::vector<StepSection> stepSections;
    for (std::size_t i = 0; i < plan.steps.size() && i < state.steps.size(); ++i) {
        const model::StepProgress& p = state.steps[i];
        if (p.report.isEmpty() || !QFileInfo::exists(p.report)) continue;
        PdfReport r = sectionReportOf(p.report, ResultsFileRead::Now);
        r.title = QStringLiteral("Step %1: %2").arg(i + 1).arg(model::stepReportTitle(plan, plan.steps[i]));
        stepSections.push_back({i, std::move(r)});
    }
    const std::vector<ReportBlock> closing = planClosingBlocks(lab, plan, state, stepSections);
    std::vector<PdfReport> sections;
    QStringList deviations;  // the steps' own, each once: their runs', and their modulations' their facts keep
    for (StepSection& s : stepSections) {
        for (const QString& d : runDeviationsOf(s.report))
            if (!deviations.contains(d)) deviations << d;
        sections.push_back(std::move(s.report));
    }
    for (const StepFacts& step : lab.steps)
        for (const QString& d : model::modulationDeviations(step.facts))
            if (!deviations.contains(d)) deviations << d;
    return pdfBookBytes(
        plan.title, lab.reportNumber, [&](pdf::Pages& pages) { drawCover(pages, plan, state, lab, deviations); },
        sections,
        [&](pdf::Pages& pages) {
            pages.newPage(QPageLayout::Portrait);
            drawReportBlocks(pages, closing);
        });
}

LabReport planLabReport(const model::TestPlan& plan, const model::PlanState& state) {
    const QString base = planReportBase(plan);
    const QString factsPath = model::testFactsPath(base);
    const model::TestFactsRead kept = model::readTestFacts(factsPath);
    if (kept.problem.isEmpty()) {  // facts that cannot be read are never written over
        const model::TestFacts facts = planFacts(plan, state, kept.facts);
        if (!kept.found || !(facts == kept.facts)) model::writeTestFacts(facts, factsPath);
    }
    LabReport lab = labReportOf(base, planApp(plan), false);
    lab.steps = stepsFacts(state);
    return lab;
}

ReportToIssue planReportToIssue(const model::TestPlan& plan, const model::PlanState& state) {
    ReportToIssue r;
    r.reportPath = planReportBase(plan);
    r.shownPath = planPdfPath(plan);
    r.title = plan.title;
    r.labItems = [plan, state] { return planLabReport(plan, state); };
    r.pdfBytes = [plan, state](const LabReport& lab) { return planPdfBytes(plan, state, lab); };
    return r;
}

void startPlanReportAnew(const model::TestPlan& plan) {
    const QString factsPath = model::testFactsPath(planReportBase(plan));
    model::TestFactsRead kept = model::readTestFacts(factsPath);
    // an issued report stays as issued: the next one amends it
    if (!kept.found || !kept.problem.isEmpty() || !kept.facts.issued.isEmpty() || kept.facts.reportNumber.isEmpty())
        return;
    kept.facts.reportNumber.clear();
    model::writeTestFacts(kept.facts, factsPath);
}

std::vector<model::FileToWrite> planFilesOf(const model::TestPlan& plan, const QString& planPath, int first) {
    const QString base = planReportBase(plan);
    const QString own = QStringLiteral("the plan \"%1\": ").arg(plan.title);
    std::vector<model::FileToWrite> files{{own + QStringLiteral("its state"), model::planStatePath(planPath)}};
    for (int i = std::max(0, first); i < int(plan.steps.size()); ++i) {
        const model::PlanStep& step = plan.steps[std::size_t(i)];
        const QString of = QStringLiteral("step %1 (\"%2\"): ").arg(i + 1).arg(step.title);
        for (model::FileToWrite& f : model::reportFilesOf(model::reportPathOf(model::stepReportTitle(plan, step)))) {
            f.what.prepend(of);
            files.push_back(std::move(f));
        }
    }
    files.push_back({own + QStringLiteral("its report"), planPdfPath(plan)});
    files.push_back({own + QStringLiteral("its results"), model::fileBesideReport(base, QStringLiteral("csv"))});
    files.push_back({own + QStringLiteral("its facts"), model::testFactsPath(base)});
    return files;
}

std::optional<QString> planFilesProblem(const model::TestPlan& plan, const QString& planPath, int first) {
    if (const std::optional<model::Unwritable> u = model::firstUnwritable(planFilesOf(plan, planPath, first)))
        return model::cannotBeWrittenText(*u);
    return std::nullopt;
}

QString writePlanReport(const model::TestPlan& plan, const model::PlanState& state, bool tell) {
    const QString pdf = planPdfPath(plan);
    const QString csv = model::fileBesideReport(planReportBase(plan), QStringLiteral("csv"));
    files::FileError err;
    auto failed = [&](const QString& path) {
        std::fprintf(stderr, "Tarvo Fendra plan: %s not saved: %s\n", path.toLocal8Bit().constData(),
                     err.text().toLocal8Bit().constData());
        if (tell) model::showFileNotSaved(path, err);
    };
    if (!files::writeFileWhole(csv, planResultsCsv(plan, state), &err, files::Links::Refuse)) failed(csv);
    const LabReport lab = planLabReport(plan, state);
    for (const QString& problem : lab.problems)
        std::fprintf(stderr, "Tarvo Fendra plan: %s\n", problem.toLocal8Bit().constData());
    const QByteArray bytes = planPdfBytes(plan, state, lab);
    if (bytes.isEmpty() || !files::writeFileWhole(pdf, bytes, &err, files::Links::Refuse)) {
        failed(pdf);
        return {};
    }
    return pdf;
}

}  // namespace tarvo::shell
