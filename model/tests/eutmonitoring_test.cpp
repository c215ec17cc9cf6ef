// The EUT monitoring file beside a settings file: read strictly (a bad file is monitoring off with a
// message naming the file and line, never half of what it said), written whole with exactly the keys
// the record uses, and read back as written; the verdict of a value against a channel's criterion.
#include "model/eutmonitoring.h"

#include "platform/files/fileio.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace tarvo;
using namespace tarvo::model;

namespace {

// A file that sets every key to a value other than its default: three channels, one of each kind.
const QStringList kFull = {
    "; Tarvo Fendra EUT monitoring",       // 1
    "DuringDwell = 200",                   // 2
    "OnNogo = threshold search",           // 3
    "SearchStep = 3",                      // 4
    "FineStep = 0.25",                     // 5
    "Recovery = 1500",                     // 6
    "Floor = 30",                          // 7
    "[Channel 1]",                         // 8
    "Name = Supply current",               // 9
    "Kind = instrument",                   // 10
    "Driver = TarvoScpiMeter",             // 11
    "Model = GenericScpiMultimeter.scpi",  // 12
    "TimeLimit = 2000",                    // 13
    "Criterion = window",                  // 14
    "Low = 0.1",                           // 15
    "High = 0.5",                          // 16
    "Unit = A",                            // 17
    "[Channel 2]",                         // 18
    "Name = Heartbeat",                    // 19
    "Kind = command",                      // 20
    "Program = /opt/lab/eut check",        // 21
    "Argument = --port",                   // 22
    "Argument =  two  spaces = kept ",     // 23
    "TimeLimit = 800",                     // 24
    "Criterion = above",                   // 25
    "Low = 11.5",                          // 26
    "Unit = V",                            // 27
    "[Channel 3]",                         // 28
    "Name = Display",                      // 29
    "Kind = operator",                     // 30
};

// The record that kFull must read back as, and the base from which the tests further down make
// their changed records. It is built by hand and not by the reader, so a reader and a writer that
// share the same mistake still fail against it. A key added to kFull needs its field set here too,
// or EveryKeyIsRead fails.
EutMonitoring full() {
    EutMonitoring m;
    m.duringDwellEveryMs = 200;
    m.onNogo = OnNogo::ThresholdSearch;
    m.searchStepDb = 3;
    m.fineStepDb = 0.25;
    m.recoveryMs = 1500;
    m.floorDb = 30;
    MonitorChannel supply;
    supply.name = "Supply current";
    supply.kind = ChannelKind::Instrument;
    supply.driver = "TarvoScpiMeter";
    supply.model = "GenericScpiMultimeter.scpi";
    supply.timeLimitMs = 2000;
    supply.criterion = Criterion::Window;
    supply.low = 0.1;
    supply.high = 0.5;
    supply.unit = "A";
    MonitorChannel heartbeat;
    heartbeat.name = "Heartbeat";
    heartbeat.kind = ChannelKind::Command;
    heartbeat.program = "/opt/lab/eut check";
    // The file has two spaces after the equals sign. The first belongs to the separator and the
    // second to the value, so this argument keeps its leading space, its double space inside, its
    // own equals sign and its trailing space.
    heartbeat.arguments = {"--port", " two  spaces = kept "};
    heartbeat.timeLimitMs = 800;
    heartbeat.criterion = Criterion::Above;
    // Only low is set: criterion above does not use High, so high stays at its default, as it does
    // for a file that does not give it.
    heartbeat.low = 11.5;
    heartbeat.unit = "V";
    // Only the name is set. The file says "Kind = operator" for this channel, so the comparison
    // with full() also holds the default kind to be the operator one and the other defaults to be
    // what the reader leaves untouched.
    MonitorChannel display;
    display.name = "Display";
    m.channels = {supply, heartbeat, display};
    return m;
}

// The bytes of a file with CRLF after each line, the last one included. An empty list gives a
// single CRLF, so the "empty file" case further down is really one blank line.
QByteArray bytesOf(const QStringList& lines) { return (lines.join("\r\n") + "\r\n").toUtf8(); }

// kFull with line `number` (from 1) replaced; an empty text takes the line out.
QStringList with(int number, const QString& text) {
    QStringList lines = kFull;
    if (text.isEmpty())
        lines.removeAt(number - 1);
    else
        lines[number - 1] = text;
    return lines;
}

// kFull with some lines replaced.
QStringList edited(const std::vector<std::pair<int, QString>>& lines) {
    QStringList out = kFull;
    // Lines are only replaced here, so the numbers noted beside kFull stay right for the result. A
    // number outside 1 to 30 would index past the list.
    for (const auto& [number, text] : lines) out[number - 1] = text;
    return out;
}

// kFull with `more` put in after line `number`.
QStringList insertedAfter(int number, const QStringList& more) {
    QStringList lines = kFull;
    for (qsizetype i = 0; i < more.size(); ++i) lines.insert(number + i, more[i]);
    return lines;
}


// The plain good case, on which the other tests lean: they edit kFull one place at a time, so a
// refusal there can be put down to the edit only while the unedited text is read without a
// problem.
TEST(model_EutMonitoring, EveryKeyIsRead) {
    const MonitoringRead r = parseEutMonitoring(bytesOf(kFull), "X.monitoring");
    // Stops the test here on a refusal, because the record is then the default one and the
    // comparison below would only hide the message that explains it.
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.monitoring, full());
    EXPECT_TRUE(r.monitoring.on());
    EXPECT_FALSE(EutMonitoring{}.on());
    // The suffix is added to the whole file name and does not replace .tst, so two settings files
    // that differ only in their extension get separate monitoring files.
    EXPECT_EQ(eutMonitoringPath("/lab/Var/RadDefault.tst"), "/lab/Var/RadDefault.tst.monitoring");
}

