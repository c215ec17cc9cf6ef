// The VXI-11 transport through a driver's session, against the simulated VXI-11 instrument (its own
// portmapper, the core channel) serving on a thread of its own with the SCPI simulator behind it: the
// identity, confirmed settings, a reply longer than one device_read, a message longer than one
// device_write, a dropped connection and an instrument started again, a time-out, the device's lock, and
// the hostile instrument's replies (which the link survives, which it is made again after). The record
// stream of the client on its own: fragments in pieces, a record over the bound refused before its bytes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "scpidrivers/link/session.h"
#include "scpidrivers/link/transport.h"
#include "scpidrivers/link/vxi11protocol.h"
#include "testbench/scpisim/scpisim.h"
#include "testbench/vxi11sim/vxi11server.h"

namespace tarvo::scpi {
namespace {

// Has to agree with the timeout-ms line in generatorModel(), since the elapsed-time bounds in the
// tests are worked out from this constant while the session takes its time-out from the model.
constexpr int TimeoutMs = 300;

// The SCPI simulator's replies to each line of a message: the wiring of tarvo-scpisim --vxi11.
vxi11sim::Answer answerFrom(scpisim::ScpiSim& sim, const QByteArray& message) {
    vxi11sim::Answer answer;
    // A message that ends in a line feed splits into a last, empty line, which is fed too. All
    // replies are joined into one, each with its own line feed, so a message that brings no reply
    // leaves the answer's reply empty.
    for (const QByteArray& line : message.split('\n'))
        for (const QByteArray& reply : sim.feed(line)) answer.reply += reply + '\n';
    return answer;
}

// A simulated VXI-11 instrument serving on its own thread. While `*stall` holds it answers no call (an
// instrument hung up).
class Instrument {
public:
    explicit Instrument(vxi11sim::Handler handler, vxi11sim::ServerOptions options = {},
                        const std::atomic<bool>* stall = nullptr)
        : stall_(stall) {
        // The serving thread logs while the test thread counts, so both sides take mutex_. The
        // options are this constructor's own copy, and the log has to be set before the server is
        // made from them.
        options.log = [this](const QByteArray& event) {
            std::lock_guard lock(mutex_);
            events_ << QString::fromLatin1(event);
        };
        server_ = std::make_unique<vxi11sim::Server>(options, std::move(handler));
        QString why;
        // Listening starts before the thread does, so portmapperPort() can be used as soon as the
        // constructor returns. A failure is only an EXPECT because gtest's ASSERT macros return
        // from the function and cannot be used in a constructor.
        listening_ = server_->listen(&why);
        EXPECT_TRUE(listening_) << why.toStdString();
        thread_ = std::thread([this] {
            // Both flags are looked at between short serve calls, so a stall or a stop takes
            // effect once the running call is over. A call that arrives during a stall stays
            // unanswered until the flag is cleared, and is then served late.
            while (!stop_) {
                if (stall_ && *stall_)
                    QThread::msleep(5);
                else
                    server_->serve(10);
            }
        });
    }
    // The thread is joined first because it uses server_. The server is then reset by hand: mutex_
    // and events_ are declared after it and would otherwise be destroyed before it, with its log
    // callback still writing to them.
    ~Instrument() {
        stop_ = true;
        thread_.join();
        server_.reset();  // its last events are logged while the log is still there
    }
    int portmapperPort() const { return server_->portmapperPort(); }
    // Matches on the start of the event, so that "create_link inst0: link" counts every link made
    // whatever follows those words.
    int eventCount(const QString& start) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const QString& e : events_) n += e.startsWith(start) ? 1 : 0;
        return n;
    }

private:
    // Not owned, may be null, and read by the serving thread: the flag has to be declared before
    // the Instrument so that it outlives it.
    const std::atomic<bool>* stall_;
    std::unique_ptr<vxi11sim::Server> server_;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    QStringList events_;
};

