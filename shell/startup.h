#pragma once
// The launcher's start: program version, command line, caption and working folders.

#include <QString>
#include <QStringList>

namespace tarvo::shell {

struct ProgramVersion {
    int major = 1;
    int minor = 0;
    int revision = 0;
    QString comment = QStringLiteral("December 2026");  // release month and year
};

// The version of this build.
const ProgramVersion& programVersion();

// What the launcher takes from its command line. "/LOG" and "/REV" count only as whole arguments,
// in any letter case; the first other argument is a settings-file path, which is only tested for a
// settings-file extension (".TST", ".TSC" or ".TSA", letter case counting).
struct LauncherArguments {
    bool debugLog = false;
    bool showRevision = false;
    QString settingsPath;              // empty when none was given
    bool settingsPathRefused = false;  // "This file is not Tarvo Fendra Setting file"
};
LauncherArguments parseLauncherArguments(const QStringList& arguments);

// What the command line asks before any window opens: the program's run, its usage or its version
// printed (no display needed), or an option it does not know refused with the usage (exit status 2).
// An argument that begins with "-" is an option; the launcher's "/LOG" and "/REV", "--plan FILE" and
// "--no-prompts" are the program's own.
enum class CommandLineAction { Run, Usage, Version, Refused };
struct CommandLineCheck {
    CommandLineAction action = CommandLineAction::Run;
    QString refusal;  // what was refused, for the standard error
};
CommandLineCheck checkCommandLine(const QStringList& arguments);

// The usage text `--help` prints, a line each.
QString commandLineUsage();

// "TarvoFendra 1.00.00 (December 2026)", what `--version` prints.
QString versionLine(const ProgramVersion& version);

// "Tarvo Fendra -   Rel. 1.00 (December 2026)"; with the revision "Rel. 1.00.00 (...)".
QString launcherCaption(const ProgramVersion& version, bool showRevision);

// The splash's version label: "Versione 1.00".
QString splashVersionText(const ProgramVersion& version);

// The about box's caption: "About - Tarvo Fendra v1.00".
QString aboutCaption(const ProgramVersion& version);

// The working folders under the program folder, in the order the start creates them.
const QStringList& workingFolders();

// The folders under the program folder the program writes files whole in: the working folders and those
// below them it writes to (the issued reports, the tables' history, the test plans), in that order.
QStringList writtenFolders();

// Creates each working folder that is missing (an existing folder is found without regard to
// letter case). Returns the folders created, in order; a folder that cannot be made is skipped.
QStringList createWorkingFolders();

}  // namespace tarvo::shell
