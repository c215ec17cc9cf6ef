// Every shipped model file against a strict SCPI instrument of its kind: the driver itself sends every
// line it can make from the file (the reset, the identity, each setting with values across the file's
// ranges, every modulation word on and off, the interlock query, each channel's frequency and reading),
// and the instrument must take each line with its error queue empty. A generator is simulated with the
// options the file uses (no pulse option when the file gives no pulse), so a line the instrument cannot
// know shows here. A multimeter and a counter are the strict fakes of fakemonitorinstrument.h.
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

#include "scpidrivers/generator/scpigenerator.h"
#include "scpidrivers/link/session.h"
#include "scpidrivers/meter/scpimeter.h"
#include "scpidrivers/model/modelfile.h"
#include "scpidrivers/tests/fakemonitorinstrument.h"
#include "testbench/scpisim/scpisim.h"

namespace tarvo::scpi {
namespace {

// A strict instrument in-process: a line in, its replies out, and the errors it has queued.
struct StrictInstrument {
    std::function<QList<QByteArray>(const QByteArray&)> feed;
    std::function<const std::deque<QByteArray>&()> errors;
};

// The strict instrument in-process: each line the driver writes goes to it at once; each line it refuses
// is noted with the error it queued.
class SimTransport : public Transport {
public:
    explicit SimTransport(StrictInstrument sim) : sim_(std::move(sim)) {}

    QString where() const override { return QStringLiteral("the strict instrument"); }
    bool open(QString*) override { return open_ = true; }
    void close() override {
        open_ = false;
        clearBuffer();
    }
    bool isOpen() const override { return open_; }
    bool writeLine(const QByteArray& message) override {
        for (const QByteArray& line : message.split('\n')) {
            sent << line;
            for (const QByteArray& reply : sim_.feed(line)) pending_ += reply + '\n';
            if (!sim_.errors().empty()) refused << line + "  ->  " + sim_.errors().front();
        }
        return true;
    }

    QList<QByteArray> sent, refused;

protected:
    Chunk readChunk(const Deadline&, QByteArray& into) override {
        if (pending_.isEmpty()) return Chunk::Nothing;
        into += pending_;
        pending_.clear();
        return Chunk::Data;
    }

private:
    StrictInstrument sim_;
    QByteArray pending_;
    bool open_ = false;
};

std::vector<std::string> shippedModels() {
    std::vector<std::string> names;
    for (const QString& name : QDir(QStringLiteral(TARVO_SOURCE_DIR "/scpidrivers/models"))
                                   .entryList({QStringLiteral("*.scpi")}, QDir::Files))
        names.push_back(name.toStdString());
    return names;
}

// `count` values from low to high, both ends included.
std::vector<double> across(double low, double high, int count, bool logarithmic) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        const double f = double(i) / (count - 1);
        values.push_back(logarithmic ? low * std::pow(high / low, f) : low + (high - low) * f);
    }
    values.front() = low;
    values.back() = high;
    return values;
}

QByteArray lines(const QList<QByteArray>& list) { return list.join("\n"); }

class scpi_ShippedModels : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        QString error;
        model = readModelFile(
            QStringLiteral(TARVO_SOURCE_DIR "/scpidrivers/models/") + QString::fromStdString(GetParam()), &error);
        ASSERT_TRUE(model) << error.toStdString();
        if (model->isMonitored()) {
            monitored = std::make_unique<fake::StrictMonitorInstrument>(
                model->kind == InstrumentKind::Multimeter ? fake::MonitorRole::Multimeter : fake::MonitorRole::Counter);
            monitored->setValue(model->kind == InstrumentKind::Multimeter ? 12.03 : 80e6);
            useTransport({[this](const QByteArray& line) { return monitored->feed(line); },
                          [this]() -> const std::deque<QByteArray>& { return monitored->errors(); }});
            return;
        }
        scpisim::SimOptions o;
        o.role = model->kind == InstrumentKind::Generator    ? scpisim::Role::Generator
                 : model->kind == InstrumentKind::PowerMeter ? scpisim::Role::PowerMeter
                                                             : scpisim::Role::FieldMeter;
        o.options.clear();
        if (model->amOn.isSet() || model->extOn.isSet()) o.options << QStringLiteral("AM");
        if (model->pulseOn.isSet()) o.options << QStringLiteral("PULM");
        o.minMhz = model->minMhz;
        o.maxMhz = model->maxMhz;
        o.minDbm = model->minLevel;
        o.maxDbm = model->maxLevel;
        o.floorDbm = model->minLevel;
        const QList<testbench::Port> ports{testbench::Port::Monitor, testbench::Port::Forward,
                                           testbench::Port::Reverse};
        o.channels = model->channels == 3 ? ports : ports.mid(1, model->channels);
        sim = std::make_unique<scpisim::ScpiSim>(o);
        useTransport({[this](const QByteArray& line) { return sim->feed(line); },
                      [this]() -> const std::deque<QByteArray>& { return sim->errors(); }});
    }
    void useTransport(StrictInstrument instrument) {
        auto t = std::make_unique<SimTransport>(std::move(instrument));
        transport = t.get();
        session = std::make_unique<Session>(*model, std::move(t));
    }
    const std::deque<QByteArray>& errors() const { return sim ? sim->errors() : monitored->errors(); }

    std::optional<ModelFile> model;
    std::unique_ptr<scpisim::ScpiSim> sim;
    std::unique_ptr<fake::StrictMonitorInstrument> monitored;
    SimTransport* transport = nullptr;
    std::unique_ptr<Session> session;
};