// The limits and command texts belong to the SCPI simulator. If the text does not parse, the
// failure is recorded and an empty model returned, so the test goes on and fails at its first
// command too.
ModelFile generatorModel() {
    QString error;
    auto m = parseModelFile(
        "kind = generator\nconnect = vxi11\nhost = 127.0.0.1\nidentity = *IDN?\n"
        "identity-contains = SCPI-SIM\nmin-frequency-mhz = 0.009\nmax-frequency-mhz = 1000\n"
        "min-level = -107\nmax-level = 10\nfrequency = SOUR:FREQ:CW {hz} HZ\n"
        "level = SOUR:POW:LEV:IMM:AMPL {dbm} DBM\nrf-on = OUTP:STAT ON\nrf-off = OUTP:STAT OFF\n"
        "timeout-ms = 300\n",
        QStringLiteral("Gen.scpi"), &error);
    EXPECT_TRUE(m) << error.toStdString();
    return m.value_or(ModelFile{});
}

// Takes the portmapper's port from the simulator, as each Instrument has its own. A link that
// cannot be made shows in the Result of a command, which is where the tests look for it.
std::unique_ptr<Session> sessionTo(const ModelFile& model, int portmapperPort, const QString& device = "inst0") {
    return std::make_unique<Session>(model, makeVxi11Transport("127.0.0.1", device, portmapperPort, model.timeoutMs));
}

// The simulator is used by the serving thread and read by the test, hence simMutex around both.
// Instruments are locals of the test bodies, so their threads are joined before the fixture's
// members are destroyed.
class scpi_Vxi11 : public ::testing::Test {
protected:
    ModelFile model = generatorModel();
    scpisim::ScpiSim sim{scpisim::SimOptions{}};
    std::mutex simMutex;
    vxi11sim::Handler simulator() {
        return [this](const QByteArray& message) {
            std::lock_guard lock(simMutex);
            return answerFrom(sim, message);
        };
    }
};

TEST_F(scpi_Vxi11, IdentityAndSettingsConfirmedAsOverTcp) {
    Instrument instrument(simulator());
    auto session = sessionTo(model, instrument.portmapperPort());
    const Result identity = session->checkIdentity();
    ASSERT_TRUE(identity.ok()) << identity.failure.toStdString();
    EXPECT_EQ(identity.reply, "Tarvo Bench,SCPI-SIM,0001,1.0");
    EXPECT_TRUE(session->setting("SOUR:FREQ:CW 80500000 HZ").ok());
    {
        // The state is read straight from the simulator and not from a reply: 80500000 Hz must
        // have arrived as 80.5 MHz.
        std::lock_guard lock(simMutex);
        EXPECT_DOUBLE_EQ(sim.state().freqMhz, 80.5);
    }
    // the instrument's own refusal comes out of its error queue, as over TCP
    const Result refused = session->setting("SOUR:POW:LEV:IMM:AMPL 30 DBM");
    // 30 dBm is over the model's max-level of 10, but setting() is given the finished text, so it
    // is the simulator that refuses it, with SCPI's -222 (data out of range).
    EXPECT_EQ(refused.status, status::Refused);
    EXPECT_TRUE(refused.reported);
    EXPECT_TRUE(refused.failure.contains("-222")) << refused.failure.toStdString();
    EXPECT_TRUE(session->setting("SOUR:POW:LEV:IMM:AMPL -10 DBM").ok()) << "the queue was read empty";
    EXPECT_EQ(instrument.eventCount("create_link inst0: link"), 1) << "one link for the whole conversation";
    // The count is read right after the reset, so it is right only if destroy_link has been served
    // by the time the session's destructor returns.
    session.reset();
    EXPECT_EQ(instrument.eventCount("destroy_link"), 1) << "the link is ended when the driver lets it go";
}

