/*
 * Plays a multimeter or a counter that answers SCPI messages, either by direct call or over a
 * loopback TCP port. A message is split into units, each unit's header is matched against a table
 * of patterns, and the row's handler checks the parameters and gives the reply or queues an error.
 * The first error ends the message, but replies gathered before it still go out. The server runs
 * one thread that polls all its connections and feeds complete lines to a single instrument, so
 * the connections share its error queue, status and reading count. A mutex guards that instrument
 * and the list of received lines against the test's own thread.
 */
#include "scpidrivers/tests/fakemonitorinstrument.h"

#include <QMutexLocker>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <map>

namespace tarvo::scpi::fake {

namespace {

using namespace scpisim;

constexpr std::size_t MaxErrors = 10;

// One bit per role, so that a table row can serve one role or both.
enum Roles : unsigned { Dmm = 1, Counter = 2, Every = Dmm | Counter };

unsigned roleBit(MonitorRole r) { return r == MonitorRole::Multimeter ? Dmm : Counter; }

// A node of a header pattern: "VOLTage" (the short form its capitals), "[:DC]" optional.
struct PatternNode {
    QByteArray shortForm, longForm;
    bool optional = false;
};

// Each pass of the loop takes one node with its bracket and colon. "MEASure[:SCALar]:VOLTage[:DC]"
// gives MEAS/MEASURE, SCAL/SCALAR (optional), VOLT/VOLTAGE and DC/DC (optional). Brackets may hold
// one node only, not a nested group.
std::vector<PatternNode> patternNodes(const char* pattern) {
    std::vector<PatternNode> nodes;
    const QByteArray text(pattern);
    qsizetype i = 0;
    while (i < text.size()) {
        PatternNode node;
        QByteArray name;
        if (text[i] == '[') {
            node.optional = true;
            ++i;
        }
        if (i < text.size() && text[i] == ':') ++i;
        while (i < text.size() && text[i] != ':' && text[i] != '[' && text[i] != ']') name += text[i++];
        if (i < text.size() && text[i] == ']') ++i;
        // Dropping only the lower-case letters keeps the "*" of a common command, so "*IDN" has
        // the same short and long form.
        for (const char c : name)
            if (!(c >= 'a' && c <= 'z')) node.shortForm += c;
        node.longForm = name.toUpper();
        nodes.push_back(node);
    }
    return nodes;
}

// Whether the header's nodes from `t` are the pattern's from `n` (no node of these takes a suffix).
bool matchFrom(const HeaderPath& header, qsizetype t, const std::vector<PatternNode>& nodes, std::size_t n) {
    // Both sides must end together, so a header with a node too many does not match.
    if (n == nodes.size()) return t == header.size();
    const PatternNode& p = nodes[n];
    if (t < header.size() && !header[t].suffix &&
        (header[t].mnemonic == p.shortForm || header[t].mnemonic == p.longForm) &&
        matchFrom(header, t + 1, nodes, n + 1))
        return true;
    // An optional node is tried as present first and skipped only if that fails. For "MEAS:VOLT",
    // SCALar is skipped before VOLT, and DC after the header has ended. A partial short form such
    // as "MEASU" equals neither form and fails.
    return p.optional && matchFrom(header, t, nodes, n + 1);
}

// Nine significant digits: 80000123 becomes "+8.00001230E+07".
QByteArray nr3(double v) { return QString::asprintf("%+.8E", v).toLatin1(); }

}  // namespace

struct StrictMonitorInstrument::Command {
    const char* pattern;
    unsigned roles;
    bool set, query;  // the forms the header has
    Handler handler;
    std::vector<PatternNode> nodes;
};

const std::vector<StrictMonitorInstrument::Command>& StrictMonitorInstrument::commands() {
    using I = StrictMonitorInstrument;
    // Built once at the first call and then shared by all instruments; the handlers are member
    // pointers, so the table holds no instrument's state. MEASure and CONFigure rows share a
    // handler, which tells them apart by its query flag.
    static const std::vector<Command> table = [] {
        std::vector<Command> t = {
            {"*IDN", Every, false, true, &I::identityQuery, {}},
            {"*RST", Every, true, false, &I::reset, {}},
            {"*CLS", Every, true, false, &I::clearStatus, {}},
            {"*OPC", Every, true, true, &I::operationComplete, {}},
            {"*WAI", Every, true, false, &I::operationComplete, {}},
            {"*ESR", Every, false, true, &I::eventStatus, {}},
            {"SYSTem:ERRor[:NEXT]", Every, false, true, &I::nextError, {}},
            {"MEASure[:SCALar]:VOLTage[:DC]", Dmm, false, true, &I::voltage, {}},
            {"CONFigure[:SCALar]:VOLTage[:DC]", Dmm, true, false, &I::voltage, {}},
            {"MEASure[:SCALar]:CURRent[:DC]", Dmm, false, true, &I::current, {}},
            {"CONFigure[:SCALar]:CURRent[:DC]", Dmm, true, false, &I::current, {}},
            {"MEASure[:SCALar]:FREQuency", Counter, false, true, &I::frequency, {}},
            {"CONFigure[:SCALar]:FREQuency", Counter, true, false, &I::frequency, {}},
            {"READ", Every, false, true, &I::read, {}},
        };
        for (Command& c : t) c.nodes = patternNodes(c.pattern);
        return t;
    }();
    return table;
}

StrictMonitorInstrument::StrictMonitorInstrument(MonitorRole role) : role_(role) {}

QByteArray StrictMonitorInstrument::identity() const {
    return role_ == MonitorRole::Multimeter ? "Tarvo Bench,FAKE-DMM,0001,1.0" : "Tarvo Bench,FAKE-COUNTER,0001,1.0";
}

void StrictMonitorInstrument::pushError(const ScpiError& e) {
    // Codes -100 to -199 set the command error bit, -200 to -299 the execution error bit, and any
    // other the device-specific bit; -113 thus sets 0x20. The bits add up until *ESR? or *CLS,
    // even when the queue is full.
    eventStatus_ |= e.code <= -100 && e.code > -200 ? 0x20 : e.code <= -200 && e.code > -300 ? 0x10 : 0x08;
    const QByteArray entry = QByteArray::number(e.code) + ",\"" + e.text + '"';
    // An eleventh error replaces the tenth entry with the overflow error, so the oldest nine stay
    // and the queue never grows past ten.
    if (errors_.size() < MaxErrors)
        errors_.push_back(entry);
    else
        errors_.back() =
            QByteArray::number(scpierror::QueueOverflow.code) + ",\"" + scpierror::QueueOverflow.text + '"';
}

QList<QByteArray> StrictMonitorInstrument::feed(const QByteArray& message) {
    QList<QByteArray> replies;
    HeaderPath path;  // every message starts at the root
    for (const QByteArray& text : splitUnits(message)) {
        const auto unit = parseUnit(text, path);
        if (const ScpiError* e = std::get_if<ScpiError>(&unit)) {
            pushError(*e);
            break;  // an error drops the rest of the message
        }
        if (!execute(std::get<ProgramUnit>(unit), replies)) break;
    }
    // A faulted reading suppresses the whole line, including the answer to an *IDN? in the same
    // message. The pending fault lasts until takeFault or the next reading, so a caller that
    // leaves it there gets no replies to later messages either.
    if (replies.isEmpty() || pending_ != ReadingFault::None) return {};
    return {replies.join(';')};
}

bool StrictMonitorInstrument::execute(const ProgramUnit& unit, QList<QByteArray>& replies) {
    for (const Command& c : commands()) {
        if (!(c.roles & roleBit(role_)) || !matchFrom(unit.header, 0, c.nodes, 0)) continue;
        // The search goes on after a form mismatch, so "*IDN" without its question mark ends as an
        // undefined header.
        if (unit.query ? !c.query : !c.set) continue;  // the header has no such form
        const std::optional<QByteArray> reply = (this->*c.handler)(unit.parameters, unit.query);
        // No value means that the handler has already queued its error; queueing another here
        // would report it twice.
        if (!reply) return false;
        if (unit.query) replies << *reply;
        return true;
    }
    pushError(scpierror::UndefinedHeader);
    return false;
}

bool StrictMonitorInstrument::noParameters(const QList<QByteArray>& p) {
    if (p.isEmpty()) return true;
    pushError(scpierror::ParameterNotAllowed);
    return false;
}

// The parameters are only checked, never stored, so they have no effect on later readings.
bool StrictMonitorInstrument::measurementParameters(const QList<QByteArray>& p, const NumericRule& rule) {
    if (p.size() > 2) {
        pushError(scpierror::ParameterNotAllowed);
        return false;
    }
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (i == 0 && p[0].toUpper() == "AUTO") continue;
        // The resolution keeps the unit and the upper limit but gets its own last field: for volts
        // 1000 * 1e-6 = 0.001 in place of 10.
        const NumericRule resolution{rule.unit, rule.multipliers, 0, rule.max, rule.max * 1e-6};
        const auto v = numericValue(p[i], i == 0 ? rule : resolution);
        if (const ScpiError* e = std::get_if<ScpiError>(&v)) {
            pushError(*e);
            return false;
        }
        const double value = std::get<double>(v);
        // The finite check is needed because NaN would pass both comparisons. The small margin
        // absorbs rounding at the limit: 3e9 Hz accepts up to 3 Hz more.
        if (!std::isfinite(value) || value < 0 || value > rule.max * (1 + 1e-9)) {
            pushError(scpierror::DataOutOfRange);
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> StrictMonitorInstrument::identityQuery(const QList<QByteArray>& p, bool) {
    if (!noParameters(p)) return std::nullopt;
    return identity();
}

// Leaves the error queue, the event status and the set value as they are; *CLS is what empties the
// first two.
std::optional<QByteArray> StrictMonitorInstrument::reset(const QList<QByteArray>& p, bool) {
    if (!noParameters(p)) return std::nullopt;
    return QByteArray();
}

std::optional<QByteArray> StrictMonitorInstrument::clearStatus(const QList<QByteArray>& p, bool) {
    if (!noParameters(p)) return std::nullopt;
    errors_.clear();
    eventStatus_ = 0;
    return QByteArray();
}

// Serves *OPC, *OPC? and *WAI. Commands finish before the next unit is executed, so there is
// nothing to wait for and the query answers 1 at once.
std::optional<QByteArray> StrictMonitorInstrument::operationComplete(const QList<QByteArray>& p, bool query) {
    if (!noParameters(p)) return std::nullopt;
    return query ? QByteArray("1") : QByteArray();
}

std::optional<QByteArray> StrictMonitorInstrument::eventStatus(const QList<QByteArray>& p, bool) {
    if (!noParameters(p)) return std::nullopt;
    // Reading clears the register, so a second *ESR? with no error in between gives 0.
    return QByteArray::number(std::exchange(eventStatus_, 0));
}

// Hands out the oldest error first and removes it, so repeated queries drain the queue down to "No
// error".
std::optional<QByteArray> StrictMonitorInstrument::nextError(const QList<QByteArray>& p, bool) {
    if (!noParameters(p)) return std::nullopt;
    if (errors_.empty()) return QByteArray("0,\"No error\"");
    const QByteArray e = errors_.front();
    errors_.pop_front();
    return e;
}

// A measurement query reads at once; its configuration form only checks its parameters.
std::optional<QByteArray> StrictMonitorInstrument::voltage(const QList<QByteArray>& p, bool query) {
    if (!measurementParameters(p, {"V", true, 0, 1000, 10})) return std::nullopt;
    return query ? reading() : QByteArray();
}

std::optional<QByteArray> StrictMonitorInstrument::current(const QList<QByteArray>& p, bool query) {
    if (!measurementParameters(p, {"A", true, 0, 10, 1})) return std::nullopt;
    return query ? reading() : QByteArray();
}

std::optional<QByteArray> StrictMonitorInstrument::frequency(const QList<QByteArray>& p, bool query) {
    if (!measurementParameters(p, {"HZ", true, 0, 3e9, 1e6})) return std::nullopt;
    return query ? reading() : QByteArray();
}

std::optional<QByteArray> StrictMonitorInstrument::read(const QList<QByteArray>& p, bool) {
    if (!noParameters(p)) return std::nullopt;
    return reading();
}

// Counts the reading even when a fault will keep its answer back. A reply text set by the test
// wins over the value until setValue clears it.
std::optional<QByteArray> StrictMonitorInstrument::reading() {
    ++readings_;
    pending_ = fault_;
    return reply_.isEmpty() ? nr3(value_) : reply_;
}

// ---- on a TCP port ---------------------------------------------------------------------------------

FakeInstrumentServer::FakeInstrumentServer(MonitorRole role) : instrument_(role) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // The port is left at 0, so the system picks a free one and getsockname reads it back. If any
    // step fails, port_ stays 0, no thread starts and listening() is false; the destructor closes
    // what was opened.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 8) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

// The order matters: the flag is set before the byte that wakes poll, and the thread is joined
// before its descriptors are closed. After switchOff there is no thread left to join and listenFd_
// is -1, so nothing is closed twice.
FakeInstrumentServer::~FakeInstrumentServer() {
    stop_ = true;
    if (wakeFds_[1] >= 0) (void)!::write(wakeFds_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0) ::close(fd);
}

// The thread closes the client connections itself as it ends. The received lines, errors and
// readings can still be asked for afterwards.
void FakeInstrumentServer::switchOff() {
    stop_ = true;
    if (wakeFds_[1] >= 0) (void)!::write(wakeFds_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void FakeInstrumentServer::serve() {
    std::map<int, QByteArray> clients;  // socket -> what came of its line so far
    auto drop = [&](int fd) {
        ::close(fd);
        clients.erase(fd);
    };
    while (!stop_) {
        // Rebuilt each round because clients come and go: index 0 is the wake pipe, 1 the
        // listening socket, and clients start at 2. A client accepted in this round is first
        // polled in the next.
        std::vector<pollfd> fds{{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto& c : clients) fds.push_back({c.first, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (stop_) break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) clients[fd];
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // Hang-ups and errors go to recv as well, whose result of 0 or less then drops the
            // client.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const int fd = fds[i].fd;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                drop(fd);
                continue;
            }
            QByteArray& pending = clients[fd];
            pending.append(buffer, n);
            // One read may bring several lines or part of one: "*IDN?\nREA" feeds "*IDN?" and
            // keeps "REA" for the next read.
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.endsWith('\r')) line.chop(1);
                // The fault is taken under the same lock as the feed, so it belongs to this line.
                // The lock is released before sending, so a slow client does not block the test's
                // setters.
                QMutexLocker lock(&mutex_);
                received_ << line;
                const QList<QByteArray> replies = instrument_.feed(line);
                const ReadingFault fault = instrument_.takeFault();
                lock.unlock();
                // Dropping erases the buffer that `pending` refers to, so the loop must be left at
                // once; further lines already received from this client are lost with it.
                if (fault == ReadingFault::Drops) {
                    drop(fd);
                    break;
                }
                for (const QByteArray& reply : replies) {
                    // MSG_NOSIGNAL keeps a client that has already gone from ending the whole
                    // process with SIGPIPE.
                    const QByteArray out = reply + '\n';
                    (void)!::send(fd, out.constData(), std::size_t(out.size()), MSG_NOSIGNAL);
                }
            }
        }
    }
    for (const auto& c : clients) ::close(c.first);
}

// Takes effect from the next line fed; a line being executed holds the lock until it is done.
void FakeInstrumentServer::setValue(double value) {
    QMutexLocker lock(&mutex_);
    instrument_.setValue(value);
}

void FakeInstrumentServer::setReply(const QByteArray& reply) {
    QMutexLocker lock(&mutex_);
    instrument_.setReply(reply);
}

void FakeInstrumentServer::setFault(ReadingFault fault) {
    QMutexLocker lock(&mutex_);
    instrument_.setFault(fault);
}

QList<QByteArray> FakeInstrumentServer::received() const {
    QMutexLocker lock(&mutex_);
    return received_;
}

// The instrument returns a reference, but this returns a copy made under the lock, so the caller
// can read it while the thread goes on.
std::deque<QByteArray> FakeInstrumentServer::errors() const {
    QMutexLocker lock(&mutex_);
    return instrument_.errors();
}

int FakeInstrumentServer::readings() const {
    QMutexLocker lock(&mutex_);
    return instrument_.readings();
}

}  // namespace tarvo::scpi::fake
