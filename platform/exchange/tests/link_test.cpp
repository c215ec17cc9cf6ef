// Client and server together in one process: the server runs on a thread of its own.

#include "exchange_fixture.h"
#include "platform/exchange/errors.h"
#include "platform/exchange/frame.h"
#include "platform/exchange/transport.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrent>

#include <sched.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

using namespace tarvo::exchange;
using namespace tarvo::exchange::testing;

namespace {

class exchange_Link : public ExchangeTest {};

// A raw connection to a registration, for sending bytes a Link never would.
int rawConnect(const QString& socketPath) { return net::connectTo(socketPath); }

// Copies at most one byte less than sun_path holds. The address starts zeroed, so the path always
// ends in a nul.
sockaddr_un addressOf(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(qMin<qsizetype>(path.size(), sizeof(address.sun_path) - 1)));
    return address;
}

// What a killed driver leaves behind: a socket file nobody listens on.
void makeStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(QFile::encodeName(path));
    // Bind creates the file and closing the descriptor does not remove it. As listen is never
    // called, a later connect finds the file but nobody behind it. The folder must exist and the
    // path must be free, or bind fails.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// True when the server closed the connection (EOF or reset) within limitMs.
bool closedByPeer(int fd, int limitMs = 5000) {
    const qint64 deadline = net::nowMs() + limitMs;
    while (net::nowMs() < deadline) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        // Both an orderly end and a reset count as closed, since which of them arrives can depend
        // on bytes the server had not read yet.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        // A byte from the server means it answered instead of closing.
        if (n > 0) return false;
        QThread::msleep(5);
    }
    return false;
}

}  // namespace

TEST_F(exchange_Link, NobodyServingFailsWith282AtOnce) {
    // No registration at all, and a stale socket file whose owner is gone.
    const QString stale = socketPath(QStringLiteral("GONE"), QStringLiteral("FORM1"));
    makeStaleSocket(stale);
    ASSERT_TRUE(QFile::exists(stale));
    for (const char* application : {"NOBODY", "GONE"}) {
        Link link;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(link.open(QLatin1String(application), QStringLiteral("FORM1")), ErrNoServer) << application;
        // An absent server must be reported straight away, not after waiting out a time limit.
        EXPECT_LT(timer.elapsed(), 1000) << application;
        EXPECT_FALSE(link.isOpen());
        // After a failed open the link has no channel, so these calls give a different error from
        // the open itself.
        EXPECT_EQ(link.poke(QStringLiteral("TxtFreq"), QStringLiteral("1")), ErrNoChannel);
        QString text;
        EXPECT_EQ(link.request(QStringLiteral("TxtOK"), &text), ErrNoChannel);
    }
}

