// The lay-out command of a lab's program folder (scripts/lay-out-lab.sh), run as a lab runs it: a fresh
// folder gets the programs, the drivers, the model files, the icons, empty instrument lists the program
// reads and a port map that maps no port; a second run after a new build replaces the programs and keeps
// every file the lab made; what it cannot use is refused with a message and nothing touched.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>
#include <algorithm>
#include <functional>

#include "model/displaysetting.h"
#include "model/instrumentlist.h"
#include "model/testsettings.h"
#include "platform/serial/serialdevice.h"

namespace tarvo::realbench {
namespace {

// The path ends in a slash, so the relative names listed below are appended to it directly. The
// tests treat the files here as the reference and compare the laid-out copies with them byte for
// byte.
const QString Program = QStringLiteral(TARVO_BINARY_DIR "/program/");

// What the build's program folder holds and every lay-out writes anew.
const char* const Programs[] = {"TarvoFendra",
                                "tarvo-exchange",
                                "Generators/TarvoQ51",
                                "Generators/TarvoQ53",
                                "Generators/TarvoScpiGen",
                                "Power Meters/TarvoScpiMeter",
                                "Field Meters/TarvoScpiMeter",
                                "Monitors/TarvoScpiMeter"};
// Bare file names: the test puts models/ in front on both the lab's side and the build's. They
// stay out of Programs because a model the lab has edited must survive a second lay-out.
const char* const Models[] = {"GenericScpiGenerator.scpi",   "GenericScpiPowerMeter1.scpi",
                              "GenericScpiPowerMeter2.scpi", "GenericScpiPowerMeter3.scpi",
                              "GenericScpiFieldProbe.scpi",  "GenericScpiMultimeter.scpi",
                              "GenericScpiCounter.scpi"};
const char* const ClosedLoopPair[] = {"Var/801-3-84.TST", "Var/801-3-84.rid"};
const char* const Lists[] = {"Var/RadInstrumentsData.asc", "Var/CondInstrumentsData.asc",
                             "Var/AutoInstrumentsData.asc"};

// An exitCode of -1 means the script gave no exit code of its own: it did not start, ran out of
// time or crashed. It can therefore never pass for the 0, 1 or 2 the tests expect.
struct ScriptRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the script through bash, so it needs no execute permission, and hands the arguments over as
// a list, so a folder name with spaces stays one argument. On a failed start or after 60 seconds
// the untouched result is returned, with -1 and empty texts; leaving the function then destroys
// the QProcess, which kills a script still running.
ScriptRun layOut(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("bash"),
            QStringList{QStringLiteral(TARVO_SOURCE_DIR "/scripts/lay-out-lab.sh")} + arguments);
    ScriptRun r;
    if (!p.waitForStarted() || !p.waitForFinished(60000)) return r;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
ScriptRun layOutFromBuild(const QString& folder) {
    return layOut({QStringLiteral("--build"), QStringLiteral(TARVO_BINARY_DIR), folder});
}

// The marker for a file that cannot be opened keeps a missing file distinct from an empty one in
// the comparisons.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under the folder with its bytes' digest (a symbolic link by its target).
QMap<QString, QByteArray> contentsOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden takes in names starting with a dot, and System takes in links whose target is gone.
    // Only files are listed, so an empty folder leaves no trace in the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        const QString relative = QDir(folder).relativeFilePath(f.filePath());
        // A link is recorded by where it points, not by the bytes behind it. When the second
        // lay-out replaces Generators/TarvoScpiGen, the entry of the lab's link TARVOSCPIGEN
        // therefore stays the same and still counts as kept.
        files.insert(relative, f.isSymLink()
                                   ? f.symLinkTarget().toUtf8()
                                   : QCryptographicHash::hash(bytesOf(f.filePath()), QCryptographicHash::Sha1));
    }
    return files;
}

