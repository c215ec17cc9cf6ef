#include "driverlink/driverholds.h"

#include "model/testplan.h"
#include "platform/exchange/transport.h"
#include "platform/files/filelock.h"

#include <QFile>
#include <QUrl>

#include <unistd.h>

#include <map>
#include <memory>

namespace tarvo::driverlink {

namespace {

using model::App;

// The holds of this program, by lock file.
std::map<QString, std::unique_ptr<files::FileLock>>& holds() {
    static std::map<QString, std::unique_ptr<files::FileLock>> held;
    return held;
}

// What frees a driver another program's application linked: what the operator is told to do.
struct FreedBy {
    App app;
    const char* remedy;
};
const FreedBy kFreedBy[] = {
    {App::Radiated,
     "End that program's radiated test (a radiated calibration lets the driver go once its table is made), or "
     "close that program's Radiated window, or close that program, then try again."},
    {App::Conducted,
     "That program's Conducted window keeps the driver after its runs end: close that window, or close that "
     "program, then try again."},
    {App::Automotive,
     "End that program's automotive test or calibration, or close that program's Automotive window, or close that "
     "program, then try again."},
};
// A lock that does not name the application (an older program's, or one not written yet).
const char* const kFreedByAWindow =
    "Close that program's test window (a radiated or automotive run lets the driver go at its end, a Conducted "
    "window only when it closes), or close that program, then try again.";

// The lock file of a driver: its name in small letters, any character a file name does not take
// escaped, beside the drivers' registrations; "" when the exchange folder cannot be used.
QString holdPath(const QString& name) {
    const QString folder = exchange::exchangeFolder();
    if (folder.isEmpty()) return {};
    const QByteArray escaped = QUrl::toPercentEncoding(name.trimmed().toLower());
    return folder + QLatin1Char('/') + QString::fromLatin1(escaped) + QStringLiteral(".held");
}

// The holder names itself in the lock file, "4242 conducted", written in place: the file stays the one locked.
void nameHolder(const QString& path, App app) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(qint64(::getpid())) + ' ' + model::planAppWord(app).toLatin1());
}

std::optional<App> appOfWord(const QString& word) {
    for (App app : model::kApps)
        if (word == model::planAppWord(app)) return app;
    return std::nullopt;
}

DriverHolder holderOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QStringList words = QString::fromLatin1(file.read(64)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    return {words[0].trimmed().toLongLong(), words.size() > 1 ? appOfWord(words[1].trimmed()) : std::nullopt};
}

}  // namespace

std::optional<DriverHolder> holdDriver(const QString& name, App app) {
    const QString path = holdPath(name);
    // Held already, the lock names the application that linked it first: that application's window, one
    // at a time, lets go of every driver when it closes, before another application's window opens.
    if (path.isEmpty() || holds().count(path)) return std::nullopt;
    auto lock = std::make_unique<files::FileLock>(path, 0, files::Links::Follow);
    if (lock->held()) {
        nameHolder(path, app);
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

QString inUseRemedyText(const DriverHolder& holder) {
    for (const FreedBy& freed : kFreedBy)
        if (holder.app == freed.app) return QString::fromLatin1(freed.remedy);
    return QString::fromLatin1(kFreedByAWindow);
}

}  // namespace tarvo::driverlink
