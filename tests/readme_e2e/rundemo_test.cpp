// The README's way to start the demo again without a build, `scripts/run-demo.sh --again`, on a checkout's
// layout (the scripts, build/bin, a demo folder laid out): the demo folder as it stands, no package asked
// for, nothing built, nothing laid out again; the simulator and the multimeter started beside the real
// TarvoFendra (offscreen, ended by its own switch) and stopped with it. Without a demo folder it says so
// and starts nothing.
#include <gtest/gtest.h>

#include "testbench/fixture/layout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include <csignal>

namespace {

using namespace tarvo::testbench;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    f.close();
    return !executable || f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

bool groupGone(pid_t group) {
    for (int i = 0; i < 300; ++i) {
        if (::kill(-group, 0) != 0) return true;
        QThread::msleep(10);
    }
    return false;
}

// The commands a package check, a build or a new lay-out would run: each, if run, notes its name.
const char* const kNotToRun[] = {"dpkg-query", "apt-get", "sudo", "cmake", "ninja"};

struct Case {
    const char* name;
    const char* options;  // the script's, split at blanks
    bool laidOut;         // a demo folder there
    int exitCode;         // the script's
    const char* said;     // on its standard output
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"OnALaidOutDemo", "--again", true, 0, "Demo bench ready in "},
    {"OnAVirtualDisplay", "--xvfb --again", true, 0, "runs on the virtual X display"},
    {"WithoutADemo", "--again", false, 1, "No demo laid out in "},
};

class RunDemoAgain : public ::testing::TestWithParam<Case> {};

TEST_P(RunDemoAgain, StartsTheDemoAsItStandsWithoutBuildingOrLayingOut) {
    const Case& c = GetParam();
    const QStringList options = QString::fromLatin1(c.options).split(' ');
    if (options.contains(QStringLiteral("--xvfb")) &&
        QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QFile readme(QStringLiteral(TARVO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    ASSERT_TRUE(readme.readAll().contains("    scripts/run-demo.sh --again\n")) << "README.md gives no such command";

    // A checkout's layout: the scripts, build/bin, the demo folder in build/demo.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("scripts")) && top.mkpath(QStringLiteral("build")) &&
                top.mkpath(QStringLiteral("stubs")));
    for (const char* script : {"run-demo.sh", "setup.sh"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_SOURCE_DIR "/scripts/") + QLatin1String(script),
                                top.filePath(QStringLiteral("scripts/")) + QLatin1String(script)));
    ASSERT_TRUE(QFile::link(QStringLiteral(TARVO_BINARY_DIR "/bin"), top.filePath(QStringLiteral("build/bin"))));
    const QString demo = top.filePath(QStringLiteral("build/demo"));
    // what the lab left in the demo folder: a report, and a note in the serial-port map (a lay-out writes
    // the map anew)
    QByteArray ports;
    if (c.laidOut) {
        LayoutOptions options;
        options.wholeProgram = true;
        QString error;
        ASSERT_TRUE(layOutProgramFolder(demo, options, &error)) << error.toStdString();
        ASSERT_TRUE(writeAll(demo + QStringLiteral("/Reports/RAD1.txt"), "the last session's report"));
        ports = readAll(demo + QStringLiteral("/Var/ComPorts.ini")) + "; the lab's note\r\n";
        ASSERT_TRUE(writeAll(demo + QStringLiteral("/Var/ComPorts.ini"), ports));
    }
    for (const char* command : kNotToRun)
        ASSERT_TRUE(writeAll(top.filePath(QStringLiteral("stubs/")) + QLatin1String(command),
                             QByteArray("#!/bin/sh\necho ") + command + " >>\"$(dirname \"$0\")/ran\"\nexit 1\n",
                             true));

    QProcess script;
    script.setWorkingDirectory(root.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), top.filePath(QStringLiteral("stubs")) + ':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TARVO_AUTOEXIT_MS"), QStringLiteral("1500"));
    env.insert(QStringLiteral("TARVO_EXCHANGE_DIR"), top.filePath(QStringLiteral("exchange")));
    env.remove(QStringLiteral("TARVO_PROCESS_GROUP"));
    script.setProcessEnvironment(env);
    script.setChildProcessModifier([] { ::setpgid(0, 0); });  // everything it starts, in one group
    script.start(QStringLiteral("bash"), QStringList{QStringLiteral("scripts/run-demo.sh")} + options);
    ASSERT_TRUE(script.waitForStarted());
    const pid_t group = pid_t(script.processId());
    const bool finished = script.waitForFinished(60000);
    const QString out = QString::fromUtf8(script.readAllStandardOutput());
    const QString err = QString::fromUtf8(script.readAllStandardError());
    const bool stopped = groupGone(group);
    if (!stopped) ::kill(-group, SIGKILL);
    ASSERT_TRUE(finished) << out.toStdString() << err.toStdString();
    EXPECT_EQ(script.exitCode(), c.exitCode) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String(c.said))) << out.toStdString();
    EXPECT_TRUE(stopped) << "the script leaves programs running";
    EXPECT_FALSE(QFile::exists(top.filePath(QStringLiteral("stubs/ran"))))
        << "ran: " << readAll(top.filePath(QStringLiteral("stubs/ran"))).toStdString();
    if (!c.laidOut) {
        EXPECT_FALSE(QDir(demo).exists()) << "nothing laid out";
        return;
    }
    EXPECT_EQ(readAll(demo + QStringLiteral("/Reports/RAD1.txt")), "the last session's report");
    EXPECT_EQ(readAll(demo + QStringLiteral("/Var/ComPorts.ini")), ports) << "laid out again";
    // the bench was there for the program: the simulator's log and the multimeter's port
    EXPECT_TRUE(QFile::exists(demo + QStringLiteral("/Temp/gensim.log")));
    EXPECT_FALSE(readAll(demo + QStringLiteral("/Temp/multimeter.port")).trimmed().isEmpty());
    EXPECT_FALSE(QFile::exists(demo + QStringLiteral("/Temp/generator.pty"))) << "the simulator ended";
}

INSTANTIATE_TEST_SUITE_P(Demo, RunDemoAgain, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
