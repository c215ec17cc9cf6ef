#pragma once
// A program run to its end or to its time limit, started from an argument list and never through a
// shell: each argument reaches the program as it is given, whatever it holds (";", "$(...)", quotes,
// blanks). The program runs in a session and process group of its own with stdin from /dev/null; what
// it writes to its standard output and error is kept up to 64 KiB each (the rest is read and dropped,
// so a program that writes much never blocks on a full pipe).
//
// Its end: once the program has ended, anything it left running in its group is killed (SIGKILL), so
// no check leaves a process behind; at its time limit the whole group gets SIGTERM, then SIGKILL 200 ms
// later. The group is signalled while the program is not yet reaped, so its number can never be another
// group's. The call returns within the time limit and half a second, whatever the program does (a
// program the kernel holds in an uninterruptible wait is reaped later, by a thread of its own).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tarvo::monitor {

inline constexpr qsizetype OutputLimit = 64 * 1024;
inline constexpr int TermToKillMs = 200;

struct ProgramStart {
    QString program;  // a path to the program file; no search of PATH
    QStringList arguments;
    QList<QPair<QByteArray, QByteArray>> environment;  // set in the program's environment (the caller's else)
    int timeLimitMs = 5000;
};

struct ProgramRun {
    enum class End { Exited, Signalled, TimeLimit, NotStarted };
    End end = End::NotStarted;
    int code = 0;            // Exited: the exit status; Signalled: the signal
    QByteArray output;       // standard output, its first 64 KiB
    QByteArray errorOutput;  // standard error, its first 64 KiB
    QString problem;         // NotStarted: why ("Program not found: /opt/lab/check")
};

ProgramRun runProgram(const ProgramStart& start);

}  // namespace tarvo::monitor
