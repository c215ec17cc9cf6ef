/*
 * Reads, checks and writes a test plan (UTF-8 text of "Key = value" lines under "[Step n]"
 * sections) and the state file that tells how far its run has come, and builds step lists from
 * templates. Tables of keys drive both directions: a row holds the writer and the reader of one
 * key, so parsing, writing and the check before writing share one rule. A plan goes from bytes
 * through decodedText and PlanReader to a PlanRead, whose line numbers let the later run checks
 * point at the step's place in the file. A state is tied to its plan by planKey, a hash of the
 * steps, and readPlanState refuses one that belongs to other steps or is cut short. The checks
 * answer with an optional text: the reason for a refusal, or none when nothing was found.
 */
#include "model/testplan.h"

#include "model/displaysetting.h"
#include "model/keyedtext.h"
#include "model/leveltables.h"
#include "model/methodrules.h"
#include "model/results.h"
#include "model/runsteps.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <cmath>
#include <functional>
#include <string_view>

namespace tarvo::model {

namespace {

// decodedText cuts this mark off when a file begins with it; testPlanBytes and planStateBytes
// write none, so files come in with or without it.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");
// Both header lines start with ';', which the readers skip as a comment, so their wording can
// change without old files being refused.
const QString kPlanHeader = QStringLiteral("; Tarvo Fendra test plan");
const QString kStateHeader = QStringLiteral("; Tarvo Fendra test plan state: written by the program, after each step");

// Pairs an enum value with its word in the files. One table serves both directions, wordOf for
// writing and valueOf for reading, so the two cannot drift apart.
template <class E>
struct Word {
    E value;
    const char* word;
};
// The application and run words also go into planKey. Changing one refuses plans already written
// with it and gives the plan another key, so its saved state no longer fits.
const Word<App> kAppWords[] = {
    {App::Radiated, "radiated"}, {App::Conducted, "conducted"}, {App::Automotive, "automotive"}};
const Word<PlanRun> kRunWords[] = {{PlanRun::Test, "test"}, {PlanRun::Calibration, "calibration"}};
// The words of a step's "State" line; readPlanState also puts them into its messages.
const Word<StepState> kStateWords[] = {{StepState::Waiting, "waiting"},
                                       {StepState::Running, "running"},
                                       {StepState::Done, "done"},
                                       {StepState::Failed, "failed"},
                                       {StepState::Skipped, "skipped"}};

// The array is taken by reference so that its length N is deduced. A value without a row gives an
// empty text, which testPlanProblem then sees refused by the key's reader.
template <class E, std::size_t N>
QString wordOf(const Word<E> (&words)[N], E value) {
    for (const Word<E>& w : words)
        if (w.value == value) return QLatin1String(w.word);
    return {};
}
// The comparison is exact, case included: "radiated" is found, "Radiated" is not.
template <class E, std::size_t N>
std::optional<E> valueOf(const Word<E> (&words)[N], const QString& text) {
    for (const Word<E>& w : words)
        if (text == QLatin1String(w.word)) return w.value;
    return std::nullopt;
}

std::optional<QString> decodedText(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end of the bytes an error, where a decoder with
    // state would keep it back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be held as a QString, not as auto: decode() only converts when it is turned
    // into a string, and hasError() asked before that would tell nothing.
    const QString text = utf8.decode(bytes.startsWith(kByteOrderMark) ? bytes.mid(kByteOrderMark.size()) : bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

// A text value: 1..MostTextChars characters, none of them a control character.
std::optional<QString> textValue(const QString& v) {
    // Reached for "Lab =" in a file, since keyAndValue lets an empty value through. A writer
    // leaves an empty optional value out instead.
    if (v.isEmpty()) return QStringLiteral("it is empty");
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two.
    if (v.size() > TestPlan::MostTextChars)
        return QStringLiteral("it is longer than %1 characters").arg(TestPlan::MostTextChars);
    if (!isPlainText(v)) return QStringLiteral("it holds a control character");
    return std::nullopt;
}

// The plan's title names its report's files (model/results.h reportTitleProblem).
std::optional<QString> planTitleProblem(const TestPlan& plan) {
    const std::optional<QString> why = reportTitleProblem(plan.title);
    if (!why) return std::nullopt;
    return QStringLiteral("the plan's title is too long: ") + *why;
}

// A step's title names its report's files together with the plan's: "<plan title> - <step title>".
std::optional<QString> stepTitleProblem(const TestPlan& plan, const PlanStep& step) {
    // Needs the plan's title to be read already. The reader ensures this by refusing a "[Step 1]"
    // that comes before the plan's required "Title".
    const QString title = stepReportTitle(plan, step);
    const std::optional<QString> why = reportTitleProblem(title);
    if (!why) return std::nullopt;
    return QStringLiteral("the step's report title \"%1\" is too long: %2").arg(title, *why);
}

// The run names a step's table in the settings: by a name they keep as it is (read as every reader reads a
// table's name, without the extension of its application's tables it ends with), or the test would run on the
// table their cut of it names.
std::optional<QString> stepTableProblem(const PlanStep& step) {
    // No table named is allowed: "Table" is an optional key, and there is no name to keep.
    if (step.table.isEmpty()) return std::nullopt;
    // The rule is about the name alone, so a folder written before it plays no part.
    const QString written = QFileInfo(step.table).fileName();
    const TableNameRead read = readTableName(written, writtenTableExtension(step.app, written));
    // Refusals of other kinds pass here; this check answers one question, whether the settings
    // keep the name as written.
    if (read.refusal != TableNameRead::Refusal::NotKept) return std::nullopt;
    return QStringLiteral("the settings cannot keep the table's name: ") + read.why;
}

// One line split as "Key = value" (the value without its outer blanks); false for any other line.
bool keyAndValue(const QString& line, QString& key, QString& value) {
    // The first '=' splits the line, so a value may hold more of them: "Title = a=b" gives the key
    // "Title" and the value "a=b".
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq <= 0) return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    // A key is one word: "My key = 1" is not taken as a pair. The value may still be empty here;
    // the key's own reader judges that.
    return !key.isEmpty() && !key.contains(QLatin1Char(' ')) && !key.startsWith(QLatin1Char('['));
}

// "[Step 3]" gives 3; 0 for any other line.
int sectionNumber(const QString& line, const QString& word) {
    // The number has one to three digits and no leading zero, so "[Step 03]" and "[Step 1000]"
    // both give 0. A number that matches is at least 1, which leaves 0 free to mean "not such a
    // section".
    static const QRegularExpression section(QStringLiteral("^\\[(\\w+) ([1-9][0-9]{0,2})\\]$"));
    const QRegularExpressionMatch m = section.match(line.trimmed());
    if (!m.hasMatch() || m.captured(1) != word) return 0;
    return m.captured(2).toInt();
}

// ---- the plan's keys ------------------------------------------------------------------------------------

using PlanSetter = std::function<std::optional<QString>(TestPlan&, const QString&)>;
using StepSetter = std::function<std::optional<QString>(PlanStep&, const QString&)>;

// One key of the plan's own part. `write` gives the text for the file and `read` takes a text into
// the plan or tells why not; `required` makes a missing or empty value a problem.
struct PlanKey {
    const char* name;
    bool required;
    std::function<QString(const TestPlan&)> write;
    PlanSetter read;
};
// The same for a key inside a step. Its `read` sees the step alone, so rules that need the plan or
// a second key of the step are kept in takeStepValue and stepTableProblem.
struct StepKey {
    const char* name;
    bool required;
    std::function<QString(const PlanStep&)> write;
    StepSetter read;
};

// Makes the reader of a plain text key from a pointer to its member. The member is set after the
// value has passed textValue, so a refused value leaves the plan as it was.
PlanSetter planText(QString TestPlan::*member) {
    return [member](TestPlan& p, const QString& v) {
        if (auto why = textValue(v)) return why;
        p.*member = v;
        // Written out as the full type because the lambda declares no return type: both returns
        // must deduce to the same one, and std::nullopt would not.
        return std::optional<QString>();
    };
}
StepSetter stepText(QString PlanStep::*member) {
    return [member](PlanStep& s, const QString& v) {
        if (auto why = textValue(v)) return why;
        s.*member = v;
        return std::optional<QString>();
    };
}

// The order of the rows is the order of the lines in a written file. A reader accepts the keys in
// another order, as it looks them up by name.
const std::vector<PlanKey>& planKeys() {
    static const std::vector<PlanKey> keys{
        {"Title", true, [](const TestPlan& p) { return p.title; }, planText(&TestPlan::title)},
        {"Standard", false, [](const TestPlan& p) { return p.standard; }, planText(&TestPlan::standard)},
        {"EUT", false, [](const TestPlan& p) { return p.eut; }, planText(&TestPlan::eut)},
        {"Lab", false, [](const TestPlan& p) { return p.lab; }, planText(&TestPlan::lab)},
        {"Operator", false, [](const TestPlan& p) { return p.operatorName; }, planText(&TestPlan::operatorName)},
    };
    return keys;
}

// A new key needs just a row here to be read, written and checked. If it changes what a step does,
// it belongs in planKey as well, or an old state would still fit the changed plan.
const std::vector<StepKey>& stepKeys() {
    static const std::vector<StepKey> keys{
        {"Application", true, [](const PlanStep& s) { return planAppWord(s.app); },
         [](PlanStep& s, const QString& v) -> std::optional<QString> {
             // A word that is not in the table is refused rather than replaced by a default, so a
             // misspelt application cannot turn into a run of another one.
             const auto app = valueOf(kAppWords, v);
             if (!app) return QStringLiteral("the application is radiated, conducted or automotive");
             s.app = *app;
             return std::nullopt;
         }},
        {"Run", true, [](const PlanStep& s) { return planRunWord(s.run); },
         [](PlanStep& s, const QString& v) -> std::optional<QString> {
             // "calibration" is accepted as text, so that a plan holding one can be read;
             // planStepProblem is what keeps it from running.
             const auto run = valueOf(kRunWords, v);
             if (!run) return QStringLiteral("the run is test or calibration");
             s.run = *run;
             return std::nullopt;
         }},
        {"Settings", true, [](const PlanStep& s) { return s.settings; }, stepText(&PlanStep::settings)},
        {"Table", false, [](const PlanStep& s) { return s.table; },
         [](PlanStep& s, const QString& v) -> std::optional<QString> {
             // Judged as text only. The rule for the name depends on the step's application, which
             // may stand on a later line, so stepTableProblem follows when the step is complete.
             if (auto why = textValue(v)) return why;
             s.table = v;
             return std::nullopt;
         }},
        {"Title", true, [](const PlanStep& s) { return s.title; }, stepText(&PlanStep::title)},
        {"Prompt", false, [](const PlanStep& s) { return s.prompt; }, stepText(&PlanStep::prompt)},
    };
    return keys;
}

// A value of the plan's own keys taken into `plan` as the reader takes it: the key's rule, and a title that
// names its report's files. The reader and the check before a plan is written both go by it.
std::optional<QString> takePlanValue(TestPlan& plan, const PlanKey& k, const QString& value) {
    if (auto why = k.read(plan, value)) return why;
    // The string_view makes this a comparison of text; two const char pointers would be compared
    // by address.
    return k.name == std::string_view("Title") ? planTitleProblem(plan) : std::nullopt;
}
// A value of a step's keys taken into `step` of `plan` as the reader takes it; a step's title names its
// report's files together with the plan's.
std::optional<QString> takeStepValue(const TestPlan& plan, PlanStep& step, const StepKey& k, const QString& value) {
    // The key's reader goes first because stepTitleProblem builds the report's title from the
    // step's title just set.
    if (auto why = k.read(step, value)) return why;
    return k.name == std::string_view("Title") ? stepTitleProblem(plan, step) : std::nullopt;
}

// Reads a plan's lines one by one; the first line it cannot take ends the read.
class PlanReader {
public:
    explicit PlanReader(QString source) : source_(std::move(source)) {}

    // Takes the lines in file order with numbers counted from 1, and must be followed by end().
    // None means the line was accepted; after a problem the reader is not to be used further.
    std::optional<QString> line(int number, const QString& raw) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) return std::nullopt;
        if (line.startsWith(QLatin1Char('['))) return section(number, line);
        QString key, value;
        if (!keyAndValue(line, key, value))
            return at(number, QStringLiteral("\"%1\" is neither \"Key = value\" nor a step's \"[Step n]\"").arg(line));
        // Repeats are looked for within one part: a "Title" of the plan and a "Title" in each step
        // do not collide, since section() empties the list.
        if (!seen_.isEmpty() && seen_.contains(key))
            return at(number, QStringLiteral("\"%1\" is given twice").arg(key));
        seen_ << key;
        if (inStep_) {
            // These line numbers let a problem found after the read point at its line. Run and
            // Settings leave the reader in PlanStepLines; the table's line stays, as its problem
            // is told during the read.
            if (key == QLatin1String("Run")) lines_.back().run = number;
            if (key == QLatin1String("Settings")) lines_.back().settings = number;
            if (key == QLatin1String("Table")) tableLine_ = number;
            for (const StepKey& k : stepKeys())
                if (key == QLatin1String(k.name)) return taken(number, key, stepValue(k, value));
            return at(number, QStringLiteral("a step has no key \"%1\"").arg(key));
        }
        for (const PlanKey& k : planKeys())
            if (key == QLatin1String(k.name)) return taken(number, key, planValue(k, value));
        return at(number, QStringLiteral("a plan has no key \"%1\" before its first step").arg(key));
    }