TEST_F(exchange_Link, NamesMatchWithoutRegardToCase) {
    RecordingHost host;
    ServerThread server(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    struct Case {
        const char* application;
        const char* topic;
        const char* item;
    } cases[] = {{"TarvoQ51", "FORM1", "TxtFreq"}, {"tarvoq51", "Form1", "txtfreq"}, {"TARVOQ51", "form1", "TXTFREQ"}};
    for (const Case& c : cases) {
        Link link;
        ASSERT_EQ(link.open(QLatin1String(c.application), QLatin1String(c.topic)), 0)
            << c.application << "|" << c.topic;
        // Each round pokes its own spelling of the application, so the text read back cannot be
        // left over from the round before. RecordingHost lowers item names itself; the application
        // and topic are matched before the host is reached.
        EXPECT_EQ(link.poke(QLatin1String(c.item), QLatin1String(c.application)), 0);
        QString text;
        EXPECT_EQ(link.request(QStringLiteral("TxtFreq"), &text), 0);
        EXPECT_EQ(text, QLatin1String(c.application));
    }
    // The topic is part of the registration, so the right application with another topic finds no
    // server.
    Link other;
    EXPECT_EQ(other.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM2")), ErrNoServer);
}

TEST_F(exchange_Link, UnknownItemIsRefusedWith285AndTheLinkStaysUsable) {
    RecordingHost host;
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
    // A refused request must leave the caller's text as it was.
    QString text = QStringLiteral("untouched");
    EXPECT_EQ(link.request(QStringLiteral("NoSuchBox"), &text), ErrNotPerformed);
    EXPECT_EQ(text, QStringLiteral("untouched"));
    // RecordingHost::pokeItem would store a text under any name, so the refusal cannot come from
    // there; hasItem is what tells the names apart.
    EXPECT_EQ(link.poke(QStringLiteral("NoSuchBox"), QStringLiteral("1")), ErrNotPerformed);
    EXPECT_EQ(link.poke(QStringLiteral("TxtOK"), QStringLiteral("1")), 0);
    EXPECT_EQ(host.text(QStringLiteral("TxtOK")), QStringLiteral("1"));
}

TEST_F(exchange_Link, EveryPokeIsDeliveredAndTheHostDecidesWhatIsAChange) {
    RecordingHost host;
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
    EXPECT_EQ(link.poke(QStringLiteral("TxtExpander"), QStringLiteral("CHKDEVICE")), 0);
    EXPECT_EQ(link.poke(QStringLiteral("TxtExpander"), QStringLiteral("CHKDEVICE")), 0);
    EXPECT_EQ(host.deliveries.load(), 2);
    // The first poke turns the empty text into CHKDEVICE and counts as a change; the second finds
    // the same text and does not.
    EXPECT_EQ(host.changes.load(), 1);
    EXPECT_EQ(link.poke(QStringLiteral("TxtExpander"), QString()), 0);
    EXPECT_EQ(link.poke(QStringLiteral("TxtExpander"), QStringLiteral("CHKDEVICE")), 0);
    // Clearing the text is the second change and setting it again the third, which is how the same
    // command can be made to count twice.
    EXPECT_EQ(host.changes.load(), 3);
}

TEST_F(exchange_Link, AnyTextPassesUnchanged) {
    RecordingHost host;
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
    // The explicit length 3 keeps the nul inside the text. The 70000 characters need more than two
    // bytes of length, as 65535 is the most that two can hold.
    const QString texts[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral(" 1.5 mW|2,5 mW "),
        QStringLiteral("first\r\nsecond\r\n"),
        QString::fromUtf8("\xC2\xB5V/m \xC3\xA8 \xE2\x82\xAC \xF0\x9F\x93\xA1"),
        QString::fromUtf8("a\0b", 3),
        QString(70000, QLatin1Char('x')),
    };
    for (const QString& text : texts) {
        ASSERT_EQ(link.poke(QStringLiteral("TxtFreq"), text), 0);
        // The text is checked in the host as well as on its way back, so that two opposite errors
        // in poke and request cannot cancel out.
        EXPECT_EQ(host.text(QStringLiteral("TxtFreq")), text);
        QString back;
        ASSERT_EQ(link.request(QStringLiteral("TxtFreq"), &back), 0);
        EXPECT_EQ(back, text);
    }
}

TEST_F(exchange_Link, TextTooLongForAFrameIsRefusedAndTheLinkStaysUsable) {
    RecordingHost host;
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
    // Each x takes one byte in UTF-8, so the text alone fills the payload limit and the other
    // fields push the frame over it.
    const QString huge(int(MaxFramePayload), QLatin1Char('x'));
    EXPECT_EQ(link.poke(QStringLiteral("TxtFreq"), huge), ErrNotPerformed);
    // The refusal must come before the host sees anything.
    EXPECT_EQ(host.deliveries.load(), 0);
    EXPECT_EQ(link.poke(QStringLiteral("TxtFreq"), QStringLiteral("100")), 0);
    EXPECT_EQ(host.deliveries.load(), 1);

    // An item text too long to answer gives a refusal, not a broken link.
    host.pokeItem(QStringLiteral("TxtLevel"), huge);
    // The long text was put into the host directly, since no poke could have carried it there.
    QString text;
    EXPECT_EQ(link.request(QStringLiteral("TxtLevel"), &text), ErrNotPerformed);
    EXPECT_EQ(link.request(QStringLiteral("TxtFreq"), &text), 0);
    EXPECT_EQ(text, QStringLiteral("100"));
}

TEST_F(exchange_Link, HandlerRunsToTheEndBeforeTheAnswerAndBeforeTheNextMessage) {
    RecordingHost host;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> finished{0};
    // The hook is set before the server thread starts, because the host calls it without holding
    // its mutex.
    host.onPoke = [&](const QString&, const QString&) {
        // fetch_add returns the count before the addition, so anything but 0 means that another
        // handler is still running. A second poke let in during the sleep would read 1 here.
        if (inside.fetch_add(1) != 0) ++overlaps;
        QThread::msleep(100);               // a generator command waiting for its acknowledgement
        // Messages of the other clients may be waiting at this point, and running the event loop
        // gives the server the chance to start one inside this handler. It must hold them back.
        QCoreApplication::processEvents();  // a handler that lets the event loop run once
        inside.fetch_sub(1);
        ++finished;
    };
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());

    auto pokeOnce = [](int n) {
        // Each call has its own link, so the pokes reach the server over separate connections. A
        // failed open gives -1, to tell it from an error of the poke.
        Link link;
        if (link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")) != 0) return -1;
        return link.poke(QStringLiteral("TxtLevel"), QString::number(n));
    };
    QList<QFuture<int>> clients;
    // The clients run on pool threads, so how many of them poke at the same time depends on the
    // size of the pool.
    for (int n = 0; n < 4; ++n) clients << QtConcurrent::run(pokeOnce, n);
    // Fetching the result waits for the client, so all four pokes are over before the overlaps are
    // read.
    for (QFuture<int>& client : clients) EXPECT_EQ(client.result(), 0);
    EXPECT_EQ(overlaps.load(), 0);

    // A poke returns only after its handler has finished.
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
    // The earlier clients have already been counted, so only the difference tells whether this
    // poke's handler has finished.
    const int before = finished.load();
    ASSERT_EQ(link.poke(QStringLiteral("TxtLevel"), QStringLiteral("-10")), 0);
    EXPECT_EQ(finished.load(), before + 1);
}

TEST_F(exchange_Link, AnswerArrivingAfterTheTimeOutIsNotTakenForTheNextOne) {
    RecordingHost host;
    host.onRequest = [](const QString& item) {
        // Only this item is slow. Its 400 ms go well past the link's limit of 150 ms, while TxtOK
        // is answered without delay.
        if (item == QLatin1String("TxtLevel")) QThread::msleep(400);
    };
    ServerThread server(QStringLiteral("METER"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    Link link;
    ASSERT_EQ(link.open(QStringLiteral("METER"), QStringLiteral("FORM1"), 150), 0);
    ASSERT_EQ(link.poke(QStringLiteral("TxtOK"), QStringLiteral("status")), 0);
    QString text;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(link.request(QStringLiteral("TxtLevel"), &text), ErrTimeout);
    // Shows that the link really waited; 100 leaves some slack below the limit of 150 ms.
    EXPECT_GE(timer.elapsed(), 100);
    // The server is still asleep in the first request for roughly another 250 ms, so the next one
    // needs a longer limit to get its answer.
    link.setTimeoutMs(5000);
    ASSERT_EQ(link.request(QStringLiteral("TxtOK"), &text), 0);
    // TxtLevel was never poked and its late answer carries an empty text. Taking that answer for
    // this request would show up here.
    EXPECT_EQ(text, QStringLiteral("status"));
}

TEST_F(exchange_Link, SecondRegistrationIsRefusedAndAStaleOneReplaced) {
    RecordingHost host;
    // Held by pointer so that the test can end this server halfway through.
    auto first = std::make_unique<ServerThread>(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(first->begin());
    // The names differ from the first only in case, so they claim the same registration.
    ServerThread second(QStringLiteral("gen"), QStringLiteral("form1"), &host);
    QString error;
    EXPECT_FALSE(second.begin(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("already registered"))) << qPrintable(error);

    // A socket file nobody listens on (its program was killed) is replaced.
    const QString path = first->socketPath();
    first.reset();
    // Binding to this path works only if the ended server has removed its own socket file, so this
    // step checks that too.
    makeStaleSocket(path);
    ASSERT_TRUE(QFile::exists(path));
    ServerThread third(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(third.begin(&error)) << qPrintable(error);
    Link link;
    EXPECT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
}

TEST_F(exchange_Link, MalformedFrameClosesOnlyThatConnection) {
    RecordingHost host;
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    // Opened before the bad frames and used after each of them, to show that the other connection
    // is not disturbed.
    Link good;
    ASSERT_EQ(good.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);

    // The second frame announces 5 bytes, with kind 9 and sequence 1. The third announces 9 bytes
    // that end right after a text length of 0x50, so 80 bytes of text are promised and none
    // follow.
    const QByteArray badFrames[] = {
        QByteArray(4, char(0xFF)),                                               // length far over the limit
        QByteArray("\x05\x00\x00\x00\x09\x01\x00\x00\x00", 9),                   // unknown kind
        QByteArray("\x09\x00\x00\x00\x03\x01\x00\x00\x00\x50\x00\x00\x00", 13),  // text beyond its frame
    };
    for (const QByteArray& bytes : badFrames) {
        const int fd = rawConnect(server.socketPath());
        ASSERT_GE(fd, 0);
        // The time limit is a point in time, not a duration, hence the addition to nowMs.
        ASSERT_EQ(net::sendAll(fd, bytes, net::nowMs() + 1000), 0);
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
        EXPECT_EQ(good.poke(QStringLiteral("TxtFreq"), QStringLiteral("80")), 0);
    }
    // A connection that sends half a frame and stays quiet holds up nobody.
    const int half = rawConnect(server.socketPath());
    // The prefix announces 0x40, that is 64 bytes, but only one of them is sent. The server must
    // keep this frame waiting without blocking its thread.
    ASSERT_EQ(net::sendAll(half, QByteArray("\x40\x00\x00\x00\x02", 5), net::nowMs() + 1000), 0);
    QString text;
    EXPECT_EQ(good.request(QStringLiteral("TxtFreq"), &text), 0);
    EXPECT_EQ(text, QStringLiteral("80"));
    ::close(half);
}

TEST_F(exchange_Link, GarbageAnswerGives290) {
    // A well-formed frame, but of a kind that clients send, so it cannot be an answer.
    Message wrongKind;
    wrongKind.kind = MessageKind::Request;
    wrongKind.first = QStringLiteral("TxtOK");
    // The second answer is a whole frame whose only byte is an unknown kind. The empty third entry
    // just fills the place: case 2 sends wrongKind instead, which first needs the sequence of the
    // poke.
    const QByteArray answers[] = {QByteArray(4, char(0xFF)), QByteArray("\x01\x00\x00\x00\x63", 5), {}};
    for (int n = 0; n < 3; ++n) {
        // A fake driver: answers the link properly, then the poke with the bytes of this case.
        const QByteArray path = QFile::encodeName(socketPath(QStringLiteral("FAKE%1").arg(n), QStringLiteral("FORM1")));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(path);
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        // Listening starts before the link opens, so the connection can queue even if the thread
        // has not yet reached accept.
        ASSERT_EQ(::listen(listener, 4), 0);
        // The thread uses the listener, the answers and wrongKind by reference, so it must be
        // joined before any of them goes away. Only n is copied.
        std::thread fake([&, n] {
            const int fd = ::accept(listener, nullptr, nullptr);
            char buffer[4096];
            for (int message = 0; message < 2; ++message) {
                const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
                // Takes each recv for one whole message, which works because the link waits for an
                // answer before it sends the next one.
                const DecodeResult in = decodeFrame(buffer, got);
                // The kind stays at Message's default, which the link accepts as the answer to its
                // opening.
                Message ok;
                ok.sequence = in.message.sequence;
                // The sequence matches the poke, so the kind is all that is wrong with this
                // answer.
                wrongKind.sequence = in.message.sequence;
                const QByteArray out = message == 0 ? encodeFrame(ok) : n == 2 ? encodeFrame(wrongKind) : answers[n];
                ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
            }
            ::recv(fd, buffer, sizeof(buffer), 0);  // until the client lets go
            ::close(fd);
        });
        Link link;
        EXPECT_EQ(link.open(QStringLiteral("FAKE%1").arg(n), QStringLiteral("FORM1"), 5000), 0) << n;
        EXPECT_EQ(link.poke(QStringLiteral("TxtFreq"), QStringLiteral("1")), ErrBadFormat) << n;
        // The fake driver's last recv returns when the client closes, so the link has to be closed
        // before the join, or the join could wait forever.
        link.close();
        fake.join();
        ::close(listener);
    }
}

TEST_F(exchange_Link, HundredClientsInTurnLeaveTheServerWorking) {
    RecordingHost host;
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());
    for (int n = 0; n < 100; ++n) {
        Link link;
        ASSERT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0) << n;
        ASSERT_EQ(link.poke(QStringLiteral("TxtFreq"), QString::number(n)), 0) << n;
        // Odd numbers close the link themselves; for even ones the connection ends with the scope
        // of the link.
        if (n % 2) link.close();  // half close politely, half just go away
    }
    Link last;
    ASSERT_EQ(last.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
    QString text;
    EXPECT_EQ(last.request(QStringLiteral("TxtFreq"), &text), 0);
    // The last round poked 99, and its text must still be there for a new client.
    EXPECT_EQ(text, QStringLiteral("99"));
    // One delivery for each round; the request does not count as one.
    EXPECT_EQ(host.deliveries.load(), 100);
}

TEST_F(exchange_Link, ClientOfAnotherUserIsRefused) {
    // Only root may switch to another user id, so without it the test has nothing to try.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    RecordingHost host;
    ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
    ASSERT_TRUE(server.begin());

    Message hello;
    hello.kind = MessageKind::Hello;
    hello.sequence = 1;
    hello.first = QStringLiteral("GEN");
    hello.second = QStringLiteral("FORM1");
    // The frame and the path are made before the fork. The server thread does not exist in the
    // child, and a lock it held at that moment would stay locked, so the child keeps to plain
    // system calls.
    const QByteArray frame = encodeFrame(hello);
    const QByteArray path = QFile::encodeName(server.socketPath());

    // The child becomes user "nobody" but keeps file-system rights, so that it reaches the socket in
    // our private folder and only the server's peer check can stop it. Exit 0: refused; 1: answered.
    auto tryAs = [&](uid_t uid) {
        const pid_t child = fork();
        if (child == 0) {
            if (uid != 0) {
                // The real and effective ids change but the saved one stays 0, which is what
                // allows setfsuid to go back to 0. A Unix socket reports the effective id of its
                // peer, so the server still sees the other user.
                if (setresuid(uid, uid, 0) != 0) _exit(2);
                // setfsuid reports no failure: it returns the previous id either way. Hence the
                // second call, which shows whether this one took effect.
                setfsuid(0);
                if (setfsuid(0) != 0)  // returns the file-system uid now in force
                    _exit(2);
            }
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = addressOf(path);
            // Exit codes 2 and 3 stand for a child that could not switch user or not connect.
            // Neither equals an expected result, so a failed preparation is not taken for a
            // refusal.
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) _exit(3);
            // A failed send means that the server has already closed the connection, which counts
            // as refused.
            if (::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) < 0) _exit(0);
            char reply[64];
            // _exit leaves out the exit handlers and buffered output the child has copied from the
            // test process. An end of the connection or an error is a refusal; any byte received
            // is an answer.
            _exit(::recv(fd, reply, sizeof(reply), 0) > 0 ? 1 : 0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        // A child ended by a signal gives -1, which matches neither expected result.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The same frame sent by our own user must be answered first, otherwise a refusal below could
    // merely mean a bad frame.
    EXPECT_EQ(tryAs(0), 1) << "our own user must be answered";
    EXPECT_EQ(tryAs(65534), 0) << "another user must be refused";
    Link link;
    EXPECT_EQ(link.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), 0);
}

TEST_F(exchange_Link, FolderOpenToOthersOrNotAFolderIsRefused) {
    // The group rights in 0770 are what makes this folder unacceptable; it is otherwise an
    // ordinary folder.
    const QString folder = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0770);
    const QString file = path(QStringLiteral("plainfile"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString link = path(QStringLiteral("linked"));
    // The link points to a folder that gets mode 0700 below, so the only thing wrong with this
    // candidate is that it is a link.
    ASSERT_TRUE(QFile::link(exchangeDir_, link));
    QDir().mkpath(exchangeDir_);
    ::chmod(QFile::encodeName(exchangeDir_).constData(), 0700);
    for (const QString& candidate : {folder, file, link}) {
        // Replaces the folder set by SetUp, for server and client alike; TearDown removes the
        // variable again.
        qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(candidate));
        RecordingHost host;
        ServerThread server(QStringLiteral("GEN"), QStringLiteral("FORM1"), &host);
        QString error;
        EXPECT_FALSE(server.begin(&error)) << qPrintable(candidate);
        // The message must name the folder, so that the user can tell which one to put right.
        EXPECT_TRUE(error.contains(candidate)) << qPrintable(error);
        Link client;
        EXPECT_EQ(client.open(QStringLiteral("GEN"), QStringLiteral("FORM1")), ErrNoServer);
    }
}

TEST_F(exchange_Link, SocketNamesAreSafeFileNames) {
    struct Case {
        const char* application;
        const char* topic;
        const char* expected;
    } cases[] = {
        {"TarvoQ51", "FORM1", "tarvoq51%7Cform1.sock"},
        {"DUMMY PM  ", "Form1", "dummy%20pm%20%20%7Cform1.sock"},
        {"../up/x", "FORM1", "%2E.%2Fup%2Fx%7Cform1.sock"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(socketFileName(QLatin1String(c.application), QLatin1String(c.topic)), QLatin1String(c.expected));
    // A long name still fits a socket address and stays distinct.
    const QString a = socketPath(QString(200, QLatin1Char('a')), QStringLiteral("FORM1"));
    const QString b = socketPath(QString(200, QLatin1Char('b')), QStringLiteral("FORM1"));
    // sun_path holds 108 bytes including the ending nul, so the path must be shorter than that;
    // 200 letters could not fit as they are.
    EXPECT_LT(QFile::encodeName(a).size(), 108);
    EXPECT_NE(a, b);
}

// Looking for an answer before sleeping pays only with a CPU to spare: a process allowed a single CPU
// never has one (it holds that CPU itself), so there it always sleeps at once.
TEST(exchange_Spin, NoCpuToSpareForAProcessOnASingleCpu) {
    // The limit to one CPU is set in a child, so it does not stay in force for the tests that
    // follow.
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        // The CPU the child is running on is certainly one it may use.
        CPU_SET(sched_getcpu(), &one);
        // The 0 stands for the calling thread, and after a fork that is the child's only one, so
        // the limit holds for the whole process.
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(2);
        ::usleep(60000);  // past what the parent looked up
        _exit(net::cpuToSpare() ? 1 : 0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    // Exit code 2, when the limit could not be set, fails the test just as a wrong answer does.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