TEST_F(scpi_Vxi11, RepliesInSeveralReadsAndAReplyEndedWithoutALineFeed) {
    // With its line feed the reply is 10006 bytes: two reads of 4096 and one of 1814. The line
    // feed is not part of the reply the session returns.
    const QByteArray longReply = QByteArray("LONG,") + QByteArray(10000, 'x');
    Instrument instrument([&](const QByteArray& message) {
        if (message == "LONG?") return vxi11sim::Answer{longReply + '\n'};
        if (message == "BARE?") return vxi11sim::Answer{"1.5"};  // END alone ends the reply
        return vxi11sim::Answer{};
    });
    auto session = sessionTo(model, instrument.portmapperPort());
    // The second round would show bytes left over from the first reply.
    for (int i = 0; i < 2; ++i) {
        const Result r = session->query("LONG?");  // three device_reads of 4096 bytes at most
        ASSERT_TRUE(r.ok()) << r.failure.toStdString();
        EXPECT_EQ(r.reply, longReply);
    }
    const Result bare = session->query("BARE?");
    ASSERT_TRUE(bare.ok()) << bare.failure.toStdString();
    EXPECT_EQ(bare.reply, "1.5");
}

struct WriteCase {
    const char* name;
    unsigned maxRecvSize;  // the instrument's
    int messageBytes;
};

class scpi_Vxi11Writes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(scpi_Vxi11Writes, AMessageLongerThanTheInstrumentTakesGoesInPiecesWithEndOnTheLast) {
    // The mutex and the list are declared before the Instrument because its thread writes to them
    // through the handler until it is joined.
    std::mutex mutex;
    QList<QByteArray> messages;
    vxi11sim::ServerOptions options;
    options.maxRecvSize = GetParam().maxRecvSize;
    Instrument instrument(
        [&](const QByteArray& message) {
            std::lock_guard lock(mutex);
            messages << message;
            return vxi11sim::Answer{"1\n"};
        },
        options);
    const ModelFile model = generatorModel();
    auto session = sessionTo(model, instrument.portmapperPort());
    // The opening text is 11 bytes, the letters fill up to two short of messageBytes, and the
    // closing quote and question mark make the length exact. The letter depends on the position,
    // so a piece lost, repeated or out of place changes the text.
    QByteArray message = "SYST:TEXT \"";
    while (message.size() < GetParam().messageBytes - 2) message += char('a' + message.size() % 26);
    message += "\"?";
    const Result r = session->query(message);
    ASSERT_TRUE(r.ok()) << r.failure.toStdString();
    std::lock_guard lock(mutex);
    // The handler runs once per complete message. More than one entry would mean that END was set
    // on a piece before the last.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], message);
}

// 3000 bytes at 1024 a time need at least three writes, and 100 bytes at 16 a time at least seven.
const WriteCase WriteCases[] = {
    {"InPiecesOfMaxRecvSize", 1024, 3000},
    {"TheRestAfterAShortWrite", 16, 100},  // fewer bytes taken than VXI-11's least maxRecvSize: sent again
};
// The name becomes part of the gtest test name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, scpi_Vxi11Writes, ::testing::ValuesIn(WriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(scpi_Vxi11, ADroppedConnectionIs303AndTheNextCommandMakesANewLink) {
    std::atomic<int> messages{0};
    // The count starts at 0 and is compared before it goes up, so 2 is the third message: two
    // queries are answered, the third is dropped, and the fourth gets its answer over a new link.
    std::atomic<int> dropAt{2};
    Instrument instrument([&](const QByteArray& message) {
        if (messages++ == dropAt) return vxi11sim::Answer{{}, true};
        std::lock_guard lock(simMutex);
        return answerFrom(sim, message);
    });
    auto session = sessionTo(model, instrument.portmapperPort());
    EXPECT_TRUE(session->query("*IDN?").ok());
    EXPECT_TRUE(session->query("*IDN?").ok());
    const Result dropped = session->query("*IDN?");
    EXPECT_EQ(dropped.status, status::NoConnection);
    EXPECT_TRUE(dropped.failure.contains("the connection dropped")) << dropped.failure.toStdString();
    EXPECT_FALSE(session->connected());
    const Result again = session->query("*IDN?");
    EXPECT_TRUE(again.ok()) << again.failure.toStdString();
    // One link from the first query and one from the query after the drop. The query that failed
    // must not have reconnected by itself.
    EXPECT_EQ(instrument.eventCount("create_link inst0: link"), 2);
}