    // Closes the last step, which no following section line has closed. Its table and its required
    // keys are checked here just as section() checks those of the steps before it.
    PlanRead end() {
        if (auto why = tableProblem()) return {std::nullopt, *why, source_, {}};
        if (auto missing = missingKey(0)) return {std::nullopt, *missing, source_, {}};
        if (plan_.steps.empty()) return {std::nullopt, at(0, QStringLiteral("the plan has no step")), source_, {}};
        // `lines_` holds one entry per step in the same order, so an index into the steps also
        // finds its lines.
        return {plan_, {}, source_, lines_};
    }
    // The problem of a line of the file: "<file>, line 7: ..."
    QString at(int number, const QString& what) const {
        return number > 0 ? QStringLiteral("%1, line %2: %3").arg(source_).arg(number).arg(what)
                          : QStringLiteral("%1: %2").arg(source_, what);
    }

private:
    // A value taken into the step read last, or into the plan.
    std::optional<QString> stepValue(const StepKey& k, const QString& value) {
        return takeStepValue(plan_, plan_.steps.back(), k, value);
    }
    std::optional<QString> planValue(const PlanKey& k, const QString& value) { return takePlanValue(plan_, k, value); }

    // Opens a step, but first closes the part before it: the table and required keys of the last
    // step, or the plan's own required keys ahead of "[Step 1]". The state below may be reset only
    // after these checks, which still read it.
    std::optional<QString> section(int number, const QString& line) {
        const int n = sectionNumber(line, QStringLiteral("Step"));
        if (n == 0) return at(number, QStringLiteral("\"%1\" is not a step's \"[Step n]\"").arg(line));
        if (auto why = tableProblem()) return why;
        if (auto missing = missingKey(number)) return missing;
        // With two steps read, only "[Step 3]" is accepted; a gap, a repeat or a changed order
        // ends the read.
        if (n != int(plan_.steps.size()) + 1)
            return at(
                number,
                QStringLiteral("the steps are numbered in order: [Step %1] comes next").arg(plan_.steps.size() + 1));
        if (n > TestPlan::MostSteps)
            return at(number, QStringLiteral("a plan has at most %1 steps").arg(TestPlan::MostSteps));
        plan_.steps.emplace_back();
        // The section's line, then 0 for the Run and Settings lines not yet read. Both keys are
        // required, so in a plan that is accepted they have been filled in.
        lines_.push_back({number, 0, 0});
        // Not set back again: once a step has begun, the plan's own keys can no longer be given.
        inStep_ = true;
        seen_.clear();
        sectionLine_ = number;
        // Without this reset, a problem could be told at the "Table" line of the step before.
        tableLine_ = 0;
        return std::nullopt;
    }
    // The keys the part read last lacks, told at the line that began its step (the plan's own keys at
    // `planLine`, the first step's line; 0: none).
    std::optional<QString> missingKey(int planLine) const {
        // The step read last has the number steps.size(), as it was added when its section began.
        // The problem is told at its "[Step n]" line, because a missing key has no line of its
        // own.
        if (inStep_) {
            for (const StepKey& k : stepKeys())
                if (k.required && !seen_.contains(QLatin1String(k.name)))
                    return at(
                        sectionLine_,
                        QStringLiteral("step %1 has no \"%2\"").arg(plan_.steps.size()).arg(QLatin1String(k.name)));
            return std::nullopt;
        }
        for (const PlanKey& k : planKeys())
            if (k.required && !seen_.contains(QLatin1String(k.name)))
                return at(planLine,
                          QStringLiteral("the plan has no \"%1\" before its first step").arg(QLatin1String(k.name)));
        return std::nullopt;
    }
    // The table of the step read last, once its application is known (its keys come in any order).
    std::optional<QString> tableProblem() const {
        // A step without a "Table" line has an empty table, which stepTableProblem passes, so the
        // 0 in tableLine_ does not reach a message.
        if (!inStep_) return std::nullopt;
        return taken(tableLine_, QStringLiteral("Table"), stepTableProblem(plan_.steps.back()));
    }
    // Adds the file, line and key to a reason, and hands "no problem" on unchanged, so results can
    // be passed through it directly.
    std::optional<QString> taken(int number, const QString& key, std::optional<QString> why) const {
        if (!why) return std::nullopt;
        return at(number, QStringLiteral("\"%1\" is not taken: %2").arg(key, *why));
    }

