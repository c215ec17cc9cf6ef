/*
 * Reads, checks and writes the laboratory's profile. Reading runs each key line through kRules
 * into a fresh LabProfile; a single refused line gives the defaults instead. Writing goes through
 * labProfileBytes, which checks nothing, so labProfileProblem has to be asked first. Both
 * directions share the same limits and the same signatory check, so that what passes the check can
 * be read again.
 */
#include "model/labprofile.h"

#include "model/keyedtext.h"
#include "platform/files/programfolder.h"

#include <QLocale>

namespace tarvo::model {

namespace {

const QString kHeader = QStringLiteral("; Tarvo Fendra laboratory");

bool prefixTaken(const QString& prefix) { return isPlainName(prefix, LabProfile::MostPrefixChars); }

const QString kPrefixRule = QStringLiteral("the report prefix is 1 to %1 letters, digits, \"-\" or \"_\"");

// The field is a template argument, so each key gets a plain function of the form KeyRule::read
// takes, with its own length limit where the default does not fit.
template <QString LabProfile::*Field, int Most = LabProfile::MostLineChars>
bool text(const QString& v, LabProfile& p, QString& why) {
    if (!plainText(v, "text", why, Most)) return false;
    p.*Field = v;
    return true;
}

template <QString LabProfile::*Field>
bool lineOf(const QString& v, LabProfile& p, QString& why) {
    // The new line is checked before it is joined: the "\n" that addLine puts between lines would
    // itself count as a control character.
    if (!plainText(v, "line", why, LabProfile::MostLineChars)) return false;
    addLine(p.*Field, v);
    return true;
}

bool prefix(const QString& v, LabProfile& p, QString& why) {
    if (!prefixTaken(v)) {
        why = kPrefixRule.arg(LabProfile::MostPrefixChars);
        return false;
    }
    p.reportPrefix = v;
    return true;
}

bool signatory(const QString& v, LabProfile& p, QString& why) {
    const Signatory s = signatoryOf(v);
    if (s.name.isEmpty()) {
        why = QStringLiteral("a signatory is \"name | function\"");
        return false;
    }
    // The whole line is checked because signatoryOf has already trimmed the parts: in "Jane<tab>|
    // Head" the tab is gone from the name and shows only in `v`.
    if (!isPlainText(v)) {
        why = QStringLiteral("the signatory holds a control character");
        return false;
    }
    // An empty reason means the signatory is taken; it is added only then, so a refused one never
    // reaches the list.
    why = signatoryProblem(s);
    if (!why.isEmpty()) return false;
    p.signatories.push_back(s);
    return true;
}

const QString kLimitRule = QStringLiteral("the change limit is a number of dB from 0.1 to 20");

bool changeLimit(const QString& v, LabProfile& p, QString& why) {
    bool ok = false;
    const double limit = v.toDouble(&ok);
    if (!ok || !changeLimitTaken(limit)) {
        why = kLimitRule;
        return false;
    }
    p.changeLimitDb = limit;
    return true;
}

// The names here and those in labProfileBytes must stay the same, since the reader refuses a file
// with a key it does not know. The flag is true for the keys that may come again: two of them add
// a line to a text, Signatory adds a person.
const std::vector<KeyRule<LabProfile>> kRules = {
    {"Name", false, text<&LabProfile::name>},
    {"Address", true, lineOf<&LabProfile::address>},
    {"AccreditationBody", false, text<&LabProfile::accreditationBody>},
    {"AccreditationNumber", false, text<&LabProfile::accreditationNumber>},
    {"Logo", false, text<&LabProfile::logo, LabProfile::MostPathChars>},
    {"ReportPrefix", false, prefix},
    {"DecisionRule", true, lineOf<&LabProfile::decisionRule>},
    {"Signatory", true, signatory},
    {"ChangeLimit", false, changeLimit},
};

// Each text of a profile as its file holds it, with the longest it may be.
struct TextOfProfile {
    // The words that plainText puts after "the" in its reason, as in "the logo's path is longer
    // than 4096 characters".
    const char* what;
    QString text;
    int most;
};
std::vector<TextOfProfile> textsOf(const LabProfile& p) {
    std::vector<TextOfProfile> texts{{"name", p.name, LabProfile::MostLineChars},
                                     {"accreditation body", p.accreditationBody, LabProfile::MostLineChars},
                                     {"accreditation number", p.accreditationNumber, LabProfile::MostLineChars},
                                     {"logo's path", p.logo, LabProfile::MostPathChars}};
    // The limit holds for each line, and the "\n" between lines would be refused as a control
    // character, so the text is checked in pieces. An empty address gives one empty piece, which
    // passes.
    for (const QString& line : p.address.split(QLatin1Char('\n')))
        texts.push_back({"line of the address", line, LabProfile::MostLineChars});
    for (const QString& line : p.decisionRule.split(QLatin1Char('\n')))
        texts.push_back({"line of the decision rule", line, LabProfile::MostLineChars});
    return texts;
}

}  // namespace

bool changeLimitTaken(double db) {
    // The margin lets a limit pass that arithmetic has moved by a rounding error from 0.1 or 20.
    // NaN fails both comparisons and is refused.
    return db >= LabProfile::LeastChangeLimitDb - 1e-12 && db <= LabProfile::MostChangeLimitDb + 1e-12;
}

Signatory signatoryOf(const QString& line) {
    // Only the first "|" divides: "Jane | Head | EMC" gives the name "Jane" and the function "Head
    // | EMC", which signatoryLine joins to the same line again.
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    return {(bar < 0 ? line : line.left(bar)).trimmed(), bar < 0 ? QString() : line.mid(bar + 1).trimmed()};
}

QString signatoryLine(const Signatory& s) {
    return s.function.isEmpty() ? s.name : s.name + QStringLiteral(" | ") + s.function;
}

QString signatoryProblem(const Signatory& s) {
    // A "|" in the name would move the division on reading: the name "A|B" with the function "C"
    // would come back as "A" and "B | C".
    if (s.name.trimmed().isEmpty() || s.name.contains(QLatin1Char('|')))
        return QStringLiteral("each signatory has a name, without \"|\"");
    QString why;
    if (!plainText(s.name, "signatory's name", why, LabProfile::MostLineChars) ||
        !plainText(s.function, "signatory's function", why, LabProfile::MostLineChars))
        return why;
    return {};
}

QString labProfilePath() { return files::programFolder() + QStringLiteral("/Laboratory.txt"); }

LabProfileRead parseLabProfile(const QByteArray& bytes, const QString& source) {
    LabProfile p;
    const QString problem = readKeyedText(bytes, source, kRules, p);
    // `p` may be half filled by the lines before the refused one, so a new default profile is
    // returned in its place.
    if (!problem.isEmpty()) return {LabProfile{}, problem + QStringLiteral("; the laboratory profile is left empty")};
    return {p, {}};
}

LabProfileRead readLabProfile(const QString& path) {
    QString problem;
    const std::optional<QByteArray> bytes = readKeyedFile(path, problem);
    // For a missing file `problem` is still empty here, so the caller gets the defaults without a
    // complaint.
    if (!bytes) return {LabProfile{}, problem};
    return parseLabProfile(*bytes, files::resolveNoCase(path));
}

QString labProfileProblem(const LabProfile& p) {
    // The checks stop at the first reason found, so a profile with several faults shows them one
    // at a time.
    if (!prefixTaken(p.reportPrefix)) return kPrefixRule.arg(LabProfile::MostPrefixChars);
    if (!changeLimitTaken(p.changeLimitDb)) return kLimitRule;
    for (const Signatory& s : p.signatories)
        if (const QString why = signatoryProblem(s); !why.isEmpty()) return why;
    QString why;
    for (const TextOfProfile& t : textsOf(p))
        if (!plainText(t.text, t.what, why, t.most)) return why;
    return {};
}

QByteArray labProfileBytes(const LabProfile& p) {
    QStringList signatories;
    // The people become one text with a line each, which keyedTextBytes writes as one Signatory
    // line per person; with no people the text is empty and no line is written.
    for (const Signatory& s : p.signatories) signatories << signatoryLine(s);
    return keyedTextBytes(kHeader,
                          {{"Name", p.name},
                           {"Address", p.address},
                           {"AccreditationBody", p.accreditationBody},
                           {"AccreditationNumber", p.accreditationNumber},
                           {"Logo", p.logo},
                           {"ReportPrefix", p.reportPrefix},
                           {"DecisionRule", p.decisionRule},
                           {"Signatory", signatories.join(QLatin1Char('\n'))},
                           {"ChangeLimit", QString::number(p.changeLimitDb, 'g', QLocale::FloatingPointShortest)}});
}

bool writeLabProfile(const LabProfile& p, const QString& path, files::FileError* err) {
    return files::writeFileWhole(path, labProfileBytes(p), err);
}

QString labLogoPath(const LabProfile& p) {
    // An empty result from labPath is passed on as empty, not looked up as a path.
    const QString path = files::labPath(p.logo.trimmed());
    return path.isEmpty() ? QString() : files::resolveNoCase(path);
}

}  // namespace tarvo::model
