/*
 * Works out which results, facts and journal files belong to which run when one report text holds
 * several runs. File names are built from the report's path and a run's number; going back, a
 * file's name leads to a report only when that report's text holds the number. The text is cut at
 * its header lines, each piece is searched for its number, and the report's own files go to the
 * last piece without one. The same names then serve to find files left on disk, to move them aside
 * and to put them back.
 */
#include "model/reportruns.h"

#include "model/results.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tarvo::model {

namespace {

const QString kAppendedRun = QStringLiteral("Appended run ");
const QString kRunAbove = QStringLiteral("The run above: ");
// An appended run's line stands among the first lines of its header (after its date and time).
constexpr qsizetype kHeaderLinesToRunLine = 6;

// A symbolic link counts as there even when its target is gone: exists() follows the link and
// would answer no, yet the name is taken.
bool there(const QString& path) {
    const QFileInfo file(files::resolveNoCase(path));
    return file.exists() || file.isSymLink();
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The name a report's files are named by: its file name without its ".txt" ("COND1").
QString reportBase(const QFileInfo& report) {
    // Only the last suffix is taken off: "COND1.v2.txt" gives "COND1.v2", and a name that does not
    // end in ".txt" stays whole.
    return report.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0 ? report.completeBaseName()
                                                                                   : report.fileName();
}

// "its results "COND1.csv", its facts "COND1.facts"": each file by its name, or `none` where it is not there
// (`onlyThere`).
QString filesText(const QString& results, const QString& facts, bool onlyThere) {
    // Without `onlyThere` a path is named with no look at the disk, so an appended run's line can
    // name files that do not exist yet; an empty path gives `none` either way.
    const auto named = [onlyThere](const QString& path, const QString& what, const QString& none) {
        return !path.isEmpty() && (!onlyThere || there(path))
                   ? QStringLiteral("its %1 \"%2\"").arg(what, fileNameOf(path))
                   : none;
    };
    return named(results, QStringLiteral("results"), QStringLiteral("no results file")) + QStringLiteral(", ") +
           named(facts, QStringLiteral("facts"), QStringLiteral("no facts file"));
}

// The number an appended run's line in a run's header gives (0: none).
int appendedNumberOf(const QStringList& lines) {
    // Has to match what appendedRunLine writes, kAppendedRun with the number and a colon; if one
    // changes alone, appended runs are no longer recognised.
    static const QRegularExpression line(QStringLiteral("^Appended run (\\d+): "));
    // Index 0 is the run's header line itself, so the search covers indexes 1 to 6 and the same
    // words further down in a run are not taken for its number.
    for (qsizetype i = 1; i < lines.size() && i <= kHeaderLinesToRunLine; ++i) {
        const QRegularExpressionMatch m = line.match(lines[i].trimmed());
        if (m.hasMatch()) return std::max(m.captured(1).toInt(), 0);
    }
    return 0;
}

// The lines of each run: a run begins at each header line after the first (lines before the first are the
// first run's).
std::vector<QStringList> runLines(const QString& reportText) {
    // Starts with one run, so the result is not empty even for an empty text; the back() calls on
    // the runs of a report rely on that.
    std::vector<QStringList> runs(1);
    bool headed = false;
    for (const QString& line : reportText.split(QLatin1Char('\n'))) {
        if (isReportHeaderLine(line)) {
            if (headed) runs.emplace_back();
            headed = true;
        }
        runs.back() << line;
    }
    return runs;
}

}  // namespace

RunFileNames runFilesOf(const QString& reportPath, int appended) {
    if (appended <= 0)
        return {reportPath, 0, fileBesideReport(reportPath, QStringLiteral("csv")), testFactsPath(reportPath),
                resultsJournalPath(reportPath)};
    const QString base = appendedRunBase(reportPath, appended);
    return {reportPath, appended, base + QStringLiteral(".csv"), base + QStringLiteral(".facts"),
            base + QStringLiteral(".journal")};
}

RunFileNames nextAppendedRun(const QString& reportPath) {
    for (int n = 2;; ++n) {
        const RunFileNames run = runFilesOf(reportPath, n);
        // A separate test titled "COND1 run 2" would keep its files under the very names of run 2,
        // so its report alone makes the number taken.
        const QString report = appendedRunBase(reportPath, n) + QStringLiteral(".txt");
        if (!there(run.results) && !there(run.facts) && !there(run.journal) && !there(report)) return run;
    }
}

RunFileNames runFilesFor(const QString& reportPath, const RunFileNames& current) {
    // The paths are compared as text, case included; an empty path gives the report's own names
    // even when `current` has an empty report too.
    return !reportPath.isEmpty() && current.report == reportPath ? current : runFilesOf(reportPath);
}

std::vector<FileToWrite> appendedRunFilesToWrite(const RunFileNames& run) {
    return {{QStringLiteral("its results"), run.results}, {QStringLiteral("its facts"), run.facts}};
}

QString appendedRunLine(const RunFileNames& run) {
    if (run.appended <= 0) return {};
    return kAppendedRun + QString::number(run.appended) + QStringLiteral(": ") +
           filesText(run.results, run.facts, false);
}

QString runAboveLine(const QString& reportPath, const QString& reportText) {
    const std::vector<ReportRun> runs = runsOfReport(reportPath, reportText);
    const ReportRun& above = runs.back();
    if (above.appended > 0) return {};
    return kRunAbove + filesText(above.results, above.facts, true);
}

std::vector<ReportRun> runsOfReport(const QString& reportPath, const QString& reportText) {
    std::vector<ReportRun> runs;
    for (const QStringList& lines : runLines(reportText)) {
        ReportRun run;
        run.text = lines.join(QLatin1Char('\n'));
        // The first run is taken as the report's own whatever its lines say, so the search for an
        // unnumbered run further down has one to find.
        run.appended = runs.empty() ? 0 : appendedNumberOf(lines);
        if (run.appended > 0) {
            const RunFileNames files = runFilesOf(reportPath, run.appended);
            const QString keptAs = reportEndOf(run.text).keptAs;
            run.results = keptAs.isEmpty() ? files.results : resultsFileOfReport(reportPath, run.text);
            run.facts = files.facts;
        }
        runs.push_back(std::move(run));
    }
    // the report's own files are the last unnumbered run's
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->appended > 0) continue;
        run->results = resultsFileOfReport(reportPath, run->text);
        run->facts = testFactsPath(reportPath);
        break;
    }
    return runs;
}