// No temporary file of a whole-file write is left anywhere.
QStringList leftovers(const QString& folder) {
    QStringList out;
    // The pattern matches names that begin with a dot, which the iterator passes over unless
    // Hidden is given.
    QDirIterator it(folder, {QStringLiteral(".*.new.*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
}

TEST(LabLayOut, FreshFolderHoldsTheProgramsEmptyListsAndAPortMapOfNoPort) {
    QTemporaryDir root;
    // Only the path is formed here; the folder does not exist yet, and the script has to create
    // it.
    const QString lab = root.filePath(QStringLiteral("tarvo-lab"));
    const ScriptRun run = layOutFromBuild(lab);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);

    for (const char* p : Programs) {
        const QFileInfo f(lab + QLatin1Char('/') + QLatin1String(p));
        EXPECT_TRUE(f.isFile() && f.isExecutable()) << p;
        EXPECT_EQ(bytesOf(f.filePath()), bytesOf(Program + QLatin1String(p))) << p;
    }
    for (const char* m : Models)
        EXPECT_EQ(bytesOf(lab + QStringLiteral("/models/") + QLatin1String(m)),
                  bytesOf(Program + QStringLiteral("models/") + QLatin1String(m)))
            << m;
    const QStringList icons = QDir(Program + QStringLiteral("icon")).entryList(QDir::Files);
    // Without this stop an empty icon folder in the build would let the loop below pass with
    // nothing compared.
    ASSERT_FALSE(icons.isEmpty());
    for (const QString& icon : icons)
        EXPECT_TRUE(QFileInfo::exists(lab + QStringLiteral("/icon/") + icon)) << qPrintable(icon);

    // the lists as the program writes an empty one, read back empty and without a complaint
    for (const char* l : Lists) {
        const QString list = lab + QLatin1Char('/') + QLatin1String(l);
        EXPECT_EQ(bytesOf(list), QByteArray("#Instruments Driver list\r\n")) << l;
        model::InstrumentSet set;
        EXPECT_TRUE(model::LoadInstrumentsFile(list, set)) << l;
        EXPECT_EQ(model::instrumentLines(set), QStringList{QStringLiteral("#Instruments Driver list")}) << l;
    }
    // the port map is a valid one that maps no port: COM n stays /dev/ttyS<n-1>
    const QString ports = lab + QStringLiteral("/Var/ComPorts.ini");
    ASSERT_TRUE(QFileInfo::exists(ports));
    // The device number is one below the COM number: COM1 gives /dev/ttyS0 and COM14 gives
    // /dev/ttyS13. An empty fault means the look-up had no complaint about the map.
    for (int com : {1, 2, 14}) {
        const serial::PortLookup found = serial::lookUpComPort(com, ports);
        EXPECT_EQ(found.fault, QString()) << com;
        EXPECT_EQ(found.device, QStringLiteral("/dev/ttyS%1").arg(com - 1));
    }
    // The leading semicolon is part of the check. Were the line live, the look-up of COM1 above
    // would give /dev/ttyUSB0 instead of /dev/ttyS0.
    EXPECT_TRUE(bytesOf(ports).contains("; COM1=/dev/ttyUSB0\r\n")) << "an example, commented out";
    // the radiated closed-loop test's pair, which the window offers only through File > Open setting: the
    // standard on one position, levelled on the probe, its instruments the first row of each grid
    for (const char* f : ClosedLoopPair)
        EXPECT_EQ(bytesOf(lab + QLatin1Char('/') + QLatin1String(f)), bytesOf(Program + QLatin1String(f))) << f;
    model::TestSettings s;
    ASSERT_EQ(model::readSettingsFile(model::App::Radiated, lab + QStringLiteral("/Var/801-3-84.TST"), s),
              model::SettingsRead::Ok);
    EXPECT_EQ(s.StandardMode, 0) << "closed loop";
    EXPECT_EQ(s.Positions, 1);
    EXPECT_EQ(s.MeterKind, 0) << "levelled on the field probe";
    // The escaped text stands for \Var\801-3-84.rid, with backslashes and relative to the program
    // folder; it names the second file of the pair, which is loaded next.
    EXPECT_EQ(s.DisplayFile.trimmed(), "\\Var\\801-3-84.rid");
    model::DisplaySetting d;
    ASSERT_EQ(model::loadDisplayFile(lab + QStringLiteral("/Var/801-3-84.rid"), d), model::DisplayReadOk);
    EXPECT_EQ(d.MethodOption, 3);
    EXPECT_EQ(d.PresetOption, 4);
    for (std::size_t kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(d.RadGridNames[kind].trimmed(), QString()) << kind;
        EXPECT_EQ(d.RadGridRows[kind], 1) << kind;
    }
    EXPECT_EQ(leftovers(lab), QStringList());
    EXPECT_TRUE(run.out.contains(lab + QStringLiteral("/TarvoFendra"))) << qPrintable(run.out);
}

// Lays out once, plants the lab's own files and stale programs, takes a snapshot, then lays out
// again. Names in Programs must then equal the build's files, and everything else in the snapshot
// must be unchanged.
TEST(LabLayOut, AgainAfterANewBuildReplacesTheProgramsAndKeepsWhatTheLabMade) {
    QTemporaryDir root;
    const QString lab = root.filePath(QStringLiteral("tarvo-lab"));
    ASSERT_EQ(layOutFromBuild(lab).exitCode, 0);

    // what a lab makes: its instruments, its port map, an edited shipped model, its own driver and model
    auto write = [&](const QString& relative, const QByteArray& bytes) {
        // Opening an existing file this way empties it but keeps its permissions, so the stale
        // programs stay executable. The file is closed when the lambda returns, so its bytes are
        // on disk before the next step.
        QFile f(lab + QLatin1Char('/') + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(relative);
        f.write(bytes);
    };
    write(QStringLiteral("Var/CondInstrumentsData.asc"),
          "#Instruments Driver list\r\n<INSTR>\r\n<TYPE>generator\r\n"
          "<NAME>LAB GEN\r\n<FILENAME>TARVOSCPIGEN\r\n</INSTR>\r\n");
    write(QStringLiteral("Var/ComPorts.ini"), "[ports]\r\nCOM1=/dev/ttyUSB0\r\n");
    write(QStringLiteral("Var/801-3-84.TST"), "the lab's own sweep");
    // This name is also shipped by the build, so it shows that an edited model is kept and not
    // overwritten by the build's copy.
    write(QStringLiteral("models/GenericScpiGenerator.scpi"), "kind = generator\n# the lab's edit\n");
    write(QStringLiteral("Generators/TARVOSCPIGEN.scpi"), "kind = generator\nhost = 192.168.0.10\n");
    // The target is relative and is resolved from the link's own folder, Generators, so the link
    // keeps working when the program beside it is replaced.
    ASSERT_EQ(
        ::symlink("TarvoScpiGen", QFile::encodeName(lab + QStringLiteral("/Generators/TARVOSCPIGEN")).constData()),
        0);  // as the README's "ln -s" makes it
    // QFile does not create folders, so Reports has to exist before the report is written.
    ASSERT_TRUE(QDir(lab).mkpath(QStringLiteral("Reports")));
    write(QStringLiteral("Reports/LAB1.txt"), "a report\r\n");
    // the programs of an older build
    for (const char* p : {"TarvoFendra", "Generators/TarvoScpiGen", "Field Meters/TarvoScpiMeter"})
        write(QLatin1String(p), "an older build");
    // The snapshot has to come after the last planted file and before the second run; taken
    // earlier, it would report the test's own writes as changes.
    const QMap<QString, QByteArray> before = contentsOf(lab);

    const ScriptRun again = layOutFromBuild(lab);
    ASSERT_EQ(again.exitCode, 0) << qPrintable(again.err);
    const QMap<QString, QByteArray> after = contentsOf(lab);
    for (const char* p : Programs) {
        EXPECT_EQ(bytesOf(lab + QLatin1Char('/') + QLatin1String(p)), bytesOf(Program + QLatin1String(p))) << p;
        EXPECT_TRUE(QFileInfo(lab + QLatin1Char('/') + QLatin1String(p)).isExecutable()) << p;
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        const bool program = std::any_of(std::begin(Programs), std::end(Programs),
                                         [&](const char* p) { return it.key() == QLatin1String(p); });
        if (!program) {
            // A file that was lost fails here too, since value() gives empty bytes for a missing
            // key and no recorded entry is empty.
            EXPECT_EQ(after.value(it.key()), it.value()) << "changed: " << qPrintable(it.key());
        }
    }
    // This catches added files, which the loop over the old entries cannot see. QMap keeps its
    // keys sorted, so the order in which the folder was read does not matter.
    EXPECT_EQ(after.keys(), before.keys()) << "no file added or lost";
    // the lab's own driver name follows the new program
    EXPECT_EQ(bytesOf(lab + QStringLiteral("/Generators/TARVOSCPIGEN")),
              bytesOf(Program + QStringLiteral("Generators/TarvoScpiGen")));
    EXPECT_TRUE(again.out.contains(QStringLiteral("kept:     Var/CondInstrumentsData.asc"))) << qPrintable(again.out);
    EXPECT_EQ(leftovers(lab), QStringList());
}

// One refused command line. The arguments come from a function because the temporary folder's path
// is known only when the test runs, while the table is built when the tests are registered.
struct Refusal {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<QStringList(const QString& root)> arguments;  // in a fresh temporary folder
    int exitCode;
    // A part of the expected message, looked for anywhere in the script's error output.
    const char* says;
};

class LabLayOutRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(LabLayOutRefuses, WithAMessageAndLeavesTheFolderAsItWas) {
    QTemporaryDir root;
    // Both entries are made for every case: the plain file serves FolderIsAFile, and the folder
    // without programs serves BuildWithoutPrograms.
    QFile file(root.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the lab's");
    // Closing writes out the buffered bytes, so the snapshot and the script both see the complete
    // file.
    file.close();
    QDir(root.path()).mkpath(QStringLiteral("empty-build"));
    const QMap<QString, QByteArray> before = contentsOf(root.path());

    const ScriptRun run = layOut(GetParam().arguments(root.path()));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QLatin1String(GetParam().says))) << qPrintable(run.err);
    EXPECT_EQ(contentsOf(root.path()), before);
    // The digests above cover files only, so an empty lab folder left behind by a refused run
    // would show up only here. The names are listed in sorted order, which the expected list
    // follows.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a-file"), QStringLiteral("empty-build")}));
}

const QString Build = QStringLiteral(TARVO_BINARY_DIR);
// Exit code 2 goes with a command line that is wrong in itself, and 1 with a well-formed one whose
// build or folder cannot be used.
INSTANTIATE_TEST_SUITE_P(Cases, LabLayOutRefuses,
                         ::testing::Values(Refusal{"NoFolder",
                                                   [](const QString&) {
                                                       // The option takes Build as its value, so no
                                                       // argument is left to name the lab's folder.
                                                       return QStringList{"--build", Build};
                                                   },
                                                   2, "usage: scripts/lay-out-lab.sh"},
                                           Refusal{"TwoFolders",
                                                   [](const QString& r) {
                                                       return QStringList{r + "/lab1", r + "/lab2"};
                                                   },
                                                   2, "usage:"},
                                           Refusal{"UnknownOption",
                                                   [](const QString& r) {
                                                       return QStringList{"--bild", Build, r + "/lab"};
                                                   },
                                                   2, "unknown option --bild"},
                                           Refusal{"BuildWithoutPrograms",
                                                   [](const QString& r) {
                                                       return QStringList{"--build", r + "/empty-build", r + "/lab"};
                                                   },
                                                   1, "not built: "},
                                           Refusal{"FolderIsAFile",
                                                   [](const QString& r) {
                                                       // The build is the real one here, so the target
                                                       // being a plain file is the only reason to refuse.
                                                       return QStringList{"--build", Build, r + "/a-file"};
                                                   },
                                                   1, "a-file is not a folder"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::realbench
