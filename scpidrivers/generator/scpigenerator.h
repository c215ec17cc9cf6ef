#pragma once
// The SCPI generator driver behind the exchange: the items the test program pokes and requests (those
// of the maker's generator driver: txtfreq, TxtLevel, TxtModOnOff, TxtIntExt, TxtModPer, TxtRFOffOn,
// TxtExpander, TxtOK, TxtStatus, Text1), each setting sent through the model file's command and
// confirmed, and the commands of TxtExpander ("CHKDEVICE", "IS_ILOK?", "EXIT" ...). Every outcome is
// written as the maker's driver writes it: TxtOK the status, TxtExpander "OK" or "Error - " and the
// status; TxtStatus says why a command failed.

#include <QMap>
#include <QString>

#include <functional>

#include "platform/exchange/server.h"
#include "scpidrivers/link/session.h"
#include "scpidrivers/model/modelfile.h"

namespace tarvo::scpi {

// A modulation word of TxtIntExt and what it asks of the generator.
struct Modulation {
    ModulationKind kind = ModulationKind::Am;
    double rateHz = 1000;
    double duty = 0.5;  // pulse: width / period
};
// The word's modulation; nothing for a word the test program does not send.
std::optional<Modulation> modulationFor(const QString& word);
// Every modulation word, in the order of the table above.
QStringList modulationWords();

class ScpiGenerator : public exchange::ItemHost {
public:
    // `session` is null when the driver cannot work (`problem` says why): every command then fails with
    // status 303. `info`: answer the capability query only.
    ScpiGenerator(const ModelFile* model, Session* session, const QString& problem, bool info);

    void setServer(exchange::Server* server) { server_ = server; }
    // Told why each command failed (the driver's standard error).
    void setFailureLog(std::function<void(const QString&)> log) { failureLog_ = std::move(log); }

    bool hasItem(const QString& item) const override;
    QString itemText(const QString& item) const override;
    void pokeItem(const QString& item, const QString& text) override;

    QString text(const QString& item) const { return items_.value(item.toLower()); }

private:
    void handle(const QString& item);
    void frequencyChanged();
    void levelChanged();
    void rfChanged();
    void modulationChanged();
    void modDepthChanged();
    void modTypeChanged();
    void interpret();
    void checkInterlock();

    Result applyModulation();
    Result endModulation();
    Result sendModulation(const QByteArray& line, std::optional<ModulationKind> on);
    bool modulationKnown() const;
    void report(const Result& r, const QString& okText = QStringLiteral("OK"));
    void setText(const QString& item, const QString& text) { items_[item.toLower()] = text; }
    QString word(const QString& item) const { return text(item).trimmed().toUpper(); }
    bool usable();

    const ModelFile* model_;
    Session* session_;
    QString problem_;
    bool info_;
    QMap<QString, QString> items_;
    exchange::Server* server_ = nullptr;
    std::function<void(const QString&)> failureLog_;
    bool modulationOn_ = false;
    QString modWord_ = QStringLiteral("INT");
    double depth_ = 80;
    // What the instrument's modulation was last set to (the line confirmed, the modulation it switched on,
    // or none for off), on the connection `modulationConnection_`. On another connection it is unknown.
    struct SentModulation {
        QByteArray line;
        std::optional<ModulationKind> on;
    };
    std::optional<SentModulation> modulationSent_;
    int modulationConnection_ = 0;
};

}  // namespace tarvo::scpi
