#include "testbench/benchmeter/benchmeter.h"

#include <functional>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

#include "testbench/benchmeter/replies.h"
#include "testbench/testdriver/quoting.h"

namespace tarvo::testbench {

namespace {

// A hung meter gives up after this long so that no forgotten one lives forever.
constexpr int HangLimitSeconds = 600;

// A hash that is the same in every process and on every run (FNV-1a), for the noise's seed.
quint32 stableHash(const QString& text) {
    quint32 h = 2166136261u;
    for (const char c : text.toLower().toUtf8()) h = (h ^ quint8(c)) * 16777619u;
    return h;
}

// A meter the bench file does not name: a radiated field probe in "Field Meters", a forward power
// sensor in "Power Meters".
MeterConfig meterByFolder(const QString& name, const QString& folderName) {
    MeterConfig m;
    m.name = name;
    if (folderName.compare(QLatin1String("Power Meters"), Qt::CaseInsensitive) == 0) {
        m.kind = MeterKind::Power;
        m.rangeLow = -70;
        m.rangeHigh = 44;
    }
    return m;
}

}  // namespace

BenchMeter::BenchMeter(const MeterStart& start) {
    const QFileInfo program(start.programPath);
    name_ = program.fileName();
    if (name_.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name_.chop(4);
    programFolder_ = program.absoluteDir().absolutePath() + QStringLiteral("/..");
    programFolder_ = QDir::cleanPath(programFolder_);
    benchPath_ = start.benchFile.isEmpty() ? programFolder_ + QStringLiteral("/Var/Bench.ini") : start.benchFile;
    fallback_ = meterByFolder(name_, program.absoluteDir().dirName());
    start_ = meterside::parseStartSwitches(start.switches);
    serials_ = start_.serials;
    log_.setFileName(program.absoluteFilePath() + QStringLiteral(".log"));
    log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    noise_.seed(bench().seed ^ stableHash(name_));
}

void BenchMeter::log(const QString& line) const {
    if (log_.isOpen()) log_.write((line + QLatin1Char('\n')).toUtf8());
}

void BenchMeter::logEvent(const QString& event, const QStringList& words) const {
    QStringList line{event};
    for (const QString& w : words) line << testdriver::quoteText(w);
    if (event == QLatin1String("READING")) line << stateWords(measuredFrom_);
    log(line.join(QLatin1Char(' ')));
}

const BenchConfig& BenchMeter::bench() {
    // The file is read at every use and parsed again when its bytes changed, so faults and the probe
    // position can be changed while a run goes on (a few microseconds for a small file).
    QFile file(benchPath_);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (bench_ && bytes == benchBytes_) return *bench_;
    benchBytes_ = bytes;
    QString error;
    auto fresh = parseBench(QString::fromUtf8(bytes), &error);
    if (fresh) {
        bench_ = std::move(fresh);
        model_.emplace(*bench_);
    } else {
        log(QStringLiteral("BENCH-ERROR %1").arg(testdriver::quoteText(error)));
        if (!bench_) {
            bench_ = parseBench(QString());
            model_.emplace(*bench_);
        }
    }
    return *bench_;
}

const MeterConfig& BenchMeter::config() {
    const MeterConfig* m = bench().meter(name_);
    return m ? *m : fallback_;
}

meterside::Answer BenchMeter::checkDevice() {
    const MeterConfig& m = config();
    const bool sensorsFound = channels().has_value() || m.kind == MeterKind::Field;
    return {sensorsFound ? QStringLiteral("Tarvo bench ") + name_ : meterside::SensorNotFoundText,
            sensorsFound ? statusOf(m) : QStringLiteral("2")};
}

meterside::Answer BenchMeter::setFrequency(double) { return {QStringLiteral("OK"), statusOf(config())}; }

meterside::Answer BenchMeter::setSwitchOff(double) { return {QStringLiteral("OK"), statusOf(config())}; }

QString BenchMeter::capabilityReply() { return testbench::capabilityReply(config()); }

meterside::Reading BenchMeter::reading(std::optional<double>) {
    ++readings_;
    const MeterConfig& m = config();
    if (m.dieAfter >= 0 && readings_ > m.dieAfter) {
        log(QStringLiteral("DIE"));
        _exit(3);  // gone in the middle of the exchange: no answer, no unregistering
    }
    if (m.silentAfter >= 0 && readings_ > m.silentAfter) hang();
    meterside::Reading r = measure();
    if (!m.readingStatus.isEmpty()) r.status = m.readingStatus;  // the driver refuses the reading
    return r;
}

meterside::Reading BenchMeter::measure() {
    const MeterConfig& m = config();
    const BenchConfig& b = bench();
    const QString statePath = QDir(programFolder_).filePath(b.statePath);
    const GeneratorState state = readState(statePath).value_or(GeneratorState{});
    measuredFrom_ = state;
    // a sensor that settles, or that holds its output between updates, reads the generator's last changes
    const bool follows = m.settleMs > 0 || m.updateMs > 0;
    std::vector<StateChange> changes;
    if (follows) changes = readStateChanges(statePath);
    // one that turns slow does so with the reading after its quick ones: the changes before it it took at once
    const qint64 nowMs = follows ? benchNowMs(b, programFolder_) : 0;
    if (m.settleAfter >= 0 && readings_ > m.settleAfter && !slowSinceMs_) slowSinceMs_ = nowMs;
    const bool turnsSlow = m.settleAfter >= 0;
    // one that updates its output every `updateMs` shows what it stood at when it last updated
    const qint64 sampledMs = m.updateMs > 0 ? nowMs - nowMs % m.updateMs : nowMs;
    if (m.updateMs > 0) changes = changesUntil(std::move(changes), sampledMs);
    const GeneratorState& sampled = changes.empty() ? state : changes.back().state;
    // the time constant toward a value, as the meter reads it (`inUnit`: V/m, or dBm of the watts it adds)
    auto settled = [&](const std::function<double(const GeneratorState&)>& valueOf,
                       const std::function<double(double)>& inUnit) {
        const auto tauToward = [&](double toward, qint64 sinceMs) {
            if (turnsSlow && (!slowSinceMs_ || sinceMs < *slowSinceMs_)) return 0.0;
            return !m.settleAbove || inUnit(toward) > *m.settleAbove ? double(m.settleMs) : 0.0;
        };
        return changes.empty() ? valueOf(sampled) : settledValue(changes, sampledMs, tauToward, valueOf);
    };
    if (m.kind == MeterKind::Field) {
        std::optional<double> e = model_->probeField(m.bench, sampled);
        if (e && !changes.empty())
            e = settled([&](const GeneratorState& s) { return model_->probeField(m.bench, s).value_or(0); },
                        [](double vm) { return vm; });
        if (e) *e *= std::pow(10.0, noiseDb() / 20);
        return {fieldReply(e, m), statusOf(m)};
    }
    const auto ports = channels();
    if (!ports) return {meterside::SensorNotFoundText, QStringLiteral("2")};
    QList<std::optional<double>> levels;
    for (Port p : *ports) {
        std::optional<double> d = model_->portDbm(m.bench, p, sampled);
        if (d && !changes.empty()) {
            // watts settle; a port with no power reads the sensor's floor as before
            const double w = settled(
                [&](const GeneratorState& s) {
                    const std::optional<double> dbm = model_->portDbm(m.bench, p, s);
                    return dbm ? std::pow(10.0, *dbm / 10) : 0.0;
                },
                [](double mw) { return mw > 0 ? 10 * std::log10(mw) : -200.0; });
            d = w > 0 ? std::optional<double>(10 * std::log10(w)) : std::nullopt;
        }
        if (d) *d += noiseDb();
        levels << d;
    }
    return {powerReply(levels, m), statusOf(m)};
}

// The channels served: the start line's serial numbers in their order, else the file's channels;
// nothing when a serial number names no sensor of the bench.
std::optional<QList<Port>> BenchMeter::channels() {
    if (serials_.isEmpty()) return config().channels;
    QList<Port> ports;
    for (const QString& serial : serials_) {
        const auto found = bench().sensors.constFind(serial);
        if (found == bench().sensors.constEnd()) return std::nullopt;
        ports << *found;
    }
    return ports;
}

double BenchMeter::noiseDb() {
    const double sigma = bench().noiseDb;
    if (sigma <= 0) return 0;
    return std::normal_distribution<double>(0, sigma)(noise_);
}

void BenchMeter::hang() const {
    log(QStringLiteral("SILENT"));
    for (int i = 0; i < HangLimitSeconds; ++i) QThread::sleep(1);
    _exit(4);
}

}  // namespace tarvo::testbench
