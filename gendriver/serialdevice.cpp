/*
 * Drives a serial port through termios and finds the device path for a COM port number. open()
 * configures the port before storing the descriptor in fd_, and the other methods treat a negative
 * fd_ as a closed port. Reads take what is waiting and return; writes and waits use poll with a
 * time limit, while draining blocks until the output has gone.
 */
#include "gendriver/serialdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>

namespace tarvo::gendriver {

namespace {

bool configureRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem status lines and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS8;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both values at zero, a read returns at once with whatever has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// TIOCMBIC clears only the named bit and leaves the other modem lines as they are.
void rtsOff(int fd) {
    int bits = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &bits);  // a pseudo-terminal has no RTS line: tolerated
}

}  // namespace

TermiosSerial::~TermiosSerial() { close(); }

bool TermiosSerial::open(const QString& path) {
    // Closes an earlier port first, so a failed open leaves the object closed.
    close();
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps open from waiting for a carrier, O_NOCTTY keeps the port from becoming the
    // controlling terminal, and O_CLOEXEC keeps it out of programs started later.
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!::isatty(fd) || !configureRaw(fd)) {
        ::close(fd);
        return false;
    }
    rtsOff(fd);
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    return true;
}

void TermiosSerial::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Marks the port closed, so a second close does nothing.
        fd_ = -1;
    }
}

int TermiosSerial::bytesWaiting() {
    if (fd_ < 0) return 0;
    int count = 0;
    // A failing query reads as nothing waiting.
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

bool TermiosSerial::write(const QByteArray& bytes) {
    if (fd_ < 0) return false;
    qsizetype done = 0;
    // The system may take only part of the bytes, so the loop goes on from where it stopped. When
    // the result is false, some bytes may already have gone out.
    while (done < bytes.size()) {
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
    const int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    // Poll can also wake for a hang-up, so bytes must really be waiting.
    return n > 0 && (p.revents & POLLIN) && bytesWaiting() > 0;
}

QString serialDevicePath(int comPort, const QString& iniPath) {
    // COM ports count from 1 and the device names from 0: COM1 is /dev/ttyS0.
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
    if (iniPath.isEmpty()) return fallback;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly)) return fallback;
    const QString wanted = QStringLiteral("COM%1").arg(comPort);
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        // The whole name must match, so COM1 does not take the line for COM12.
        if (line.left(eq).trimmed().compare(wanted, Qt::CaseInsensitive) != 0) continue;
        const QString device = line.mid(eq + 1).trimmed();
        // An entry without a device is passed over, and a later line for the same port can still
        // count.
        if (device.isEmpty()) continue;
        // In /opt/Var/ComPorts.ini the line "com3 = line0" gives /opt/Var/line0.
        if (QFileInfo(device).isRelative())  // relative to the file's own folder
            return QFileInfo(iniPath).dir().filePath(device);
        return device;
    }
    return fallback;
}

}  // namespace tarvo::gendriver
