// The simulator program's interlock as a generator's: a door opened while the line is idle cuts RF at
// once (the state the bench's meters read says so before any further command), and a door shut leaves
// RF off until it is switched on again. Its front panel's RF key likewise: a new value of the bench file's
// key switches RF at once, with no command on the line.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

class GensimDoor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(writeBench(""));
        sim_.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-gensim"),
                   {QStringLiteral("--print-path"), QStringLiteral("--exit-with-parent"), QStringLiteral("--bench"),
                    benchPath(), QStringLiteral("--state"), statePath()});
        ASSERT_TRUE(sim_.waitForReadyRead(10000));
        fd_ = ::open(sim_.readLine().trimmed().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        sim_.terminate();
        sim_.waitForFinished();
    }

    QString benchPath() const { return dir_.filePath(QStringLiteral("Bench.ini")); }
    QString statePath() const { return dir_.filePath(QStringLiteral("generator.state")); }
    // The bench file written whole (a temporary file, then renamed): the simulator never reads it torn.
    bool writeBench(const QByteArray& generatorLines) const {
        QSaveFile f(benchPath());
        return f.open(QIODevice::WriteOnly) && f.write("[generator]\n" + generatorLines) >= 0 && f.commit();
    }
    // Sends a command and waits for its answer (empty when none came).
    QByteArray ask(const QByteArray& command, const QByteArray& answerEnd = "*") {
        if (::write(fd_, command.constData(), size_t(command.size())) != command.size()) return {};
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (!got.endsWith(answerEnd) && t.elapsed() < 10000) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buffer[256];
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) got.append(buffer, n);
            }
        }
        return got;
    }
    // The published state's line "key value".
    QByteArray stateValue(const QByteArray& key) const {
        QFile f(statePath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(key + ' ')) return line.mid(key.size() + 1).trimmed();
        return {};
    }
    // Waits (bounded) until the published state shows `value` for `key`, sending nothing.
    bool stateBecomes(const QByteArray& key, const QByteArray& value) const {
        QElapsedTimer t;
        t.start();
        while (stateValue(key) != value) {
            if (t.elapsed() > 10000) return false;
            QThread::msleep(10);
        }
        return true;
    }

    QTemporaryDir dir_;
    QProcess sim_;
    int fd_ = -1;
};

TEST_F(GensimDoor, ADoorOpenedOnAnIdleLineCutsRfAtOnceAndAShutOneLeavesItOff) {
    ASSERT_EQ(ask("#SCFR 80*#SCLV -10.0 dBm*#SRFO ON*", "RFO=OK*"), QByteArray("CFR=OK*CLV=OK*RFO=OK*"));
    ASSERT_TRUE(stateBecomes("rf", "1"));

    // the door opens with nothing on the line: RF is cut before any command comes
    ASSERT_TRUE(writeBench("interlock-at-step = 1\n"));
    EXPECT_TRUE(stateBecomes("interlock", "1"));
    EXPECT_EQ(stateValue("rf"), QByteArray("0")) << "RF still on with the door open";
    EXPECT_EQ(ask("#?UPP*"), QByteArray("UPP=08*"));
    EXPECT_EQ(ask("#SRFO ON*"), QByteArray("RFO=ILCK*"));

    // shut: RF stays off until it is switched on again
    ASSERT_TRUE(writeBench("interlock-at-step = 0\n"));
    EXPECT_TRUE(stateBecomes("interlock", "0"));
    EXPECT_EQ(stateValue("rf"), QByteArray("0"));
    EXPECT_EQ(ask("#SRFO ON*"), QByteArray("RFO=OK*"));
    EXPECT_TRUE(stateBecomes("rf", "1"));
}

TEST_F(GensimDoor, TheFrontPanelsRfKeySwitchesRfOnAnIdleLineAndOnlyANewValuePressesIt) {
    ASSERT_EQ(ask("#SCFR 80*#SCLV -10.0 dBm*", "CLV=OK*"), QByteArray("CFR=OK*CLV=OK*"));
    ASSERT_TRUE(stateBecomes("rf", "0"));

    // pressed with nothing on the line: RF is on before any command comes, and its query says so
    ASSERT_TRUE(writeBench("front-panel-rf = on\n"));
    EXPECT_TRUE(stateBecomes("rf", "1"));
    EXPECT_EQ(ask("#?RFO *"), QByteArray("RFO=On*"));

    // switched off by a command, the key's value read again unchanged presses nothing
    EXPECT_EQ(ask("#SRFO OFF*"), QByteArray("RFO=OK*"));
    ASSERT_TRUE(writeBench("front-panel-rf = on\n# read again\n"));
    EXPECT_EQ(ask("#?RFO *"), QByteArray("RFO=Off*"));
    EXPECT_EQ(stateValue("rf"), QByteArray("0"));

    // a new value presses it: off, then on again
    ASSERT_TRUE(writeBench("front-panel-rf = off\n"));
    EXPECT_EQ(ask("#?RFO *"), QByteArray("RFO=Off*"));
    ASSERT_TRUE(writeBench("front-panel-rf = on\n"));
    EXPECT_TRUE(stateBecomes("rf", "1"));
}

}  // namespace