// One text that must be refused. The line is counted in the edited text and not in kFull, so it
// includes lines put in and leaves out lines taken away.
struct Refused {
    const char* name;
    QStringList lines;
    int line;             // the line the message names (0: none)
    const char* problem;  // a part of the message
};

// Each case is judged on the three parts of its message, the place, the reason and the closing
// words, and on the record that comes back with it. The reason is matched in part only, so the
// rest of its wording may change without touching the table.
TEST(model_EutMonitoring, ReadStrictlyABadFileIsOffAndNamesItsLine) {
    // One character over the limit, built from the constant. The message expected in the table has
    // the 32 written out, so a changed limit shows up there.
    const QString longName(MonitorChannel::MostNameChars + 1, 'n');
    const Refused cases[] = {
        // the form of a line, unknown and repeated keys
        {"not key = value", with(6, "Recovery 1500"), 6, "\"Recovery 1500\" is not \"key = value\""},
        {"an unknown key", with(6, "Speed = fast"), 6, "\"Speed\" is not a key of the EUT monitoring"},
        {"an unknown channel key", with(17, "Colour = red"), 17, "\"Colour\" is not a key of a channel"},
        {"a key twice", insertedAfter(6, {"recovery = 500"}), 7, "\"recovery\" is given again"},
        {"a channel key twice", insertedAfter(17, {"Unit = mA"}), 18, "\"Unit\" is given again"},
        {"a top key in a channel", insertedAfter(9, {"Floor = 10"}), 10, "\"Floor\" belongs before the first"},
        {"a channel key before the channels", insertedAfter(1, {"Name = Lost"}), 2,
         "\"Name\" belongs in a channel's section"},
        // the sections
        {"a channel out of order", with(18, "[Channel 3]"), 18, "\"[Channel 3]\" comes before [Channel 2]"},
        {"a channel twice", with(18, "[Channel 1]"), 18, "\"[Channel 1]\" is given again"},
        {"a fifth channel", kFull + QStringList{"[Channel 4]", "Name = Four", "[Channel 5]", "Name = Five"}, 33,
         "\"[Channel 5]\": there are at most 4 channels"},
        {"an unknown section", with(18, "[Global]"), 18, "\"[Global]\" is not a section of the file"},
        {"channel 0", with(8, "[Channel 0]"), 8, "is not a section of the file"},
        // every value out of range, or not of its form
        {"DuringDwell not a number", with(2, "DuringDwell = often"), 2,
         "\"often\" is not a whole number (DuringDwell)"},
        {"DuringDwell under 100", with(2, "DuringDwell = 99"), 2, "0 (none) or every 100 to 60000 ms"},
        {"DuringDwell over 60000", with(2, "DuringDwell = 60001"), 2, "0 (none) or every 100 to 60000 ms"},
        {"DuringDwell negative", with(2, "DuringDwell = -1"), 2, "0 (none) or every 100 to 60000 ms"},
        {"OnNogo", with(3, "OnNogo = stop"), 3, "\"stop\" is not one of record | pause | threshold search"},
        {"SearchStep under", with(4, "SearchStep = 0.05"), 4, "the search step is from 0.1 to 20 dB"},
        {"SearchStep over", with(4, "SearchStep = 20.5"), 4, "the search step is from 0.1 to 20 dB"},
        {"SearchStep not a number", with(4, "SearchStep = 2 dB"), 4, "\"2 dB\" is not a number (SearchStep)"},
        {"FineStep under", with(5, "FineStep = 0.05"), 5, "the fine step is from 0.1 to 5 dB"},
        {"FineStep over", with(5, "FineStep = 5.5"), 5, "the fine step is from 0.1 to 5 dB"},
        {"FineStep over the search step", with(5, "FineStep = 4"), 5, "the fine step is larger than the search step"},
        {"SearchStep under the fine step, given after it", edited({{4, "FineStep = 0.25"}, {5, "SearchStep = 0.2"}}), 5,
         "the fine step is larger than the search step"},
        {"a fine step over the default search step", with(4, "").replaceInStrings("FineStep = 0.25", "FineStep = 2.5"),
         4, "the fine step is larger than the search step"},
        {"Recovery negative", with(6, "Recovery = -1"), 6, "the recovery time is a whole number of ms from 0 to 60000"},
        {"Recovery over", with(6, "Recovery = 60001"), 6, "the recovery time is a whole number of ms from 0 to 60000"},
        {"Floor under", with(7, "Floor = 0.5"), 7, "the floor is from 1 to 60 dB under the test level"},
        {"Floor over", with(7, "Floor = 61"), 7, "the floor is from 1 to 60 dB under the test level"},
        {"Floor not finite", with(7, "Floor = inf"), 7, "\"inf\" is not a number (Floor)"},
        {"Name empty", with(9, "Name = "), 9, "Channel 1: it has no name"},
        {"Name missing", with(9, ""), 8, "Channel 1: it has no name"},
        {"Name too long", with(9, "Name = " + longName), 9, "Channel 1: the name is longer than 32 characters"},
        {"Name with a parenthesis", with(9, "Name = Supply (A)"), 9, "Channel 1: the name holds \"(\" or \")\""},
        {"Name of another channel", with(19, "Name = supply CURRENT"), 19,
         "Channel 2: the name is that of an earlier channel"},
        {"Name with a control character", with(9, "Name = Sup\x01ply"), 9, "Channel 1: the name holds a control"},
        {"Kind", with(10, "Kind = sensor"), 10, "\"sensor\" is not one of instrument | command | operator (Kind)"},
        {"Driver missing", with(11, ""), 8, "Channel 1: it names no driver program"},
        {"Driver a path", with(11, "Driver = ../bin/meter"), 11, "Channel 1: the driver is a program name"},
        {"Model missing", with(12, "Model = "), 12, "Channel 1: it names no model file"},
        {"Model a path", with(12, "Model = /etc/passwd"), 12, "Channel 1: the model is a file name"},
        {"Program missing", with(21, "Program ="), 21, "Channel 2: it names no program"},
        {"Program a resource", with(21, "Program = :/check.sh"), 21,
         "Channel 2: the program \":/check.sh\" names no file: a path that begins with \":\" is none"},
        {"TimeLimit under", with(13, "TimeLimit = 99"), 13,
         "Channel 1: the time limit is a whole number of ms from 100 to 60000"},
        {"TimeLimit over", with(24, "TimeLimit = 60001"), 24, "Channel 2: the time limit is a whole number of ms"},
        {"TimeLimit not whole", with(13, "TimeLimit = 5.5"), 13, "\"5.5\" is not a whole number (TimeLimit)"},
        {"Criterion", with(14, "Criterion = between"), 14, "\"between\" is not one of none | window | above | below"},
        {"Low not a number", with(15, "Low = low"), 15, "\"low\" is not a number (Low)"},
        {"High not a number", with(16, "High = nan"), 16, "\"nan\" is not a number (High)"},
        {"a window upside down", with(16, "High = 0.05"), 16, "Channel 1: the window's low is above its high"},
        {"Unit too long", with(17, "Unit = " + QString(17, 'u')), 17, "Channel 1: the unit is up to 16 characters"},
        {"Unit with a parenthesis", with(27, "Unit = (V)"), 27, "Channel 2: the unit is up to 16 characters"},
        // keys the channel's kind or criterion does not use
        {"a driver on a command channel", insertedAfter(21, {"Driver = TarvoScpiMeter"}), 22,
         "\"Driver\" is not used by a channel of kind command"},
        {"an argument on an instrument", insertedAfter(12, {"Argument = -v"}), 13,
         "\"Argument\" is not used by a channel of kind instrument"},
        {"High under criterion above", insertedAfter(26, {"High = 12"}), 27, "\"High\" is not used by criterion above"},
        {"Low under criterion none", with(25, "Criterion = none"), 26, "\"Low\" is not used by criterion none"},
        // every text of the file has a length the reader takes: a file name 255, a path 4096
        {"Model too long", with(12, "Model = " + QString(256, 'm')), 12,
         "Channel 1: the model is a file name beside the driver of at most 255 characters"},
        {"Program too long", with(21, "Program = /" + QString(4096, 'p')), 21,
         "Channel 2: the program is longer than 4096 characters"},
        {"a criterion on an operator channel", kFull + QStringList{"Criterion = none"}, 31,
         "\"Criterion\" is not used by a channel of kind operator"},
        {"a time limit on an operator channel", kFull + QStringList{"TimeLimit = 500"}, 31,
         "\"TimeLimit\" is not used by a channel of kind operator"},
        {"a unit on an operator channel", kFull + QStringList{"Unit = V"}, 31,
         "\"Unit\" is not used by a channel of kind operator"},
    };
    for (const Refused& c : cases) {
        const MonitoringRead r = parseEutMonitoring(bytesOf(c.lines), "/lab/Var/X.tst.monitoring");
        const QString where = c.line > 0 ? QString("/lab/Var/X.tst.monitoring line %1: ").arg(c.line)
                                         : QString("/lab/Var/X.tst.monitoring: ");
        EXPECT_TRUE(r.problem.startsWith(where)) << c.name << ": " << r.problem.toStdString();
        EXPECT_TRUE(r.problem.contains(QString::fromUtf8(c.problem))) << c.name << ": " << r.problem.toStdString();
        // The closing words tell the user what follows from the problem, so they are wanted for
        // each refusal, whatever its reason.
        EXPECT_TRUE(r.problem.endsWith("; EUT monitoring is off")) << c.name << ": " << r.problem.toStdString();
        // off, whole: never the channels read before the fault
        EXPECT_EQ(r.monitoring, EutMonitoring{}) << c.name;
    }
}