TEST_P(scpi_ShippedModels, EveryLineTheDriverMakesIsTakenByAStrictInstrument) {
    std::vector<std::pair<QString, QString>> failures;  // what was asked, and why it failed
    if (model->kind == InstrumentKind::Generator) {
        ScpiGenerator gen(&*model, session.get(), QString(), false);
        auto poke = [&](const char* item, const QString& text) {
            gen.pokeItem(QLatin1String(item), text);
            if (gen.text(QStringLiteral("TxtOK")) != QLatin1String("1"))
                failures.push_back(
                    {QLatin1String(item) + QLatin1Char(' ') + text, gen.text(QStringLiteral("TxtStatus"))});
        };
        poke("TxtExpander", QStringLiteral("CHKDEVICE"));
        for (const double mhz : across(model->minMhz, model->maxMhz, 12, true))
            poke("txtfreq", QString::number(mhz, 'f', 6) + QStringLiteral(" MHz"));
        for (const double dbm : across(model->minLevel, model->maxLevel, 7, false))
            poke("TxtLevel", QString::number(dbm, 'f', 2));
        poke("TxtLevel", QStringLiteral("-10.55"));
        poke("TxtExpander", QStringLiteral("IS_ILOK?"));
        poke("TxtRFOffOn", QStringLiteral("ON"));
        QStringList words;  // the modulations the file gives
        for (const QString& word : modulationWords())
            if (model->modulationOn(modulationFor(word)->kind).isSet()) words << word;
        for (const QString& word : words) {
            poke("TxtModOnOff", QStringLiteral("OFF"));
            poke("TxtIntExt", word);  // while off: kept for the next "ON"
            poke("TxtModOnOff", QStringLiteral("ON"));
            for (const char* depth : {"0.0", "30.0", "80.0", "100.0"}) poke("TxtModPer", QLatin1String(depth));
        }
        for (const QString& word : words) poke("TxtIntExt", word);  // a new word while the modulation is on
        poke("TxtModOnOff", QStringLiteral("OFF"));
        poke("TxtRFOffOn", QStringLiteral("OFF"));
        // a new connection: nothing is known of the instrument's modulation, so "OFF" sends every end
        session->close();
        const qsizetype before = transport->sent.size();
        poke("TxtModOnOff", QStringLiteral("OFF"));
        if (!words.isEmpty()) {
            EXPECT_GT(transport->sent.size(), before) << "modulation off after a new connection";
        }
    } else {
        ScpiMeter meter(&*model, session.get(), QString(), {});
        auto check = [&](const QString& asked, const QString& status, const QString& why) {
            if (status != QLatin1String("1")) failures.push_back({asked, why});
        };
        const meterside::Answer device = meter.checkDevice();
        check(QStringLiteral("CHKDEVICE"), device.status, device.statusText);
        // a multimeter or a counter has no frequency: the test's frequency is told it and sends nothing
        const std::vector<double> frequencies =
            model->isMonitored() ? std::vector<double>{0.15, 80, 6000} : across(model->minMhz, model->maxMhz, 12, true);
        for (const double mhz : frequencies) {
            const meterside::Answer a = meter.setFrequency(mhz);
            check(QStringLiteral("FREQ %1").arg(mhz), a.status, a.statusText);
            const meterside::Reading r = meter.reading(std::nullopt);
            check(QStringLiteral("GETVALUE at %1 MHz").arg(mhz), r.status, r.statusText);
            if (r.status == QLatin1String("1")) {
                EXPECT_EQ(r.reply.count(QLatin1Char('|')), model->channels - 1);
            }
        }
        const meterside::Reading r = meter.reading(80.5);
        check(QStringLiteral("GETVALUE 80.5"), r.status, r.statusText);
        if (model->isMonitored()) {
            EXPECT_TRUE(meterside::parseReadingText(r.reply)) << r.reply.toStdString();
        }
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 5); ++i)
        ADD_FAILURE() << failures[i].first.toStdString() << ": " << failures[i].second.toStdString();
    EXPECT_TRUE(failures.empty()) << failures.size() << " commands failed";
    EXPECT_TRUE(transport->refused.isEmpty()) << "refused:\n" << lines(transport->refused).constData();
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(transport->sent.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, scpi_ShippedModels, ::testing::ValuesIn(shippedModels()), [](const auto& info) {
    return info.param.substr(0, info.param.size() - std::string(".scpi").size());
});

}  // namespace
}  // namespace tarvo::scpi
