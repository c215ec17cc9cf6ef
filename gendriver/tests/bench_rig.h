#pragma once
// A bench for end-to-end tests and benchmarks: a fresh program folder with a copy of a
// driver program, the generator simulator on a pseudo-terminal wired to COM 1, and links
// to the driver over the real exchange.
#include "platform/exchange/client.h"
#include "platform/exchange/owner.h"
#include "platform/exchange/transport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace tarvo::gendriver::testing {

struct SimLine {
    double ms = 0;
    QString kind;  // RX, TX, CMD, UPLOAD
    QByteArray text;
};

class GenBench {
public:
    explicit GenBench(const QString& program = QStringLiteral("TarvoQ51")) : program_(program) {
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("prog/Generators"));
        root.mkpath(QStringLiteral("prog/Var"));
        root.mkpath(QStringLiteral("exchange"));
        QFile::setPermissions(root.filePath(QStringLiteral("exchange")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TARVO_EXCHANGE_DIR", root.filePath(QStringLiteral("exchange")).toLocal8Bit());
        driverPath_ = root.filePath(QStringLiteral("prog/Generators/") + program);
        QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/Generators/") + program, driverPath_);
        QFile::setPermissions(driverPath_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writePorts({{1, ttyPath()}});
    }

    ~GenBench() {
        link_.close();
        stop(driver_.get());
        for (auto& sim : sims_) stop(sim.get());
    }

    QString path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }
    QString ttyPath() const { return path(QStringLiteral("tty-gen")); }
    QString simLog(int index = 0) const { return path(QStringLiteral("sim%1.log").arg(index)); }
    QString driverPath() const { return driverPath_; }

    // Moves the driver program elsewhere, under another name, and leaves a symbolic link to it
    // in Generators/, as an installation that links its programs in place would.
    bool installThroughLink() {
        QDir(dir_.path()).mkpath(QStringLiteral("install"));
        const QString real = path(QStringLiteral("install/gen-") + program_ + QStringLiteral(".bin"));
        return QFile::rename(driverPath_, real) && QFile::link(real, driverPath_);
    }

    void writePorts(const QList<QPair<int, QString>>& ports) {
        QFile f(path(QStringLiteral("prog/Var/ComPorts.ini")));
        f.open(QIODevice::WriteOnly);
        f.write("; ports of the test bench\r\n");
        for (const auto& p : ports) f.write(QStringLiteral("COM%1=%2\r\n").arg(p.first).arg(p.second).toUtf8());
    }

    // Starts a simulator whose pseudo-terminal appears at ttyPath(); true when it came up.
    bool startSim(const QStringList& options = {}) {
        const int index = int(sims_.size());
        QFile::remove(ttyPath());
        auto sim = std::make_unique<QProcess>();
        sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim->start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-gensim"),
                   QStringList{QStringLiteral("--exit-with-parent"), QStringLiteral("--link"), ttyPath(),
                               QStringLiteral("--log"), simLog(index)} +
                       options);
        sims_.push_back(std::move(sim));
        return waitFor([this] { return QFileInfo(ttyPath()).exists() && QFileInfo(ttyPath()).isSymLink(); });
    }

    void stopSim(int index) { stop(sims_.at(size_t(index)).get()); }

    // Starts the driver with its switch text and the forwarded command line after "--".
    void startDriver(const QString& switches, const QStringList& forwarded = {}) {
        QStringList args{switches};
        if (!forwarded.isEmpty()) args << QStringLiteral("--") << forwarded;
        driver_ = launch(program_, args);
    }

    // Starts a driver program of the build from the bench's program folder (copied there
    // first), on the offscreen platform or, with `withoutDisplay`, with no display named at all.
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& args, bool withoutDisplay = false) {
        const QString at = path(QStringLiteral("prog/Generators/") + program);
        if (!QFileInfo::exists(at)) {
            QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/Generators/") + program, at);
            QFile::setPermissions(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (withoutDisplay) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.remove(QLatin1String(exchange::OwnerVariable));
        if (!owner.isEmpty()) env.insert(QLatin1String(exchange::OwnerVariable), QString::fromLatin1(owner));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(path(QStringLiteral("prog")));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(at, args);
        return process;
    }

    // Starts this bench's driver with no display at all.
    void startDriverWithoutDisplay(const QString& switches) { driver_ = launch(program_, {switches}, true); }

    // Opens the link once the driver serves it (the driver may still be starting).
    int link() {
        int result = 282;
        waitFor([&] {
            result = link_.open(program_, QStringLiteral("FORM1"), 20000);
            return result == 0 || driver_->state() == QProcess::NotRunning;
        });
        return result;
    }

    int poke(const QString& item, const QString& text) { return link_.poke(item, text); }
    QString request(const QString& item) {
        QString text;
        const int rc = link_.request(item, &text);
        return rc == 0 ? text : QStringLiteral("<error %1>").arg(rc);
    }
    // Poke then read the status item, as the test program does.
    QString command(const QString& item, const QString& text) {
        const int rc = poke(item, text);
        if (rc != 0) return QStringLiteral("<error %1>").arg(rc);
        return request(QStringLiteral("TxtOk"));
    }

    bool driverEnds(int ms = 5000) { return driver_->waitForFinished(ms); }
    // Whether the driver's registration (its socket file) is there.
    bool registered() const { return QFileInfo::exists(exchange::socketPath(program_, QStringLiteral("FORM1"))); }
    QProcess& driver() { return *driver_; }

    QList<SimLine> simLines(int index = 0, const QString& kind = QString()) const {
        QList<SimLine> out;
        QFile f(simLog(index));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QList<QByteArray> parts = raw.split(' ');
            if (parts.size() < 2) continue;
            SimLine line{parts[0].toDouble(), QString::fromLatin1(parts[1]),
                         raw.mid(parts[0].size() + parts[1].size() + 2)};
            if (kind.isEmpty() || line.kind == kind) out << line;
        }
        return out;
    }
    QList<QByteArray> simCommands(int index = 0) const {
        QList<QByteArray> out;
        for (const SimLine& l : simLines(index, QStringLiteral("CMD"))) out << l.text;
        return out;
    }

    template <class F>
    static bool waitFor(F ready, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!ready()) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(10);
        }
        return true;
    }

    static void stop(QProcess* p) {
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(2000)) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    // The program that started the drivers (exchange::ownerText); empty: started by hand.
    QByteArray owner;

private:
    QTemporaryDir dir_;
    QString program_;
    QString driverPath_;
    std::unique_ptr<QProcess> driver_;
    std::vector<std::unique_ptr<QProcess>> sims_;
    exchange::Link link_;
};

}  // namespace tarvo::gendriver::testing
