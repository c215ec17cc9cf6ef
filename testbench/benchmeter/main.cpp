// tarvo-benchmeter: a simulated meter driver of the test bench. Installed under a meter driver's name
// in "Field Meters" or "Power Meters", it serves that name with the topic FORM1 and reads the bench
// (see testbench/README.md).

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include "testbench/benchmeter/benchmeter.h"
#include "testbench/testdriver/quoting.h"

using namespace tarvo;
using namespace tarvo::testbench;

int main(int argc, char** argv) {
    // The switch text is the arguments before "--", joined with single blanks.
    QStringList switches, all;
    bool ownLine = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        all << testdriver::quoteText(argument);
        if (argument == QLatin1String("--")) ownLine = true;
        if (!ownLine) switches << argument;
    }
    MeterStart start;
    start.programPath = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    start.switches = switches.join(QLatin1Char(' '));
    start.benchFile = qEnvironmentVariable("TARVO_BENCH_FILE");

    qputenv("QT_NO_GLIB", "1");  // the plain Unix event loop answers sooner
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    BenchMeter meter(start);
    meter.log((QStringList(QStringLiteral("ARGS")) + all).join(QLatin1Char(' ')));
    meterside::MeterItems items(meter, meter.startSwitches());
    items.setLog([&meter](const QString& event, const QStringList& words) { meter.logEvent(event, words); });
    QString error;
    const int code = meterside::serveMeter(meter.name(), items, &error, [&meter] {
        meter.log(QStringLiteral("READY %1").arg(testdriver::quoteText(meter.name() + QStringLiteral("|FORM1"))));
    });
    if (code != 0) {
        meter.log(QStringLiteral("START-FAILED %1").arg(testdriver::quoteText(error)));
        std::fprintf(stderr, "tarvo-benchmeter: %s\n", qPrintable(error));
    }
    return code;
}