TEST_F(scpi_Vxi11, AnInstrumentStartedAgainIsFoundThroughItsPortmapper) {
    auto instrument = std::make_unique<Instrument>(simulator());
    const int portmapperPort = instrument->portmapperPort();
    auto session = sessionTo(model, portmapperPort);
    EXPECT_TRUE(session->query("*IDN?").ok());
    // Joins the serving thread and destroys the server; the session is not told and still holds
    // its old link.
    instrument.reset();  // switched off: every connection closes
    const Result gone = session->query("*IDN?");
    EXPECT_EQ(gone.status, status::NoConnection) << gone.failure.toStdString();
    // The query before this one met the broken link. This one has to connect afresh and gets no
    // further than the first step, asking the portmapper for the core channel.
    const Result unreachable = session->query("*IDN?");
    EXPECT_EQ(unreachable.status, status::NoConnection);
    EXPECT_TRUE(unreachable.failure.contains("(VXI-11): the portmapper: 127.0.0.1:"))
        << unreachable.failure.toStdString();
    // switched on again: the same portmapper port, the core channel on another
    vxi11sim::ServerOptions options;
    // The session was given this port when it was made, so the portmapper must come back on it.
    // The core channel's port is left open, which makes the session look it up again instead of
    // reusing the old one.
    options.portmapperPort = portmapperPort;
    Instrument again(simulator(), options);
    const Result back = session->query("*IDN?");
    EXPECT_TRUE(back.ok()) << back.failure.toStdString();
}

TEST_F(scpi_Vxi11, NoReplyWithinTheTimeOutIs300AndTheLinkCarriesOn) {
    // Set by the handler on the serving thread and cleared by the test. It comes before the
    // Instrument, which keeps a pointer to it.
    std::atomic<bool> stalled{false};
    Instrument instrument(
        [&](const QByteArray& message) {
            if (message == "SILENT?") return vxi11sim::Answer{};  // the read waits io_timeout: error 15
            if (message == "HANG?") {  // the read of its reply is not answered in time: then its answer comes late
                stalled = true;
                return vxi11sim::Answer{"LATE\n"};
            }
            std::lock_guard lock(simMutex);
            return answerFrom(sim, message);
        },
        {}, &stalled);
    auto session = sessionTo(model, instrument.portmapperPort());
    // The two queries time out on different sides: for SILENT? the instrument itself reports that
    // nothing came, for HANG? the client gives up waiting for an answer to its call.
    for (const char* query : {"SILENT?", "HANG?"}) {
        QElapsedTimer clock;
        clock.start();
        const Result r = session->query(query);
        EXPECT_EQ(r.status, status::Refused) << query;
        EXPECT_TRUE(r.timedOut) << query;
        EXPECT_TRUE(r.failure.contains("no answer")) << r.failure.toStdString();
        // The 5 ms allow for a wait that ends slightly early by this clock.
        EXPECT_GE(clock.elapsed(), TimeoutMs - 5) << query;
        // Lets the serving thread go on, so after HANG? the answer to the abandoned read may
        // arrive ahead of the one to *IDN?. The reply must then hold SCPI-SIM and not LATE.
        stalled = false;
        const Result next = session->query("*IDN?");
        EXPECT_TRUE(next.ok()) << query << ": " << next.failure.toStdString();
        EXPECT_TRUE(next.reply.contains("SCPI-SIM")) << query << ": a late answer is not taken for the next";
    }
}

TEST_F(scpi_Vxi11, OneDriverPerInstrumentByTheDevicesLock) {
    Instrument instrument(simulator());
    auto first = sessionTo(model, instrument.portmapperPort());
    EXPECT_TRUE(first->query("*IDN?").ok());
    auto second = sessionTo(model, instrument.portmapperPort());
    // Both sessions name inst0. The second reaches the instrument but is refused at create_link,
    // so it has no link and reports NoConnection.
    const Result locked = second->query("*IDN?");
    EXPECT_EQ(locked.status, status::NoConnection);
    EXPECT_TRUE(locked.failure.contains("create_link: error 11 (device locked by another link)"))
        << locked.failure.toStdString();
    EXPECT_TRUE(first->query("*IDN?").ok()) << "the first keeps its instrument";
    first.reset();
    // The same session that was refused succeeds here, so a failed create_link must leave it able
    // to try again on its next command.
    EXPECT_TRUE(second->query("*IDN?").ok()) << "the lock went with the first link";
}

