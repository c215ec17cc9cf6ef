#include "driverlink/driverholds.h"

#include "platform/exchange/transport.h"
#include "platform/files/filelock.h"

#include <QFile>
#include <QUrl>

#include <unistd.h>

#include <map>
#include <memory>

namespace tarvo::driverlink {

namespace {

// The holds of this program, by lock file.
std::map<QString, std::unique_ptr<files::FileLock>>& holds() {
    static std::map<QString, std::unique_ptr<files::FileLock>> held;
    return held;
}

// The lock file of a driver: its name in small letters, any character a file name does not take
// escaped, beside the drivers' registrations; "" when the exchange folder cannot be used.
QString holdPath(const QString& name) {
    const QString folder = exchange::exchangeFolder();
    if (folder.isEmpty()) return {};
    const QByteArray escaped = QUrl::toPercentEncoding(name.trimmed().toLower());
    return folder + QLatin1Char('/') + QString::fromLatin1(escaped) + QStringLiteral(".held");
}

// The holder names itself in the lock file, written in place: the file stays the one locked.
void nameHolder(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QByteArray::number(qint64(::getpid())));
}

DriverHolder holderOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return {file.read(32).trimmed().toLongLong()};
}

}  // namespace

std::optional<DriverHolder> holdDriver(const QString& name) {
    const QString path = holdPath(name);
    if (path.isEmpty() || holds().count(path)) return std::nullopt;
    auto lock = std::make_unique<files::FileLock>(path, 0, files::Links::Follow);
    if (lock->held()) {
        nameHolder(path);
        holds()[path] = std::move(lock);
        return std::nullopt;
    }
    // a folder that takes no lock file holds nothing against anybody
    if (!lock->busy()) return std::nullopt;
    return holderOf(path);
}

std::optional<DriverHolder> driverHeldElsewhere(const QString& name) {
    const QString path = holdPath(name);
    if (path.isEmpty() || holds().count(path)) return std::nullopt;
    if (!files::FileLock::heldNow(path, files::Links::Follow)) return std::nullopt;
    return holderOf(path);
}

bool holdsDriver(const QString& name) {
    const QString path = holdPath(name);
    return !path.isEmpty() && holds().count(path) != 0;
}

void letGoOfDriver(const QString& name) { holds().erase(holdPath(name)); }

void letGoOfDrivers() { holds().clear(); }

QString inUseText(const QString& driver, const DriverHolder& holder, const QString& instrument) {
    QString text = QStringLiteral("the driver \"%1\"").arg(driver.trimmed());
    if (!instrument.trimmed().isEmpty()) text += QStringLiteral(" of \"%1\"").arg(instrument.trimmed());
    text += QStringLiteral(" is in use by another program on this computer");
    if (holder.pid > 0) text += QStringLiteral(" (process %1)").arg(holder.pid);
    return text;
}

QString inUseRemedyText() { return QStringLiteral("End that program's run, or close that program, then try again."); }

}  // namespace tarvo::driverlink
