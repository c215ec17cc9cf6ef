// Command line, caption, working folders, RTF round trip and the report header, byte for byte.
#include <gtest/gtest.h>

#include "model/results.h"
#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"
#include "shell/reportheader.h"
#include "shell/rtf.h"
#include "shell/startup.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace tarvo;
using namespace tarvo::shell;

namespace {

// Pads on the right with spaces to n bytes, or cuts a longer string to its first n, so the result
// is always n bytes long. L("Tarvo", 20) is the five letters and 15 spaces. It counts bytes, so it
// fits text that is already Windows-1252, one byte per character.
std::string L(const std::string& s, size_t n) {
    return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}
// The right-aligned twin of L. A short value gets its spaces in front, so R("45 %", 15) is 11
// spaces and four characters. A value that is too long still keeps its start and loses its end,
// which the modulation and table name checks below depend on.
std::string R(const std::string& s, size_t n) {
    return s.size() >= n ? s.substr(0, n) : std::string(n - s.size(), ' ') + s;
}
// Headers are compared as Windows-1252 bytes, so the degree sign is the single byte 0xB0 that the
// expected strings spell out, and column widths count the same on both sides.
std::string bytesOf(const QString& s) { return files::toCp1252(s).toStdString(); }

// Fixes the default locale for one test, since numbers in the header follow it. The destructor
// also runs when an assertion leaves the test early. It sets the C locale rather than the one
// found before, so guards must not be nested: the inner one would end the outer one's setting too.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

// ---- command line ----------------------------------------------------------------------------------

struct ArgsCase {
    QStringList args;
    bool debugLog, showRevision, refused;
    // Compared in refused cases as well: a refused argument is still handed back as the settings
    // path.
    QString path;
};

TEST(shell_Startup, CommandLineSwitchesAndSettingsPath) {
    // Switches match in any letter case but only as a whole, so "/Rev" counts while "/LOGX" is
    // taken as a path and refused. The extension test is the opposite: .TST and .TSA pass, .tst
    // does not. In the last case the first path stays and the extra "other" neither replaces it
    // nor causes a refusal.
    const ArgsCase cases[] = {
        {{}, false, false, false, ""},
        {{"/log"}, true, false, false, ""},
        {{"/Rev", "/LOG"}, true, true, false, ""},
        {{"/LOGX"}, false, false, true, "/LOGX"},                      // only whole arguments are switches
        {{"/home/lab/a.tst"}, false, false, true, "/home/lab/a.tst"},  // extension test keeps case
        {{"/home/lab/b.TSA"}, false, false, false, "/home/lab/b.TSA"},
        {{"C:\\x.TST", "other"}, false, false, false, "C:\\x.TST"},
    };
    for (const ArgsCase& c : cases) {
        const LauncherArguments a = parseLauncherArguments(c.args);
        EXPECT_EQ(a.debugLog, c.debugLog) << c.args.join(' ').toStdString();
        EXPECT_EQ(a.showRevision, c.showRevision) << c.args.join(' ').toStdString();
        EXPECT_EQ(a.settingsPathRefused, c.refused) << c.args.join(' ').toStdString();
        EXPECT_EQ(a.settingsPath, c.path);
    }
}

TEST(shell_Startup, CommandLineRunsOnlyWhatItKnows) {
    struct Case {
        QStringList args;
        CommandLineAction action;
    };
    // Options may come in either order, but "--plan" needs a value, and a following "--no-prompts"
    // does not serve as one. One unknown option refuses the whole line even beside a good settings
    // file, whereas "--help" wins over an unknown option that stands before it.
    const Case cases[] = {
        {{}, CommandLineAction::Run},
        {{"/home/lab/Var/a.TST", "/LOG", "/rev"}, CommandLineAction::Run},
        {{"--plan", "Plans/x.plan", "--no-prompts"}, CommandLineAction::Run},
        {{"--no-prompts", "--plan", "/abs/x.plan"}, CommandLineAction::Run},
        {{"--plan", "--no-prompts"}, CommandLineAction::Refused},  // the plan file missing
        {{"a.TST", "--verbose"}, CommandLineAction::Refused},
        {{"-v"}, CommandLineAction::Refused},
        {{"--bogus", "--help"}, CommandLineAction::Usage},  // help answers whatever else is there
        {{"a.TST", "--version"}, CommandLineAction::Version},
    };
    for (const Case& c : cases) EXPECT_EQ(checkCommandLine(c.args).action, c.action) << c.args.join(' ').toStdString();
    // The 14 characters cover the program name, the space and "1.", so a new minor version or
    // revision leaves this check passing while a new major version does not.
    EXPECT_EQ(versionLine(programVersion()).left(14), "TarvoFendra 1.");
}

// Minor version and revision are padded to two digits: 5 gives "05" and 1 gives "01". The flag
// adds only the revision to the launcher caption. The splash and about texts carry neither
// revision nor comment.
TEST(shell_Startup, CaptionAndVersionTexts) {
    ProgramVersion v;
    v.major = 2;
    v.minor = 5;
    v.revision = 1;
    v.comment = "May 2026";
    EXPECT_EQ(launcherCaption(v, false), "Tarvo Fendra -   Rel. 2.05 (May 2026)");
    EXPECT_EQ(launcherCaption(v, true), "Tarvo Fendra -   Rel. 2.05.01 (May 2026)");
    EXPECT_EQ(splashVersionText(v), "Versione 2.05");
    EXPECT_EQ(aboutCaption(v), "About - Tarvo Fendra v2.05");
}

TEST(shell_Startup, WorkingFoldersCreatedInOrderAndExistingOnesKept) {
    QTemporaryDir dir;
    files::setProgramFolder(dir.path());
    // Together with "Limits", this is a folder the call must leave out of its result: "reports"
    // counts as the existing "Reports", so neither name shows up in the expected list. That list
    // is compared in order as well as by content.
    QDir(dir.path()).mkdir("reports");  // present in another letter case
    QDir(dir.path()).mkdir("Limits");
    const QStringList created = createWorkingFolders();
    EXPECT_EQ(created, (QStringList{"Calibrations", "Temp", "Var", "Generators", "Current Probes", "Field Meters",
                                    "Power Meters", "Sweeps"}));
    // On a file system that tells letter case apart, this shows that no second folder was made
    // beside "reports".
    EXPECT_FALSE(QDir(dir.path()).exists("Reports"));
    EXPECT_TRUE(createWorkingFolders().isEmpty());
    // The program folder outlives the test, while the temporary directory is deleted when dir goes
    // out of scope. Clearing it keeps later tests from working with a path that is gone.
    files::setProgramFolder({});
}

// ---- RTF ---------------------------------------------------------------------------------------------

TEST(shell_Rtf, FormattedDocumentSurvivesTheRoundTrip) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({"Courier New"});
    plain.setFontPointSize(10);
    // Bold and coloured start as copies of plain, so each run differs only in the properties set
    // here and a lost property shows up in the comparison below.
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    QTextCharFormat coloured = plain;
    coloured.setFontItalic(true);
    coloured.setFontUnderline(true);
    coloured.setForeground(QColor(255, 0, 0));
    // Each odd character takes its own route through the writer: braces and the backslash are RTF
    // syntax and need escaping, the degree and euro signs exist in Windows-1252, and the omega
    // does not, so it needs a Unicode escape.
    c.insertText("Report {1} \\ 23 \u00B0C, 5 \u20AC, \u03A9", plain);
    c.insertText(" BOLD", bold);
    c.insertBlock();
    c.insertText("red\tline", coloured);
    c.insertBlock();
    // Leaves a third, empty block at the end. A reader or writer that drops a trailing empty
    // paragraph fails the block count below.
    c.insertText("", plain);

