#pragma once
// One driver's conversation with its SCPI instrument: settings confirmed by "*OPC?" and/or the error
// queue, queries, the identity check, and the connection kept: a connection that drops is reported,
// and the next command tries once to make it again. Every outcome carries the driver's status number
// and, on a failure, the text that says why.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "scpidrivers/link/transport.h"
#include "scpidrivers/model/modelfile.h"

namespace tarvo::scpi {

// The status numbers a driver writes into TxtOK (those of the maker's generator driver).
namespace status {
constexpr int Ok = 1;
constexpr int Refused = 300;        // the instrument reported an error, did not answer, or answered no number
constexpr int WrongIdentity = 301;  // the identity reply is not the model file's
constexpr int NoConnection = 303;   // the instrument cannot be reached, or the connection dropped
}  // namespace status

struct Result {
    int status = status::Ok;
    QString failure;        // why, when status is not Ok
    QByteArray reply;       // a query's reply line
    bool reported = false;  // the instrument itself reported the error (its error queue)
    bool timedOut = false;  // no reply came within the time-out
    bool ok() const { return status == status::Ok; }
    static Result failed(int code, const QString& why) { return {code, why, {}}; }
};

// A numeric reply read strictly: a decimal number, optionally followed by the expected unit.
struct Number {
    std::optional<double> value;  // nothing: refused (why says so)
    bool overRange = false;       // the SCPI over-range value 9.9E37
    QString why;
};
Number readNumberReply(const QByteArray& reply, ReplyUnit expected);
// A text that is a decimal number and nothing else, or one followed by `unit` (without regard to
// case): "150.000 MHz", "-.5", "1e1". Nothing for words, empty texts and anything else after it.
std::optional<double> numberWithUnit(const QByteArray& text, const QByteArray& unit);

class Session {
public:
    Session(const ModelFile& model, std::unique_ptr<Transport> transport);

    // A setting: sent, confirmed as the model file says, then the settle time.
    Result setting(const QByteArray& command);
    // A query and its one reply line.
    Result query(const QByteArray& command);
    // The identity query; its reply must hold the model file's text.
    Result checkIdentity();
    // A query whose reply is a number in `unit`.
    Result queryNumber(const QByteArray& command, ReplyUnit unit, Number* number);

    void close();
    bool connected() const { return transport_->isOpen(); }
    // How many connections have been made: what the instrument was set to on an earlier one is not
    // known on a later one.
    int connections() const { return connections_; }
    QString where() const { return transport_->where(); }
    const ModelFile& model() const { return model_; }
    // Replaces the settle wait (tests, benchmarks); by default it ends early with the driver's owner.
    void setSleep(std::function<void(int ms)> sleep) { sleep_ = std::move(sleep); }

private:
    Result connect();
    Result send(const QByteArray& message);
    Result ask(const QByteArray& command, const QString& asked);
    Result readReply(const QString& asked);
    Result confirmOpc(bool asked);
    Result confirmErrorQueue(bool asked);
    Result dropped();

    const ModelFile& model_;
    std::unique_ptr<Transport> transport_;
    int connections_ = 0;
    bool resetDone_ = false;  // the instrument took the model file's reset
    bool resetting_ = false;
    std::function<void(int)> sleep_;
};

}  // namespace tarvo::scpi