// The counterpart of the refusals: values exactly on a limit are taken, where the table above
// holds values just beyond it. DuringDwell 100 and 60000 pass here, 99 and 60001 are refused
// there. A limit that is moved, or turned from inclusive to exclusive, fails in one of the two
// tests.
TEST(model_EutMonitoring, TheEdgesOfEveryRangeAreTaken) {
    struct Taken {
        const char* name;
        QStringList lines;
    };
    const Taken cases[] = {
        {"comments and blanks", insertedAfter(1, {"", "# a comment", "   ; an indented one", "\t"})},
        {"any case, spaces around", with(3, "  onnogo  =  PAUSE  ")},
        {"DuringDwell 0", with(2, "DuringDwell = 0")},
        {"DuringDwell 100", with(2, "DuringDwell = 100")},
        {"DuringDwell 60000", with(2, "DuringDwell = 60000")},
        {"SearchStep 0.1 and FineStep 0.1", with(5, "FineStep = 0.1")},
        {"SearchStep 20", with(4, "SearchStep = 20")},
        {"FineStep 5", edited({{4, "SearchStep = 5"}, {5, "FineStep = 5"}})},
        {"FineStep equal to SearchStep", with(5, "FineStep = 3")},
        {"Recovery 0", with(6, "Recovery = 0")},
        {"Recovery 60000", with(6, "Recovery = 60000")},
        {"Floor 1", with(7, "Floor = 1")},
        {"Floor 60", with(7, "Floor = 60")},
        {"Name of 32", with(9, "Name = " + QString(32, 'n'))},
        {"TimeLimit 100", with(13, "TimeLimit = 100")},
        {"TimeLimit 60000", with(13, "TimeLimit = 60000")},
        {"a window of one value", with(16, "High = 0.1")},
        {"a negative window", edited({{15, "Low = -2"}, {16, "High = -1.5e-3"}})},
        {"criterion below with High",
         with(26, "High = 0.5").replaceInStrings("Criterion = above", "Criterion = below")},
        {"no unit", with(17, "")},
        {"four channels", kFull + QStringList{"[Channel 4]", "Name = Fourth"}},
        {"no channel: off", {"DuringDwell = 500"}},
        {"an empty file: off", {}},
    };
    for (const Taken& c : cases) {
        const MonitoringRead r = parseEutMonitoring(bytesOf(c.lines), "X.monitoring");
        // The loop shows only that the text is taken. That the values arrive unchanged is checked
        // after it for a few of the cases.
        EXPECT_TRUE(r.problem.isEmpty()) << c.name << ": " << r.problem.toStdString();
    }
    // An exact comparison of doubles is right here: the text 0.1 has to be read as the double
    // nearest to it, which is also what the literal is.
    EXPECT_EQ(parseEutMonitoring(bytesOf(with(5, "FineStep = 0.1")), "X").monitoring.fineStepDb, 0.1);
    // A name at the limit comes back whole. Being taken without a problem would not rule out that
    // it had been cut.
    EXPECT_EQ(parseEutMonitoring(bytesOf(with(9, "Name = " + QString(32, 'n'))), "X").monitoring.channels[0].name,
              QString(32, 'n'));
    EXPECT_EQ(parseEutMonitoring(bytesOf(kFull + QStringList{"[Channel 4]", "Name = Fourth"}), "X")
                  .monitoring.channels.size(),
              4u);
    // A file with settings but no channel is valid and still leaves monitoring off, so an empty
    // problem does not by itself mean that monitoring is on.
    EXPECT_FALSE(parseEutMonitoring(bytesOf({"DuringDwell = 500"}), "X").monitoring.on());
    // Both the key and its value are matched without regard to case, and the spaces around each
    // are dropped.
    EXPECT_EQ(parseEutMonitoring(bytesOf(with(3, "  onnogo  =  PAUSE  ")), "X").monitoring.onNogo, OnNogo::Pause);
}