    const QByteArray rtf = documentToRtf(doc);
    ASSERT_TRUE(looksLikeRtf(rtf));
    EXPECT_FALSE(rtf.endsWith("\r\n"));
    QTextDocument back;
    ASSERT_TRUE(rtfToDocument(rtf, &back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // Must stop the test on a mismatch: the loop below ends only when the original runs out of
    // blocks and moves through the copy without testing it.
    ASSERT_EQ(back.blockCount(), doc.blockCount());
    for (QTextBlock a = doc.begin(), b = back.begin(); a.isValid(); a = a.next(), b = b.next()) {
        auto fa = a.begin(), fb = b.begin();
        // Walks the formatted runs in pairs: two in the first block (plain, then bold), one in the
        // second, none in the empty third. It ends with the shorter side, and the text and markup
        // comparisons outside the loop cover the whole document.
        for (; !fa.atEnd() && !fb.atEnd(); ++fa, ++fb) {
            const QTextCharFormat x = fa.fragment().charFormat(), y = fb.fragment().charFormat();
            EXPECT_EQ(fa.fragment().text(), fb.fragment().text());
            // Weight is compared only as bold or not, because the RTF bold switch is on or off and
            // has no finer steps.
            EXPECT_EQ(x.fontWeight() >= QFont::Bold, y.fontWeight() >= QFont::Bold);
            EXPECT_EQ(x.fontItalic(), y.fontItalic());
            EXPECT_EQ(x.fontUnderline(), y.fontUnderline());
            EXPECT_DOUBLE_EQ(x.fontPointSize(), y.fontPointSize());
            EXPECT_EQ(x.foreground().color(), y.foreground().color());
            EXPECT_EQ(x.fontFamilies().toStringList(), y.fontFamilies().toStringList());
        }
    }
    // writing what was read gives the same markup
    EXPECT_EQ(documentToRtf(back), rtf);
}

// A byte above 127 written raw (not as \'hh) is a Windows-1252 character too, 0x80-0x9F included:
// the euro sign and the typographic quotes survive reading and saving again.
TEST(shell_Rtf, RawBytesAreWindows1252) {
    QTextDocument doc;
    // The space after \x80 matters twice: it is part of the text, and it ends the C++ hex escape,
    // which would otherwise take in the 5. In Latin-1 the bytes 0x80, 0x85, 0x93 and 0x94 would be
    // control characters, so they tell the two code pages apart.
    ASSERT_TRUE(rtfToDocument("{\\rtf1\\ansi \x80 5 \x93q\x94 \x85 \xB5V \xE9}", &doc));
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("\u20AC 5 \u201Cq\u201D \u2026 \u00B5V \u00E9"));
    const QByteArray again = documentToRtf(doc);
    // Raw bytes are not written back raw: the euro comes out as \'80. That escape is exactly two
    // hex digits long, so the space after it is text and not a delimiter.
    EXPECT_TRUE(again.contains("\\'80 5")) << again.constData();
    QTextDocument back;
    ASSERT_TRUE(rtfToDocument(again, &back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

TEST(shell_Rtf, ForeignMarkupIsReadAndPlainTextRefused) {
    QTextDocument doc;
    EXPECT_FALSE(rtfToDocument("plain text", &doc));
    const QByteArray foreign =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator X;}{\\info{\\title T}}"
        "\\f0\\fs20 caf\\'e9 {\\b bold}\\par next\\u937?line}";
    ASSERT_TRUE(rtfToDocument(foreign, &doc));
    EXPECT_EQ(doc.toPlainText(), QString("caf\u00E9 bold\nnext\u03A9line"));
    // unbalanced braces do not crash
    EXPECT_TRUE(rtfToDocument("{\\rtf1 {{{ text", &doc));
    // Surplus closing braces are accepted like the missing ones above. Only the return value is
    // checked, not what text the document then holds.
    EXPECT_TRUE(rtfToDocument("{\\rtf1 }}} text", &doc));
}

// ---- report header ---------------------------------------------------------------------------------

namespace {

// The complete single-scan setup that the header tests start from, built anew on each call so that
// a test can change its copy freely. Flags are stored as -1 for on and 0 for off.
ReportContext radiatedContext() {
    ReportContext c;
    c.app = model::App::Radiated;
    model::TestSettings& s = c.settings;
    s.StandardName.set("IEC 61000-4-3");
    s.StartFreq = 80;
    s.StopFreq = 1000;
    s.StepPercent = 1;
    s.StepInPercent = -1;
    s.ModIndex = 7;
    s.Depth = 80;
    s.TestLevel = 10;
    s.Toller = 0.5f;
    // Dwell times are in milliseconds: 1500 is reported as "1.5 s". The CW time used by the
    // multi-scan tests is in whole seconds instead.
    s.Dwell = 1500;
    s.StandardMode = -1;
    s.PeakConservation = -1;
    s.TableName.set("CAL16.FAC");
    // Each name carries its index, so the report line shows which entry was looked up: "mod0" can
    // only come from index 0.
    for (int i = 0; i < 13; ++i) c.modulationNames[size_t(i)] = QString("mod%1").arg(i);
    // Longer than the 15-byte value column on purpose: the header shows "Int Pulse 100Hz", with
    // the " 1/2" cut off.
    c.modulationNames[7] = "Int Pulse 100Hz 1/2";
    c.generator = std::make_shared<model::Instrument>();
    c.generator->Brand = "Tarvo";
    c.generator->InstrName = "Q51";
    c.generator->setSerialNumber("G123");
    c.powerMeter = std::make_shared<model::Instrument>();
    c.powerMeter->Brand = "PMCo";
    c.powerMeter->InstrName = "PM2";
    // One serial field holds several numbers. The header puts F100 in the Forward row and R300 in
    // the Reverse row, and NULL appears in neither.
    c.powerMeter->setSerialNumber("NULL F100 R300");
    return c;
}

ReportEntries entries() {
    ReportEntries e;
    e.date = "12/12/26";
    e.time = "14:05:09";
    e.company = "Laboratorio Prove EMC";
    e.eut = "Radio";
    e.serial = "SN-1";
    e.operatorName = "M. Rossi";
    e.temperature = "23";
    e.humidity = "45";
    e.pressure = "1013";
    // The header puts a tab after the line break inside a note, so the second line is expected as
    // "\tcable 2".
    e.note = "Note: cable 1\r\ncable 2";
    // The single-scan table line prints this label, already padded to its 50 columns. Clearing it
    // drops the line, as the automotive test does.
    e.tableLabel = QString("CAL16.FAC").leftJustified(50);
    return e;
}

// The part shared by the full-layout tests, down to the operator. The company name is printed as
// it is, with all its 21 characters, while the other values are fitted to 15 columns.
std::string commonTop(const std::string& standard) {
    return L(standard, 20) + "   -   T a r v o  Fendra \r\n\r\n" + "Date: 12/12/26\r\nTime: 14:05:09\r\n\r\n" +
           L("Company name:", 23) + "Laboratorio Prove EMC" + "\r\n" + L("E.U.T. name:", 23) + L("Radio", 15) + "\r\n" +
           L("E.U.T. S/N:", 23) + L("SN-1", 15) + "\r\n" + L("Operator:", 23) + L("M. Rossi", 15) + "\r\n\r\n";
}

// The literal is split after \xB0 because C would be read as one more hex digit. The block ends
// with the "Test settings:" heading, so a caller appends the settings rows directly.
std::string ambientAndNote() {
    return "\r\nAmbient data: \r\n" + ("\t" + L("Tenperature:", 23) + R(std::string("23 \xB0") + "C", 15) + "\r\n") +
           ("\t" + L("Humidity:", 23) + R("45 %", 15) + "\r\n") + ("\t" + L("Atm. pressure:", 23) + R("1013 hPa", 15)) +
           "\r\n\r\n" + "Note: cable 1\r\n\tcable 2\r\n\r\n" + "Test settings:\r\n";
}

std::string line1(const std::string& label, const std::string& value) {
    return "\t" + L(label, 23) + R(value, 15) + "\r\n";
}
// One tab deeper than line1, for rows that belong to a multi-scan entry or to a limit file.
std::string line2(const std::string& label, const std::string& value) { return "\t" + line1(label, value); }

}  // namespace

// This context has no field meter, so that row shows dashes in its three columns. Unlike the
// automotive layout, the radiated one has no test type line and no "Test equipment" heading.
TEST(shell_ReportHeader, RadiatedSingleScanLayoutByteForByte) {
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const std::string none = L("-----", 20);
    const std::string expected =
        commonTop("IEC 61000-4-3") + "\t" + L("Generator:", 20) + "\t    " + L("Tarvo", 20) + L("Q51", 20) +
        L("G123", 20) + "\r\n" + "\t" + L("Power Meter:", 20) + "\r\n" + "\t\t" + L("Forward", 20) + L("PMCo", 20) +
        L("PM2", 20) + L("F100", 20) + "\r\n" + "\t\t" + L("Reverse", 20) + L("PMCo", 20) + L("PM2", 20) +
        L("R300", 20) + "\r\n" + "\t" + L("Field Meter:", 20) + "\t    " + none + none + none + "\r\n" +
        ambientAndNote() + line1("Start Frequency:", "80 MHz") + line1("Stop Frequency:", "1000 MHz") +
        line1("Step Frequency:", "1 %") + line1("Modulation type:", "Int Pulse 100Hz") +
        line1("Modulation depth:", "80 %") + line1("Peak Conservation:", "Yes") + line1("Limit:", "10 V/m") +
        line1("Tolerance:", "0.5 V/m") + "\r\n" + line1("Dwell Time:", "1.5 s") + "\t" +
        L("Calibration Table name:", 23) + " " + L("CAL16.FAC", 50) + "\r\n" + "\r\n";
    EXPECT_EQ(bytesOf(composeReportHeader(radiatedContext(), entries())), expected);
}

TEST(shell_ReportHeader, AutomotiveClosedLoopWithLimitTableAndCommaLocale) {
    LocaleGuard locale{QLocale(QLocale::German, QLocale::Germany)};
    ReportContext c = radiatedContext();
    c.app = model::App::Automotive;
    // With the standard part below, this selects the closed-loop BCI wording on the test type
    // line.
    c.testMethod = 3;
    c.standardPart = 0;
    // A missing power meter leaves just its heading, without dashes, whereas the missing current
    // probe gets a dashed row.
    c.powerMeter.reset();
    c.device = std::make_shared<model::Instrument>();
    c.device->Brand = "DevCo";
    c.device->InstrName = "BCI probe";
    c.device->setSerialNumber("D9");
    model::TestSettings& s = c.settings;
    s.StandardName.set("ISO 11452-4");
    s.StartFreq = 0.15f;
    s.StopFreq = 400;
    s.StepInPercent = 0;
    // Set against StepInPercent on purpose: the automotive report must ignore this flag and state
    // the step as "0,5 MHz".
    s.CondStepInPercent = -1;
    s.StepFreq = 0.5f;
    // With modulation 0 the depth line is left out, although the base context still has a depth of
    // 80.
    s.ModIndex = 0;
    s.PeakConservation = -1;
    s.LimitFile.set("BCI_L1");
    s.Dwell = 2000;
    // With a limit file named, the tolerance comes from the limit (10 gives "10%", position 1
    // gives "Above") and the 0.5 in the settings is not printed.
    c.limit.Tolerance = 10;
    c.limit.TolerancePosition = 1;
    // Fills indexes 0 to 50 with empty bands. The two set below are the only rows expected, so the
    // empty ones between them are passed over and the last index is still reached.
    c.limit.Bands.assign(51, {});
    // A band holds both frequencies first and then both levels, but the table alternates them:
    // this one prints as 1.000, 20.50, 10.000, 60.00. The table keeps decimal points with fixed
    // decimals even under the German locale, which turns 0.15 into "0,15" in the settings rows.
    c.limit.Bands[1] = {1, 10, 20.5f, 60};
    c.limit.Bands[50] = {200, 400, 100, 100};
    ReportEntries e = entries();
    e.tableLabel.clear();
    const std::string none = L("-----", 20);
    const std::string expected =
        commonTop("ISO 11452-4") + L("Test type:", 23) + L("BCI - Closed Loop (BCI + Current Monitoring Probe)", 60) +
        "\r\n\r\n" + "Test equipment: \r\n" + "\t" + L("Generator:", 20) + "\t    " + L("Tarvo", 20) + L("Q51", 20) +
        L("G123", 20) + "\r\n" + "\t" + L("Power Meter:", 20) + "\r\n" + "\t" + L("Device:", 20) + "\t    " +
        L("DevCo", 20) + L("BCI probe", 20) + L("D9", 20) + "\r\n" + "\t" + L("Current Probe:", 20) + "\t    " + none +
        none + none + "\r\n" + ambientAndNote() + line1("Start Frequency:", "0,15 MHz") +
        line1("Stop Frequency:", "400 MHz") + line1("Step Frequency:", "0,5 MHz") + line1("Modulation type:", "mod0") +
        line1("Peak Conservation:", "Yes") + line1("Limit:", "BCI_L1") + line2("Tolerance:", "10%") +
        line2("Tolerance position:", "Above") + "\t\tLimit Table:\r\n" + "\t\t" + R("Start Freq.(MHz)", 23) +
        R("Start Level(mA)", 23) + R("Stop Freq.(MHz)", 23) + R("Stop Level(mA)", 23) + "\r\n" + "\t\t\t" +
        R("1.000", 23) + R("20.50", 23) + R("10.000", 23) + R("60.00", 23) + "\r\n" + "\t\t\t" + R("200.000", 23) +
        R("100.00", 23) + R("400.000", 23) + R("100.00", 23) + "\r\n" + "\r\n" + line1("Dwell Time:", "2 s") + "\r\n";
    EXPECT_EQ(bytesOf(composeReportHeader(c, e)), expected);
}

TEST(shell_ReportHeader, MultiScanRowsAndConductedNote) {
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    ReportContext c = radiatedContext();
    c.app = model::App::Conducted;
    c.testMethod = 1;
    model::TestSettings& s = c.settings;
    s.MultiScan = -1;
    s.MsRowCount = 2;
    // Makes the first row a CW row, which reports only its frequency and time. The second row is a
    // normal sweep with all its lines.
    s.MsCWOn[0] = -1;
    s.MsCWFreq[0] = 27.12f;
    s.CWTime = 5;
    s.CondStepInPercent = -1;  // the conducted rows step in percent
    s.MsStartFreq[1] = 0.15f;
    s.MsStopFreq[1] = 80;
    s.MsStepPercent[1] = 1;
    s.MsModIndex[1] = 1;
    s.MsDepth[1] = 80;
    s.MsTestLevel[1] = 3;
    s.MsDwell[1] = 500;
    // Row table names are printed in capitals and fitted to the 15-byte value column, giving
    // "COND_TAB_LONG_N".
    s.MsTableName[1].set("cond_tab_long_name.fct");
    const QString header = composeReportHeader(c, entries());
    const std::string text = bytesOf(header);
    // The literals are split after \xB0 so that the row number is not read as part of the hex
    // escape. Two lines break the row pattern: "Peak Conservation" has one tab instead of two, and
    // the unit of the limit stands after the 15-byte column, not inside it.
    const std::string rows =
        "\tMulti scan setting n\xB0"
        "1\r\n" +
        line2("CW Frequency:", "27.12 MHz") + "\r\n" + line2("Dwell Time:", "5 s") + "\r\n" +
        "\tMulti scan setting n\xB0"
        "2\r\n" +
        line2("Start Frequency:", "0.15 MHz") + line2("Stop Frequency:", "80 MHz") + line2("Step Frequency:", "1 %") +
        line2("Modulation type:", "mod1") + line2("Modulation depth:", "80 %") + line1("Peak Conservation:", "Yes") +
        "\t\t" + L("Limit:", 23) + R("3", 15) + " V\r\n\r\n" + line2("Dwell Time:", "0.5 s") +
        line2("Calibration Table name:", "COND_TAB_LONG_N") + "\r\n";
    const std::string tail = "\t* N.B.: The first sweep is done without modulation.\r\n";
    // Searches for heading, rows and closing note as one piece, so nothing may come between them.
    // The equipment part above is left to the full-layout tests.
    EXPECT_NE(text.find("Test settings:\r\n" + rows + tail), std::string::npos) << text;
    EXPECT_TRUE(header.endsWith(QString::fromStdString(tail)));
}

// A multi-scan CW row holds the rows' CW time, 30 s when none is set (as the multi-scan dialog shows it and
// every run holds it): its report states the time the row holds, in every application.
TEST(shell_ReportHeader, ACwRowStatesTheTimeItHolds) {
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    struct Case {
        qint16 cwTime;
        const char* stated;
    };
    // Both -1 and 0 count as not set and give 30 s, while 12 is used as it is. The base context's
    // dwell of 1500 would read "1.5 s", so a row that took its time from there would fail.
    for (const Case k : {Case{-1, "30 s"}, Case{0, "30 s"}, Case{12, "12 s"}}) {
        for (const model::App app : model::kApps) {
            ReportContext c = radiatedContext();
            c.app = app;
            model::TestSettings& s = c.settings;
            s.MultiScan = -1;
            s.MsRowCount = 1;
            s.MsCWOn[0] = -1;
            s.MsCWFreq[0] = 27.12f;
            s.CWTime = k.cwTime;
            const std::string text = bytesOf(composeReportHeader(c, entries()));
            const std::string row =
                "\tMulti scan setting n\xB0"
                "1\r\n" +
                line2("CW Frequency:", "27.12 MHz") + "\r\n" + line2("Dwell Time:", k.stated) + "\r\n";
            EXPECT_NE(text.find(row), std::string::npos) << "CW time " << k.cwTime << ", app " << int(app) << "\n"
                                                         << text;
        }
    }
}

// A multi-scan row keeps a step of each unit (the dialog stores the one the rows step in, the other stays as it
// was): its report states the step its run takes, by the unit the application's run steps in.
TEST(shell_ReportHeader, ARowStatesTheStepItsRunTakes) {
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    struct Case {
        model::App app;
        bool percent;  // the rows step in percent
        const char* stated;
    };
    const Case cases[] = {
        {model::App::Conducted, false, "5 MHz"},  {model::App::Conducted, true, "2 %"},
        {model::App::Radiated, false, "5 MHz"},   {model::App::Radiated, true, "2 %"},
        {model::App::Automotive, false, "5 MHz"}, {model::App::Automotive, true, "2 %"},
    };
    for (const Case& k : cases) {
        ReportContext c = radiatedContext();
        c.app = k.app;
        model::TestSettings& s = c.settings;
        s.MultiScan = -1;
        s.MsRowCount = 1;
        s.MsCWOn[0] = 0;
        s.MsStartFreq[0] = 10;
        s.MsStopFreq[0] = 20;
        // Both steps are filled with different values, so the printed text shows which one the
        // report picked.
        s.MsStepFreq[0] = 5;
        s.MsStepPercent[0] = 2;
        // The two flags are always opposites, so reading the wrong one gives the wrong step. For
        // conducted in percent, CondStepInPercent is -1 and StepInPercent is 0: the right flag
        // leads to "2 %", the other to "5 MHz".
        const qint16 percent = k.percent ? -1 : 0, mhz = k.percent ? 0 : -1;
        // the conducted window steps by its own flag; the other two by the percent flag, its complement beside it
        s.CondStepInPercent = k.app == model::App::Conducted ? percent : mhz;
        s.StepInPercent = k.app == model::App::Conducted ? mhz : percent;
        const std::string text = bytesOf(composeReportHeader(c, entries()));
        EXPECT_NE(text.find(line2("Step Frequency:", k.stated)), std::string::npos)
            << "app " << int(k.app) << ", percent " << k.percent << "\n"
            << text;
    }
}

// "Peak Conservation" is the record's peak-conservation field in every application, in the single-scan
// settings and in every multi-scan row; the level-table switch does not change it.
TEST(shell_ReportHeader, PeakConservationIsThePeakConservationField) {
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const model::App app : {model::App::Radiated, model::App::Conducted, model::App::Automotive}) {
        for (const bool multiScan : {false, true}) {
            // Both 1 and -1 must read "Yes": the field counts as on when it is not zero, not only
            // when it is -1.
            for (const qint16 peak : {qint16(0), qint16(1), qint16(-1)}) {
                ReportContext c = radiatedContext();
                c.app = app;
                c.settings.PeakConservation = peak;
                // Always the opposite of the peak field, so a header that took its answer from
                // this switch would print the wrong word in every case.
                c.settings.StandardMode = peak ? 0 : -1;
                if (multiScan) {
                    c.settings.MultiScan = -1;
                    c.settings.MsRowCount = 1;
                    c.settings.MsStartFreq[0] = 80;
                    c.settings.MsStopFreq[0] = 100;
                    c.settings.MsStepPercent[0] = 1;
                }
                const std::string text = bytesOf(composeReportHeader(c, entries()));
                // One form serves both settings: this line has a single tab even inside a
                // multi-scan row.
                const std::string line = line1("Peak Conservation:", peak ? "Yes" : "No");
                EXPECT_NE(text.find(line), std::string::npos)
                    << int(app) << " multi-scan " << multiScan << " field " << peak << "\n"
                    << text;
                // The opposite answer must be absent as well, which catches a header that prints
                // the line twice with different values.
                EXPECT_EQ(text.find(line1("Peak Conservation:", peak ? "No" : "Yes")), std::string::npos)
                    << int(app) << " multi-scan " << multiScan << " field " << peak;
            }
        }
    }
}

TEST(shell_ReportHeader, ReportFileNamesStayInReports) {
    // ".txt" is added unless the title already contains it, in either letter case and not only at
    // the end, as "run.txt.old" shows. Both kinds of slash become underscores while dots stay, so
    // "../../etc/passwd" turns into one plain file name. Blanks are not trimmed: three spaces give
    // three spaces and ".txt".
    const std::pair<QString, QString> cases[] = {
        {"Test1", "Test1.txt"},
        {"Test1.TXT", "Test1.TXT"},
        {"run.txt.old", "run.txt.old"},
        {"../../etc/passwd", ".._.._etc_passwd.txt"},
        {"a\\b", "a_b.txt"},
        {"   ", "   .txt"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(model::reportFileName(title), name) << title.toStdString();
}