TEST_F(scpi_Vxi11, AnUnknownDeviceNameIsRefusedByTheInstrument) {
    Instrument instrument(simulator());
    auto session = sessionTo(model, instrument.portmapperPort(), "gpib0,5");
    const Result r = session->query("*IDN?");
    EXPECT_EQ(r.status, status::NoConnection);
    // The text is checked from the host and device through to the failing call, so a wrong device
    // name can be told from a host that does not answer.
    EXPECT_TRUE(r.failure.contains("127.0.0.1 gpib0,5 (VXI-11): create_link: error 3 (device not accessible)"))
        << r.failure.toStdString();
}

// ---- the hostile instrument -----------------------------------------------------------------------------

struct HostileCase {
    const char* name;
    vxi11sim::ReadFault fault;
    const char* reason;  // in the failure
    bool timedOut;       // a time-out (else a refused reply)
    bool linkStays;      // the link is kept for the next command (else made again)
};

// gtest finds this by the argument's namespace, so it has to stay beside HostileCase. Without it a
// failing case is printed as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, because the fixture already derives from testing::Test and
// TestWithParam would bring in a second one.
class scpi_Vxi11Hostile : public scpi_Vxi11, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(scpi_Vxi11Hostile, AReadOverItsBoundsFailsWithTheReasonAndTheLinkIsKeptOnlyWhereItCanBe) {
    const HostileCase& c = GetParam();
    vxi11sim::ServerOptions options;
    options.readFault = c.fault;
    options.readFaultAfter = 1;  // the first reply comes as it should
    Instrument instrument(simulator(), options);
    auto session = sessionTo(model, instrument.portmapperPort());
    ASSERT_TRUE(session->query("*IDN?").ok());
    QElapsedTimer clock;
    clock.start();
    const Result r = session->query("*IDN?");
    // 300 ms of time-out, the RPC's 1000 and another 1000 to spare make 2300. The bound matters
    // most for Drip and EndlessRecord, where bytes keep coming and a wait renewed at each byte
    // would not end.
    EXPECT_LT(clock.elapsed(), TimeoutMs + 1000 + 1000) << "the time-out and the RPC's second";
    EXPECT_EQ(r.status, status::Refused);
    // A time-out has the status Refused as well, so this flag is what tells the two kinds of
    // failure apart.
    EXPECT_EQ(r.timedOut, c.timedOut);
    EXPECT_TRUE(r.failure.contains(QLatin1String(c.reason))) << r.failure.toStdString();
    EXPECT_EQ(session->connected(), c.linkStays) << r.failure.toStdString();
    const Result next = session->query("*IDN?");  // answered the same way, on the link it has
    EXPECT_EQ(next.status, status::Refused) << next.failure.toStdString();
    // A kept link serves all three queries, so one is made. Otherwise the third query makes the
    // second link, and its own failure must not lead to another.
    EXPECT_EQ(instrument.eventCount("create_link inst0: link"), c.linkStays ? 1 : 2);
}