TEST(model_EutMonitoring, AFileThatIsNotUtf8OrCannotBeReadIsOffAndSaysWhy) {
    QByteArray latin1 = bytesOf(kFull);
    // The byte E4 opens a three-byte sequence in UTF-8, but the carriage return of the line end
    // follows it, so the text cannot be decoded.
    latin1.replace("Display", "Anzeige \xE4");  // a Windows-1252 letter
    MonitoringRead r = parseEutMonitoring(latin1, "X.monitoring");
    // No line is named, unlike in the refusals above: the encoding is a matter of the whole file.
    EXPECT_EQ(r.problem, "X.monitoring: it is not UTF-8 text; EUT monitoring is off");
    EXPECT_FALSE(r.monitoring.on());
    // with its byte-order mark and bare LF line ends it is read as well
    r = parseEutMonitoring("\xEF\xBB\xBF" + kFull.join("\n").toUtf8(), "X.monitoring");
    // The mark has to be dropped before the lines are looked at. If it stayed, the first line
    // would begin with it and not with the semicolon, and so would not be taken for a comment.
    EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.monitoring, full());

    QTemporaryDir dir;
    const QString path = dir.filePath("RadDefault.tst.monitoring");
    // Nothing has been created at this path yet. A settings file without a monitoring file is the
    // ordinary case, so it must not raise a message.
    r = readEutMonitoring(path);
    EXPECT_TRUE(r.problem.isEmpty()) << "a missing file is off without a message";
    EXPECT_FALSE(r.monitoring.on());
    // A folder of that name makes the path exist and yet not be readable as a file. Taking away
    // read permission would not do this reliably, since a test run as root could still open the
    // file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("RadDefault.tst.monitoring"));  // a folder in its place
    r = readEutMonitoring(path);
    // The path is followed directly by the reason, with no line number, because no line was ever
    // read.
    EXPECT_TRUE(r.problem.startsWith(path + ": ")) << r.problem.toStdString();
    EXPECT_TRUE(r.problem.endsWith("; EUT monitoring is off")) << r.problem.toStdString();
    EXPECT_FALSE(r.monitoring.on());
}

