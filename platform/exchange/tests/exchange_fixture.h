#pragma once
// Shared fixtures of the exchange tests: a fresh private exchange folder per test, an in-process server
// on a thread of its own, and real test-double driver processes.

#include "platform/exchange/client.h"
#include "platform/exchange/server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tarvo::exchange::testing {

// Items as plain texts; a poke counts every delivery and, like a text box, counts a change only when
// the text really changes. An optional hook runs inside the poke (on the server's thread).
class RecordingHost : public ItemHost {
public:
    explicit RecordingHost(QStringList items = {QStringLiteral("TxtFreq"), QStringLiteral("TxtLevel"),
                                                QStringLiteral("TxtExpander"), QStringLiteral("TxtOK")}) {
        for (const QString& item : items) texts_.insert(item.toLower(), QString());
    }
    bool hasItem(const QString& item) const override {
        QMutexLocker lock(&mutex_);
        return texts_.contains(item.toLower());
    }
    QString itemText(const QString& item) const override {
        if (onRequest) onRequest(item);
        QMutexLocker lock(&mutex_);
        return texts_.value(item.toLower());
    }
    void pokeItem(const QString& item, const QString& text) override {
        ++deliveries;
        if (onPoke) onPoke(item, text);
        QMutexLocker lock(&mutex_);
        QString& current = texts_[item.toLower()];
        if (current != text) {
            current = text;
            ++changes;
        }
    }
    QString text(const QString& item) const {
        QMutexLocker lock(&mutex_);
        return texts_.value(item.toLower());
    }

    std::atomic<int> deliveries{0};
    std::atomic<int> changes{0};
    std::function<void(const QString&, const QString&)> onPoke;
    std::function<void(const QString&)> onRequest;

private:
    mutable QMutex mutex_;
    QHash<QString, QString> texts_;
};

// A Server living in its own thread's event loop, as a driver's would.
class ServerThread : public QThread {
public:
    ServerThread(QString application, QString topic, ItemHost* host)
        : application_(std::move(application)), topic_(std::move(topic)), host_(host) {}
    ~ServerThread() override { halt(); }

    bool begin(QString* error = nullptr) {
        start();
        ready_.acquire();
        if (error) *error = error_;
        if (!started_) wait();
        return started_;
    }
    void halt() {
        if (isRunning()) {
            quit();
            wait();
        }
    }
    QString socketPath() const { return socketPath_; }

protected:
    void run() override {
        Server server(application_, topic_, host_);
        started_ = server.start(&error_);
        socketPath_ = server.socketPath();
        ready_.release();
        if (started_) exec();
    }

private:
    QString application_, topic_;
    ItemHost* host_;
    QSemaphore ready_;
    bool started_ = false;
    QString error_;
    QString socketPath_;
};

// Every test gets its own private exchange folder and program folder.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        exchangeDir_ = dir_.filePath(QStringLiteral("exchange"));
        qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(exchangeDir_));
    }
    void TearDown() override {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        qunsetenv("TARVO_EXCHANGE_DIR");
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    static QString toolPath(const char* tool) { return QStringLiteral(TARVO_BINARY_DIR "/bin/") + QLatin1String(tool); }

    // Lays out the test-double driver under `name` (a link to tarvo-testdriver) with a script beside it.
    QString installDriver(const QString& name, const QStringList& script = {}) {
        const QString program = path(name);
        QDir().mkpath(QFileInfo(program).absolutePath());
        EXPECT_TRUE(QFile::link(toolPath("tarvo-testdriver"), program));
        if (!script.isEmpty()) {
            QFile file(program + QStringLiteral(".script"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script.join(QLatin1Char('\n')).toUtf8());
        }
        return program;
    }

    // Starts an installed driver and waits until it serves (or gives up after 10 s).
    QProcess* runDriver(const QString& program, const QStringList& arguments = {}) {
        processes_.push_back(std::make_unique<QProcess>());
        QProcess* process = processes_.back().get();
        process->setProgram(program);
        process->setArguments(arguments);
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        EXPECT_TRUE(process->waitForStarted(10000));
        EXPECT_TRUE(waitForLogLine(program + QStringLiteral(".log"), QStringLiteral("READY")));
        return process;
    }

    static QStringList logLines(const QString& logPath) {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    static bool waitForLogLine(const QString& logPath, const QString& start, int limitMs = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            for (const QString& line : logLines(logPath))
                if (line.startsWith(start)) return true;
            QThread::msleep(10);
        }
        return false;
    }

    QTemporaryDir dir_;
    QString exchangeDir_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

}  // namespace tarvo::exchange::testing
