/*
 * Turns uncertainty budgets into text and back, picks the budget a run belongs to and computes the
 * combined figure. Bytes pass through a table of key rules that fills one UncertaintyBudget; the
 * writer emits the same keys and the same field order, so reader and writer must change together.
 * Constant tables hold the words, divisors, file names and example values that the lookups search.
 * Example budgets are built from those tables, written where a method has no file yet, and then
 * read like a lab's own.
 */
#include "model/uncertainty.h"

#include "model/keyedtext.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace tarvo::model {

namespace {

const QString kHeader = QStringLiteral("; Tarvo Fendra uncertainty budget");

struct DistributionWord {
    Distribution d;
    const char* text;
    double divisor;    // the usual one, to 4 decimals
    const char* root;  // the root its divisor is ("sqrt 3"), as the operator is told it; none for normal
    double rootOf;     // the number under that root (0: none, the divisor is the coverage factor)
};
// Normal stays first, since wordOf falls back to that row. The words are both written to files and
// matched on reading, so changing one makes existing budgets unreadable.
constexpr DistributionWord kDistributions[] = {{Distribution::Normal, "normal", 2, "", 0},
                                               {Distribution::Rectangular, "rectangular", 1.7321, "sqrt 3", 3},
                                               {Distribution::Triangular, "triangular", 2.4495, "sqrt 6", 6},
                                               {Distribution::UShaped, "U-shaped", 1.4142, "sqrt 2", 2}};

const DistributionWord& wordOf(Distribution d) {
    for (const DistributionWord& w : kDistributions)
        if (w.d == d) return w;
    return kDistributions[0];
}


// Leaves `into` as it was when the text is refused.
bool number(const QString& text, double& into) {
    const std::optional<double> v = finiteNumber(text);
    if (v) into = *v;
    return v.has_value();
}

// A figure of a contribution: a finite number from `least` to `most`.
bool figure(const QString& text, double least, double most, double& into) {
    double v = 0;
    // Both bounds themselves are allowed, so 0 dB and 100 dB pass as values. A NaN would slip
    // through these comparisons, so finiteNumber has to turn it away first.
    if (!number(text, v) || v < least || v > most) return false;
    into = v;
    return true;
}

// Why the divisor contradicts the distribution; empty when it follows from it.
QString divisorProblem(const Contribution& c, const QString& text) {
    const QString quoted = QStringLiteral("the divisor \"%1\" ").arg(text);
    if (const std::optional<double> own = prescribedDivisor(c.distribution)) {
        // The tolerance is taken from the exact root, not the 4-decimal divisor. For rectangular
        // it is 0.01 * 1.73205, about 0.0173 either way: 1.7321 and 1.74 pass, 1.75 is refused.
        if (std::abs(c.divisor - *own) <= UncertaintyBudget::DivisorTolerance * *own) return {};
        return quoted + QStringLiteral("contradicts the distribution %1, whose divisor is %2 (%3)")
                            .arg(distributionText(c.distribution), QLatin1String(wordOf(c.distribution).root),
                                 budgetNumber(usualDivisor(c.distribution)));
    }
    // Normal prescribes no root, so any k within the bounds is taken. The lower bound also keeps
    // zero and negative divisors out of the division in standardDb.
    if (c.divisor >= UncertaintyBudget::LeastNormalDivisor && c.divisor <= UncertaintyBudget::MostNormalDivisor)
        return {};
    return quoted + QStringLiteral("of a normal contribution is its coverage factor k, from %1 to %2")
                        .arg(UncertaintyBudget::LeastNormalDivisor)
                        .arg(UncertaintyBudget::MostNormalDivisor);
}

// Checks the fields from left to right into a local Contribution, which joins the budget only
// after the last one has passed; a refusal leaves its reason in `why`. The distribution has to be
// known before the divisor, because divisorProblem judges one by the other.
bool contribution(const QString& v, UncertaintyBudget& b, QString& why) {
    // Empty parts count as fields, so a trailing '|' makes a sixth and the line is refused. For
    // the same reason a name cannot contain '|'.
    const QStringList f = v.split(QLatin1Char('|'));
    if (f.size() != 5) {
        why = QStringLiteral(
            "a contribution is \"name | value in dB | normal, rectangular, triangular or U-shaped | divisor | "
            "sensitivity\", five fields");
        return false;
    }
    Contribution c;
    c.name = f[0].trimmed();
    if (c.name.isEmpty()) {
        why = QStringLiteral("the contribution has no name");
        return false;
    }
    if (!plainText(c.name, "contribution's name", why, UncertaintyBudget::MostNameChars)) return false;
    if (!figure(f[1], 0, UncertaintyBudget::MostValueDb, c.valueDb)) {
        why = QStringLiteral("the value \"%1\" is not a number of dB from 0 to %2")
                  .arg(f[1].trimmed())
                  .arg(UncertaintyBudget::MostValueDb);
        return false;
    }
    if (!distributionOf(f[2].trimmed(), c.distribution)) {
        why = QStringLiteral("the distribution \"%1\" is not normal, rectangular, triangular or U-shaped")
                  .arg(f[2].trimmed());
        return false;
    }
    // No range is tested here, because the divisors allowed depend on the distribution;
    // divisorProblem does that next.
    if (!number(f[3], c.divisor)) {
        why = QStringLiteral("the divisor \"%1\" is not a number").arg(f[3].trimmed());
        return false;
    }
    // An empty text means the divisor is accepted, so `why` is empty again when the checks go on.
    why = divisorProblem(c, f[3].trimmed());
    if (!why.isEmpty()) return false;
    // A negative coefficient is accepted and kept with its sign; standardDb uses only its
    // magnitude.
    if (!figure(f[4], -UncertaintyBudget::MostSensitivity, UncertaintyBudget::MostSensitivity, c.sensitivity)) {
        why = QStringLiteral("the sensitivity coefficient \"%1\" is not a number from %2 to %3")
                  .arg(f[4].trimmed())
                  .arg(-UncertaintyBudget::MostSensitivity)
                  .arg(UncertaintyBudget::MostSensitivity);
        return false;
    }
    b.contributions.push_back(c);
    return true;
}

// The key names must match those uncertaintyBudgetBytes writes. Only Contribution has its flag
// set: it is the key with one line per contribution, and its function appends to the budget where
// the other two assign.
const std::vector<KeyRule<UncertaintyBudget>> kRules = {
    {"Title", false,
     [](const QString& v, UncertaintyBudget& b, QString& why) {
         // Uses the public check, so a caller that asks budgetTitleProblem beforehand gets the
         // same verdict as the reader.
         why = budgetTitleProblem(v);
         if (!why.isEmpty()) return false;
         b.title = v;
         return true;
     }},
    {"Example", false,
     [](const QString& v, UncertaintyBudget& b, QString& why) {
         // Either word is taken in any case; another one, such as "true", is refused instead of
         // counting as no.
         if (v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
             b.example = true;
         else if (v.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
             b.example = false;
         else {
             why = QStringLiteral("Example is yes or no");
             return false;
         }
         return true;
     }},
    {"Contribution", true, contribution},
};

// The examples: what each standard's annex on the uncertainty of the test level lists.
struct ExampleLine {
    const char* name;
    // In dB. The divisor and the sensitivity are not listed, since exampleBudget adds the usual
    // divisor of the distribution and a coefficient of 1.
    double value;
    Distribution d;
};
// Together these lines give about 0.85 dB combined and 1.69 dB expanded. The probe calibration
// weighs most: (1.0 / 2)^2 = 0.25 of a sum of squares of about 0.716.
const ExampleLine kRadiated[] = {
    {"Field probe calibration", 1.0, Distribution::Normal},
    {"Field probe linearity", 0.5, Distribution::Rectangular},
    {"Field probe anisotropy", 0.5, Distribution::Rectangular},
    {"Field probe frequency response between calibration points", 0.3, Distribution::Rectangular},
    {"Field uniformity calibration: repeatability", 0.5, Distribution::Normal},
    {"Level setting: the levelling tolerance", 0.5, Distribution::Rectangular},
    {"Forward power meter: reading and drift", 0.2, Distribution::Rectangular},
    {"Amplifier harmonics and linearity", 0.3, Distribution::Rectangular},
    {"Mismatch: amplifier, cable and antenna", 0.4, Distribution::UShaped},
};
const ExampleLine kConducted[] = {
    {"Level calibration: RF voltmeter or power meter", 0.6, Distribution::Normal},
    {"150 ohm to 50 ohm adapter", 0.2, Distribution::Rectangular},
    {"Coupling device (CDN or clamp) calibration set-up", 0.5, Distribution::Rectangular},
    {"Level setting: the levelling tolerance", 0.5, Distribution::Rectangular},
    {"Amplifier linearity and harmonics", 0.3, Distribution::Rectangular},
    {"Mismatch: 6 dB attenuator and coupling device", 0.4, Distribution::UShaped},
    {"Forward power meter: reading and drift", 0.2, Distribution::Rectangular},
    {"Repeatability of the calibration set-up", 0.3, Distribution::Normal},
};
const ExampleLine kStripline[] = {
    {"Net power: power meter calibration", 0.5, Distribution::Normal},
    {"Directional coupler: coupling factor and directivity", 0.4, Distribution::Rectangular},
    {"Stripline field factor: the field from the net power", 0.8, Distribution::Rectangular},
    {"Mismatch: amplifier, coupler and stripline", 0.5, Distribution::UShaped},
    {"Stripline termination", 0.3, Distribution::Rectangular},
    {"Level setting: the levelling tolerance", 0.5, Distribution::Rectangular},
    {"Harness position under the stripline", 0.5, Distribution::Rectangular},
    {"Repeatability of the set-up", 0.3, Distribution::Normal},
};
const ExampleLine kAutomotive[] = {
    {"Current probe transfer impedance calibration", 0.8, Distribution::Normal},
    {"Calibration jig: insertion loss and matching", 0.4, Distribution::Rectangular},
    {"Power meter: reading and drift", 0.2, Distribution::Rectangular},
    {"Level setting: the levelling tolerance", 0.5, Distribution::Rectangular},
    {"Mismatch: amplifier, coupler and injection probe", 0.5, Distribution::UShaped},
    {"Injection probe position on the harness", 0.5, Distribution::Rectangular},
    {"Repeatability of the set-up", 0.3, Distribution::Normal},
};

struct Example {
    BudgetMethod method;
    const char* file;
    const char* title;
    // The tables decay to plain pointers here, so their length has to travel along in `count`.
    const ExampleLine* lines;
    std::size_t count;
};
// Radiated stays first as the fallback of exampleOf. The second column is the name of the budget
// file; bulk current injection uses "Automotive", and renaming an entry would leave budgets
// already on disk unread.
const Example kExamples[] = {
    {BudgetMethod::Radiated, "Radiated", "Radiated immunity: the field strength set", kRadiated, std::size(kRadiated)},
    {BudgetMethod::Conducted, "Conducted", "Conducted immunity: the test level set", kConducted, std::size(kConducted)},
    {BudgetMethod::Bci, "Automotive", "Bulk current injection: the current set", kAutomotive, std::size(kAutomotive)},
    {BudgetMethod::Stripline, "Stripline", "Stripline: the field strength set", kStripline, std::size(kStripline)},
};

// A method without a row gets the radiated example and, through uncertaintyBudgetPath, the
// radiated file as well, so a new BudgetMethod needs a row of its own.
const Example& exampleOf(BudgetMethod m) {
    for (const Example& e : kExamples)
        if (e.method == m) return e;
    return kExamples[0];
}

struct MethodName {
    BudgetMethod method;
    const char* text;
};
// budgetMethodNamed matches these texts to find the method again, so a text stored with an earlier
// wording is no longer recognised once its entry is reworded.
constexpr MethodName kMethodNames[] = {{BudgetMethod::Radiated, "IEC 61000-4-3 radiated field"},
                                       {BudgetMethod::Conducted, "IEC 61000-4-6 conducted test level"},
                                       {BudgetMethod::Bci, "ISO 11452-4 bulk current injection"},
                                       {BudgetMethod::Stripline, "ISO 11452-5 stripline"}};

bool striplineMethod(TestMethod m) { return m == TestMethod::Stripline || m == TestMethod::MakeStriplineTable; }
// Methods that are neither in this set nor in striplineMethod's leave the choice to the automotive
// option in budgetMethodOf.
bool bciMethod(TestMethod m) {
    return m == TestMethod::Bci || m == TestMethod::BciClosedLoop || m == TestMethod::MakeTable;
}

}  // namespace

QString budgetTitleProblem(const QString& title) {
    QString why;
    // The returned bool is dropped because the reason itself is the answer.
    plainText(title, "title", why, UncertaintyBudget::MostTitleChars);
    return why;
}

// The magnitude keeps the result from going negative: 0.5 dB, rectangular (1.7321), with a
// sensitivity of -2 gives about 0.577 dB. The divisor must not be zero, which the checks on
// reading ensure for budgets from a file.
double Contribution::standardDb() const { return valueDb / divisor * std::abs(sensitivity); }

double UncertaintyBudget::combinedDb() const {
    double sum = 0;
    // Contributions of 0.5 and 0.3 dB give sqrt(0.25 + 0.09), about 0.58 dB, not 0.8. A budget
    // without contributions gives 0.
    for (const Contribution& c : contributions) sum += c.standardDb() * c.standardDb();
    return std::sqrt(sum);
}

QString distributionText(Distribution d) { return QLatin1String(wordOf(d).text); }

// An unknown word leaves `d` unchanged. Surrounding spaces are not removed here, so contribution
// trims the field before the call.
bool distributionOf(const QString& text, Distribution& d) {
    for (const DistributionWord& w : kDistributions)
        if (text.compare(QLatin1String(w.text), Qt::CaseInsensitive) == 0) {
            d = w.d;
            return true;
        }
    return false;
}

double usualDivisor(Distribution d) { return wordOf(d).divisor; }

std::optional<double> prescribedDivisor(Distribution d) {
    const double under = wordOf(d).rootOf;
    // Computed at full precision, unlike the rounded usualDivisor. The two differ by far less than
    // the tolerance, so a budget written with the usual divisor is accepted when read.
    return under > 0 ? std::optional<double>(std::sqrt(under)) : std::nullopt;
}

// On the automotive side the test method outranks the option: a Bci run stays bulk current
// injection even if the option says Stripline, while a method of neither group follows the option.
BudgetMethod budgetMethodOf(App app, TestMethod method, qint16 methodOption) {
    switch (app) {
        case App::Radiated: return BudgetMethod::Radiated;
        case App::Conducted:
            // The same number is read as a different enum for each application, so `methodOption`
            // means something only together with `app`. A value other than Iso11452_4 counts as
            // the conducted test level.
            return CondMethodOption(methodOption) == CondMethodOption::Iso11452_4 ? BudgetMethod::Bci
                                                                                  : BudgetMethod::Conducted;
        case App::Automotive:
            return striplineMethod(method) ||
                           (!bciMethod(method) && AutoMethodOption(methodOption) == AutoMethodOption::Stripline)
                       ? BudgetMethod::Stripline
                       : BudgetMethod::Bci;
    }
    // Reached for an App value that no case names.
    return BudgetMethod::Radiated;
}

BudgetMethod mainBudgetMethod(App app) {
    switch (app) {
        case App::Radiated: return BudgetMethod::Radiated;
        case App::Conducted: return BudgetMethod::Conducted;
        case App::Automotive: return BudgetMethod::Bci;
    }
    return BudgetMethod::Radiated;
}

QString budgetMethodText(BudgetMethod m) {
    for (const MethodName& n : kMethodNames)
        if (n.method == m) return QLatin1String(n.text);
    return {};
}

std::optional<BudgetMethod> budgetMethodNamed(const QString& text) {
    for (const MethodName& n : kMethodNames)
        if (text.trimmed().compare(QLatin1String(n.text), Qt::CaseInsensitive) == 0) return n.method;
    return std::nullopt;
}

QString uncertaintyBudgetPath(BudgetMethod m) {
    // The file name comes from the example table, so reading a budget and laying out its example
    // agree on the path.
    return files::programFolder() + QStringLiteral("/Uncertainty/%1.budget").arg(QLatin1String(exampleOf(m).file));
}

QString uncertaintyBudgetPath(App app) { return uncertaintyBudgetPath(mainBudgetMethod(app)); }

BudgetRead parseUncertaintyBudget(const QByteArray& bytes, const QString& source) {
    UncertaintyBudget b;
    const QString problem = readKeyedText(bytes, source, kRules, b);
    // Lines accepted before the bad one have already filled `b`, so a fresh budget is returned
    // instead of a partial one. `found` stays true: a refused budget is not a missing one.
    if (!problem.isEmpty()) return {UncertaintyBudget{}, true, problem + QStringLiteral("; the budget is refused")};
    return {b, true, {}};
}

BudgetRead readUncertaintyBudget(const QString& path) {
    QString problem;
    bool missing = false;
    const std::optional<QByteArray> bytes = readKeyedFile(path, problem, &missing);
    // A missing file is no problem: `found` is false and the text empty. It is tested before
    // `bytes`, so that only a file that exists but could not be read is reported as a failure
    // below.
    if (missing) return {};
    if (!bytes) return {UncertaintyBudget{}, true, problem};
    // The resolved path is passed as the source, so that messages name the file as it is spelled
    // on disk.
    return parseUncertaintyBudget(*bytes, files::resolveNoCase(path));
}

// QString::number ignores the user's locale, so the decimal separator is a point wherever the file
// is written.
QString budgetNumber(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

QByteArray uncertaintyBudgetBytes(const UncertaintyBudget& b) {
    QStringList lines;
    // The order of the five parts is the one contribution() expects when it splits the line.
    for (const Contribution& c : b.contributions)
        lines << QStringList{c.name, budgetNumber(c.valueDb), distributionText(c.distribution), budgetNumber(c.divisor),
                             budgetNumber(c.sensitivity)}
                     .join(QStringLiteral(" | "));
    // The comment text carries its own ';' on each line, so a line added here has to start with
    // one too.
    QString comment = kHeader;
    if (b.example)
        comment +=
            QStringLiteral("\r\n; EXAMPLE values: replace each with your laboratory's own, then set Example = no");
    comment += QStringLiteral(
        "\r\n; Contribution = name | value in dB | normal, rectangular, triangular or U-shaped | divisor | "
        "sensitivity coefficient");
    // The contributions are handed over as a single value, one text line each, in the order of the
    // list.
    return keyedTextBytes(comment, {{"Title", b.title},
                                    {"Example", b.example ? QStringLiteral("yes") : QStringLiteral("no")},
                                    {"Contribution", lines.join(QLatin1Char('\n'))}});
}

// Writes the budget as it is given, without the bounds and name checks that apply when it is read
// back.
bool writeUncertaintyBudget(const UncertaintyBudget& b, const QString& path, files::FileError* err) {
    return files::writeFileWhole(path, uncertaintyBudgetBytes(b), err);
}

UncertaintyBudget exampleBudget(App app) { return exampleBudget(mainBudgetMethod(app)); }

UncertaintyBudget exampleBudget(BudgetMethod m) {
    const Example& e = exampleOf(m);
    UncertaintyBudget b;
    b.title = QLatin1String(e.title);
    b.example = true;
    // The braces fill Contribution in the order its members are declared, so reordering those
    // would change what is stored here.
    for (std::size_t i = 0; i < e.count; ++i)
        b.contributions.push_back(
            {QLatin1String(e.lines[i].name), e.lines[i].value, e.lines[i].d, usualDivisor(e.lines[i].d), 1});
    return b;
}

void layOutExampleBudgets() {
    for (const BudgetMethod m : kBudgetMethods) {
        const QString path = uncertaintyBudgetPath(m);
        // A file already there is kept whatever it contains, so a lab's own figures are not
        // overwritten at the next start. The lookup ignores case, so "radiated.budget" counts as
        // present too.
        if (QFileInfo::exists(files::resolveNoCase(path))) continue;
        // The Uncertainty folder may not exist yet on a first start, so it is made before the file
        // is written.
        files::makeFolder(QFileInfo(path).absolutePath());
        writeUncertaintyBudget(exampleBudget(m), path);
    }
}

}  // namespace tarvo::model