// Covers the writer from three sides: the exact lines, the bytes on disk, and the record after a
// round trip. The round trip alone would not notice a renamed key, as long as the reader and the
// writer changed together.
TEST(model_EutMonitoring, WrittenWholeWithTheKeysItUsesAndReadBackAsWritten) {
    // the file's lines, pinned: the other parts of the program and the labs' own tools read them
    EXPECT_EQ(eutMonitoringLines(full()), QStringList({
                                              "; Tarvo Fendra EUT monitoring",
                                              "DuringDwell = 200",
                                              "OnNogo = threshold search",
                                              "SearchStep = 3",
                                              "FineStep = 0.25",
                                              "Recovery = 1500",
                                              "Floor = 30",
                                              "[Channel 1]",
                                              "Name = Supply current",
                                              "Kind = instrument",
                                              "Driver = TarvoScpiMeter",
                                              "Model = GenericScpiMultimeter.scpi",
                                              "TimeLimit = 2000",
                                              "Criterion = window",
                                              "Low = 0.1",
                                              "High = 0.5",
                                              "Unit = A",
                                              "[Channel 2]",
                                              "Name = Heartbeat",
                                              "Kind = command",
                                              "Program = /opt/lab/eut check",
                                              "Argument = --port",
                                              "Argument =  two  spaces = kept ",
                                              "TimeLimit = 800",
                                              "Criterion = above",
                                              "Low = 11.5",
                                              "Unit = V",
                                              "[Channel 3]",
                                              "Name = Display",
                                              "Kind = operator",
                                          }));

    QTemporaryDir dir;
    const QString path = dir.filePath("AutoDefault.TSA.monitoring");
    EutMonitoring unusual = full();
    // The literal is split because a hex escape takes in as many hex digits as follow it. A is one
    // of them, so written in one piece the last escape would become B5A, which does not fit a
    // char.
    unusual.channels[0].name = QString::fromUtf8(
        "Versorgung \xC2\xB5"
        "A");
    unusual.channels[0].unit = QString::fromUtf8(
        "\xC2\xB5"
        "A");
    // The value needs 17 significant digits. Written with fewer it could come back as -0.3, a
    // different double, and the comparison after the read would fail.
    unusual.channels[0].low = -0.30000000000000004;  // kept to the last bit
    unusual.channels[0].high = 1e-7;
    // Arguments that a careless writer or reader would lose or change: an empty one that must
    // still count as an argument, one with an equals sign of its own, a path with backslashes and
    // a space, and a lone dash. Their order has to survive as well.
    unusual.channels[1].arguments = {"", "a=b", "C:\\lab dir\\x", "-"};
    unusual.channels.push_back(unusual.channels[1]);
    // The copy brings the record to the limit of four channels. It needs a name of its own, since
    // a name already used by an earlier channel is refused.
    unusual.channels.back().name = "Fourth";
    unusual.channels.back().criterion = Criterion::Below;
    unusual.channels.back().high = 3;
    unusual.channels.back().low = 0;  // Low is not written under "below": read back as its default
    // All three records go to the same path, so each write after the first also has to replace an
    // existing file completely. The default record comes first and is the shortest; the file left
    // for the checks below is that of the unusual record.
    for (const EutMonitoring& m : {EutMonitoring{}, full(), unusual}) {
        // The message on the right is evaluated only when the assertion fails, that is, when there
        // is a problem, so the empty optional is never dereferenced.
        ASSERT_FALSE(eutMonitoringProblem(m)) << eutMonitoringProblem(m)->text().toStdString();
        ASSERT_TRUE(writeEutMonitoring(path, m));
        const MonitoringRead r = readEutMonitoring(path);
        EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        EXPECT_EQ(r.monitoring, m);
    }
    QFile f(path);
    // Opened without the Text flag, which would turn CRLF into LF on reading and hide the line
    // ends that are checked next.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("; Tarvo Fendra EUT monitoring\r\nDuringDwell = 200\r\n"));
    EXPECT_TRUE(
        bytes.contains("Name = Versorgung \xC2\xB5"
                       "A\r\n"))
        << "UTF-8";
    // After three writes the folder holds this one file and nothing else. Hidden entries are
    // listed too, so a temporary or backup file with a leading dot would also be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"AutoDefault.TSA.monitoring"});

    // what the record holds for another kind is not written, so the file says only what is used
    EutMonitoring stray = full();
    stray.channels[1].driver = "TarvoScpiMeter";
    stray.channels[2].unit = "V";
    stray.channels[2].timeLimitMs = 100;
    // The lines are compared and not the records, which do differ. Such values are therefore lost
    // when the record is saved and read again.
    EXPECT_EQ(eutMonitoringLines(stray), eutMonitoringLines(full()));
}

