// tarvo-eutcheck: the check program of the simulated bench's EUT, for a command channel to run (no shell,
// no input). It reads the bench file of its program folder, brings the EUT up to now from the generator's
// published state (testbench/benchmodel/eut.h) and tells how it stands:
//
//   tarvo-eutcheck [--bench FILE]
//
//   exit 0: working, 1: failing; the first line of its output the supply voltage ("12.000 V", "0.400 V"),
//   the second how the EUT stands ("working", "failing: 62.4 mA at 103.035 MHz, over its curve's 50 mA").
//   exit 2: it cannot tell (no EUT on the bench, a bench file or an EUT record it cannot read), said on its
//   standard error, nothing on its output.
//
// The bench file is FILE, else $TARVO_BENCH_FILE, else Var/Bench.ini of its program folder: the folder above
// its own (it is laid out as <program folder>/Checks/tarvo-eutcheck).

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>

#include "testbench/benchmodel/eut.h"

using namespace tarvo::testbench;

namespace {

constexpr int Working = 0, Failing = 1, CannotTell = 2;

// Where this program was started from: its path as given, else (found on the PATH) the kernel's.
QString ownPath(const char* argv0) {
    const QString given = QString::fromLocal8Bit(argv0);
    if (given.contains(QLatin1Char('/'))) return QFileInfo(given).absoluteFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString programFolderBench(const char* argv0) {
    const QDir folder(QFileInfo(ownPath(argv0)).absoluteDir().absoluteFilePath(QStringLiteral("..")));
    return QDir::cleanPath(folder.filePath(QStringLiteral("Var/Bench.ini")));
}

}  // namespace

int main(int argc, char** argv) {
    QString benchFile;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--bench") && i + 1 < argc) {
            benchFile = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "usage: tarvo-eutcheck [--bench FILE]\n");
        return CannotTell;
    }
    if (benchFile.isEmpty()) benchFile = qEnvironmentVariable("TARVO_BENCH_FILE");
    if (benchFile.isEmpty()) benchFile = programFolderBench(argv[0]);

    QString error;
    const std::optional<EutReading> eut = readEutOfBench(benchFile, benchNowMs(benchFile), &error);
    if (!eut) {
        std::fprintf(stderr, "tarvo-eutcheck: %s\n", qPrintable(error));
        return CannotTell;
    }
    std::printf("%.3f V\n%s\n", eut->supplyV, qPrintable(eut->description()));
    return eut->failing() ? Failing : Working;
}
