#pragma once
// A strict SCPI multimeter and a strict SCPI counter, as the EUT monitoring's instrument channels read
// them, for the tests and the benchmark: the program messages read as strictly as an IEEE 488.2 / SCPI
// instrument reads them (the parser of the simulated instrument, testbench/scpisim/scpiparser.h), the
// commands a table of header patterns, every error queued with its standard number. In-process
// (`StrictMonitorInstrument::feed`) or on a TCP port of its own thread (`FakeInstrumentServer`), where a
// reading may also go unanswered or drop the connection.

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "testbench/scpisim/scpiparser.h"

namespace tarvo::scpi::fake {

enum class MonitorRole { Multimeter, Counter };

// What the instrument does at a reading query (MEAS...?, READ?).
enum class ReadingFault {
    None,
    Silent,  // never answers it
    Drops,   // closes the connection (on a TCP port; in-process: never answers)
};

class StrictMonitorInstrument {
public:
    explicit StrictMonitorInstrument(MonitorRole role);

    // One message in; its reply line out (none for a message without queries). The queries of one
    // message are answered in one line, joined by ";".
    QList<QByteArray> feed(const QByteArray& message);

    const std::deque<QByteArray>& errors() const { return errors_; }
    MonitorRole role() const { return role_; }
    QByteArray identity() const;

    // The value each reading gives, as an NR3 number ("+1.20300000E+01"); or the reply text itself.
    void setValue(double value) {
        reply_ = QByteArray();
        value_ = value;
    }
    void setReply(const QByteArray& reply) { reply_ = reply; }
    void setFault(ReadingFault fault) { fault_ = fault; }
    // The fault of the last message's reading, taken once (the server closes the connection on Drops).
    ReadingFault takeFault() { return std::exchange(pending_, ReadingFault::None); }
    int readings() const { return readings_; }

    struct Command;
    using Handler = std::optional<QByteArray> (StrictMonitorInstrument::*)(const QList<QByteArray>&, bool query);

private:
    static const std::vector<Command>& commands();
    bool execute(const scpisim::ProgramUnit& unit, QList<QByteArray>& replies);
    void pushError(const scpisim::ScpiError& e);
    bool noParameters(const QList<QByteArray>& p);
    // The parameters of a measurement: an expected value or range (a number in `unit`, AUTO, MIN, MAX,
    // DEF) and a resolution (a number, MIN, MAX, DEF), both optional.
    bool measurementParameters(const QList<QByteArray>& p, const scpisim::NumericRule& rule);

    std::optional<QByteArray> identityQuery(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> reset(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> clearStatus(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> operationComplete(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> eventStatus(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> nextError(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> voltage(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> current(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> frequency(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> read(const QList<QByteArray>& p, bool query);
    std::optional<QByteArray> reading();

    MonitorRole role_;
    std::deque<QByteArray> errors_;
    int eventStatus_ = 0;
    double value_ = 0;
    QByteArray reply_;
    ReadingFault fault_ = ReadingFault::None;
    ReadingFault pending_ = ReadingFault::None;
    int readings_ = 0;
};

// The instrument on 127.0.0.1 at a port of its own, served from a thread of its own: any number of
// connections, each line of each one fed in turn.
class FakeInstrumentServer {
public:
    explicit FakeInstrumentServer(MonitorRole role);
    ~FakeInstrumentServer();
    FakeInstrumentServer(const FakeInstrumentServer&) = delete;
    FakeInstrumentServer& operator=(const FakeInstrumentServer&) = delete;

    int port() const { return port_; }
    bool listening() const { return port_ > 0; }
    // The instrument goes off: every connection closed, the port refused from then on.
    void switchOff();

    void setValue(double value);
    void setReply(const QByteArray& reply);
    void setFault(ReadingFault fault);
    // Every line received, in order, and the errors the instrument holds.
    QList<QByteArray> received() const;
    std::deque<QByteArray> errors() const;
    int readings() const;

private:
    void serve();

    mutable QMutex mutex_;
    StrictMonitorInstrument instrument_;
    QList<QByteArray> received_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tarvo::scpi::fake
