#pragma once
// Test doubles for the driver's unit tests: a serial port wired to a simulated generator and
// a clock whose waits pass at once.
#include "gendriver/buslayer.h"
#include "gendriver/generatordriver.h"
#include "gendriver/serialdevice.h"
#include "gendriver/timing.h"
#include "testbench/gensim/simgenerator.h"

#include <QList>
#include <QSet>

namespace tarvo::gendriver::testing {

// Time passes only when the driver waits.
class FakeTiming : public Timing {
public:
    qint64 now = 1000;
    qint64 nowMs() override { return now; }
    void sleepMs(qint64 ms) override { now += qMax<qint64>(ms, 0); }
    void waitForInput(BusLayer& bus, qint64 ms) override {
        if (bus.bytesWaiting() == 0) now += qMax<qint64>(ms, 1);
    }
};

// A serial port whose other end is a simulated generator.
class FakeSerial : public SerialDevice {
public:
    struct Write {
        qint64 at;
        QByteArray bytes;
    };

    explicit FakeSerial(FakeTiming* timing) : timing_(timing) {}

    gensim::SimGenerator generator;
    QSet<QString> existing{QStringLiteral("/dev/ttyS0")};  // devices that can be opened
    QList<Write> writes;
    QStringList opens;
    int closes = 0;
    QList<bool> breaks;
    QList<qint64> breakTimes;  // when each of `breaks` came, on the driver's clock
    QByteArray input;

    bool open(const QString& path) override {
        opens << path;
        open_ = existing.contains(path);
        return open_;
    }
    void close() override {
        if (open_) ++closes;
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    int bytesWaiting() override {
        takeDueReplies();
        return open_ ? int(input.size()) : 0;
    }
    QByteArray readAll() override {
        QByteArray out;
        if (open_) out.swap(input);
        return out;
    }
    bool failWrites = false;  // the line went away
    int replyDelayMs = 0;     // a slow generator: each answer arrives this long after its command

    bool write(const QByteArray& bytes) override {
        if (!open_ || failWrites) return false;
        writes.append({timing_->now, bytes});
        const QByteArray answer = generator.feed(bytes);
        if (replyDelayMs > 0)
            late_.append({timing_->now + replyDelayMs, answer});
        else
            input += answer;
        return true;
    }
    void drainOutput() override {}
    void setBreak(bool on) override {
        breaks << on;
        breakTimes << timing_->now;
        if (on) generator.endUpload();
    }
    bool waitForInput(int) override {
        takeDueReplies();
        return !input.isEmpty();
    }

    QList<QByteArray> writtenTexts() const {
        QList<QByteArray> out;
        for (const Write& w : writes) out << w.bytes;
        return out;
    }

private:
    void takeDueReplies() {
        while (!late_.isEmpty() && late_.first().at <= timing_->now) input += late_.takeFirst().bytes;
    }
    FakeTiming* timing_;
    bool open_ = false;
    QList<Write> late_;  // answers of a slow generator, with the time each arrives
};

// A whole driver on fake parts.
struct DriverRig {
    explicit DriverRig(const GenModel& model = modelQ51(),
                       const QString& switches = QStringLiteral("/BUS=RS232; COM=1 IEEE=0"))
        : serial(&timing), options(parseSwitches(switches)) {
        GeneratorDriver::Parts parts;
        parts.serial = &serial;
        parts.usb = &usb;
        parts.items = &items;
        parts.ui = &ui;
        parts.timing = &timing;
        parts.serialPath = [](int n) { return lookUpComPort(n, QString()); };
        driver = std::make_unique<GeneratorDriver>(model, options, parts);
    }

    // A poke: the text changes and, when it really changed, the change handler runs.
    void poke(Item item, const QString& text) {
        if (items.text(item) == text) return;
        items.setText(item, text);
        driver->itemChanged(item);
    }
    QString text(Item item) const { return items.text(item); }

    FakeTiming timing;
    FakeSerial serial;
    FakeUsb usb;
    MemoryItems items;
    RecordingUi ui;
    StartOptions options;
    std::unique_ptr<GeneratorDriver> driver;
};

}  // namespace tarvo::gendriver::testing
