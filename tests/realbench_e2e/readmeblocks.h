#pragma once
// The pieces of README "A real bench" the tests follow: the command blocks a lab pastes (each after a
// "<!-- lab commands: NAME" line) run in bash as pasted, and the list entries it shows (each after a
// "<!-- list entry: NAME" line). A block is the indented lines right after its marker line, without
// their indentation.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <unistd.h>
#include <csignal>

namespace tarvo::realbench {

inline QStringList readmeLines() {
    QFile readme(QStringLiteral(TARVO_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
}

// The indented block after the marker line "<!-- KIND: NAME ..."; empty when there is none.
inline QStringList readmeBlock(const QString& kind, const QString& name) {
    const QStringList lines = readmeLines();
    const QString marker = QStringLiteral("<!-- ") + kind + QStringLiteral(": ") + name;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(marker) ||
            !(trimmed.size() == marker.size() || trimmed.at(marker.size()) == QLatin1Char(' ')))
            continue;
        const qsizetype indent = line.indexOf(QLatin1Char('<')) + 4;
        QStringList block;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QString& l = lines[j];
            if (l.size() <= indent || l.left(indent).trimmed().size() != 0 || l.at(indent) == QLatin1Char(' ')) break;
            block << l.mid(indent);
        }
        return block;
    }
    return {};
}

inline QStringList commandBlock(const QString& name) { return readmeBlock(QStringLiteral("lab commands"), name); }
inline QStringList listEntry(const QString& name) { return readmeBlock(QStringLiteral("list entry"), name); }

// What a block printed and how it ended.
struct BlockRun {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
    bool leftNothingRunning = false;
};

inline bool groupGone(pid_t group) {
    for (int i = 0; i < 500; ++i) {
        if (::kill(-group, 0) != 0) return true;
        QThread::msleep(10);
    }
    return false;
}

// A word of a bash command line: the text in single quotes (a quote in it closed, escaped and opened again),
// so that a checkout's path with blanks, quotes or any letter stays one word.
inline QString shellWord(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Runs the README's lines as pasted into bash (stopping at the first failing command), the lab's folder
// "~/tarvo-lab" standing for `labFolder` and the checkout's lay-out command taking this build. The
// programs the block starts run in a process group of their own, which is ended afterwards.
inline BlockRun runBlock(const QStringList& lines, const QString& labFolder) {
    QString script = lines.join(QLatin1Char('\n'));
    script.replace(QStringLiteral("~/tarvo-lab"), QLatin1Char('"') + labFolder + QLatin1Char('"'));
    script.replace(QStringLiteral("scripts/lay-out-lab.sh"),
                   shellWord(QStringLiteral(TARVO_SOURCE_DIR "/scripts/lay-out-lab.sh")) + QStringLiteral(" --build ") +
                       shellWord(QStringLiteral(TARVO_BINARY_DIR)));
    QProcess shell;
    shell.setWorkingDirectory(QStringLiteral(TARVO_SOURCE_DIR));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TARVO_PROCESS_GROUP"));
    shell.setProcessEnvironment(env);
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(QStringLiteral("bash"), {QStringLiteral("-eu"), QStringLiteral("-c"), script});
    BlockRun run;
    if (!shell.waitForStarted()) return run;
    const pid_t group = pid_t(shell.processId());
    run.finished = shell.waitForFinished(60000);
    run.exitCode = shell.exitCode();
    run.out = QString::fromUtf8(shell.readAllStandardOutput());
    run.err = QString::fromUtf8(shell.readAllStandardError());
    run.leftNothingRunning = groupGone(group);
    if (!run.leftNothingRunning) ::kill(-group, SIGKILL);
    return run;
}

}  // namespace tarvo::realbench
