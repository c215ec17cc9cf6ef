/*
 * Drives a serial line through termios and finds the device path for a COM number in a map file.
 * An open takes the lock, sets raw mode and only then stores the descriptor in fd_, which the
 * other port calls test before they touch the line. A failed open leaves fd_ at -1 and its reason
 * in openFailure_. Reads take what is waiting without blocking, while writes wait for room in the
 * queue. The map lookup keeps no state and returns either a device or a fault text.
 */
#include "platform/serial/serialdevice.h"

#include "platform/files/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace tarvo::serial {

namespace {

// setBaudRate stores only the rates of baudSupported, so the default is reached for 115200 alone;
// a request for 14400 has become 115200 before it gets here.
speed_t speedOf(int baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        default: return B115200;
    }
}

// Starts from the line's present settings, so what is not named here or by cfmakeraw stays as it
// was. A descriptor that is no terminal fails at tcgetattr.
bool configureRaw(int fd, int baud) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem status lines, so an instrument that raises no carrier still works;
    // CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    // CSIZE is a field of several bits, so it is cleared before CS8 goes in.
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS8;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once, with 0 bytes when nothing waits; readAll ends its
    // loop on that.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speedOf(baud));
    ::cfsetospeed(&tio, speedOf(baud));
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// TIOCMBIC clears only the lines named in the mask, so DTR stays as the open left it.
void rtsOff(int fd) {
    int bits = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &bits);  // a pseudo-terminal has no RTS line: tolerated
}

}  // namespace

TermiosSerial::~TermiosSerial() { close(); }

bool TermiosSerial::baudSupported(int baud) {
    for (int b : {9600, 19200, 38400, 57600, 115200})
        if (b == baud) return true;
    return false;
}

void TermiosSerial::setBaudRate(int baud) { baud_ = baudSupported(baud) ? baud : 115200; }

bool TermiosSerial::open(const QString& path) {
    // Gives up the old descriptor and its lock first; otherwise reopening the same path would meet
    // this object's own lock. The old port is closed even when the new open fails.
    close();
    const QByteArray native = QFile::encodeName(path);
    // O_NOCTTY keeps the line from becoming the controlling terminal, O_NONBLOCK keeps the open
    // from waiting for a carrier, and O_CLOEXEC keeps the descriptor, and the lock with it, out of
    // programs started by exec.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        openFailure_ = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // One driver per line: a second driver of ours finds the lock and leaves the port alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        openFailure_ = errno == EWOULDBLOCK
                           ? path + QStringLiteral(" is in use by another driver")
                           : path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Comes after the lock, so a line that another driver holds is not reconfigured under it.
    if (!::isatty(fd) || !configureRaw(fd, baud_)) {
        openFailure_ = path + QStringLiteral(" is not a serial port");
        ::close(fd);
        return false;
    }
    openFailure_.clear();
    // RTS goes off and both queues are emptied before the port counts as open, so the first read
    // does not return bytes queued earlier.
    rtsOff(fd);
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    return true;
}

void TermiosSerial::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// A closed port and a failed query also give 0, so the caller cannot tell them from a quiet line.
int TermiosSerial::bytesWaiting() {
    if (fd_ < 0) return 0;
    int count = 0;
    if (::ioctl(fd_, FIONREAD, &count) != 0) return 0;
    return count;
}

QByteArray TermiosSerial::readAll() {
    QByteArray out;
    if (fd_ < 0) return out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // nothing more waiting (EAGAIN), end of input or an error
    }
    return out;
}

// True means the system took all the bytes, not that they were sent; drainOutput waits for that.
// After false a first part may already be on its way, so repeating the whole text can send it
// twice.
bool TermiosSerial::write(const QByteArray& bytes) {
    if (fd_ < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write goes on where it stopped: if 6 of 10 bytes are taken, the next call offers
        // the last 4 from offset 6.
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return false;  // the line takes nothing for a second: give up, never hang
            continue;
        }
        return false;
    }
    return true;
}

void TermiosSerial::drainOutput() {
    if (fd_ >= 0) ::tcdrain(fd_);
}

void TermiosSerial::setBreak(bool on) {
    if (fd_ >= 0) ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);  // unsupported on a pseudo-terminal: tolerated
}

bool TermiosSerial::waitForInput(int timeoutMs) {
    if (fd_ < 0) return false;
    if (bytesWaiting() > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    // A negative time would make poll wait without end, so it counts as 0.
    const int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    // A hang-up also wakes poll, so input is reported only when bytes can be counted.
    return n > 0 && (p.revents & POLLIN) && bytesWaiting() > 0;
}

namespace {

QString mapName(const QString& iniPath) {
    const QFileInfo info(iniPath);
    return info.dir().dirName() + QLatin1Char('/') + info.fileName();
}

// The port number of a "COMn" name; 0 when the name is not one.
int comNumber(const QString& name) {
    if (name.size() < 4 || !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return 0;
    int n = 0;
    for (qsizetype i = 3; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        n = n * 10 + (c.unicode() - '0');
        // The bound stops a long digit string before n can overflow: "COM12" runs 1, 12, while
        // "COM10000" gives 0.
        if (n > 9999) return 0;
    }
    return n;
}

// Expects a trimmed line, so indented comments and lines of blanks are passed over too.
bool ignoredLine(const QString& line) {
    return line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) ||
           line.startsWith(QLatin1Char('['));
}

}  // namespace

PortLookup lookUpComPort(int comPort, const QString& iniPath) {
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath)) return {fallback, {}};
    const QString name = mapName(iniPath);
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly)) return {{}, name + QStringLiteral(" cannot be read: ") + file.errorString()};

    QString device;
    // Records every port named, not just the one asked for, so a repeat of any port voids the map.
    QHash<int, int> seenOnLine;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (ignoredLine(line)) continue;
        const QString where = name + QStringLiteral(" line ") + QString::number(lineNumber) + QStringLiteral(": ");
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Above 0 refuses both a line without "=" (-1) and one that starts with it (0). COM0 is
        // refused below as well, since its number is 0.
        const int n = eq > 0 ? comNumber(line.left(eq).trimmed()) : 0;
        if (n <= 0) return {{}, where + QStringLiteral("\"") + line + QStringLiteral("\" is not COMn=device")};
        const QString value = line.mid(eq + 1).trimmed();
        if (value.isEmpty()) return {{}, where + QStringLiteral("COM%1 names no device").arg(n)};
        if (seenOnLine.contains(n))
            return {{},
                    where + QStringLiteral("COM%1 is named again (first on line %2)").arg(n).arg(seenOnLine.value(n))};
        // a relative path starts at the file's own folder; a text beginning with ":" names no device
        const QString path = files::pathFrom(value, QFileInfo(iniPath).absolutePath());
        if (path.isEmpty())
            return {{}, where + QStringLiteral("COM%1's device %2").arg(n).arg(files::labPathProblem(value))};
        seenOnLine.insert(n, lineNumber);
        // Reading goes on after the match, because a bad line further down must still void the
        // map.
        if (n == comPort) device = path;
    }
    return {device.isEmpty() ? fallback : device, {}};
}

}  // namespace tarvo::serial