    QString source_;
    TestPlan plan_;
    std::vector<PlanStepLines> lines_;
    // False while the plan's own keys are read; it decides which key table a line is looked up in.
    bool inStep_ = false;
    // The keys given since the current part began. It serves both the check for repeats and the
    // check for missing keys.
    QStringList seen_;
    int sectionLine_ = 0;
    int tableLine_ = 0;
};

// Finds the file whatever the case of its name. When there is none, the path as given comes back,
// so the error from reading it names what the caller asked for.
QString textNoCase(const QString& path) {
    const QString found = files::resolveNoCase(path);
    return QFileInfo::exists(found) ? found : path;
}

}  // namespace

QString planAppWord(App app) { return wordOf(kAppWords, app); }
QString planRunWord(PlanRun run) { return wordOf(kRunWords, run); }
QString stepStateWord(StepState state) { return wordOf(kStateWords, state); }

// stepTitleProblem measures exactly this text. A longer joiner would make plans that are accepted
// today too long.
QString stepReportTitle(const TestPlan& plan, const PlanStep& step) {
    return plan.title + QStringLiteral(" - ") + step.title;
}

// Stops at the first problem and returns no partial plan. `source` is used for messages alone; no
// file is opened here, which lets testPlanProblem parse bytes that were never written.
PlanRead parseTestPlan(const QByteArray& bytes, const QString& source) {
    const std::optional<QString> text = decodedText(bytes);
    if (!text) return {std::nullopt, source + QStringLiteral(": it is not UTF-8 text"), source, {}};
    PlanReader reader(source);
    const QStringList lines = textLines(*text);
    for (int i = 0; i < lines.size(); ++i)
        if (std::optional<QString> problem = reader.line(i + 1, lines[i])) return {std::nullopt, *problem, source, {}};
    return reader.end();
}

