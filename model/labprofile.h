#pragma once
// The laboratory's profile, for the PDF test report: who the lab is (name, address, accreditation body
// and number, a logo image), how its report numbers begin, the decision rule its statements of
// conformity follow and the people who may authorise a report. One file in the program folder,
// "Laboratory.txt" (model/keyedtext.h), edited by the dialog "Laboratory" (launcher Options):
//
//     ; Tarvo Fendra laboratory
//     Name = Example EMC Laboratory
//     Address = 1 Test Street                  one line per line of the address
//     AccreditationBody = National accreditation body
//     AccreditationNumber = D-PL-12345
//     Logo = Var/logo.png                      relative to the program folder, or absolute; ":..." is none
//     ReportPrefix = TR                        1..16 letters, digits, "-" or "_"
//     DecisionRule = Simple acceptance ...     one line per line of the text
//     Signatory = Jane Doe | Head of laboratory    one line per person: name | function (or the name alone)
//     ChangeLimit = 1                          dB, 0.1..20: a calibration's point that changed more is told
//
// Read strictly (model/keyedtext.h): a text holding a control character, or longer than a line of the
// report (LabProfile::MostLineChars; the logo's path MostPathChars), is refused too. A signatory's name
// and function are each such a text (each a cell of the report's table), whatever joins them in the file.
#include "platform/files/fileio.h"

#include <QString>

#include <vector>

namespace tarvo::model {

struct Signatory {
    QString name;
    QString function;
    bool operator==(const Signatory&) const = default;
};

// A signatory of a line of the file or of the dialog: the name before the first "|", the function after
// it (none without one), each without its outer blanks.
Signatory signatoryOf(const QString& line);
// The signatory's line as the file and the dialog give it: "name | function", the name alone without one.
QString signatoryLine(const Signatory& s);
// Why the file cannot hold the signatory (no name, a "|" in it, a name or a function the reader refuses);
// empty when it can. The reader and the writer's check both go by it.
QString signatoryProblem(const Signatory& s);

struct LabProfile {
    QString name;
    QString address;  // lines, "\n" between them
    QString accreditationBody;
    QString accreditationNumber;
    QString logo;  // the image file, relative to the program folder or absolute; empty: none
    QString reportPrefix = QStringLiteral("TR");
    QString decisionRule;  // lines, "\n" between them
    std::vector<Signatory> signatories;
    double changeLimitDb = 1;  // a calibration point that changed more against the last one is told
    bool operator==(const LabProfile&) const = default;

    static constexpr int MostPrefixChars = 16;
    // The longest text of a line (a name, an accreditation, a line of the address or of the decision rule, a
    // signatory's name, a signatory's function): one line of the report; and of the logo's path.
    static constexpr int MostLineChars = 200;
    static constexpr int MostPathChars = 4096;
    static constexpr double LeastChangeLimitDb = 0.1, MostChangeLimitDb = 20;
};

// A change limit the lab may set: LeastChangeLimitDb to MostChangeLimitDb (within 1e-12 dB of them), the
// profile's and a calibration report's read back alike.
bool changeLimitTaken(double db);

// "<program folder>/Laboratory.txt"
QString labProfilePath();

struct LabProfileRead {
    LabProfile profile;
    QString problem;  // empty when taken or absent; else which line of which file, and the defaults taken
};
// A missing file is the defaults, with no problem.
LabProfileRead readLabProfile(const QString& path = labProfilePath());
LabProfileRead parseLabProfile(const QByteArray& bytes, const QString& source);

// Why the record cannot be written as it is (a prefix or a text the file refuses), empty when it can.
QString labProfileProblem(const LabProfile& p);
QByteArray labProfileBytes(const LabProfile& p);
bool writeLabProfile(const LabProfile& p, const QString& path = labProfilePath(), files::FileError* err = nullptr);

// The logo's file (files::labPath: absolute, or in the program folder), found without case; empty when the
// profile names none, or names no file (files::labPathProblem says why).
QString labLogoPath(const LabProfile& p);

}  // namespace tarvo::model