QString reportOfAppendedRun(const QString& path) {
    // The first group is greedy, so the last " run " divides the name: "A run 2 run 3" is run 3 of
    // "A run 2".
    static const QRegularExpression appended(QStringLiteral("^(.*) run (\\d+)$"));
    const QFileInfo file(path);
    const QRegularExpressionMatch m = appended.match(file.completeBaseName());
    if (!m.hasMatch()) return {};
    const int n = m.captured(2).toInt();
    const QString base = file.absolutePath() + QLatin1Char('/') + m.captured(1);
    for (const QString& report : {base + QStringLiteral(".txt"), base}) {
        // Building the name again from the number rejects other spellings of it: "COND1 run 02"
        // gives 2, whose name is "COND1 run 2".
        if (!QFileInfo(report).isFile() ||
            appendedRunBase(report, n) != file.absolutePath() + QLatin1Char('/') + file.completeBaseName())
            continue;
        const QString text = files::readTextLines(report).join(QLatin1Char('\n'));
        for (const ReportRun& run : runsOfReport(report, text))
            if (run.appended == n) return report;
    }
    return {};
}

QStringList appendedRunFilesThere(const QString& reportPath) {
    // one look at the folder: "<name> run <n>.csv", ".facts", ".journal" in any case, and the reports of those names
    const QFileInfo report(reportPath);
    const QDir folder = report.absoluteDir();
    // The report's name is escaped because a title may hold characters such as "(" or "." that
    // mean something in a pattern. A number with a leading zero does not match.
    const QRegularExpression runFile(QStringLiteral("^%1 run ([1-9]\\d*)\\.(csv|facts|journal|txt)$")
                                         .arg(QRegularExpression::escape(reportBase(report))),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList runFiles, ownReports;
    // QDir::System adds what QDir::Files alone leaves out, such as links whose target is gone.
    for (const QString& name : folder.entryList(QDir::Files | QDir::System)) {
        const QRegularExpressionMatch m = runFile.match(name);
        if (!m.hasMatch() || m.captured(1).toInt() < 2) continue;
        if (m.captured(2).compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
            ownReports << m.captured(1);  // a test of its own under that title
        else
            runFiles << name;
    }
    QStringList out;
    // A second pass is needed because a number's ".txt" may be listed after its ".csv", and only
    // the full list tells which numbers belong to a test of their own.
    for (const QString& name : runFiles) {
        const QString n = runFile.match(name).captured(1);
        const QString path = folder.filePath(name);
        if (!ownReports.contains(n) && !files::heldByAppend(path)) out << path;
    }
    return out;
}

QStringList runFilesWithoutReport(const QString& reportPath) {
    if (there(reportPath)) return {};
    QStringList out;
    const RunFileNames own = runFilesOf(reportPath);
    for (const QString& path : {own.results, own.facts})
        if (there(path)) out << files::resolveNoCase(path);
    return out + appendedRunFilesThere(reportPath);
}

MovedFiles keepRunFilesAside(const QStringList& paths, const QString& what) {
    MovedFiles out;
    for (const QString& path : paths) {
        // Files go one at a time so that each old name can be paired with its new one; pairs made
        // before a problem stay in `moved`, where putBack can still undo them.
        const KeptAside kept = keepAside({path}, what);
        if (!kept.problem.isEmpty() || kept.paths.size() != 1) {
            out.problem = kept.problem;
            break;
        }
        out.moved.push_back({path, kept.paths.first()});
    }
    return out;
}

void putBack(const MovedFiles& moved) {
    // The old name is added before the new one is removed, so the contents have a name throughout;
    // when the old name is taken or cannot be added, the file stays where it was moved.
    for (const auto& [from, to] : moved.moved)
        if (!there(from) && files::addSecondName(to, from)) files::removeFile(to);
}

QString reportOwningRunFilesOf(const QString& reportPath) {
    if (there(reportPath)) return {};
    const RunFileNames own = runFilesOf(reportPath);
    for (const QString& path : {own.results, own.facts, own.journal})
        if (there(path))
            if (const QString report = reportOfAppendedRun(files::resolveNoCase(path)); !report.isEmpty())
                return report;
    return {};
}

QString lastRunFactsPath(const QString& reportPath) {
    bool read = false;
    const QStringList lines = files::readTextLines(reportPath, &read);
    if (!read) return testFactsPath(reportPath);
    const QString facts = runsOfReport(reportPath, lines.join(QLatin1Char('\n'))).back().facts;
    return facts.isEmpty() ? testFactsPath(reportPath) : facts;
}

}  // namespace tarvo::model