// A file that cannot be read and one that cannot be parsed come back alike, as a PlanRead without
// a plan and with the reason in `problem`.
PlanRead readTestPlan(const QString& path) {
    const QString found = textNoCase(path);
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(found, &err);
    if (!bytes) return {std::nullopt, QStringLiteral("%1: %2").arg(found, err.text()), found, {}};
    return parseTestPlan(*bytes, found);
}

QString planFilePath(const QString& given) { return files::labPath(given); }

// Tells whether a step can be run at all, in three stages: the kind of run, the form of the
// settings path, then the file on disk. The answer holds for the moment of asking, since the file
// may go later.
std::optional<QString> planStepProblem(const PlanStep& step) {
    // If this check moves or gets company, planRunProblem must follow: it repeats the same
    // condition to choose the line it names.
    if (step.run != PlanRun::Test)
        return QStringLiteral("a plan runs tests: a calibration is to be run by hand before the plan");
    if (const QString why = files::labPathProblem(step.settings); !why.isEmpty())
        return QStringLiteral("the settings file ") + why;
    const QString settings = planFilePath(step.settings);
    // isFile() also refuses a folder of that name, which a plain test for existence would let
    // pass.
    if (!QFileInfo(files::resolveNoCase(settings)).isFile())
        return QStringLiteral("the settings file %1 is not there").arg(QDir::toNativeSeparators(settings));
    return std::nullopt;
}

// Gives the first step that cannot run, with its line in the file. For a read that failed it hands
// on the read's own problem, so callers need not ask for both.
std::optional<QString> planRunProblem(const PlanRead& read) {
    if (!read.plan) return read.problem;
    for (std::size_t i = 0; i < read.plan->steps.size(); ++i) {
        const PlanStep& step = read.plan->steps[i];
        const std::optional<QString> why = planStepProblem(step);
        if (!why) continue;
        // A PlanRead may carry fewer lines than steps; the default entry then stands in, instead
        // of an access past the end.
        const PlanStepLines at = i < read.lines.size() ? read.lines[i] : PlanStepLines{};
        // A step that is not a test is told at its "Run" line. The other problems of
        // planStepProblem concern the settings file, so they are told at the "Settings" line.
        const int line = step.run != PlanRun::Test ? at.run : at.settings;
        return QStringLiteral("%1, line %2: step %3 (\"%4\"): %5")
            .arg(read.source)
            .arg(line > 0 ? line : at.section)
            .arg(i + 1)
            .arg(step.title, *why);
    }
    return std::nullopt;
}

// Works out from the step's settings and display files which method the run will use and how its
// scans are modulated, without starting anything. None means that the settings file could not be
// read.
std::optional<StepTest> planStepTest(const PlanStep& step) {
    StepTest test;
    test.settingsFile = files::resolveNoCase(planFilePath(step.settings));
    TestSettings s;
    if (readSettingsFile(step.app, test.settingsFile, s) != SettingsRead::Ok) return std::nullopt;
    DisplaySetting d = defaultDisplaySetting(step.app);
    // The display file is named inside the settings file, so the settings must be read first.
    const QString displayFile = s.DisplayFile.trimmed();
    // The defaults are set once more so that nothing a failed load may have left in `d` takes part
    // in choosing the method.
    if (displayFile.isEmpty() || LoadDisplaySetting(displayFile, d) != DisplayReadOk)
        d = defaultDisplaySetting(step.app);
    // the automotive window takes the stripline by its display's method option, else the method of its preset
    // option (the conducted window's standard is its method option alone)
    const bool stripline = step.app == App::Automotive && d.autoOption() == AutoMethodOption::Stripline;
    // The preset option is the store's number for the method: in an automotive step whose display
    // does not choose the stripline, 3 gives BciClosedLoop. The stripline must be settled first,
    // since the preset does not decide it.
    const TestMethod method = stripline ? TestMethod::Stripline : TestMethod(d.PresetOption);
    test.method = budgetMethodOf(step.app, method, d.MethodOption);
    test.unmodulated = unmodulatedScans(s);
    test.modulationNotApplied =
        modulationNotAppliedScans(s, modulationRunOf(step.app, method, false, test.settingsFile));
    // Holds the frequency in MHz when the run would stay on one carrier until somebody ends it,
    // and nothing otherwise.
    test.cwHeld = cwHeldUntilOperatorEnds(s);
    return test;
}

// True when some scans have the modulation off and the method permits that. False also covers a
// test that could not be read, so it does not mean that the scans are modulated.
bool planStepUnmodulatedAsItsMethodAllows(const PlanStep& step) {
    const std::optional<StepTest> test = planStepTest(step);
    return test && !test->unmodulated.empty() && methodTestsUnmodulated(test->method);
}

// The counterpart for scans whose modulation is set but not applied in the run. It asks the same
// permission of the method.
bool planStepOnCarrierAsItsMethodAllows(const PlanStep& step) {
    const std::optional<StepTest> test = planStepTest(step);
    return test && !test->modulationNotApplied.empty() && methodTestsUnmodulated(test->method);
}

// Looks for what would leave a run without an operator waiting for an answer or an abort. The
// first reason found is returned, so removing it may bring out the next.
std::optional<QString> planUnattendedProblem(const PlanStep& step) {
    const std::optional<StepTest> test = planStepTest(step);
    // An unreadable test gives no reason here. The result therefore does not say that the step can
    // run; planStepProblem is the check that looks for the settings file.
    if (!test) return std::nullopt;
    // Begins with a colon because it continues a reason. Its %1 takes the advice that fits the
    // case, so the two questions at START share one ending.
    const QString noOperator = QStringLiteral(
        ": its START would ask whether to go on, and no operator answers. %1, or run the plan with an operator "
        "(without --no-prompts)");
    // The same two facts as in planStepUnmodulatedAsItsMethodAllows with the permission reversed:
    // modulation off is a problem only where the method does not test that way.
    if (!test->unmodulated.empty() && !methodTestsUnmodulated(test->method))
        return QStringLiteral(
                   "its settings file %1 runs %2 with the modulation OFF, where its method, %3, tests with "
                   "%4 only%5")
            .arg(QDir::toNativeSeparators(test->settingsFile), scansText(test->unmodulated),
                 budgetMethodText(test->method), methodModulations(test->method).join(QStringLiteral(" or ")),
                 noOperator.arg(QStringLiteral("Set the modulation in that settings file")));
    // This function answers with a plain QString, where an empty text means that there is no
    // reason.
    if (const QString why = unwatchedEutReason(test->method, test->settingsFile); !why.isEmpty())
        return why + noOperator.arg(QStringLiteral("Set no channel in that EUT monitoring"));
    if (test->cwHeld)
        return QStringLiteral(
                   "its settings file %1 runs in CW at %2 MHz, held until an operator aborts the test, "
                   "and no operator is there to abort it. Set a sweep or a multi-scan CW row with its CW time in "
                   "that settings file, or run the plan with an operator (without --no-prompts)")
            .arg(QDir::toNativeSeparators(test->settingsFile), QString::number(double(*test->cwHeld)));
    return std::nullopt;
}

