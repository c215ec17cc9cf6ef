// The README's hand-driving example works when pasted as one block: it waits until the programs serve,
// reads the field the bench gives, and leaves nothing running.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>

#include "driverlink/tests/printers.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/fixture/layout.h"

using namespace tarvo::testbench;

namespace {

// The indented block after the README's marker line.
QString exampleBlock() {
    QFile readme(QStringLiteral(TARVO_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    QStringList block;
    bool inBlock = false;
    for (const QString& line : lines) {
        // The block has to start on the line right after the marker: the first line without four
        // leading spaces ends it, and an empty line is such a line.
        if (line.startsWith("<!-- hand-driving example")) {
            inBlock = true;
            continue;
        }
        if (!inBlock) continue;
        if (!line.startsWith("    ")) break;
        // Only the four spaces of the Markdown indent go, so deeper indentation inside the block
        // survives.
        block << line.mid(4);
    }
    return block.join('\n');
}

// Signal 0 delivers nothing and only tells whether the group still has a process. With 300 tries
// 10 ms apart, the programs get about 3 s to end before the answer is false.
bool groupGone(pid_t group) {
    for (int i = 0; i < 300; ++i) {
        if (::kill(-group, 0) != 0) return true;
        QThread::msleep(10);
    }
    return false;
}

}  // namespace

TEST(readme_Example, HandDrivingBlockRunsAsPastedAndStopsWhatItStarted) {
    const QString block = exampleBlock();
    ASSERT_TRUE(block.startsWith("cd build/demo")) << qPrintable(block);
    ASSERT_TRUE(block.endsWith("cd ../..")) << qPrintable(block);

    // A checkout's layout: build/bin and a demo folder in build/demo.
    QTemporaryDir root;
    QDir(root.path()).mkpath("build");
    ASSERT_TRUE(QFile::link(QStringLiteral(TARVO_BINARY_DIR "/bin"), root.filePath("build/bin")));
    QString error;
    ASSERT_TRUE(layOutProgramFolder(root.filePath("build/demo"), {}, &error)) << qPrintable(error);

    QProcess shell;
    shell.setWorkingDirectory(root.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVO_EXCHANGE_DIR", root.filePath("exchange"));
    env.remove("TARVO_PROCESS_GROUP");
    shell.setProcessEnvironment(env);
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });  // everything the block starts, in one group
    shell.start("bash", {"-eu", "-c", block});
    ASSERT_TRUE(shell.waitForStarted());
    // setpgid(0, 0) made the shell the leader of its own group, so its process id is also the
    // group's id. It is taken before the wait because QProcess reports 0 once the process has
    // ended.
    const pid_t group = pid_t(shell.processId());
    const bool finished = shell.waitForFinished(60000);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    // The group is checked and, if need be, killed before the first assertion on the outcome,
    // since a failing ASSERT returns at once and would leave the programs running.
    const bool stopped = groupGone(group);
    if (!stopped) ::kill(-group, SIGKILL);
    ASSERT_TRUE(finished) << qPrintable(out) << qPrintable(err);
    EXPECT_EQ(shell.exitCode(), 0) << qPrintable(err);
    EXPECT_TRUE(stopped) << "the block leaves programs running";

    const BenchModel model(*parseBench(QString()));
    // The whole output is compared, so an extra line fails too. The field is computed from the
    // bench model and written with two decimals.
    EXPECT_EQ(out, "1\n" + QString::number(model.radiatedField(80.5, -10, 1), 'f', 2) + " V/m\n");
    QFile log(root.filePath("build/demo/Temp/gensim.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray traffic = log.readAll();
    EXPECT_TRUE(traffic.contains("CMD #SCFR 80.5*"));
    EXPECT_TRUE(traffic.contains("CMD #SRFO ON*"));
}