using vxi11sim::ReadFault;
// Only WrongXid keeps the link: its replies are complete records that can be passed over, so the
// stream still stands at a record's start. The record bound of 66560 is the 65536 bytes of data a
// reply may hold plus 1024 for what surrounds them.
const HostileCase HostileCases[] = {
    {"HugeClaim", ReadFault::HugeClaim, "device_read: the reply claims 4294967295 bytes of data", false, false},
    {"HugeReply", ReadFault::HugeReply, "device_read: a reply record of more than 66560 bytes (a fragment of", false,
     false},
    {"Drip", ReadFault::Drip, "device_read: the reply was still coming", true, false},
    {"WrongXid", ReadFault::WrongXid, "replies to other calls came, none to this one", true, true},
    {"EndlessRecord", ReadFault::EndlessRecord, "device_read: the reply did not end", true, false},
};
INSTANTIATE_TEST_SUITE_P(Faults, scpi_Vxi11Hostile, ::testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the record stream ---------------------------------------------------------------------------------

QByteArray fragment(const QByteArray& bytes, bool last) {
    QByteArray header(4, '\0');
    qToBigEndian<quint32>((last ? vxi11::LastFragment : 0) | quint32(bytes.size()), header.data());
    return header + bytes;
}

TEST(scpi_Vxi11Records, RecordsComeWholeFromFragmentsInAnyPieces) {
    // The empty fragment in the middle must neither end the record nor add to it.
    const QByteArray stream =
        fragment("first", false) + fragment("", false) + fragment(" record", true) + fragment("second", true);
    // The stream is 34 bytes. Pieces of 1, 3 and 5 cut through headers and data, while 100
    // delivers both records in one feed, which is why next() is called until it has nothing more.
    for (qsizetype piece : {1, 3, 5, 100}) {
        vxi11::RecordStream records;
        QList<QByteArray> got;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(records.feed(stream.constData() + at, std::min(piece, stream.size() - at)));
            while (auto r = records.next()) got << *r;
        }
        EXPECT_EQ(got, QList<QByteArray>({"first record", "second"})) << piece;
        // Nothing may be left half read after the last fragment.
        EXPECT_FALSE(records.midRecord());
    }
}

// Whatever fragment of its record it is, the last or one before it.
TEST(scpi_Vxi11Records, ARecordOverTheBoundIsRefusedOnItsFragmentsHeaderAlone) {
    // The bound holds for the sum of a record's fragments, so it must be checked at each header
    // and not only when the record ends.
    for (const quint32 last : {vxi11::LastFragment, 0u}) {
        SCOPED_TRACE(last);
        vxi11::RecordStream records(100);
        const QByteArray start = fragment(QByteArray(60, 'x'), false);
        ASSERT_TRUE(records.feed(start.constData(), start.size()));
        QByteArray header(4, '\0');
        qToBigEndian<quint32>(last | 41u, header.data());  // 60 + 41 > 100: no byte of it is awaited
        EXPECT_FALSE(records.feed(header.constData(), header.size()));
        EXPECT_TRUE(records.refused());
        EXPECT_EQ(records.why(), "a reply record of more than 100 bytes (a fragment of 41 bytes)");
        // The 60 bytes already taken must not come out as a record.
        EXPECT_FALSE(records.next());
        EXPECT_FALSE(records.feed("more", 4)) << "nothing is taken once refused";
    }
}

TEST(scpi_Vxi11Records, AReadReplyClaimingMoreThanTheBoundIsRefusedBeforeAnythingIsAllocated) {
    // xid, REPLY, MSG_ACCEPTED, AUTH_NONE verifier, SUCCESS; error 0, reason END, the claimed length
    QByteArray record;
    // Ten words, 40 bytes. The last one is the data "1\n" with the two zero bytes XDR adds to fill
    // up a word.
    for (quint32 word : {7u, 1u, 0u, 0u, 0u, 0u, 0u, 4u, 0xFFFFFFFFu, 0x310a0000u}) {
        QByteArray w(4, '\0');
        qToBigEndian<quint32>(word, w.data());
        record += w;
    }
    vxi11::ReadReply reply;
    const vxi11::ReplyCheck check = vxi11::decodeReply(record, 7, vxi11::xdrReadReply, &reply);
    EXPECT_EQ(check.to, vxi11::ReplyTo::Refused);
    EXPECT_EQ(reply.refusal, "the reply claims 4294967295 bytes of data, more than the 65536 a reply may hold");
    EXPECT_TRUE(reply.data.isEmpty());
    // Asked for as call 8, the same record is another call's reply although its length is just as
    // wrong: the xid is judged before the contents.
    EXPECT_EQ(vxi11::decodeReply(record, 8, vxi11::xdrReadReply, &reply).to, vxi11::ReplyTo::OtherCall);
    // the same reply telling its two bytes truly
    qToBigEndian<quint32>(2u, record.data() + 32);
    vxi11::ReadReply honest;
    ASSERT_EQ(vxi11::decodeReply(record, 7, vxi11::xdrReadReply, &honest).to, vxi11::ReplyTo::ThisCall);
    EXPECT_EQ(honest.data, "1\n");
}

}  // namespace
}  // namespace tarvo::scpi