// `first` is an index from 0, as PlanState::firstNotDone gives it: with 2, the check begins at
// "[Step 3]". Steps before it are passed over, and an index at or past the end finds no problem.
std::optional<QString> planUnattendedRunProblem(const PlanRead& read, int first) {
    if (!read.plan) return read.problem;
    // A negative index is raised to 0 before the conversion; unconverted it would become a huge
    // unsigned number and skip the whole plan.
    for (std::size_t i = std::size_t(std::max(first, 0)); i < read.plan->steps.size(); ++i) {
        const PlanStep& step = read.plan->steps[i];
        const std::optional<QString> why = planUnattendedProblem(step);
        if (!why) continue;
        const PlanStepLines at = i < read.lines.size() ? read.lines[i] : PlanStepLines{};
        // The steps are numbered from 1 in the file and in messages, hence i + 1. The section's
        // line serves when the line of "Settings" is not known.
        return QStringLiteral("%1, line %2: step %3 (\"%4\"): %5")
            .arg(read.source)
            .arg(at.settings > 0 ? at.settings : at.section)
            .arg(i + 1)
            .arg(step.title, *why);
    }
    return std::nullopt;
}

// A value as the plan's file holds it, and as its check judges it: without outer blanks, which the reader
// takes away.
QString planValueWritten(const QString& v) { return v.trimmed(); }

// Tells before writing whether the reader would accept the plan. Values are judged in the form
// they take in the file, so a title of blanks alone is refused as empty.
std::optional<QString> testPlanProblem(const TestPlan& plan) {
    // every value as the file would hold it, taken by the reader's own rule of its key
    TestPlan taken;
    // Fills `taken` with the plan's own values first, because the check of a step's title below
    // joins it with the title held there.
    for (const PlanKey& k : planKeys()) {
        const QString v = planValueWritten(k.write(plan));
        // An empty optional value gets no line in the file, so there is nothing to judge. An empty
        // required one goes on to its reader, which refuses it.
        if (!k.required && v.isEmpty()) continue;
        if (auto why = takePlanValue(taken, k, v)) return QStringLiteral("%1: %2").arg(QLatin1String(k.name), *why);
    }
    if (plan.steps.empty()) return QStringLiteral("the plan has no step");
    if (int(plan.steps.size()) > TestPlan::MostSteps)
        return QStringLiteral("a plan has at most %1 steps").arg(TestPlan::MostSteps);
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        // A fresh step for each round, so that a value left out of this step cannot be hidden by
        // one from the step before.
        PlanStep step;
        for (const StepKey& k : stepKeys()) {
            const QString v = planValueWritten(k.write(plan.steps[i]));
            if (!k.required && v.isEmpty()) continue;
            if (auto why = takeStepValue(taken, step, k, v))
                return QStringLiteral("Step %1, %2: %3").arg(i + 1).arg(QLatin1String(k.name), *why);
        }
        // Asked after the loop, when both the application and the table are in `step`.
        if (auto why = stepTableProblem(step)) return QStringLiteral("Step %1, Table: %2").arg(i + 1).arg(*why);
    }
    // and the file read back whole is the plan
    const PlanRead back = parseTestPlan(testPlanBytes(plan), QStringLiteral("the plan's file"));
    if (!back.plan) return back.problem;
    return std::nullopt;
}

// Writes whatever it is given, without judging it; testPlanProblem is the check to make
// beforehand. An empty value gets no line, so a plan without a title gives a file that the reader
// refuses.
QByteArray testPlanBytes(const TestPlan& plan) {
    QStringList lines{kPlanHeader};
    for (const PlanKey& k : planKeys()) {
        const QString v = planValueWritten(k.write(plan));
        if (!v.isEmpty()) lines << QLatin1String(k.name) + QStringLiteral(" = ") + v;
    }
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        lines << QStringLiteral("[Step %1]").arg(i + 1);
        for (const StepKey& k : stepKeys()) {
            const QString v = planValueWritten(k.write(plan.steps[i]));
            if (!v.isEmpty()) lines << QLatin1String(k.name) + QStringLiteral(" = ") + v;
        }
    }
    QByteArray bytes;
    // The last line gets its line end too.
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool writeTestPlan(const QString& path, const TestPlan& plan, files::FileError* err) {
    return files::writeFileWhole(path, testPlanBytes(plan), err);
}

// ---- the plan's state -----------------------------------------------------------------------------------

int PlanState::firstNotDone() const {
    // Waiting, running and failed steps all stop the search: done, skipped, failed, waiting gives
    // 2. With none left the result is steps.size(), which is no valid index.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].state != StepState::Done && steps[i].state != StepState::Skipped) return int(i);
    return int(steps.size());
}

// False for a state without steps, so partWay and ranToItsEnd are false for it as well.
bool PlanState::begun() const {
    return std::any_of(steps.begin(), steps.end(), [](const StepProgress& s) { return s.state != StepState::Waiting; });
}

bool PlanState::partWay() const { return begun() && firstNotDone() < int(steps.size()); }

// Without the test of begun(), a state with no steps would count as finished, since firstNotDone()
// then gives 0, which is also its size.
bool PlanState::ranToItsEnd() const { return begun() && firstNotDone() == int(steps.size()); }

// Stays true until reportMade is set, and the state file keeps that mark, so a report still owed
// is remembered after the program was closed.
bool PlanState::reportDue() const { return ranToItsEnd() && !reportMade; }

// The earliest valid start, whatever the order of the steps. Steps without one are passed over,
// and if none has one the result is an invalid QDateTime, to be tested before use.
QDateTime PlanState::firstStarted() const {
    QDateTime first;
    for (const StepProgress& s : steps)
        if (s.started.isValid() && (!first.isValid() || s.started < first)) first = s.started;
    return first;
}

