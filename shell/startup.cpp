/*
 * Supplies what the start needs before and around the launcher window. The command line is read by
 * two independent passes: checkCommandLine judges the dash options, parseLauncherArguments picks
 * out the slash switches and the settings path, and neither knows the other's result. The version
 * texts are all formatted from a ProgramVersion passed in, and both folder functions build on the
 * one list in workingFolders().
 */
#include "shell/startup.h"

#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::shell {

namespace {
// Pads to at least two digits and does not cut longer numbers: 5 gives "05", 12 stays "12" and 123
// stays "123".
QString twoDigits(int n) { return QString::number(n).rightJustified(2, '0'); }
}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const ProgramVersion& programVersion() {
    static const ProgramVersion v;
    return v;
}

// Dash options get no special treatment here, since checkCommandLine judges those. Once a path has
// been taken, further arguments that are not switches are ignored.
LauncherArguments parseLauncherArguments(const QStringList& arguments) {
    LauncherArguments a;
    bool havePath = false;
    for (const QString& arg : arguments) {
        const QString upper = arg.toUpper();
        if (upper == QLatin1String("/LOG")) {
            a.debugLog = true;
        } else if (upper == QLatin1String("/REV")) {
            a.showRevision = true;
        } else if (!havePath) {
            havePath = true;
            a.settingsPath = arg;
            // The search is for the text anywhere in the argument and heeds letter case: "RUN.TST"
            // is accepted, "run.tst" is marked refused. The path is stored in both cases, so a
            // caller has to look at the flag.
            a.settingsPathRefused = !arg.contains(QLatin1String(".TST")) && !arg.contains(QLatin1String(".TSC")) &&
                                    !arg.contains(QLatin1String(".TSA"));
        }
    }
    return a;
}

// A help or version request returns at once and drops any refusal noted before it, so "--foo
// --help" still gives Usage. Arguments without a leading dash pass unjudged.
CommandLineCheck checkCommandLine(const QStringList& arguments) {
    CommandLineCheck check;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) return {CommandLineAction::Usage, {}};
        if (arg == QLatin1String("--version")) return {CommandLineAction::Version, {}};
        if (arg == QLatin1String("--no-prompts")) continue;
        if (arg == QLatin1String("--plan")) {
            // A following argument that begins with a dash is not taken as the file: "--plan
            // --no-prompts" is refused, while "--plan a.txt" skips over both.
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith('-')) {
                ++i;
                continue;
            }
            // Only the first refusal is kept, and the loop goes on because a later --help or
            // --version outranks it.
            if (check.action == CommandLineAction::Run)
                check = {CommandLineAction::Refused, QStringLiteral("--plan needs the plan file after it")};
            continue;
        }
        if (arg.startsWith('-') && check.action == CommandLineAction::Run)
            check = {CommandLineAction::Refused, QStringLiteral("unknown option: ") + arg};
    }
    return check;
}

QString commandLineUsage() {
    return QStringLiteral(
        "Usage: TarvoFendra [SETTINGS-FILE] [/LOG] [/REV]\n"
        "       TarvoFendra --plan PLAN-FILE [--no-prompts]\n"
        "       TarvoFendra --help | --version\n"
        "\n"
        "  SETTINGS-FILE      a settings file (.TST, .TSC or .TSA) the launcher opens in its application\n"
        "  /LOG               writes the debug log\n"
        "  /REV               shows the revision in the launcher's caption\n"
        "  --plan PLAN-FILE   runs the test plan at start-up (a path absolute or relative to the program\n"
        "                     folder) and ends the program at its end: exit status 0 every step done and\n"
        "                     GO, 1 a step with NOGO points, 2 a step failed or skipped, or the plan stopped\n"
        "  --no-prompts       with --plan: no operator; every prompt and question stops the plan\n"
        "                     (QT_QPA_PLATFORM=offscreen runs it without a display)\n"
        "  -h, --help         prints this text\n"
        "  --version          prints the program's version\n");
}

QString versionLine(const ProgramVersion& v) {
    return QStringLiteral("TarvoFendra ") + QString::number(v.major) + '.' + twoDigits(v.minor) + '.' +
           twoDigits(v.revision) + QStringLiteral(" (") + v.comment + ')';
}

QString launcherCaption(const ProgramVersion& v, bool showRevision) {
    QString caption = QStringLiteral("Tarvo Fendra - ") + QStringLiteral("  Rel. ") + QString::number(v.major) + '.' +
                      twoDigits(v.minor);
    if (showRevision) caption += '.' + twoDigits(v.revision);
    caption += QStringLiteral(" (") + v.comment + ')';
    return caption;
}

QString splashVersionText(const ProgramVersion& v) {
    return QStringLiteral("Versione ") + QString::number(v.major) + '.' + twoDigits(v.minor);
}

QString aboutCaption(const ProgramVersion& v) {
    return QStringLiteral("About - Tarvo Fendra v") + QString::number(v.major) + '.' + twoDigits(v.minor);
}

const QStringList& workingFolders() {
    static const QStringList folders{
        QStringLiteral("Calibrations"), QStringLiteral("Reports"),      QStringLiteral("Temp"),
        QStringLiteral("Var"),          QStringLiteral("Generators"),   QStringLiteral("Current Probes"),
        QStringLiteral("Field Meters"), QStringLiteral("Power Meters"), QStringLiteral("Sweeps"),
        QStringLiteral("Limits"),
    };
    return folders;
}

// Gives paths, not bare names: the ten working folders first, then the three below.
// createWorkingFolders does not make those three.
QStringList writtenFolders() {
    static const char* const kBelow[] = {"Reports/Issued", "Calibrations/History", "Plans"};
    QStringList folders;
    for (const QString& folder : workingFolders()) folders << files::programPath(QStringLiteral("\\") + folder);
    for (const char* folder : kBelow) folders << files::programPath(QLatin1String(folder));
    return folders;
}

// The list returned holds the bare names, such as "Reports", and leaves out folders that were
// already there.
QStringList createWorkingFolders() {
    QStringList created;
    for (const QString& folder : workingFolders()) {
        const QString path = files::programPath(QStringLiteral("\\") + folder);
        if (QFileInfo(path).isDir()) continue;
        if (files::makeFolder(path)) created << folder;
    }
    return created;
}

}  // namespace tarvo::shell
