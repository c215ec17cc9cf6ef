#pragma once
// The generator's command set: framing, acknowledgement, retries, the queries, and the
// conversion of values into command text. Every outcome is written into the items
// TxtExpander (answer) and TxtOK (status code); nothing is raised to the caller.
#include "gendriver/buslayer.h"
#include "gendriver/items.h"
#include "gendriver/model.h"
#include "gendriver/timing.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tarvo::gendriver {

class CommandSet {
public:
    static constexpr int Attempts = 4;
    static constexpr int ReplyWaitMs = 500;
    static constexpr int QueryPauseMs = 150;

    CommandSet(const GenModel& model, BusLayer& bus, ItemStore& items, Timing& timing);

    // Up to four attempts; "OK" and status 1, or "Error - 300" and status 300.
    void sendCommand(const QByteArray& command, const QByteArray& ack, const QByteArray& refusal);
    // As sendCommand; the interlock answer also counts as answered and reads "ILOK".
    void sendCommandIlok(const QByteArray& command, const QByteArray& ack, const QByteArray& interlock,
                         const QByteArray& refusal);
    // One identity query on an open bus.
    void checkIdentity();
    QString readSerialNumber();
    void askIlok();
    void queryRF();
    void queryUserPort();

    void setFrequency(float mhz);
    void setLevel(float dbm);
    void setModDepth(int percent);
    void setModulationType(int type);
    void modulationOn();
    void modulationOff();
    void rfOn();
    void rfOff();
    void delayMs(double ms);

    // Writes "Error - " + code and the code after a bus that cannot be opened.
    void reportBusError();
    void setAnswer(const QString& expander, int status);

    bool ilokQueryAvailable() const { return ilokQueryAvailable_; }
    bool identityChecked() const { return identityChecked_; }
    int lastStatus() const { return lastStatus_; }
    const QByteArray& replyBuffer() const { return replyBuffer_; }
    BusLayer& bus() { return bus_; }
    Timing& timing() { return timing_; }
    ItemStore& items() { return items_; }
    const GenModel& model() const { return model_; }

    using Match = std::function<bool(const QByteArray&)>;

private:
    enum class Outcome { BusFailed, Answered, NotAnswered };

    Outcome exchange(const QByteArray& command, const Match& endsWait, const Match& answered);
    bool writeAndDrain(const QByteArray& bytes);  // false: the line did not take it
    // After a reply wait with no answer: whether the next wait sends the command again (else it only
    // listens for a late answer).
    bool sendAgain(bool sentThisWait, bool written) const;
    void waitReply(int ms, const Match& endsWait);
    void purgeBus();
    void closeAfterExchange();  // "OpenBus" in its close mode
    void closeAfterExchangeOnPerCommandPort();
    QByteArray queryOnce(const QByteArray& query);
    void readFirmware(const QByteArray& reply);
    void writeStatus(int status);
    void clearAnswer();
    // What the generator answered to a command that failed, for the status item.
    void noteFailure();
    // The status item after a command: the bus's fault, else empty after success and what the generator
    // answered after a failure.
    QString statusAfterCommand() const;

    const GenModel& model_;
    BusLayer& bus_;
    QString failure_;
    ItemStore& items_;
    Timing& timing_;
    QByteArray replyBuffer_;
    bool ilokQueryAvailable_ = true;
    bool identityChecked_ = false;
    int lastStatus_ = 0;
};

QString errorText(int code);                   // "Error - " + code
QString bytesToText(const QByteArray& bytes);  // one character per byte

}  // namespace tarvo::gendriver