// The latest valid end, by the same rules.
QDateTime PlanState::lastEnded() const {
    QDateTime last;
    for (const StepProgress& s : steps)
        if (s.ended.isValid() && (!last.isValid() || s.ended > last)) last = s.ended;
    return last;
}

// A fingerprint of the steps in their order: application, run, settings, table and title. Prompts
// and the plan's own title, standard or laboratory are left out, so editing those keeps a saved
// state usable.
QString planKey(const TestPlan& plan) {
    QByteArray text;
    // Separators stand between the fields and after each step, so that "ab", "c" and "a", "bc"
    // give different texts. Plan values hold no control characters, so a value cannot imitate one.
    for (const PlanStep& s : plan.steps)
        text += (QStringList{planAppWord(s.app), planRunWord(s.run), s.settings, s.table, s.title}.join(
                     QLatin1Char('\x1f')) +
                 QLatin1Char('\x1e'))
                    .toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// The steps are made to match the plan in number, which readPlanState demands when the state is
// read back.
PlanState freshState(const TestPlan& plan) {
    PlanState state;
    state.planKey = planKey(plan);
    state.steps.resize(plan.steps.size());
    return state;
}

// The ending is added to the whole name: "emc.txt" gives "emc.txt.state", next to the plan.
QString planStatePath(const QString& planPath) { return planPath + QStringLiteral(".state"); }

namespace {

// ISODate keeps whole seconds, so a time read back may lie a fraction earlier than the one stored.
// An invalid time becomes an empty text and gets no line.
QString timeText(const QDateTime& t) { return t.isValid() ? t.toString(Qt::ISODate) : QString(); }

// The folder a step's report lies in, and the value the state holds of a report: its name in the folder.
QString reportsFolder() { return QDir::cleanPath(files::programPath(QStringLiteral("\\Reports"))); }
// Within the folder the name is stored relative to it, so the state holds no absolute path for
// such a report. A report elsewhere is written with its path, which reportOf does not take when
// the state is read.
QString reportValue(const QString& report) {
    if (report.isEmpty()) return {};
    const QString folder = reportsFolder();
    return files::isInsideFolder(report, folder) ? QDir(folder).relativeFilePath(report) : report;
}
// The report of a value: a name in the folder (or a path in it, as older states wrote it) by the files' one
// rule of what lies in a folder; empty for a report anywhere else, and for one whose name the state could
// not write back as it is (blanks at its ends, which a value loses).
QString reportOf(const QString& value) {
    const QString folder = reportsFolder();
    const QString path = files::pathInFolder(value, folder);
    // A value that stands for the folder itself names no report.
    if (path.isEmpty() || path == folder) return {};
    // Turns the path back into the value it would be written as. If trimming changes that value,
    // the next write would name another file, so the step is left without a report.
    const QString written = reportValue(path);
    return written == written.trimmed() ? path : QString();
}

// A value as the state holds it: one line, without control characters.
QString oneLine(const QString& text) {
    // Each control character becomes a blank: a reason of "a", line feed, "b" is stored as "a b".
    // Left in, the line feed would start a new line that the parser refuses, and the state with
    // it.
    QString line;
    for (QChar c : text) line += c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    return line.trimmed();
}

using StateRead = std::function<std::optional<QString>(StepProgress&, const QString&)>;
// One key of a step's state. There is no mark for required keys here; what a step must hold
// depends on its state and is asked by missingOfStep.
struct StateKey {
    const char* name;
    std::function<QStringList(const StepProgress&)> write;  // a line per value; none: no line
    StateRead read;                                         // why the value is not taken; none: taken
};

// Turns an empty value into no line at all, so the reader meets a key only when there is something
// to tell.
QStringList oneValue(const QString& v) { return v.isEmpty() ? QStringList() : QStringList{v}; }

StateRead stateText(QString StepProgress::*member) {
    return [member](StepProgress& s, const QString& v) -> std::optional<QString> {
        if (!isPlainText(v)) return QStringLiteral("it holds a control character");
        s.*member = v;
        return std::nullopt;
    };
}
// The member is set before it is judged. That does no harm, as a refusal makes parsePlanState drop
// the state being built.
StateRead stateTime(QDateTime StepProgress::*member) {
    return [member](StepProgress& s, const QString& v) -> std::optional<QString> {
        s.*member = QDateTime::fromString(v, Qt::ISODate);
        if (!(s.*member).isValid()) return QStringLiteral("it is not a date and time");
        return std::nullopt;
    };
}

// The keys in the order they are written. A "Retried" line adds to a list, so the key may stand
// several times in a step; a line of another key sets its field.
const std::vector<StateKey>& stateKeys() {
    static const std::vector<StateKey> keys{
        {"State", [](const StepProgress& s) { return oneValue(stepStateWord(s.state)); },
         [](StepProgress& s, const QString& v) -> std::optional<QString> {
             const auto state = valueOf(kStateWords, v);
             if (!state) return QStringLiteral("a step is waiting, running, done, failed or skipped");
             s.state = *state;
             return std::nullopt;
         }},
        {"Verdict", [](const StepProgress& s) { return oneValue(s.verdict); },
         [](StepProgress& s, const QString& v) -> std::optional<QString> {
             // The verdict is held to the four fixed texts, so later code can compare it with the
             // same constants.
             if (v != EutGo && v != EutNoGo && v != EutChannelFailed && v != StepNotMonitored)
                 return QStringLiteral("a verdict is GO, NOGO, channel failed or not monitored");
             s.verdict = v;
             return std::nullopt;
         }},
        {"Nogo",
         [](const StepProgress& s) {
             // Written for a step that is done, where 0 is a real result. For other steps the line
             // is left out, since a 0 there could be taken for a count.
             return oneValue(s.state == StepState::Done ? QString::number(s.nogoPoints) : QString());
         },
         [](StepProgress& s, const QString& v) -> std::optional<QString> {
             bool ok = false;
             s.nogoPoints = v.toInt(&ok);
             // toInt gives 0 for a text that is not a number, so `ok` must be asked: the value
             // alone would pass as "no points".
             if (!ok || s.nogoPoints < 0) return QStringLiteral("it is not a count");
             return std::nullopt;
         }},
        {"LowestThreshold",
         [](const StepProgress& s) {
             // The reader refuses infinity and NaN. Writing one would make the whole state
             // unreadable, so such a threshold gets no line.
             const bool finite = s.lowestThresholdDbm && std::isfinite(*s.lowestThresholdDbm);
             return oneValue(finite ? resultNumber(*s.lowestThresholdDbm) : QString());  // reads back the same
         },
         [](StepProgress& s, const QString& v) -> std::optional<QString> {
             bool ok = false;
             const float f = v.toFloat(&ok);
             // toFloat accepts words such as "inf" and "nan" as numbers, which is why `ok` does
             // not suffice.
             if (!ok || !std::isfinite(f)) return QStringLiteral("it is not a finite number");
             s.lowestThresholdDbm = f;
             return std::nullopt;
         }},
        {"Report", [](const StepProgress& s) { return oneValue(reportValue(s.report)); },
         [](StepProgress& s, const QString& v) -> std::optional<QString> {
             if (!isPlainText(v)) return QStringLiteral("it holds a control character");
             s.report = reportOf(v);  // a report outside "Reports" is not taken: the step has none
             return std::nullopt;
         }},
        {"Why", [](const StepProgress& s) { return oneValue(s.why); }, stateText(&StepProgress::why)},
        {"Retried", [](const StepProgress& s) { return s.retried; },
         [](StepProgress& s, const QString& v) -> std::optional<QString> {
             if (!isPlainText(v)) return QStringLiteral("it holds a control character");
             s.retried << v;
             return std::nullopt;
         }},
        {"Started", [](const StepProgress& s) { return oneValue(timeText(s.started)); },
         stateTime(&StepProgress::started)},
        {"Ended", [](const StepProgress& s) { return oneValue(timeText(s.ended)); }, stateTime(&StepProgress::ended)},
    };
    return keys;
}

// The state's line saying whether the plan's report was made.
const QString kReportMadeKey = QStringLiteral("PlanReportMade");
// Written and read through the same word table as the enums; a value other than "yes" or "no" is
// refused.
const Word<bool> kYesNo[] = {{true, "yes"}, {false, "no"}};

// What a step of its state must hold, had the program written it whole: a step done its verdict, which
// follows its state.
std::optional<QString> missingOfStep(const StepProgress& s) {
    // Steps in other states may lack a verdict: one that failed or was skipped need not have come
    // to any.
    if (s.state == StepState::Done && s.verdict.isEmpty()) return QStringLiteral("Verdict");
    return std::nullopt;
}

}  // namespace

// Judges the form of a state file alone. Whether it belongs to a plan and is complete is decided
// by readPlanState, which has the plan at hand.
PlanStateRead parsePlanState(const QByteArray& bytes) {
    auto refused = [](const QString& why) { return PlanStateRead{std::nullopt, why}; };
    const std::optional<QString> text = decodedText(bytes);
    if (!text) return refused(QStringLiteral("it is not UTF-8 text"));
    // planStateBytes ends the last line too, so a missing line end shows that the write broke off.
    // Without this test, "Nogo = 12" cut to "Nogo = 1" would be read as a valid count. Empty bytes
    // go on to the message that no plan is named.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return refused(QStringLiteral("it is cut short: its last line is not whole"));
    PlanState state;
    state.reportMade = true;  // a state without its line was written by a program that made the report at once
    bool named = false, madeTold = false;
    const QStringList lines = textLines(*text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        auto atLine = [&](const QString& why) {
            return refused(QStringLiteral("line %1: \"%2\" is not taken: %3").arg(i + 1).arg(line, why));
        };
        if (line.startsWith(QLatin1Char('['))) {
            if (!named) return atLine(QStringLiteral("the plan's key comes first"));
            // A line that is no step section gives 0, which cannot equal the expected number, so
            // it is refused here too.
            if (sectionNumber(line, QStringLiteral("Step")) != int(state.steps.size()) + 1)
                return atLine(QStringLiteral("the steps are numbered in order from 1"));
            if (int(state.steps.size()) >= TestPlan::MostSteps)
                return atLine(QStringLiteral("a plan has at most %1 steps").arg(TestPlan::MostSteps));
            state.steps.emplace_back();
            continue;
        }
        QString key, value;
        if (!keyAndValue(line, key, value)) return atLine(QStringLiteral("it is not \"Key = value\""));
        // Before the first step two keys are known, in a fixed order: "Plan", then at most one
        // "PlanReportMade". Once a step has begun, lines go to the table of step keys.
        if (state.steps.empty()) {
            if (key == kReportMadeKey) {
                if (!named || madeTold) return atLine(QStringLiteral("the plan's report is told once, after its plan"));
                const std::optional<bool> made = valueOf(kYesNo, value);
                if (!made) return atLine(QStringLiteral("the plan's report was made: yes or no"));
                state.reportMade = *made;
                madeTold = true;
                continue;
            }
            if (key != QLatin1String("Plan") || named)
                return atLine(QStringLiteral("the state names its plan once, first"));
            // Kept as it stands; readPlanState compares it with the plan's key.
            state.planKey = value;
            named = true;
            continue;
        }
        // stateKeys() returns the same static vector on each call, so the iterators of the
        // separate calls belong together.
        const auto k = std::find_if(stateKeys().begin(), stateKeys().end(),
                                    [&](const StateKey& s) { return key == QLatin1String(s.name); });
        if (k == stateKeys().end()) return atLine(QStringLiteral("a step's state has no such key"));
        if (const std::optional<QString> why = k->read(state.steps.back(), value)) return atLine(*why);
    }
    // Reached by a file that is empty or holds just blanks and comments; a section or another key
    // before "Plan" was refused in the loop.
    if (!named) return refused(QStringLiteral("it is cut short: it names no plan"));
    return {state, {}};
}

// Three outcomes: a state; none with `problem` empty, when there is no state file; none with a
// text, when the file is there but not taken. `problem` may be null, but then the last two look
// the same to the caller.
std::optional<PlanState> readPlanState(const QString& statePath, const TestPlan& plan, QString* problem) {
    auto refused = [&](const QString& why) -> std::optional<PlanState> {
        if (problem) *problem = QStringLiteral("The state of the plan \"%1\" is not taken: %2").arg(statePath, why);
        return std::nullopt;
    };
    if (problem) problem->clear();
    if (!QFileInfo::exists(statePath)) return std::nullopt;
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(statePath, &err);
    if (!bytes) return refused(err.text());
    // Not const, so that the state can be moved out at the end; `state` refers into it and must
    // not be used after that.
    PlanStateRead read = parsePlanState(*bytes);
    if (!read.state) return refused(read.problem);
    const PlanState& state = *read.state;
    const int held = int(state.steps.size()), steps = int(plan.steps.size());
    // Compared before the counts: once the key fits, the steps are known to be this plan's, and
    // too few of them means a file cut short rather than another plan.
    if (state.planKey != planKey(plan))
        return refused(QStringLiteral(
            "it was written for other steps than the plan's (another plan's state, or this plan's before its "
            "steps were changed)"));
    // A file cut exactly at a line end passes parsePlanState. This loop finds a step that lost its
    // verdict that way, and the count below finds steps lost whole.
    for (int i = 0; i < held; ++i)
        if (const std::optional<QString> missing = missingOfStep(state.steps[std::size_t(i)]))
            return refused(QStringLiteral("it is cut short: step %1 is %2 without its \"%3\"")
                               .arg(i + 1)
                               .arg(stepStateWord(state.steps[std::size_t(i)].state), *missing));
    // With 3 steps held and 5 in the plan, the state is refused rather than filled up with waiting
    // steps.
    if (held < steps)
        return refused(QStringLiteral("it is cut short: it holds %1 of the plan's %2 steps").arg(held).arg(steps));
    if (held > steps) return refused(QStringLiteral("it holds %1 steps, the plan %2").arg(held).arg(steps));
    return std::move(read.state);
}

// The plan's key and the report mark must stand in this order ahead of the steps, as
// parsePlanState asks. The mark is written for "no" as well, because a missing line is read as
// made.
QByteArray planStateBytes(const PlanState& state) {
    QStringList lines{kStateHeader, QStringLiteral("Plan = ") + state.planKey,
                      kReportMadeKey + QStringLiteral(" = ") + wordOf(kYesNo, state.reportMade)};
    for (std::size_t i = 0; i < state.steps.size(); ++i) {
        lines << QStringLiteral("[Step %1]").arg(i + 1);
        for (const StateKey& k : stateKeys())
            for (const QString& v : k.write(state.steps[i]))
                if (!oneLine(v).isEmpty()) lines << QLatin1String(k.name) + QStringLiteral(" = ") + oneLine(v);
    }
    QByteArray bytes;
    // The line end after the last line is needed: parsePlanState takes a file without it as cut
    // short.
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool writePlanState(const QString& statePath, const PlanState& state, files::FileError* err) {
    return files::writeFileWhole(statePath, planStateBytes(state), err);
}

// ---- templates ------------------------------------------------------------------------------------------

QString planTemplateName(PlanTemplate t) {
    // There is no default case, so a compiler can warn when a new template lacks its name. A value
    // outside the enum gets an empty name.
    switch (t) {
        case PlanTemplate::Iec61000_4_3: return QStringLiteral("IEC 61000-4-3");
        case PlanTemplate::Iec61000_4_6: return QStringLiteral("IEC 61000-4-6");
        case PlanTemplate::Iso11452_4: return QStringLiteral("ISO 11452-4");
        case PlanTemplate::Iso11452_5: return QStringLiteral("ISO 11452-5");
    }
    return {};
}

// The position of a role is the index at which planTemplateSteps looks for its file: 0 for
// horizontal, 1 for vertical. Changing the order here swaps the polarisations there.
QStringList planTemplateSettingsRoles(PlanTemplate t) {
    if (t == PlanTemplate::Iec61000_4_3) return {QStringLiteral("horizontal"), QStringLiteral("vertical")};
    return {QStringLiteral("test")};
}

bool planTemplateTakesPorts(PlanTemplate t) { return t == PlanTemplate::Iec61000_4_6; }

namespace {

// One step of the radiated template. The prompt tells just what changes from the row before, so
// rows cannot be moved without rewriting their prompts.
struct SideStep {
    const char* side;
    bool vertical;
    const char* prompt;
};
// The four sides in both polarisations, ordered so that between two steps either the EUT turns or the
// antenna rotates, never both.
const SideStep kSides[] = {
    {"front", false, "Turn the EUT so its front side faces the antenna; set the antenna to horizontal polarisation"},
    {"front", true, "Rotate the antenna to vertical polarisation"},
    {"right", true, "Turn the EUT so its right side faces the antenna"},
    {"right", false, "Rotate the antenna to horizontal polarisation"},
    {"back", false, "Turn the EUT so its back side faces the antenna"},
    {"back", true, "Rotate the antenna to vertical polarisation"},
    {"left", true, "Turn the EUT so its left side faces the antenna"},
    {"left", false, "Rotate the antenna to horizontal polarisation"},
};

// Distances from the EUT in millimetres; each gives one step, the first titled "probe at 150 mm".
const int kProbePositionsMm[] = {150, 450, 750};

}  // namespace

// Builds the steps without checking them. Missing input shows up later: with no settings file the
// steps get an empty "Settings", which testPlanProblem refuses.
std::vector<PlanStep> planTemplateSteps(PlanTemplate t, const QStringList& settings, const QString& table,
                                        const QStringList& ports) {
    std::vector<PlanStep> steps;
    const QString first = settings.value(0);
    auto add = [&](App app, const QString& file, const QString& title, const QString& prompt) {
        // The values stand in the order of PlanStep's members: settings, table, title and prompt
        // are all texts, so a swap would compile unnoticed.
        steps.push_back({app, PlanRun::Test, file, table, title, prompt});
    };
    switch (t) {
        case PlanTemplate::Iec61000_4_3:
            // Makes eight steps. If one settings file is given, value(1, first) falls back on it
            // and the vertical steps use the same file as the horizontal ones.
            for (const SideStep& s : kSides)
                add(App::Radiated, s.vertical ? settings.value(1, first) : first,
                    QStringLiteral("%1, %2").arg(
                        QLatin1String(s.side), s.vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal")),
                    QLatin1String(s.prompt));
            break;
        case PlanTemplate::Iec61000_4_6:
            // One step per port, in the order given. Without ports the list stays empty, and
            // testPlanProblem then answers that the plan has no step.
            for (const QString& port : ports)
                add(App::Conducted, first, QStringLiteral("port ") + port,
                    QStringLiteral("Connect the coupling device to the port %1").arg(port));
            break;
        case PlanTemplate::Iso11452_4:
            // The same settings file and table serve all three positions; the title and the prompt
            // are what differ.
            for (int mm : kProbePositionsMm)
                add(App::Automotive, first, QStringLiteral("probe at %1 mm").arg(mm),
                    QStringLiteral("Move the injection probe to %1 mm from the EUT").arg(mm));
            break;
        case PlanTemplate::Iso11452_5:
            add(App::Automotive, first, QStringLiteral("stripline"),
                QStringLiteral("Lay the EUT's harness in the stripline"));
            break;
    }
    return steps;
}

}  // namespace tarvo::model
