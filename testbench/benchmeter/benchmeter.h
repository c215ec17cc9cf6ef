#pragma once
// A simulated meter driver: serves the items the driver link reads (TxtExpander, TxtLevel, TxtSensor,
// TxtFreq, TxtOK and TxtW), takes its commands in TxtExpander ("CHKDEVICE", "FREQ f", "GETVALUE [f]",
// "SOFFT s", "EXIT") and reads the bench: the generator's published state through the bench model, in
// the role, channels, reply form and faults the bench file gives for its name.

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>

#include "platform/exchange/server.h"
#include "testbench/benchmodel/benchmodel.h"

namespace tarvo::testbench {

struct MeterStart {
    QString programPath;  // the program as started (its name is the meter's name)
    QString switches;     // the start line's switches, joined as the driver link sent them
    QString benchFile;    // empty: Var/Bench.ini of the program folder
};

class BenchMeter : public exchange::ItemHost {
public:
    explicit BenchMeter(const MeterStart& start);

    QString name() const { return name_; }
    QString programFolder() const { return programFolder_; }
    bool infoMode() const { return info_; }
    void setServer(exchange::Server* server) { server_ = server; }
    // One line in the meter's log (<program>.log): what it was told and what it answered.
    void log(const QString& line) const;

    bool hasItem(const QString& item) const override;
    QString itemText(const QString& item) const override;
    void pokeItem(const QString& item, const QString& text) override;

private:
    struct Reading {
        QString reply;
        QString status;
    };
    const BenchConfig& bench();
    const MeterConfig& config();
    void command(const QString& text);
    void reading();
    Reading measure();
    std::optional<QList<Port>> channels();
    double noiseDb();
    [[noreturn]] void hang() const;
    void setText(const QString& item, const QString& text);

    QString name_, programFolder_, benchPath_;
    QStringList serials_;
    bool info_ = false;
    mutable QFile log_;
    QMap<QString, QString> items_;  // lower-case item name -> text
    exchange::Server* server_ = nullptr;

    std::optional<BenchConfig> bench_;
    std::optional<BenchModel> model_;
    MeterConfig fallback_;
    QByteArray benchBytes_;
    int readings_ = 0;
    std::mt19937 noise_;
};

}  // namespace tarvo::testbench
