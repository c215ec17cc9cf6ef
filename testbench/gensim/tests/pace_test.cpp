// The simulator program on its pseudo-terminal answers at the pace of the serial line it was told: not
// before the command's and the answer's bytes had their time on the wire and the instrument settled, and
// no sooner than a slow generator of its bench file answers.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Sends one command to a simulator started with `options`; the milliseconds until its whole answer came.
double answerMs(const QStringList& options, const QByteArray& command, const QByteArray& answer) {
    QProcess sim;
    sim.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-gensim"),
              QStringList{QStringLiteral("--print-path"), QStringLiteral("--exit-with-parent")} + options);
    if (!sim.waitForReadyRead(10000)) return -1;
    const QByteArray path = sim.readLine().trimmed();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    QElapsedTimer t;
    t.start();
    if (::write(fd, command.constData(), size_t(command.size())) != command.size()) return -1;
    QByteArray got;
    while (!got.contains(answer) && t.elapsed() < 10000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, n);
        }
    }
    const double ms = t.nsecsElapsed() / 1e6;
    ::close(fd);
    sim.terminate();
    sim.waitForFinished();
    return got.contains(answer) ? ms : -1;
}

TEST(testbench_GensimPace, AnswersNoSoonerThanTheWireAndTheSettlingTime) {
    // 16 bytes in and 7 out at 1200 baud take 192 ms on the wire; with 40 ms of settling, 232 ms
    const QByteArray command = "#SCLV -10.0 dBm*", answer = "CLV=OK*";
    const double paced = answerMs({"--baud", "1200", "--settle-ms", "40"}, command, answer);
    ASSERT_GT(paced, 0) << "no answer";
    EXPECT_GE(paced, 231.0);
    // without a baud rate it answers at once: well before the paced answer would have come
    const double prompt = answerMs({}, command, answer);
    ASSERT_GT(prompt, 0) << "no answer";
    EXPECT_LT(prompt, paced);
}

// A slow generator named in the bench file answers that late; "no" takes the fault away again.
TEST(testbench_GensimPace, SlowGeneratorOfTheBenchFileAnswersThatLate) {
    QTemporaryDir dir;
    const QString bench = dir.filePath(QStringLiteral("Bench.ini"));
    const QStringList options{QStringLiteral("--bench"), bench, QStringLiteral("--state"),
                              dir.filePath(QStringLiteral("generator.state"))};
    auto writeBench = [&bench](const QByteArray& delay) {
        QFile f(bench);
        return f.open(QIODevice::WriteOnly) && f.write("[generator]\nreply-delay-ms = " + delay + "\n") > 0;
    };
    const QByteArray command = "#SCFR 80.0 MHz*", answer = "CFR=OK*";
    ASSERT_TRUE(writeBench("300"));
    const double slow = answerMs(options, command, answer);
    ASSERT_GT(slow, 0) << "no answer";
    EXPECT_GE(slow, 300.0);
    ASSERT_TRUE(writeBench("no"));
    const double prompt = answerMs(options, command, answer);
    ASSERT_GT(prompt, 0) << "no answer";
    EXPECT_LT(prompt, slow);
}

}  // namespace
