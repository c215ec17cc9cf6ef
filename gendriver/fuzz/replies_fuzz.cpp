// The generator's replies: any bytes on the line answer every command and query the driver
// sends. Whatever arrives, every outcome is a status code the test program knows.
#include "gendriver/generatordriver.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace tarvo::gendriver;

namespace {

// A line that answers each write with the next piece of the fuzz input.
class ReplyLine : public SerialDevice {
public:
    QByteArray script;
    qsizetype at = 0;
    QByteArray input;
    bool open_ = false;

    bool open(const QString&) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int bytesWaiting() override { return open_ ? int(input.size()) : 0; }
    QByteArray readAll() override {
        QByteArray out;
        out.swap(input);
        return out;
    }
    bool write(const QByteArray&) override {
        if (!open_) return false;
        // Each reply is the script up to its next newline (taken out), so one input holds many.
        const qsizetype end = script.indexOf('\n', at);
        const qsizetype stop = end < 0 ? script.size() : end;
        input += script.mid(at, stop - at);
        at = end < 0 ? script.size() : end + 1;
        return true;
    }
    void drainOutput() override {}
    void setBreak(bool) override {}
    bool waitForInput(int) override { return !input.isEmpty(); }
};

class InstantTiming : public Timing {
public:
    qint64 now = 0;
    qint64 nowMs() override { return now; }
    void sleepMs(qint64 ms) override { now += ms < 0 ? 0 : ms; }
    void waitForInput(BusLayer& bus, qint64 ms) override {
        if (bus.bytesWaiting() == 0) now += ms < 1 ? 1 : ms;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QSet<QString> statuses{"1", "300", "301", "302", "303", "304"};
    ReplyLine line;
    line.script = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    InstantTiming timing;
    MemoryItems items;
    RecordingUi ui;
    GeneratorDriver::Parts parts;
    parts.serial = &line;
    parts.items = &items;
    parts.ui = &ui;
    parts.timing = &timing;
    parts.serialPath = [](int) { return PortLookup{QStringLiteral("/dev/fuzz"), {}}; };
    GeneratorDriver driver(modelQ51(), parseSwitches(QStringLiteral("/BUS=RS232; COM=1 IEEE=0")), parts);
    driver.start();

    const struct {
        Item item;
        const char* text;
    } pokes[] = {
        {Item::Expander, "CHKDEVICE"}, {Item::Expander, "IS_ILOK?"}, {Item::Expander, "S/N?"},
        {Item::Expander, "RF?"},       {Item::Expander, "USRP?"},    {Item::Freq, "80.5"},
        {Item::Level, "-10"},          {Item::RFOffOn, "ON"},        {Item::ModOnOff, "ON"},
    };
    for (const auto& poke : pokes) {
        items.setText(poke.item, QString::fromLatin1(poke.text));
        driver.itemChanged(poke.item);
        const QString ok = items.text(Item::Ok);
        if (!ok.isEmpty() && !statuses.contains(ok)) std::abort();
        if (line.at >= line.script.size()) break;
    }
    return 0;
}
