// tarvo-testdriver: a scriptable recording test-double driver. Copied or linked into a program folder
// under a driver's name, it serves that name with the topic FORM1. See README.md.

#include "platform/exchange/server.h"
#include "testbench/testdriver/quoting.h"
#include "testbench/testdriver/script.h"
#include "testbench/testdriver/testdriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace tarvo;
using namespace tarvo::testdriver;

namespace {

constexpr int ScriptError = 2;
constexpr int StartError = 1;

QString fromEnvOr(const char* name, const QString& fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

std::optional<Script> loadScript(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists()) return defaultScript();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QString why;
    std::optional<Script> script = parseScript(text.split(QLatin1Char('\n')), &why);
    if (!script) *error = QStringLiteral("%1: %2").arg(path, why);
    return script;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments are taken as received, before Qt sees them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QString ownPath = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    const QString application = applicationNameOf(ownPath);

    // The plain Unix event loop answers a message sooner than the GLib one; a test tool may choose.
    qputenv("QT_NO_GLIB", "1");
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    const QString logPath = fromEnvOr("TARVO_TESTDRIVER_LOG", ownPath + QStringLiteral(".log"));
    QString error;
    const std::optional<Script> script =
        loadScript(fromEnvOr("TARVO_TESTDRIVER_SCRIPT", ownPath + QStringLiteral(".script")), &error);
    TestDriver driver(script.value_or(defaultScript()), logPath);

    QStringList quoted;
    for (const QString& argument : arguments) quoted << quoteText(argument);
    driver.log((QStringList(QStringLiteral("ARGS")) + quoted).join(QLatin1Char(' ')));
    if (!script) {
        driver.log(QStringLiteral("SCRIPT-ERROR %1").arg(quoteText(error)));
        std::fprintf(stderr, "tarvo-testdriver: %s\n", qPrintable(error));
        return ScriptError;
    }

    exchange::Server server(application, QStringLiteral("FORM1"), &driver);
    driver.setServer(&server);
    if (!server.start(&error)) {
        driver.log(QStringLiteral("START-FAILED %1").arg(quoteText(error)));
        std::fprintf(stderr, "tarvo-testdriver: %s\n", qPrintable(error));
        return StartError;
    }
    driver.log(QStringLiteral("READY %1").arg(quoteText(application + QStringLiteral("|FORM1"))));
    if (script->silent) driver.hang();  // registered, yet nobody is ever answered
    return app.exec();
}
