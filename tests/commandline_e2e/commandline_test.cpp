// TarvoFendra's command line answered before any window: `--help`, `-h` and `--version` print and exit 0,
// an option the program does not know is refused with the usage and exit 2, all without a display (no X
// server, no Qt platform to open). The program runs from a copy in a folder of its own, so nothing it could
// create lands in the build's program folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Answer {
    int exitCode = -1;  // -1: it crashed or did not end within the bound
    QString out, err;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("TarvoFendra"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/TarvoFendra"), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    }
    // Runs the program with `arguments` where no display is to be had.
    Answer run(const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(program, arguments);
        Answer a;
        if (!p.waitForStarted(10000)) return a;
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
            return a;
        }
        a.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        a.err = QString::fromLocal8Bit(p.readAllStandardError());
        if (p.exitStatus() == QProcess::NormalExit) a.exitCode = p.exitCode();
        return a;
    }

    QTemporaryDir dir;
    QString program;
};

TEST_F(CommandLine, HelpVersionAndUnknownOptionsAnswerWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* onStdout;  // a text the standard output holds ("" none expected)
        const char* onStderr;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--plan PLAN-FILE", ""},
        {{"-h"}, 0, "--no-prompts", ""},
        {{"/LOG", "--help"}, 0, "SETTINGS-FILE", ""},
        {{"--version"}, 0, "TarvoFendra 1.", ""},
        {{"--frobnicate"}, 2, "", "unknown option: --frobnicate"},
        {{"Var/RadDefault.tst", "-x"}, 2, "", "Usage: TarvoFendra"},
        {{"--plan"}, 2, "", "--plan needs the plan file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Answer a = run(c.arguments);
        EXPECT_EQ(a.exitCode, c.exitCode) << a.err.toStdString();
        if (*c.onStdout) {
            EXPECT_TRUE(a.out.contains(QString::fromUtf8(c.onStdout))) << a.out.toStdString();
        }
        if (*c.onStderr) {
            EXPECT_TRUE(a.err.contains(QString::fromUtf8(c.onStderr))) << a.err.toStdString();
        }
        if (c.exitCode == 0) {
            EXPECT_TRUE(a.err.isEmpty()) << a.err.toStdString();
        }
    }
    // nothing of a start: no working folders laid out beside the program
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Reports"))));
}

}  // namespace