// The rules are applied here to records made in code, with no file behind them. That reaches
// states the text cannot easily give: the reader drops spaces around a name, a line end would
// split an argument, and "nan" is already refused as a number.
TEST(model_EutMonitoring, TheRecordsOwnRulesNameTheChannelAndKey) {
    struct Case {
        const char* name;
        std::function<void(EutMonitoring&)> change;
        // Counted from 0, with -1 for a problem of the whole record, while the message counts
        // channels from 1: index 1 goes with "Channel 2".
        int channel;
        QStringList keys;
        const char* text;
    };
    // Two cases rest on what full() holds. Heartbeat has two arguments, so the one added is
    // argument 3. Growing to five channels adds two copies of Display, whose names also clash; the
    // expected message shows that the number of channels is reported ahead of the repeated names.
    const Case cases[] = {
        {"fine step over search step",
         [](EutMonitoring& m) { m.fineStepDb = 3.5; },
         -1,
         {"SearchStep", "FineStep"},
         "the fine step is larger than the search step"},
        {"five channels",
         [](EutMonitoring& m) { m.channels.resize(5, m.channels[2]); },
         -1,
         {},
         "there are at most 4 channels"},
        {"a name with spaces around",
         [](EutMonitoring& m) { m.channels[1].name = " Heartbeat"; },
         1,
         {"Name"},
         "Channel 2: the name begins or ends with a space"},
        {"an argument with a line end",
         [](EutMonitoring& m) { m.channels[1].arguments << "a\nb"; },
         1,
         {"Argument"},
         "Channel 2: argument 3 holds a control character"},
        {"an argument longer than a path",
         [](EutMonitoring& m) { m.channels[1].arguments << QString(4097, QLatin1Char('a')); },
         1,
         {"Argument"},
         "Channel 2: argument 3 is longer than 4096 characters"},
        {"a criterion on an operator channel",
         [](EutMonitoring& m) { m.channels[2].criterion = Criterion::Below; },
         2,
         {"Criterion"},
         "Channel 3: an operator channel has no criterion"},
        {"a low that is no number",
         [](EutMonitoring& m) { m.channels[0].low = std::numeric_limits<double>::quiet_NaN(); },
         0,
         {"Low", "High"},
         "Channel 1: low and high are numbers"},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that one change cannot carry over into the next and be
        // reported in its place.
        EutMonitoring m = full();
        c.change(m);
        const std::optional<MonitoringProblem> p = eutMonitoringProblem(m);
        // Has to be an assertion that ends the test, because the lines below dereference the
        // optional.
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->channel, c.channel) << c.name;
        EXPECT_EQ(p->keys, c.keys) << c.name;
        // The whole text is compared here, without a path, a line or the closing words about
        // monitoring being off; those appear only in the messages that come from reading a file.
        EXPECT_EQ(p->text(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST(model_EutMonitoring, AValueIsGoWithinItsCriterion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both bounds are set whatever the criterion, so the cases also show that the unused one is
    // ignored: 1e9 is go for above although it is over high, and -1e9 is go for below although it
    // is under low.
    auto channel = [](Criterion c) {
        MonitorChannel ch;
        ch.kind = ChannelKind::Instrument;
        ch.criterion = c;
        ch.low = 11.5;
        ch.high = 12.5;
        return ch;
    };
    struct Case {
        Criterion criterion;
        double value;
        bool go;
    };
    // Both bounds are inclusive: 11.5 and 12.5 are go, 11.49 and 12.51 are not. A NaN is no go
    // wherever a bound is compared, so a measurement without a usable number cannot pass as good;
    // under criterion none nothing is compared and even NaN is go.
    const Case cases[] = {
        {Criterion::None, -1e9, true},     {Criterion::None, nan, true},    {Criterion::Window, 11.5, true},
        {Criterion::Window, 12.5, true},   {Criterion::Window, 12.0, true}, {Criterion::Window, 11.49, false},
        {Criterion::Window, 12.51, false}, {Criterion::Window, nan, false}, {Criterion::Above, 11.5, true},
        {Criterion::Above, 1e9, true},     {Criterion::Above, 11.4, false}, {Criterion::Above, nan, false},
        {Criterion::Below, 12.5, true},    {Criterion::Below, -1e9, true},  {Criterion::Below, 12.6, false},
        {Criterion::Below, nan, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueIsGo(channel(c.criterion), c.value), c.go)
            << criterionKeyword(c.criterion).toStdString() << " " << c.value;
    MonitorChannel window = channel(Criterion::Window);
    // The unit is set on this channel alone. The texts after it, made from channels with no unit,
    // must end right after the number, without a trailing space.
    window.unit = "V";
    EXPECT_EQ(criterionText(window), "within 11.5..12.5 V");
    EXPECT_EQ(criterionText(channel(Criterion::Above)), "at or above 11.5");
    EXPECT_EQ(criterionText(channel(Criterion::Below)), "at or below 12.5");
    EXPECT_EQ(criterionText(channel(Criterion::None)), "none");
}

}  // namespace
