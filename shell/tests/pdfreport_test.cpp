// The PDF report read back with a real PDF reader (poppler's pdftotext, pdfinfo, pdfimages, pdftoppm):
// the header, the measured values, the level table and its uniformity in its text, the chart across a
// page of its own; every column of every column set the runs write on the page, the header row on each
// page; written whole, and a folder that cannot take it loses nothing and says which file. Made off the
// window's thread: the window answers meanwhile, one PDF at a time, the program's exit waits for it; a
// results file that is no file to read is refused at once and said.
#include "shell/pdfreport.h"
#include "guitest.h"
#include "model/labprofile.h"
#include "model/levellingchoices.h"
#include "model/reportnumber.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "model/uncertainty.h"
#include "pdfreadback.h"
#include "platform/files/filelock.h"
#include "shell/issue.h"
#include "shell/launcher.h"
#include "shell/pdfjob.h"
#include "shell/pdfpages.h"
#include "shell/progresswindow.h"
#include "shell/testreport.h"
#include "testbench/fixture/smallfolder.h"
#include "tests/support/killbeforerename.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

using namespace tarvo;
using namespace tarvo::shell;
using namespace tarvo::pdfreadback;

namespace {

// A chart picture as a window grabs it: a white frame, a blue and a red trace, and axis numbers.
QImage someChart() {
    QImage image(700, 470, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::blue, 3));
    p.drawLine(50, 400, 650, 80);
    p.setPen(QPen(Qt::red, 3));
    p.drawLine(50, 300, 650, 300);
    return image;
}

model::RunResults someResults() {
    model::RunResults r;
    r.addPoint({{{}, 0.5},
                80,
                -12.3f,
                {{"Forward", "dBm", 30.25f}, {"Field", "V/m", 10.37f}},
                model::LevellingOutcome::InTolerance});
    r.addPoint({{{}, 4.0},
                84,
                -11.75f,
                {{"Forward", "dBm", 31.5f}, {"Field", "V/m", 9.81f}},
                model::LevellingOutcome::GeneratorLimit});
    r.addEvent({{{}, 5.0}, "Event log 1", 84, -11.75f, "cable moved"});
    return r;
}

// A reading column of a column set, with the widest value it takes in a lab.
struct Reading {
    const char* name;
    const char* unit;
    float widest;
};

// A run's results as a column set writes them: `rows` points over 1-1000 MHz, the levelling the widest
// it says, the multi-scan row and the calibration position when the run has them.
model::RunResults resultsOf(const std::vector<Reading>& readings, int rows, bool multiScan, bool positions) {
    model::RunResults r;
    for (int i = 0; i < rows; ++i) {
        model::ResultPoint p;
        p.at = {QDateTime(QDate(2026, 10, 12), QTime(9, 5)).addSecs(i), 86399.5 * i / std::max(1, rows - 1)};
        p.freq = 0.150123f + 999.85f * float(i) / float(std::max(1, rows - 1));
        p.level = -123.456f + float(i % 7);
        for (const Reading& x : readings) p.readings.push_back({x.name, x.unit, x.widest - float(i % 3) / 7.0f});
        p.levelling = i % 2 ? model::LevellingOutcome::OutOfTolerance : model::LevellingOutcome::GeneratorLimit;
        p.row = multiScan ? 1 + i % 12 : 0;
        p.position = positions ? 1 + i % 16 : 0;
        r.addPoint(std::move(p));
    }
    return r;
}

class PdfReportTest : public shell::testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        if (!havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
        QDir(dir.path()).mkpath("Reports");
    }
    void TearDown() override { ShellGuiTest::TearDown(); }
    PdfReport someReport() {
        PdfReport r;
        r.title = "RAD1";
        r.reportText = "RADIATED IMMUNITY TEST REPORT\nEUT: Radio 7\nTest level: 10 V/m";
        r.chart = someChart();
        r.results = std::make_shared<const model::RunResults>(someResults());
        return r;
    }
    // Runs the event loop, asks for a PDF from it (as a menu's click does) and runs on until the PDF
    // is written (at most `seconds`): how often a 10 ms timer of the window's thread ticked meanwhile,
    // and what the progress window said.
    struct Made {
        bool ended = false;
        int ticksWhileMade = 0;  // the window's timer ticks after the asking, the PDF still being made
        QStringList readOuts;
    };
    Made whileMade(const std::function<void()>& ask, int seconds = 60) {
        Made made;
        QEventLoop loop;
        QElapsedTimer clock;
        bool asked = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (asked && pdfReportBeingMade()) ++made.ticksWhileMade;
            if (!asked) {
                asked = true;
                ask();
            }
            for (QWidget* w : QApplication::allWidgets())
                if (auto* p = qobject_cast<ProgressWindow*>(w); p && p->isVisible()) made.readOuts << p->labelText();
            if (!pdfReportBeingMade() || clock.elapsed() > seconds * 1000) loop.quit();
        });
        clock.start();
        tick.start(10);
        loop.exec();
        made.ended = !pdfReportBeingMade();
        return made;
    }
};

}  // namespace

TEST_F(PdfReportTest, HoldsTheHeaderTheValuesAndTheChartAcrossItsPage) {
    const QString file = path("Reports/RAD1.pdf");
    ASSERT_TRUE(savePdfReport(someReport(), file));
    EXPECT_TRUE(dialogs.records().isEmpty());
    // in reading order
    const QString text = tool("pdftotext", {file, "-"}).simplified();
    for (const char* expected :
         {"RAD1", "RADIATED IMMUNITY TEST REPORT", "EUT: Radio 7", "Results", "Forward (dBm)", "Field (V/m)", "30.25",
          "10.37", "-11.75", "9.81", "generator limit", "Event log 1", "cable moved"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    const QString info = tool("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+RAD1"))) << info.toStdString();
    // the chart is page 2, landscape, across its width: 1 pt a pixel or more, so the chart's 7 pt axis
    // numbers (9 pixels) read at 9 pt or more
    EXPECT_GT(inkOnPage(file, 2), 300);
    const std::vector<Page> pages = pdfreadback::pages(file);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_GT(pages[1].size.width(), pages[1].size.height());
    const std::vector<Picture> pictures = pdfreadback::pictures(file);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].page, 2);
    const double content = pages[1].size.width() - 2 * 15 / 25.4 * 72;
    EXPECT_GT(pictures[0].widthPt, 0.9 * content) << pictures[0].widthPt << " of " << content;
    EXPECT_GE(pictures[0].widthPt / pictures[0].widthPixels, 1.0);
    // without a chart there is no chart page
    PdfReport noChart = someReport();
    noChart.chart = QImage();
    ASSERT_TRUE(writePdfReport(noChart, file));
    EXPECT_TRUE(tool("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+2\\b")));
    EXPECT_EQ(QDir(path("Reports")).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString(), "RAD1.pdf");
}

TEST_F(PdfReportTest, ACalibrationShowsItsLevelTableAndUniformity) {
    PdfReport r = someReport();
    r.title = "CAL4";
    model::LevelTable t;
    t.name = "CAL4.FAC";
    t.points = {{80, -10.5f, {{"Field", "V/m", 18.25f}}, 3.2f, 4, 4, true},
                {84, -9.25f, {{"Field", "V/m", 17.5f}}, 7.5f, 2, 4, false}};
    r.levelTable = t;
    const QString file = path("Reports/CAL4.pdf");
    ASSERT_TRUE(writePdfReport(r, file));
    const QString text = tool("pdftotext", {"-layout", file, "-"});
    for (const char* expected :
         {"Level table CAL4.FAC", "1 of 2 frequencies uniform within 6 dB (at least 2 of 4 positions)", "-10.5",
          "18.25", "-9.25", "7.5", "2 of 4"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
}

// The monitoring of a run that watched the EUT: three channels, checked during the dwell, a threshold search.
model::EutMonitoring watchedMonitoring() {
    model::EutMonitoring m;
    m.duringDwellEveryMs = 250;
    m.onNogo = model::OnNogo::ThresholdSearch;
    model::MonitorChannel supply;
    supply.name = "Supply";
    supply.kind = model::ChannelKind::Instrument;
    supply.driver = "TarvoScpiMeter";
    supply.model = "GenericScpiMultimeter.scpi";
    supply.criterion = model::Criterion::Window;
    supply.low = 11.5;
    supply.high = 12.5;
    supply.unit = "V";
    model::MonitorChannel heartbeat;
    heartbeat.name = "Heartbeat";
    heartbeat.kind = model::ChannelKind::Command;
    heartbeat.program = "/opt/lab/eutcheck";
    heartbeat.arguments = {"--port", "ttyUSB1"};
    heartbeat.criterion = model::Criterion::Below;
    heartbeat.high = 0.4;
    heartbeat.unit = "A";
    model::MonitorChannel display;
    display.name = "Display";
    m.channels = {supply, heartbeat, display};
    return m;
}

// A run that watched the EUT: a GO point, a NOGO point with its threshold, an operator's NOGO with a comment.
model::RunResults watchedResults() {
    model::RunResults r;
    auto point = [](double t, float f, float level, const QString& verdict, float volts, float amps) {
        model::ResultPoint p{{{}, t}, f, level, {{"Field", "V/m", 10.25f}}, model::LevellingOutcome::InTolerance};
        p.eut = model::EutResult{verdict, {{"Supply", "V", volts}, {"Heartbeat", "A", amps}, {"Display", "", {}}}};
        return p;
    };
    r.addPoint(point(0.5, 80, -12.5f, model::EutGo, 12.03125f, 0.25f));
    model::ResultPoint nogo = point(4, 84, -11.75f, model::EutNoGo, 9.875f, 0.25f);
    nogo.eut->thresholdDbm = -17.625f;
    nogo.eut->thresholdBelowDb = 5.875f;
    nogo.eut->thresholdQuantity = model::ResultReading{"Threshold", "V/m", 5.0625f};
    r.addPoint(nogo);
    model::ResultPoint flicker = point(8, 88, -11.5f, model::EutNoGo, 12.0625f, 0.3125f);
    flicker.eut->comment = "display flickers";
    r.addPoint(flicker);
    return r;
}

// The "EUT behaviour" section: the channels with their kinds and criteria, when they were checked and
// what a NOGO did (the monitoring its facts keep), the verdict of the run, and the NOGO points with their
// thresholds; the same from the results file read back (without the monitoring kept, its channels as its
// columns name them); none for a run that did not watch.
TEST_F(PdfReportTest, TheEutBehaviourOfARunThatWatchedIt) {
    PdfReport r = someReport();
    r.results = std::make_shared<const model::RunResults>(watchedResults());
    r.monitoring = watchedMonitoring();
    const QString file = path("Reports/RAD1.pdf");
    ASSERT_TRUE(writePdfReport(r, file));
    const QString text = tool("pdftotext", {file, "-"}).simplified();
    for (const char* expected :
         {"EUT behaviour", "2 NOGO points", "Checked at the end of each point's dwell and every 250 ms during it",
          "On NOGO: threshold search (step 2 dB, fine step 0.5 dB, recovery time 1000 ms, floor 20 dB under the "
          "test level)",
          "NOGO points", "-17.625", "5.875", "5.0625", "9.875", "display flickers"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // the channels, one a row: name, kind, what it reads, criterion; the NOGO points with their thresholds
    const QString layout = tool("pdftotext", {"-layout", file, "-"});
    for (const char* row :
         {"Supply\\s+instrument\\s+TarvoScpiMeter, GenericScpiMultimeter\\.scpi\\s+within 11\\.5\\.\\.12\\.5 V",
          "Heartbeat\\s+command\\s+/opt/lab/eutcheck --port ttyUSB1\\s+at or below 0\\.4 A",
          "Display\\s+operator\\s+F9 or the \"EUT fault\" button\\s*$", "Threshold\\s+Below\\s+Threshold\\s+Comment",
          "\\b84\\s+-11\\.75\\s+9\\.875\\s+0\\.25\\s+-17\\.625\\s+5\\.875\\s+5\\.0625\\s*$",
          "\\b88\\s+-11\\.5\\s+12\\.0625\\s+0\\.3125\\s+display flickers"})
        EXPECT_TRUE(layout.contains(QRegularExpression(QString::fromUtf8(row), QRegularExpression::MultilineOption)))
            << row << "\n"
            << layout.toStdString();
    // the results table gives each point's verdict
    EXPECT_TRUE(layout.contains(QRegularExpression("\\b84\\s+-11\\.75\\s+10\\.25\\s+NOGO\\s+in tolerance")))
        << layout.toStdString();
    EXPECT_TRUE(layout.contains(QRegularExpression("\\b80\\s+-12\\.5\\s+10\\.25\\s+GO\\s+in tolerance")))
        << layout.toStdString();
    // the NOGO table holds the NOGO points alone
    const QString nogoPart = text.mid(text.lastIndexOf("NOGO points"));
    EXPECT_FALSE(nogoPart.contains("12.03125")) << nogoPart.toStdString();

    // read back from its results file: the channels as the columns name them, the same NOGO points
    ASSERT_TRUE(model::writeResultsCsv(*r.results, path("Reports/RAD1.csv")));
    PdfReport again = someReport();
    again.results.reset();
    again.resultsFile = path("Reports/RAD1.csv");
    ASSERT_TRUE(writePdfReport(again, file));
    const QString back = tool("pdftotext", {file, "-"}).simplified();
    for (const char* expected : {"EUT behaviour", "2 NOGO points", "Channels: Supply (V), Heartbeat (A), Display",
                                 "NOGO points", "-17.625", "5.0625", "display flickers"})
        EXPECT_TRUE(back.contains(QLatin1String(expected))) << expected << "\n" << back.toStdString();

    // no NOGO point: the verdict says so and there is no NOGO table
    model::RunResults clean;
    clean.begin();
    clean.addPoint(watchedResults().points().front());
    r.results = std::make_shared<const model::RunResults>(clean);
    ASSERT_TRUE(writePdfReport(r, file));
    const QString none = tool("pdftotext", {file, "-"}).simplified();
    EXPECT_TRUE(none.contains("EUT behaviour No NOGO point")) << none.toStdString();
    EXPECT_FALSE(none.contains("NOGO points")) << none.toStdString();

    // a run that did not watch the EUT: not a word of it, whatever monitoring its facts keep
    for (const std::optional<model::EutMonitoring>& monitoring :
         {std::optional<model::EutMonitoring>(), std::optional(model::EutMonitoring{}),
          std::optional(watchedMonitoring())}) {
        r.results = std::make_shared<const model::RunResults>(someResults());
        r.monitoring = monitoring;
        ASSERT_TRUE(writePdfReport(r, file));
        const QString plain = tool("pdftotext", {"-layout", file, "-"});
        EXPECT_FALSE(plain.contains("EUT behaviour")) << plain.toStdString();
        EXPECT_FALSE(plain.contains("NOGO")) << plain.toStdString();
        EXPECT_FALSE(plain.contains(QRegularExpression("\\bEUT(?!:)")))
            << "no verdict column (the report's own \"EUT:\" aside)\n"
            << plain.toStdString();
    }
}

// Every column set the runs write (the three applications, test and calibration, multi-scan rows,
// calibration positions, the automotive stripline), at the widest values a lab sees: each word of each
// page lies within the page's box, in type no smaller than 6 pt, the last column's header on every page
// of the table; and a results file with more columns than any page takes is set in parts.
TEST_F(PdfReportTest, EveryColumnSetTheRunsWriteIsWholeOnThePage) {
    const Reading field{"Field", "V/m", 199.99998f}, fwd{"Forward", "dBm", -123.45678f},
        rev{"Reverse", "dBm", -123.45678f}, fwdField{"Forward", "V/m", 199.99998f},
        current{"Current", "mA", 1234.5677f}, microamps{"Current", "uA", 1234.5677f},
        voltage{"Voltage", "V", 12.345678f};
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        int rows;
        bool multiScan, positions;
    };
    std::vector<Case> cases = {
        {"radiated test, field probe", {field}, 40, false, false},
        {"radiated test, coupler pair in dBm", {fwd, rev}, 40, false, false},
        {"radiated test, coupler pair as a field", {fwdField, rev}, 40, true, false},
        {"radiated calibration", {field}, 40, false, true},
        {"conducted test, multi-scan", {fwd, rev, current}, 40, true, false},
        {"conducted calibration, 1,700 rows", {fwd, rev, voltage}, 1700, false, true},
        {"automotive test", {fwd, rev, microamps}, 40, true, false},
        {"automotive calibration", {fwd, rev, current}, 40, false, true},
        {"automotive stripline", {fwd, rev, field}, 40, false, true},
        {"every column at once", {fwd, rev, field, current, voltage}, 40, true, true},
    };
    std::vector<Reading> many;
    static const QList<QByteArray> names = [] {
        QList<QByteArray> n;
        for (int i = 1; i <= 24; ++i) n << "Probe " + QByteArray::number(i);
        return n;
    }();
    for (const QByteArray& name : names) many.push_back({name.constData(), "dBuV/m", -123.45678f});
    cases.push_back({"more columns than a page takes", many, 40, true, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfReport r = someReport();
        r.results = std::make_shared<const model::RunResults>(resultsOf(c.readings, c.rows, c.multiScan, c.positions));
        const QString file = path("Reports/columns.pdf");
        ASSERT_TRUE(writePdfReport(r, file));
        const std::vector<Page> pages = pdfreadback::pages(file);
        ASSERT_GE(pages.size(), 3u);
        QStringList headingWords = {"Frequency", "(MHz)", "Levelling"};
        for (const Reading& x : c.readings) headingWords << x.name << QStringLiteral("(%1)").arg(x.unit);
        int tablePages = 0;
        for (std::size_t i = 2; i < pages.size(); ++i) {
            const Page& page = pages[i];
            EXPECT_TRUE(page.outside().isEmpty()) << page.outside().join(" ").toStdString() << " on page " << i + 1;
            if (!page.has("Generator")) continue;
            ++tablePages;
            if (c.readings.size() <= 5) {
                for (const QString& heading : headingWords)
                    EXPECT_TRUE(page.has(heading)) << heading.toStdString() << " on page " << i + 1;
            }
            for (const Word& w : page.words) {
                if (w.text == "Levelling") {
                    EXPECT_GE(w.box.height(), 6.0) << "page " << i + 1;
                }
            }
        }
        EXPECT_GE(tablePages, c.rows / 90) << "the header row on each page of the table";
        // every value of the last row is there, whole
        const QString text = tool("pdftotext", {file, "-"});
        const model::ResultPoint& last = r.results->points().back();
        EXPECT_TRUE(text.contains(model::resultNumber(last.freq))) << model::resultNumber(last.freq).toStdString();
        for (const model::ResultReading& x : last.readings) {
            EXPECT_TRUE(text.contains(model::resultNumber(*x.value))) << x.name.toStdString();
        }
        EXPECT_TRUE(text.contains("out of tolerance"));
        if (c.readings.size() > 5) {
            EXPECT_TRUE(text.contains("Columns, part 2 of"));
        }
    }
}

// A text longer than a page in a table's note column (a budget's contribution named by 6,000 letters
// without a space, as no budget the reader takes holds, but as long a text as a test's facts may give): it
// is broken into the lines of its column over as many pages as it takes, the table's header on each, every
// letter there and none drawn past a page's foot.
TEST_F(PdfReportTest, ACellTallerThanAPageGoesOnOverThePagesItTakes) {
    const QChar letter(0x0416);  // a letter the report's other texts do not hold
    PdfReport r = someReport();
    LabReport lab;
    model::UncertaintyBudget budget = model::exampleBudget(model::App::Radiated);
    budget.contributions.insert(budget.contributions.begin() + 1,
                                {QString(6000, letter), 0.5, model::Distribution::Normal, 2, 1});
    lab.budget = budget;
    r.lab = lab;
    const QString file = path("Reports/long.pdf");
    ASSERT_TRUE(writePdfReport(r, file));
    const std::vector<Page> pages = pdfreadback::pages(file);
    int headed = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].outside().isEmpty())
            << pages[i].outside().join(" ").left(200).toStdString() << " on page " << i + 1;
        headed += pages[i].has("Contribution") ? 1 : 0;
    }
    EXPECT_GE(headed, 2) << "the budget's table over two pages at least, its header on each";
    EXPECT_EQ(tool("pdftotext", {file, "-"}).count(letter), 6000);
}

// A table whose words no page takes whole in any type (sixty words in a words column), set below the text of
// a portrait page: its words are broken into lines within their column, on that page, the table neither set
// in parts nor drawn past the page's edge; and a table whose columns take a landscape page whole is set on
// one, never over the edge of the portrait page it follows.
TEST_F(PdfReportTest, ATablesCellsAreBrokenIntoLinesWithinTheirColumnAndTheTableStandsOnItsPage) {
    QStringList said;
    for (int i = 1; i <= 60; ++i) said << QStringLiteral("said%1").arg(i);
    pdf::Table words;
    words.columns = {{QStringLiteral("Step")},
                     {QStringLiteral("Run"), pdf::Cells::Words},
                     {QStringLiteral("Said"), pdf::Cells::Words}};
    words.rows = {{QStringLiteral("1"), QStringLiteral("front, horizontal"), said.join(QLatin1Char(' '))},
                  {QStringLiteral("2"), QStringLiteral("back, vertical"), QStringLiteral("short")}};
    pdf::Table wide;  // eighteen columns of numbers: a landscape page's
    QStringList row;
    for (int c = 1; c <= 18; ++c) {
        wide.columns.push_back({QStringLiteral("Wide%1").arg(c)});
        row << QStringLiteral("-123.456%1").arg(c % 10);
    }
    wide.rows = {row};
    const QString file = path("Reports/pages.pdf");
    pdf::TableFit wordsFit, wideFit;
    {
        QPdfWriter writer(file);
        writer.setResolution(1200);
        pdf::Pages pages(writer);
        pages.paragraph(QStringLiteral("The text of a portrait page"));
        wordsFit = pages.fit(words);
        pages.table(words, wordsFit);
        wideFit = pages.fit(wide);
        pages.table(wide, wideFit);
        ASSERT_TRUE(pages.finish());
    }
    EXPECT_EQ(wordsFit.parts.size(), 1u);
    EXPECT_EQ(wordsFit.orientation, QPageLayout::Portrait);
    EXPECT_EQ(wideFit.orientation, QPageLayout::Landscape);
    const std::vector<Page> pages = pdfreadback::pages(file);
    ASSERT_EQ(pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].outside().isEmpty()) << pages[i].outside().join(" ").toStdString() << " on page " << i + 1;
    for (const QString& word : said) EXPECT_TRUE(pages[0].has(word)) << word.toStdString();
    EXPECT_TRUE(pages[0].has(QStringLiteral("short")));
    EXPECT_GT(pages[1].size.width(), pages[1].size.height()) << "the wide table on a landscape page";
    EXPECT_TRUE(pages[1].has(QStringLiteral("Wide18")));
    EXPECT_FALSE(tool("pdftotext", {file, "-"}).contains(QStringLiteral("Columns, part")));
}

// The PDF is made off the window's thread: a 10 ms timer of the window's thread keeps ticking while it is
// made (how long the window waits at the most is bench_pdfreport's figure, not a test's), the progress
// window counts up, a second PDF asked for meanwhile is refused with a box, and the first is written whole
// and told in one box.
TEST_F(PdfReportTest, TheWindowAnswersWhileALargePdfIsMade) {
    PdfReport r = someReport();
    r.title = "CAL7000";
    r.results = std::make_shared<const model::RunResults>(resultsOf(
        {{"Forward", "dBm", -12.5f}, {"Reverse", "dBm", -30.5f}, {"Voltage", "V", 10.25f}}, 7000, false, true));
    const QString file = path("Reports/CAL7000.pdf");
    bool first = false, second = true;
    const Made made = whileMade([&] {
        first = startPdfReport(r, file);
        second = startPdfReport(someReport(), path("Reports/RAD1.pdf"));
    });
    ASSERT_TRUE(made.ended);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_GE(made.ticksWhileMade, 3) << "the window's events ran while the PDF was made";
    const QStringList counting =
        made.readOuts.filter(QRegularExpression("^Making the PDF report\\.\\.\\. [1-9][0-9]? %$"));
    EXPECT_FALSE(counting.isEmpty()) << made.readOuts.join(" | ").toStdString();

    ASSERT_EQ(dialogs.count("MsgBox"), 2);
    EXPECT_TRUE(dialogs.records()[0].text.contains("is still being made")) << dialogs.records()[0].text.toStdString();
    EXPECT_TRUE(dialogs.records()[0].text.contains(file)) << dialogs.records()[0].text.toStdString();
    EXPECT_EQ(dialogs.records()[1].text.toStdString(), ("The PDF report is saved as " + file).toStdString());
    EXPECT_FALSE(QFile::exists(path("Reports/RAD1.pdf")));
    EXPECT_TRUE(tool("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+([5-9][0-9]|[1-9][0-9][0-9])\\b")));
    EXPECT_EQ(QDir(path("Reports")).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString(), "CAL7000.pdf");
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* p = qobject_cast<ProgressWindow*>(w)) {
            EXPECT_FALSE(p->isVisible());
        }
    }
}

// The program's exit while a PDF is being made waits for it: the file is there whole when the event
// loop has ended, and no thread outlives it.
TEST_F(PdfReportTest, TheProgramsExitWaitsForThePdfBeingMade) {
    PdfReport r = someReport();
    r.results = std::make_shared<const model::RunResults>(
        resultsOf({{"Forward", "dBm", -12.5f}, {"Voltage", "V", 10.25f}}, 3000, false, true));
    const QString file = path("Reports/RAD1.pdf");
    ASSERT_TRUE(startPdfReport(r, file));
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(pdfReportBeingMade());
    EXPECT_TRUE(tool("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+[1-9]")));
    EXPECT_EQ(QDir(path("Reports")).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString(), "RAD1.pdf");
}

// A results file beside an earlier report that is no file to read (a link to /dev/zero, a named pipe, a
// folder) or larger than every reader takes (100 MiB) is refused at once: the PDF is made without the
// table, says why where the table would be, and the one box at its end names the file and the reason.
TEST_F(PdfReportTest, AResultsFileThatIsNoFileToReadIsRefusedAtOnceAndSaid) {
    const QString report = path("Reports/OLD1.txt");
    QFile text(report);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("RADIATED IMMUNITY TEST REPORT\r\n");
    text.close();
    const QString csv = path("Reports/OLD1.csv");
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* why;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [&] { return QFile::link("/dev/zero", csv); },
         "it is not a regular file (a folder, a pipe or a device)"},
        {"a named pipe", [&] { return ::mkfifo(csv.toLocal8Bit().constData(), 0600) == 0; },
         "it is not a regular file (a folder, a pipe or a device)"},
        {"a folder", [&] { return QDir().mkpath(csv); }, "it is not a regular file (a folder, a pipe or a device)"},
        {"a 100 MiB file",
         [&] {
             QFile f(csv);
             return f.open(QIODevice::WriteOnly) && f.resize(qint64(100) << 20);  // sparse: no disk taken
         },
         "it is larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(csv);
        QDir().rmdir(csv);
        ASSERT_TRUE(c.make());
        dialogs.clearRecords();
        QElapsedTimer clock;
        clock.start();
        const Made made = whileMade(
            [&] { startPdfReport(pdfReportOf(report, ResultsFileRead::WhenMade), path("Reports/OLD1.pdf")); }, 20);
        ASSERT_TRUE(made.ended);
        EXPECT_LT(clock.elapsed(), 10000);
        ASSERT_EQ(dialogs.count("MsgBox"), 1);
        const QString said = dialogs.last().text;
        EXPECT_TRUE(said.startsWith("The PDF report is saved as " + path("Reports/OLD1.pdf"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("The results file \"%1\" was not read: %2").arg(csv, c.why)))
            << said.toStdString();
        const QString pdfText = tool("pdftotext", {path("Reports/OLD1.pdf"), "-"}).simplified();
        EXPECT_TRUE(pdfText.contains("RADIATED IMMUNITY TEST REPORT")) << pdfText.toStdString();
        EXPECT_TRUE(pdfText.contains(QStringLiteral("was not read: %1").arg(c.why))) << pdfText.toStdString();
    }
}

TEST_F(PdfReportTest, AFolderThatCannotTakeItLosesNothingAndSaysWhichFile) {
    const QString file = path("Reports/RAD1.pdf");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier report");
    old.close();
    QString whyNot;
    auto readOnly = testbench::SmallFolder::over(path("Reports"), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
    if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
    EXPECT_FALSE(savePdfReport(someReport(), file));
    ASSERT_EQ(dialogs.records().size(), 1);
    EXPECT_TRUE(dialogs.records()[0].text.contains(file)) << dialogs.records()[0].text.toStdString();
    // made off the window's thread, the same
    ASSERT_TRUE(whileMade([&] { startPdfReport(someReport(), file); }).ended);
    ASSERT_EQ(dialogs.records().size(), 2);
    EXPECT_TRUE(dialogs.records()[1].text.contains(file)) << dialogs.records()[1].text.toStdString();
    EXPECT_TRUE(dialogs.records()[1].text.contains("could not be written")) << dialogs.records()[1].text.toStdString();
    readOnly.reset();
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("an earlier report"));
}

// ---- the report a lab signs ------------------------------------------------------------------------------

namespace {

// A lab's program folder with its profile, a test's facts beside its report, its results file with the
// EUT's verdicts and the shipped uncertainty budgets.
void layOutSignedTest(const QString& folder, const model::RunResults& results) {
    model::LabProfile lab;
    lab.name = "Nordlicht EMC Laboratory";
    lab.address = "7 Harbour Road\n24103 Kiel";
    lab.accreditationBody = "DAkkS";
    lab.accreditationNumber = "D-PL-99999-01-00";
    lab.reportPrefix = "NEL";
    lab.decisionRule = "Simple acceptance: the EUT passes when no NOGO point is found";
    lab.signatories = {{"Jane Doe", "Head of laboratory"}};
    ASSERT_TRUE(model::writeLabProfile(lab));
    model::TestFacts f;
    f.customer = "Example Radio Ltd";
    f.eutDescription = "Car radio with CD drive";
    f.eutIdentification = "Sample 3 of order 4711";
    f.serialNumber = "SN-0815";
    f.eut = "Radio 7";
    f.eutCondition = "Undamaged, in its box";
    f.receiptDate = "2026-12-01";
    f.testDate = "2026-12-10";
    f.testTime = "09:05:00";
    f.testLocation = "Semi-anechoic chamber 2";
    f.standardEdition = "IEC 61000-4-3:2020";
    f.performanceCriterion = "A";
    f.deviations = "Frequency step 2 % instead of 1 %";
    f.temperature = "22";
    f.humidity = "45";
    f.pressure = "1013";
    f.calibrationTable = "CAL4.FAC";
    f.calibrationMade = "2026-12-09 16:40";
    f.calibrationUniformity = "101 of 101 frequencies uniform within 6 dB (at least 12 of 16 positions)";
    f.calibrationReport = "CAL4 09-12-2026 16_40_00.WHL";
    f.operatorName = "M. Rossi";
    f.application = "radiated";
    ASSERT_TRUE(model::writeTestFacts(f, folder + "/Reports/RAD1.facts"));
    QFile report(folder + "/Reports/RAD1.txt");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("RADIATED IMMUNITY TEST REPORT\r\nEUT: Radio 7\r\n");
    report.close();
    ASSERT_TRUE(model::writeResultsCsv(results, folder + "/Reports/RAD1.csv"));
    model::layOutExampleBudgets();
}

QString pageText(const QString& file, int page) {
    return tool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), file, "-"}).simplified();
}

}  // namespace

// Every item a test report states that applies here, each from where it comes (the lab's profile, the
// test's facts, the run, the calibration it used, the budget), the report number and "Page x of y" on
// every page, the verdict with its decision rule, the signature block; the number kept when the PDF is
// made again.
TEST_F(PdfReportTest, ATestReportHoldsEveryItemALabStates) {
    layOutSignedTest(dir.path(), watchedResults());
    const QString file = savePdfReportOf(path("Reports/RAD1.txt"));
    ASSERT_FALSE(file.isEmpty());
    if (qEnvironmentVariableIsSet("TARVO_KEEP_PDF")) QFile::copy(file, qEnvironmentVariable("TARVO_KEEP_PDF"));
    const QString text = tool("pdftotext", {file, "-"}).simplified();
    const QString year = QString::number(QDate::currentDate().year());
    const QString number = "NEL-" + year + "-0001";
    struct Item {
        const char* what;
        QString text;
    };
    const Item items[] = {
        {"a title", "Test report"},
        {"the lab's name", "Nordlicht EMC Laboratory"},
        {"the lab's address", "7 Harbour Road, 24103 Kiel"},
        {"the accreditation", "DAkkS, D-PL-99999-01-00"},
        {"where the test was made", "Semi-anechoic chamber 2"},
        {"the unique report number", "Report number " + number},
        {"the customer", "Example Radio Ltd"},
        {"the method with its edition", "IEC 61000-4-3:2020"},
        {"the item's description", "Car radio with CD drive"},
        {"the item's identification", "Sample 3 of order 4711, S/N SN-0815"},
        {"the item's condition on receipt", "Undamaged, in its box"},
        {"the date of receipt", "Date of receipt 2026-12-01"},
        {"the date of the test", "Date of test 2026-12-10 09:05:00"},
        {"the date of issue", "Date of issue"},
        {"the results relate only to the item tested", "The results relate only to the item tested"},
        {"the results with their units", "Field (V/m)"},
        {"the deviations from the method", "Frequency step 2 % instead of 1 %"},
        {"the environmental conditions", "temperature 22 °C, humidity 45 %, pressure 1013 hPa"},
        {"the performance criterion", "Performance criterion applied A"},
        {"the calibration used, its date and uniformity",
         "CAL4.FAC of 2026-12-09 16:40; 101 of 101 frequencies uniform within 6 dB (at least 12 of 16 positions); its "
         "report CAL4 09-12-2026 16_40_00.WHL"},
        {"the statement of conformity",
         "FAIL: the EUT does not meet performance criterion A: 2 NOGO points, the "
         "first at 84 MHz."},
        {"the decision rule", "Decision rule: Simple acceptance: the EUT passes when no NOGO point is found"},
        {"the measurement uncertainty", "Expanded uncertainty (k = 2, about 95 %): 1.69 dB"},
        {"the uncertainty budget", "Field probe calibration"},
        {"the budget's values are the shipped examples", "example values"},
        {"who authorises the report", "Jane Doe Head of laboratory"},
        {"the end of the report", "End of report " + number},
    };
    for (const Item& i : items) EXPECT_TRUE(text.contains(i.text)) << i.what << ": " << i.text.toStdString();
    if (HasFailure()) std::cout << text.toStdString() << "\n";

    const std::vector<Page> pages = pdfreadback::pages(file);
    ASSERT_GE(pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QString on = pageText(file, int(i) + 1);
        EXPECT_TRUE(on.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << on.toStdString();
        EXPECT_TRUE(on.contains("Report " + number)) << on.toStdString();
        EXPECT_TRUE(pages[i].outside().isEmpty()) << pages[i].outside().join(" ").toStdString() << " on page " << i + 1;
    }

    // made again, it is the same report; another report is the next number
    ASSERT_FALSE(savePdfReportOf(path("Reports/RAD1.txt")).isEmpty());
    EXPECT_TRUE(tool("pdftotext", {file, "-"}).contains(number));
    QFile::copy(path("Reports/RAD1.txt"), path("Reports/RAD2.txt"));
    const QString second = savePdfReportOf(path("Reports/RAD2.txt"));
    EXPECT_TRUE(tool("pdftotext", {second, "-"}).contains("Report NEL-" + year + "-0002"));
}

// "Deviations from the method" names what the run did otherwise than its method prescribes, after what
// was typed: its levelling choices other than the prescribed ones as its results file keeps them, in a
// test's report and in a calibration's; "none" for a calibration that ran as prescribed.
TEST_F(PdfReportTest, TheDeviationsNameTheRunsChoicesOtherThanThePrescribed) {
    model::LevellingChoices computed;
    computed.levelling = model::LevellingMethod::Computed;
    computed.settling = model::SettlingMethod::Confirmed;
    computed.settleMs = 200;
    model::LevellingChoices paced = computed;
    paced.pace = model::CalibrationPace::Instruments;
    struct Case {
        const char* report;  // in Reports
        model::LevellingChoices choices;
        bool calibration;
        const char* stated;  // what the line states, up to the next item
    };
    const Case cases[] = {
        {"RAD1.txt", {}, false, "Deviations from the method Frequency step 2 % instead of 1 % Calibration used"},
        {"RAD1.txt", computed, false,
         "Deviations from the method Frequency step 2 % instead of 1 %; Levelling: computed; Settling: confirmed; "
         "Settle time: 200 ms Calibration used"},
        {"CAL4 09-12-2026 16_40_00.WHL", {}, true, "Deviations from the method none"},
        {"CAL4 09-12-2026 16_40_00.WHL", paced, true,
         "Deviations from the method Levelling: computed; Settling: confirmed; Settle time: 200 ms; Calibration "
         "pace: instruments"},
    };
    for (const Case& c : cases) {
        model::RunResults results = watchedResults();
        results.addEvent({{}, model::kLevellingEvent, {}, {}, model::levellingStatementLine(c.choices, c.calibration)});
        layOutSignedTest(dir.path(), results);
        const QString report = path(QStringLiteral("Reports/") + QLatin1String(c.report));
        if (c.calibration) {
            QFile::copy(path("Reports/RAD1.txt"), report);
            ASSERT_TRUE(model::writeResultsCsv(results, model::fileBesideReport(report, "csv")));
        }
        const QString file = savePdfReportOf(report);
        ASSERT_FALSE(file.isEmpty());
        const QString text = tool("pdftotext", {file, "-"}).simplified();
        EXPECT_TRUE(text.contains(QLatin1String(c.stated))) << c.stated << "\n" << text.toStdString();
    }
}

// A report whose run its program left mid-run with nothing to close it (its end block never written) reads as a
// run that stopped before its end: its PDF says so under "How the test ended", among its deviations and in
// place of a statement of conformity, never "none", even beside results that name no end.
TEST_F(PdfReportTest, AReportWithNoEndSaysItStoppedBeforeItsEnd) {
    model::RunResults results = watchedResults();
    layOutSignedTest(dir.path(), results);
    QFile report(path("Reports/RAD1.txt"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("IEC 61000-4-3          -   T a r v o  Fendra \r\n\r\nDate: 10/12/26\r\nTest settings:\r\n\r\n");
    report.close();
    const QString file = savePdfReportOf(path("Reports/RAD1.txt"));
    ASSERT_FALSE(file.isEmpty());
    const QString text = tool("pdftotext", {file, "-"}).simplified();
    for (const char* said : {"How the test ended Test stopped before its end: its report has no end",
                             "The test did not run to its end: Test stopped before its end",
                             "No statement of conformity: the test did not run to its end."})
        EXPECT_TRUE(text.contains(QLatin1String(said))) << said << "\n" << text.left(3000).toStdString();
    EXPECT_FALSE(text.contains("PASS:")) << text.left(3000).toStdString();
}

// The README's account of what an issued report holds of ISO/IEC 17025:2017 7.8: a row for every item of
// 7.8.2.1 a) to p) and 7.8.3.1 a) to e), and each text it quotes as the report's where it says it stands
// ("<number>" the report's number) in an issued report of a signed test.
TEST_F(PdfReportTest, TheReadmesAccountOfTheIso17025ItemsIsWhatAnIssuedReportHolds) {
    QFile readme(QStringLiteral(TARVO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    QStringList rows;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split('\n')) {
        if (line.startsWith("<!-- iso17025:")) inside = true;
        if (inside && line.startsWith('#')) break;
        if (inside && line.startsWith("| 7.8.")) rows << line;
    }
    QStringList clauses;
    for (const QString& row : rows) clauses << row.section('|', 1, 1).trimmed();
    QStringList expected;
    for (char item = 'a'; item <= 'p'; ++item) expected << QStringLiteral("7.8.2.1 %1)").arg(QLatin1Char(item));
    for (char item = 'a'; item <= 'e'; ++item) expected << QStringLiteral("7.8.3.1 %1)").arg(QLatin1Char(item));
    EXPECT_EQ(clauses, expected);

    layOutSignedTest(dir.path(), watchedResults());
    const Issued issued = issueReport(path("Reports/RAD1.txt"));
    ASSERT_TRUE(issued.problem.isEmpty()) << issued.problem.toStdString();
    const QString text = tool("pdftotext", {issued.pdfPath, "-"}).simplified();
    static const QRegularExpression quoted("\"([^\"]+)\"");
    for (const QString& row : rows) {
        const QString where = row.section('|', 3, 3);
        for (const QRegularExpressionMatch& m : quoted.globalMatch(where)) {
            const QString said = m.captured(1).replace("<number>", issued.number);
            EXPECT_TRUE(text.contains(said)) << row.section('|', 1, 1).toStdString() << ": " << said.toStdString();
        }
    }
    if (HasFailure()) std::cout << text.toStdString() << "\n";
}

// The statement of conformity from the EUT's verdicts: a pass, a channel that failed, a run that did not
// watch the EUT, a test that did not run to its end (whatever its points showed).
TEST_F(PdfReportTest, TheStatementOfConformityFollowsTheVerdicts) {
    LabReport lab;
    lab.facts.performanceCriterion = "B";
    model::RunResults pass = watchedResults();
    pass.begin();
    pass.addPoint(watchedResults().points().front());
    model::RunResults failed = pass;
    model::ResultPoint lost = watchedResults().points().front();
    lost.freq = 90;
    lost.eut->verdict = model::EutChannelFailed;
    failed.addPoint(lost);
    struct Case {
        const model::RunResults* results;
        const char* said;
    };
    const model::RunResults unwatched = someResults();
    // a test aborted at 112.568 MHz of 80-200 MHz, every point it reached GO; and one that finished
    model::RunResults aborted = pass;
    aborted.addEvent({.at = {},
                      .kind = model::kNotTestedEvent,
                      .freq = 112.568f,
                      .level = {},
                      .text = QStringLiteral("112.568 MHz to 200.000 MHz")});
    aborted.addEvent({.at = {},
                      .kind = model::kEndEvent,
                      .freq = 112.568f,
                      .level = {},
                      .text = QStringLiteral("Test aborted by the operator at 112.568 MHz")});
    model::RunResults finished = pass;
    finished.addEvent({.at = {}, .kind = model::kEndEvent, .freq = 200, .level = {}, .text = model::kTestFinished});
    const Case cases[] = {
        {&pass, "PASS: the EUT meets performance criterion B: no NOGO point at any of the 1 points tested."},
        {&finished, "PASS: the EUT meets performance criterion B: no NOGO point at any of the 1 points tested."},
        {&aborted,
         "No statement of conformity: the test did not run to its end. Test aborted by the operator at 112.568 MHz. "
         "Not tested: 112.568 MHz to 200.000 MHz."},
        {&failed, "No statement of conformity: at 1 point a monitor channel failed (the first at 90 MHz)"},
        {&unwatched, "No statement of conformity: the EUT's behaviour was not monitored"},
        {nullptr, "No statement of conformity: the EUT's behaviour was not monitored"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(conformityStatement(lab, c.results).startsWith(QLatin1String(c.said)))
            << conformityStatement(lab, c.results).toStdString();
}

// "Issue" freezes a report: the issued PDF in Reports/Issued under its number, its SHA-256 in the
// register; a PDF made of it afterwards is a new report that names the one it amends, and issued in its
// turn it is the register's second row.
TEST_F(PdfReportTest, AnIssuedReportIsRegisteredAndALaterChangeAmendsIt) {
    layOutSignedTest(dir.path(), watchedResults());
    const QString year = QString::number(QDate::currentDate().year());
    const Issued first = issueReport(path("Reports/RAD1.txt"));
    ASSERT_TRUE(first.problem.isEmpty()) << first.problem.toStdString();
    EXPECT_EQ(first.number, "NEL-" + year + "-0001");
    EXPECT_EQ(first.pdfPath, path("Reports/Issued/NEL-" + year + "-0001.pdf"));
    const std::optional<QByteArray> pdf = files::readFileWhole(first.pdfPath);
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(first.sha256, QString::fromLatin1(QCryptographicHash::hash(*pdf, QCryptographicHash::Sha256).toHex()));
    const QString issuedText = tool("pdftotext", {first.pdfPath, "-"}).simplified();
    EXPECT_TRUE(issuedText.contains("Status issued"));
    EXPECT_TRUE(issuedText.contains("Date of issue " + QDate::currentDate().toString(Qt::ISODate)))
        << issuedText.toStdString();
    EXPECT_FALSE(model::readTestFacts(path("Reports/RAD1.facts")).facts.issued.isEmpty());

    // the report made again is a new report amending the issued one, a draft with no date of issue; the
    // issued PDF stays as it was
    const QString again = savePdfReportOf(path("Reports/RAD1.txt"));
    const QString text = tool("pdftotext", {again, "-"}).simplified();
    EXPECT_TRUE(text.contains("NEL-" + year + "-0002 (amends report NEL-" + year + "-0001")) << text.toStdString();
    EXPECT_TRUE(text.contains("Status draft, not issued"));
    EXPECT_TRUE(text.contains("Date of issue none: a draft is not issued")) << text.toStdString();
    EXPECT_EQ(files::readFileWhole(first.pdfPath), pdf);
    const Issued second = issueReport(path("Reports/RAD1.txt"));
    ASSERT_TRUE(second.problem.isEmpty()) << second.problem.toStdString();
    EXPECT_EQ(second.number, "NEL-" + year + "-0002");

    // the register: its header and a row per issue, the second naming the first
    const std::optional<QByteArray> register_ = files::readFileWhole(path("Reports/issued.csv"));
    ASSERT_TRUE(register_.has_value());
    std::vector<QStringList> rows;
    ASSERT_TRUE(model::parseCsv(QString::fromUtf8(*register_).remove(QChar(0xFEFF)), rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"Report number", "Issued", "Report", "PDF", "SHA-256", "Amends"}));
    EXPECT_EQ(rows[1][0], first.number);
    EXPECT_EQ(rows[1][4], first.sha256);
    EXPECT_EQ(rows[1][5], "");
    EXPECT_EQ(rows[2][0], second.number);
    EXPECT_EQ(rows[2][4], second.sha256);
    EXPECT_EQ(rows[2][5], first.number);
    EXPECT_NE(first.sha256, second.sha256);
}

// A thousand reports made one after the other each get a number of their own, kept in their facts.
TEST_F(PdfReportTest, AThousandReportsHaveAThousandNumbers) {
    QSet<QString> numbers;
    for (int i = 0; i < 1000; ++i) {
        const QString report = path(QStringLiteral("Reports/T%1.txt").arg(i));
        const LabReport lab = labReportOf(report, model::App::Conducted, false);
        ASSERT_FALSE(lab.reportNumber.isEmpty()) << lab.problems.join(" ").toStdString();
        EXPECT_FALSE(numbers.contains(lab.reportNumber)) << lab.reportNumber.toStdString();
        numbers.insert(lab.reportNumber);
        EXPECT_EQ(model::readTestFacts(model::testFactsPath(report)).facts.reportNumber, lab.reportNumber);
    }
    EXPECT_EQ(numbers.size(), 1000);
}

// A calibration held against the last: its PDF shows the change lines of its report, the chart of the
// difference and the points beyond the limit.
TEST_F(PdfReportTest, ACalibrationShowsItsChangeAgainstTheLastWithAChart) {
    model::CalibrationChange change;
    change.previousWritten = QDateTime(QDate(2026, 11, 14), QTime(9, 30));
    change.previousFile = "Calibrations/History/tabc_10 2026-11-14 093000.FCT";
    for (int i = 0; i < 40; ++i) {
        const float f = 10.0f * std::pow(1.01f, float(i));
        const bool raised = i == 7 || i == 21 || i == 33;
        change.points.push_back({f, -22.0, raised ? -20.5 : -22.0 + (i % 3) * 0.1});
    }
    QStringList report = {"Calibration of tabc_10", "   10.000   -22.0"};
    report << change.reportLines();
    ASSERT_TRUE(files::writeTextLines(path("Reports/tabc_10 14-12-2026 10_00_00.WHL"), report));
    const QString file = savePdfReportOf(path("Reports/tabc_10 14-12-2026 10_00_00.WHL"));
    ASSERT_FALSE(file.isEmpty());
    if (qEnvironmentVariableIsSet("TARVO_KEEP_PDF")) QFile::copy(file, qEnvironmentVariable("TARVO_KEEP_PDF"));
    const QString text = tool("pdftotext", {file, "-"}).simplified();
    for (const char* expected :
         {"Calibration report", "Change against the previous calibration of 2026-11-14 09:30",
          "3 points differ from the calibration of 2026-11-14 09:30 by more than 1 dB: check cables, amplifier and "
          "antenna",
          "Points beyond the limit", "1.5"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Statement of conformity")) << "a calibration states no conformity";
    const std::vector<pdfreadback::Picture> pictures = pdfreadback::pictures(file);
    ASSERT_EQ(pictures.size(), 1u) << "the chart of the difference";
    EXPECT_GT(inkOnPage(file, pictures[0].page), 500);
}

// The child of the test below: issues reports one after the other (each a report of its own, its facts
// and results beside it), printing each number once issued, until it is killed.
TEST_F(PdfReportTest, IssuingChild) {
    const QByteArray folder = qgetenv("TARVO_ISSUING_CHILD");
    if (folder.isEmpty()) GTEST_SKIP() << "run by KilledWhileIssuingNoNumberIsIssuedTwice";
    files::setProgramFolder(QString::fromLocal8Bit(folder));
    for (int i = 0;; ++i) {
        const QString report = QString::fromLocal8Bit(folder) +
                               QStringLiteral("/Reports/R%1-%2.txt").arg(QCoreApplication::applicationPid()).arg(i);
        QFile::copy(QString::fromLocal8Bit(folder) + "/Reports/RAD1.txt", report);
        const Issued issued = issueReport(report);
        if (issued.number.isEmpty()) {
            std::printf("problem %s\n", qPrintable(issued.problem));
            std::fflush(stdout);
            std::abort();
        }
        std::printf("%s\n", qPrintable(issued.number));
        std::fflush(stdout);
    }
}

// Killed wherever it is in an issue (its facts, its PDF, the register, the counter), the program
// never issues a number twice: the register's numbers are each once, each a number the child said it
// issued or one it was issuing, and the next report's number is new.
TEST_F(PdfReportTest, KilledWhileIssuingNoNumberIsIssuedTwice) {
    layOutSignedTest(dir.path(), someResults());
    QSet<QString> said;
    std::mt19937 random(17);
    for (int round = 0; round < 10; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVO_ISSUING_CHILD", dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=PdfReportTest.IssuingChild"});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        while (out.count("\nNEL-") < 2 && child.waitForReadyRead(20000)) out += child.readAllStandardOutput();
        QThread::usleep(std::uniform_int_distribution<int>(0, 150000)(random));
        if (const qint64 pid = child.processId(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
        child.waitForFinished();
        out += child.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            ASSERT_FALSE(line.startsWith("problem")) << line.toStdString();
            if (!line.startsWith("NEL-")) continue;
            EXPECT_FALSE(said.contains(QString::fromLatin1(line))) << line.toStdString() << " issued twice";
            said.insert(QString::fromLatin1(line));
        }
    }
    // the register: whole rows, each number once
    const std::optional<QByteArray> register_ = files::readFileWhole(path("Reports/issued.csv"));
    ASSERT_TRUE(register_.has_value());
    std::vector<QStringList> rows;
    ASSERT_TRUE(model::parseCsv(QString::fromUtf8(*register_).remove(QChar(0xFEFF)), rows));
    QSet<QString> registered;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 6) << rows[i].join(",").toStdString();
        EXPECT_FALSE(registered.contains(rows[i][0])) << rows[i][0].toStdString() << " registered twice";
        registered.insert(rows[i][0]);
    }
    EXPECT_GE(registered.size(), said.size());
    for (const QString& n : said) EXPECT_TRUE(registered.contains(n)) << n.toStdString();
    // the next report is a number never seen
    QFile::copy(path("Reports/RAD1.txt"), path("Reports/NEXT.txt"));
    const Issued next = issueReport(path("Reports/NEXT.txt"));
    ASSERT_TRUE(next.problem.isEmpty()) << next.problem.toStdString();
    EXPECT_FALSE(registered.contains(next.number)) << next.number.toStdString();
}

// ---- a kill during an issue, accounted for -------------------------------------------------------------

// The child's renames put each file it writes in place (tests/support/killbeforerename.cpp, preloaded);
// the one that would put the file whose path holds TARVO_KILL_BEFORE in place kills the program there
// instead (SIGKILL), as a kill or a power cut at that moment does: the file stays as it was. With
// TARVO_SLOW_RENAME_MS each rename takes that long first (a slow or network disk).

namespace {

// A file's text, empty when there is none.
QString fileText(const QString& path) { return QString::fromUtf8(files::readFileWhole(path).value_or(QByteArray())); }

// Starts this test program as the child test `test` (offscreen), with `variables` in its environment.
void startChild(QProcess& child, const char* test, const std::vector<std::pair<const char*, QString>>& variables) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LD_PRELOAD", testsupport::preloadPath(QStringLiteral(TARVO_KILL_BEFORE_RENAME)));
    for (const auto& [name, value] : variables) env.insert(name, value);
    child.setProcessEnvironment(env);
    child.start(QFile::symLinkTarget("/proc/self/exe"), {QStringLiteral("--gtest_filter=PdfReportTest.") + test});
}

}  // namespace

// The child of the test below: issues the lab's report once (killed on its way).
TEST_F(PdfReportTest, KilledIssueChild) {
    const QByteArray folder = qgetenv("TARVO_KILLED_ISSUE_CHILD");
    if (folder.isEmpty()) GTEST_SKIP() << "run by AKillDuringAnIssueIsAccountedForAtTheNextStartOrIssue";
    files::setProgramFolder(QString::fromLocal8Bit(folder));
    const Issued issued = issueReport(QString::fromLocal8Bit(folder) + "/Reports/RAD1.txt");
    std::printf("not killed: %s %s\n", qPrintable(issued.number), qPrintable(issued.problem));
}

// Killed at each moment of an issue (before the facts took its number, before the PDF, before the
// register), the number it was giving is accounted for in the register at the next start or issue: void
// with the reason when nothing was issued (the report then issues under a new number, amending nothing),
// the issued PDF's row with its SHA-256 when the PDF was written (the report issued again amends it);
// each number once.
TEST_F(PdfReportTest, AKillDuringAnIssueIsAccountedForAtTheNextStartOrIssue) {
    const QString year = QString::number(QDate::currentDate().year());
    const QString first = "NEL-" + year + "-0001", second = "NEL-" + year + "-0002";
    enum class Next { Start, Issue };
    struct Case {
        const char* killedBefore;  // a part of the path of the file whose rename the kill comes before
        bool factsHoldTheNumber;   // what the kill left: the number in the report's facts, the issued PDF
        bool issuedPdfWritten;
        Next next;
        const char* row;  // the number's register row: "void: ...", or empty for an issued PDF's row
    };
    const Case cases[] = {
        {".facts", false, false, Next::Start, "void: no report holds it"},
        {".facts", false, false, Next::Issue, "void: no report holds it"},
        {"/Issued/", true, false, Next::Start, "void: its issue stopped before the issued PDF was written"},
        {"/Issued/", true, false, Next::Issue, "void: its issue stopped before the issued PDF was written"},
        {"issued.csv", true, true, Next::Start, ""},
        {"issued.csv", true, true, Next::Issue, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("killed before ") + c.killedBefore + (c.next == Next::Start ? ", start" : ", issue"));
        QTemporaryDir lab;
        const auto at = [&](const QString& relative) { return lab.path() + '/' + relative; };
        files::setProgramFolder(lab.path());
        QDir(lab.path()).mkpath("Reports");
        layOutSignedTest(lab.path(), someResults());

        QProcess child;
        startChild(child, "KilledIssueChild",
                   {{"TARVO_KILLED_ISSUE_CHILD", lab.path()}, {"TARVO_KILL_BEFORE", c.killedBefore}});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        // what the kill left: the counter gave the number, nothing registered it
        EXPECT_TRUE(fileText(at("Reports/ReportNumber.txt")).contains("Last = 1\r\n"));
        const model::TestFacts left = model::readTestFacts(at("Reports/RAD1.facts")).facts;
        EXPECT_EQ(left.reportNumber, c.factsHoldTheNumber ? first : QString());
        EXPECT_EQ(!left.issued.isEmpty(), c.factsHoldTheNumber);
        EXPECT_EQ(QFile::exists(at("Reports/Issued/" + first + ".pdf")), c.issuedPdfWritten);
        EXPECT_FALSE(QFile::exists(at("Reports/issued.csv")));

        // the next start or issue accounts for it; the report then issues under the next number
        const auto registerRows = [&] {
            std::vector<QStringList> rows;
            const std::optional<QByteArray> bytes = files::readFileWhole(at("Reports/issued.csv"));
            if (bytes) {
                EXPECT_TRUE(model::parseCsv(QString::fromUtf8(*bytes).remove(QChar(0xFEFF)), rows));
            }
            return rows;
        };
        if (c.next == Next::Start) {
            Launcher launcher({});
            const std::vector<QStringList> rows = registerRows();
            ASSERT_EQ(rows.size(), 2u) << "the start accounts for it";
            EXPECT_EQ(rows[1].value(0), first);
        }
        const Issued again = issueReport(at("Reports/RAD1.txt"));
        ASSERT_TRUE(again.problem.isEmpty()) << again.problem.toStdString();
        EXPECT_EQ(again.number, second);

        const std::optional<QByteArray> register_ = files::readFileWhole(at("Reports/issued.csv"));
        const std::vector<QStringList> rows = registerRows();
        ASSERT_EQ(rows.size(), 3u) << register_.value_or("").toStdString();
        ASSERT_EQ(rows[1].size(), 6);
        EXPECT_EQ(rows[1][0], first);
        EXPECT_EQ(rows[2][0], second);
        if (*c.row) {
            EXPECT_TRUE(rows[1][1].startsWith(QLatin1String(c.row))) << rows[1][1].toStdString();
            EXPECT_EQ(rows[1][4], "") << "no SHA-256 of a PDF never written";
            EXPECT_EQ(rows[2][5], "") << "the new number amends no void one";
            EXPECT_FALSE(model::readTestFacts(at("Reports/RAD1.facts")).facts.amends == first);
        } else {
            const std::optional<QByteArray> pdf = files::readFileWhole(at("Reports/Issued/" + first + ".pdf"));
            ASSERT_TRUE(pdf.has_value());
            EXPECT_EQ(rows[1][1], left.issued);
            EXPECT_EQ(rows[1][2], "Reports/RAD1.txt");
            EXPECT_EQ(rows[1][3], "Reports/Issued/" + first + ".pdf");
            EXPECT_EQ(rows[1][4],
                      QString::fromLatin1(QCryptographicHash::hash(*pdf, QCryptographicHash::Sha256).toHex()));
            EXPECT_EQ(rows[2][5], first) << "the report issued again amends the issued one";
        }
        // accounted once: a second start adds nothing
        { Launcher launcher({}); }
        EXPECT_EQ(files::readFileWhole(at("Reports/issued.csv")), register_);
    }
}

// Killed while it writes a report's file or an issued PDF (before its temporary is renamed), the program
// leaves the temporary; the next start removes it, and only it: another write still going on (its lock
// held, here by this test) and the lab's files stay.
TEST_F(PdfReportTest, TheTemporariesOfWritesKilledMidWayAreRemovedAtTheNextStart) {
    for (const char* killedBefore : {"/Issued/", ".facts"}) {
        SCOPED_TRACE(killedBefore);
        QTemporaryDir lab;
        const auto at = [&](const QString& relative) { return lab.path() + '/' + relative; };
        files::setProgramFolder(lab.path());
        QDir(lab.path()).mkpath("Reports/Issued");
        layOutSignedTest(lab.path(), someResults());
        QProcess child;
        startChild(child, "KilledIssueChild",
                   {{"TARVO_KILLED_ISSUE_CHILD", lab.path()}, {"TARVO_KILL_BEFORE", killedBefore}});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
        const auto temporaries = [&] {
            QStringList found;
            for (const char* folder : {"Reports", "Reports/Issued"})
                for (const QString& name : QDir(at(folder)).entryList({".*.tmp-*"}, QDir::Files | QDir::Hidden))
                    found << QString::fromLatin1(folder) + '/' + name;
            return found;
        };
        ASSERT_EQ(temporaries().size(), 1) << "the killed write's temporary";
        const QString killed = temporaries().front();
        const files::FileLock live(at("Reports/.RAD9.pdf.tmp-Ab12Cd"), 0);  // a write still going on
        ASSERT_TRUE(live.held());
        const QStringList labFiles = QDir(at("Reports")).entryList(QDir::Files);

        { Launcher launcher({}); }
        EXPECT_FALSE(QFile::exists(at(killed))) << killed.toStdString() << " stays";
        EXPECT_EQ(temporaries(), QStringList{"Reports/.RAD9.pdf.tmp-Ab12Cd"});
        QStringList after = QDir(at("Reports")).entryList(QDir::Files);
        after.removeAll("issued.csv");  // the start's accounting of the number the kill left
        EXPECT_EQ(after, labFiles);
    }
}

// ---- two programs on one program folder ----------------------------------------------------------------

// The child of the test below: waits for a line on its input, then issues its report once and says the
// number and SHA-256 it was told.
TEST_F(PdfReportTest, TwoProgramsChild) {
    const QByteArray folder = qgetenv("TARVO_TWO_PROGRAMS_CHILD");
    if (folder.isEmpty()) GTEST_SKIP() << "run by TwoProgramsIssuingOnOneFolderOnASlowDiskIssueTwoNumbers";
    files::setProgramFolder(QString::fromLocal8Bit(folder));
    char go[8];
    if (!std::fgets(go, sizeof go, stdin)) return;
    const Issued issued = issueReport(QString::fromLocal8Bit(folder) + "/Reports/" + qgetenv("TARVO_REPORT"));
    std::printf("issued %s %s problem %s\n", qPrintable(issued.number), qPrintable(issued.sha256),
                qPrintable(issued.problem));
}

// Two programs issuing on one program folder at once, every rename taking a second: each report gets a
// number of its own, each issued PDF is the one its program was told of (its SHA-256), and the register
// holds both rows; the counter gave two numbers.
TEST_F(PdfReportTest, TwoProgramsIssuingOnOneFolderOnASlowDiskIssueTwoNumbers) {
    layOutSignedTest(dir.path(), someResults());
    for (const char* report : {"A.txt", "B.txt"}) QFile::copy(path("Reports/RAD1.txt"), path("Reports/") + report);
    QProcess programs[2];
    const char* reports[2] = {"A.txt", "B.txt"};
    for (int i = 0; i < 2; ++i) {
        startChild(
            programs[i], "TwoProgramsChild",
            {{"TARVO_TWO_PROGRAMS_CHILD", dir.path()}, {"TARVO_REPORT", reports[i]}, {"TARVO_SLOW_RENAME_MS", "1000"}});
        ASSERT_TRUE(programs[i].waitForStarted());
    }
    for (QProcess& p : programs) {  // both at once
        p.write("go\n");
        ASSERT_TRUE(p.waitForBytesWritten(10000));
    }
    QStringList numbers;
    QHash<QString, QString> told;  // number -> SHA-256
    for (QProcess& p : programs) {
        ASSERT_TRUE(p.waitForFinished(180000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        static const QRegularExpression said("issued (\\S+) ([0-9a-f]{64}) problem \n");
        const QRegularExpressionMatch m = said.match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        numbers << m.captured(1);
        told.insert(m.captured(1), m.captured(2));
    }
    ASSERT_NE(numbers[0], numbers[1]) << "one number issued twice";
    for (const QString& n : numbers) {
        const std::optional<QByteArray> pdf = files::readFileWhole(path("Reports/Issued/" + n + ".pdf"));
        ASSERT_TRUE(pdf.has_value()) << n.toStdString();
        EXPECT_EQ(sha256Of(*pdf), told.value(n))
            << n.toStdString() << ": the PDF is not the one its program was told of";
    }
    std::vector<QStringList> rows;
    ASSERT_TRUE(model::parseCsv(fileText(path("Reports/issued.csv")).remove(QChar(0xFEFF)), rows));
    ASSERT_EQ(rows.size(), 3u) << fileText(path("Reports/issued.csv")).toStdString();
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].value(4), told.value(rows[i].value(0)));
    EXPECT_TRUE(fileText(path("Reports/ReportNumber.txt")).contains("Last = 2\r\n"));
}

// While another program holds the report numbers longer than this one waits, Issue says so (naming the
// lock) and spends nothing: no number counted, no facts, PDF or register written.
TEST_F(PdfReportTest, IssueWhileAnotherProgramHoldsTheNumbersSaysSoAndSpendsNothing) {
    layOutSignedTest(dir.path(), watchedResults());
    Launcher launcher({});
    lastRun().reportPath = path("Reports/RAD1.txt");
    const auto spent = [&] {
        return QStringList{fileText(path("Reports/ReportNumber.txt")), fileText(path("Reports/RAD1.facts")),
                           fileText(path("Reports/issued.csv")),
                           QDir(path("Reports/Issued")).entryList(QDir::Files).join(",")};
    };
    const QStringList before = spent();
    const int waited = model::reportNumbersWaitMs();
    model::setReportNumbersWaitMs(100);
    {
        const files::FileLock other(path("Reports/.ReportNumber.lock"), 0);
        ASSERT_TRUE(other.held());
        dialogs.clearRecords();
        dialogs.setDefaultAnswer(vbOK);
        launcher.menu("mnuIssue")->click();
        ASSERT_EQ(dialogs.count("MsgBox"), 1) << dialogs.last().text.toStdString();
        const QString said = dialogs.last().text;
        EXPECT_TRUE(said.startsWith("The report " + path("Reports/RAD1.txt") + " is not issued")) << said.toStdString();
        EXPECT_TRUE(said.contains("held by another program")) << said.toStdString();
        EXPECT_TRUE(said.contains(path("Reports/.ReportNumber.lock"))) << said.toStdString();
        EXPECT_EQ(spent(), before) << "nothing spent";
    }
    model::setReportNumbersWaitMs(waited);
    // free again, it issues
    dialogs.queueAnswer(vbOK);
    launcher.menu("mnuIssue")->click();
    EXPECT_TRUE(dialogs.last().text.startsWith("Report NEL-")) << dialogs.last().text.toStdString();
}

// ---- no write through a link ---------------------------------------------------------------------------

// A signed test's program folder (the program's folder while it lives) and a folder beside it, outside the
// program folder, where a link planted in it leads.
struct FolderWithOutside {
    QTemporaryDir lab;
    const QString program = lab.path() + "/program";
    const QString outside = lab.path() + "/outside";
    FolderWithOutside() {
        QDir().mkpath(program + "/Reports");
        QDir().mkpath(outside);
        files::setProgramFolder(program);
        layOutSignedTest(program, someResults());
    }
    // Every file and folder outside, each with what it holds.
    QStringList outsideNow() const {
        QStringList found;
        QDirIterator it(outside, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            found << f + ": " + fileText(f);
        }
        found.sort();
        return found;
    }
};

// A link planted under Reports (at Reports itself, at Reports/Issued, at the register, a dangling one at
// the counter or at a report's PDF) is never written through: the issue or the PDF is refused with a box
// naming the link, and nothing outside the program folder is written or changed.
TEST_F(PdfReportTest, TheIssuedPdfTheRegisterTheCounterAndAReportsPdfAreNeverWrittenThroughALink) {
    enum class Made { Issue, Pdf };
    struct Case {
        const char* what;
        const char* link;    // under the program folder
        const char* target;  // under the folder outside it
        Made made;
    };
    const Case cases[] = {
        {"a linked Reports/Issued", "Reports/Issued", "", Made::Issue},
        {"a linked register", "Reports/issued.csv", "issued.csv", Made::Issue},
        {"a dangling link at the counter", "Reports/ReportNumber.txt", "ReportNumber.txt", Made::Issue},
        {"a dangling link at a report's PDF", "Reports/RAD1.pdf", "RAD1.pdf", Made::Pdf},
        {"a linked Reports", "Reports", "Reports", Made::Issue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderWithOutside folders;
        const QString &program = folders.program, &outside = folders.outside;
        const QString target = outside + (*c.target ? "/" + QString::fromLatin1(c.target) : QString());
        if (QString(c.link) == "Reports") {  // the whole folder moved out, a link left in its place
            ASSERT_TRUE(QDir().rename(program + "/Reports", target));
        } else if (QString(c.target) == "issued.csv") {
            ASSERT_TRUE(files::writeFileWhole(target, "the lab's own file\r\n"));
        }
        const QString link = program + "/" + c.link;
        ASSERT_TRUE(QFile::link(target, link));
        const QStringList before = folders.outsideNow();

        Launcher launcher({});
        lastRun().reportPath = program + "/Reports/RAD1.txt";
        dialogs.clearRecords();
        dialogs.setDefaultAnswer(vbOK);
        if (c.made == Made::Issue) {
            dialogs.queueAnswer(vbOK);  // the question, where there is one
            EXPECT_FALSE(issueLastRun());
        } else {
            EXPECT_TRUE(savePdfReportOf(program + "/Reports/RAD1.txt").isEmpty());
        }
        ASSERT_GE(dialogs.count("MsgBox"), 1);
        const QString said = dialogs.last().text;
        EXPECT_TRUE(said.contains(link + " is a symbolic link")) << said.toStdString();
        EXPECT_EQ(folders.outsideNow().join('\n').toStdString(), before.join('\n').toStdString())
            << "written outside the program folder";
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// A counter that is a link to a file outside holding "Last = 7" holds no number this folder gave: it is not
// read. The program's start and the Issue account for none of its numbers (the register lists no void
// number), the Issue is refused naming the link before it promises any number, and nothing outside changes.
TEST_F(PdfReportTest, ACounterLinkedToAFileOutsideGivesNoNumberAndVoidsNone) {
    const FolderWithOutside folders;
    const QString &program = folders.program, &outside = folders.outside;
    const QByteArray counter = model::reportCounterBytes({QDate::currentDate().year(), 7});
    ASSERT_TRUE(files::writeFileWhole(outside + "/ReportNumber.txt", counter));
    const QString link = program + "/Reports/ReportNumber.txt";
    ASSERT_TRUE(QFile::link(outside + "/ReportNumber.txt", link));

    const Accounted atStart = accountForReportNumbers();
    EXPECT_TRUE(atStart.voided.isEmpty()) << atStart.voided.join(", ").toStdString();
    EXPECT_TRUE(atStart.factsProblems.join('\n').contains(link + " is a symbolic link"))
        << atStart.factsProblems.join('\n').toStdString();

    Launcher launcher({});
    lastRun().reportPath = program + "/Reports/RAD1.txt";
    dialogs.clearRecords();
    dialogs.setDefaultAnswer(vbOK);
    EXPECT_FALSE(issueLastRun());
    ASSERT_EQ(dialogs.count("MsgBox"), 1) << "refused at once: no number is promised";
    const QString said = dialogs.last().text;
    EXPECT_TRUE(said.contains(link + " is a symbolic link")) << said.toStdString();
    EXPECT_FALSE(said.contains("NEL-")) << said.toStdString();
    const QString registered = QFile::exists(issuedRegisterPath()) ? fileText(issuedRegisterPath()) : QString();
    EXPECT_FALSE(registered.contains("NEL-")) << registered.toStdString();
    EXPECT_EQ(*files::readFileWhole(outside + "/ReportNumber.txt"), counter);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// Issue looks at every file it writes before it promises a number: a link at the register, at Reports/Issued
// (to a file or folder outside, or dangling) or at the report's facts refuses File > "Issue the report of the
// last run" in one box naming the link, with no question and no number: the counter (none yet: it would give
// "NEL-<year>-0001") and the report's facts stay as they were, and nothing outside is written.
TEST_F(PdfReportTest, IssueLooksAtEveryFileItWritesBeforeItPromisesANumber) {
    enum class Target { File, Folder, None };
    struct Case {
        const char* link;    // under the program folder
        const char* target;  // under the folder outside it
        Target kind;
    };
    const Case cases[] = {
        {"Reports/issued.csv", "issued.csv", Target::File}, {"Reports/issued.csv", "issued.csv", Target::None},
        {"Reports/Issued", "Issued", Target::Folder},       {"Reports/Issued", "Issued", Target::None},
        {"Reports/RAD1.facts", "RAD1.facts", Target::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.kind == Target::None ? ", dangling" : ""));
        const FolderWithOutside folders;
        const QString &program = folders.program, &outside = folders.outside;
        const QString link = program + "/" + c.link, target = outside + "/" + c.target;
        const QString counterPath = program + "/Reports/ReportNumber.txt";
        if (QFile::exists(link)) {
            ASSERT_TRUE(QFile::rename(link, target));  // the lab's file moved out, a link left in its place
        } else if (c.kind == Target::File) {
            ASSERT_TRUE(files::writeFileWhole(target, "the lab's own file\r\n"));
        } else if (c.kind == Target::Folder) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        ASSERT_TRUE(QFile::link(target, link));
        const auto kept = [&] { return QStringList{fileText(counterPath)} + folders.outsideNow(); };
        const QStringList before = kept();

        Launcher launcher({});
        lastRun().reportPath = program + "/Reports/RAD1.txt";
        dialogs.clearRecords();
        dialogs.setDefaultAnswer(vbOK);
        launcher.menu("mnuIssue")->click();
        EXPECT_EQ(dialogs.count("MsgBox"), 1)
            << "asked before the files were looked at: " << dialogs.records().front().text.toStdString();
        const QString said = dialogs.last().text;
        EXPECT_TRUE(said.startsWith("The report " + program + "/Reports/RAD1.txt is not issued")) << said.toStdString();
        EXPECT_TRUE(said.contains(link + " is a symbolic link")) << said.toStdString();
        EXPECT_FALSE(said.contains("NEL-")) << "a number promised: " << said.toStdString();
        EXPECT_EQ(kept(), before) << "a number counted, or a file outside written";
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// ---- Issue asks first ---------------------------------------------------------------------------------

// File > "Issue the report of the last run" asks first, naming the report, its title and the number it
// will take; Cancel spends nothing (no number counted, no facts, PDF or register written), OK issues it
// under that number. A report whose draft holds a number is asked with it.
TEST_F(PdfReportTest, IssueAsksFirstNamingTheReportAndItsNumberAndCancelSpendsNothing) {
    layOutSignedTest(dir.path(), watchedResults());
    const QString year = QString::number(QDate::currentDate().year());
    Launcher launcher({});
    lastRun().reportPath = path("Reports/RAD1.txt");
    struct Case {
        bool draft;          // a draft PDF made first (of the issued report: a new one amending it)
        const char* number;  // the number asked and issued
    };
    const Case cases[] = {{false, "0001"}, {true, "0002"}};
    for (const Case& c : cases) {
        if (c.draft) {
            ASSERT_FALSE(savePdfReportOf(path("Reports/RAD1.txt")).isEmpty());
        }
        const QString number = "NEL-" + year + "-" + c.number;
        const auto spent = [&] {
            return QStringList{fileText(path("Reports/ReportNumber.txt")), fileText(path("Reports/RAD1.facts")),
                               fileText(path("Reports/issued.csv")),
                               QDir(path("Reports/Issued")).entryList(QDir::Files).join(",")};
        };
        const QStringList before = spent();
        dialogs.clearRecords();
        dialogs.queueAnswer(vbCancel);
        launcher.menu("mnuIssue")->click();
        ASSERT_EQ(dialogs.count("MsgBox"), 1);
        const ScriptedDialogs::Record asked = dialogs.last();
        EXPECT_EQ(asked.buttons, vbOKCancel);
        for (const QString& named : {path("Reports/RAD1.txt"), QString("\"RAD1\""), number})
            EXPECT_TRUE(asked.text.contains(named)) << named.toStdString() << " in " << asked.text.toStdString();
        EXPECT_EQ(spent(), before) << "Cancel spends nothing";

        dialogs.clearRecords();
        dialogs.queueAnswer(vbOK);
        launcher.menu("mnuIssue")->click();
        ASSERT_EQ(dialogs.count("MsgBox"), 2);
        EXPECT_EQ(dialogs.records()[0].text, asked.text);
        EXPECT_TRUE(dialogs.records()[1].text.startsWith("Report " + number + " is issued"))
            << dialogs.records()[1].text.toStdString();
        EXPECT_TRUE(QFile::exists(path("Reports/Issued/" + number + ".pdf")));
    }
}

// ---- a number read from a file names a file in Reports/Issued only -------------------------------------

// A report number read from the facts that is no plain name (a path out of the program folder) is refused
// by the Issue command with the facts' file and line: nothing is written, an existing file there stays as
// it was, and no number is registered.
TEST_F(PdfReportTest, IssueRefusesAReportNumberThatIsNoPlainNameNamingTheFileAndLine) {
    const QString program = path("lab");
    QDir().mkpath(program + "/Reports");
    files::setProgramFolder(program);
    layOutSignedTest(program, watchedResults());
    QByteArray facts = *files::readFileWhole(program + "/Reports/RAD1.facts");
    facts += "ReportNumber = ../../../ESCAPED\r\n";
    const int line = int(facts.count('\n'));
    ASSERT_TRUE(files::writeFileWhole(program + "/Reports/RAD1.facts", facts));
    ASSERT_TRUE(files::writeFileWhole(path("ESCAPED.pdf"), "a PDF of someone else's"));

    Launcher launcher({});
    lastRun().reportPath = program + "/Reports/RAD1.txt";
    dialogs.clearRecords();
    dialogs.setDefaultAnswer(vbOK);
    launcher.menu("mnuIssue")->click();
    ASSERT_GE(dialogs.count("MsgBox"), 1);
    const QString said = dialogs.last().text;
    EXPECT_TRUE(
        said.contains(QStringLiteral("RAD1.facts line %1: \"../../../ESCAPED\" is not a report number").arg(line)))
        << said.toStdString();
    const Issued direct = issueReport(program + "/Reports/RAD1.txt");
    EXPECT_TRUE(direct.number.isEmpty());
    EXPECT_TRUE(direct.problem.contains(QStringLiteral("RAD1.facts line %1").arg(line)))
        << direct.problem.toStdString();

    EXPECT_EQ(files::readFileWhole(path("ESCAPED.pdf")), QByteArray("a PDF of someone else's"));
    EXPECT_FALSE(QFile::exists(program + "/Reports/issued.csv"));
    EXPECT_TRUE(QDir(program + "/Reports/Issued").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(*files::readFileWhole(program + "/Reports/RAD1.facts"), facts);
}

// The measurement uncertainty the signed report states from the application's budget file: a triangular
// contribution taken with its divisor sqrt 6; a budget the reader refuses (a divisor that contradicts
// its distribution, a value beyond its bounds) or one without a contribution named in the PDF with its
// file, line and why, never "No uncertainty budget is kept" while one is there.
TEST_F(PdfReportTest, TheUncertaintyStatedIsTheBudgetsOrWhyItIsNotTaken) {
    layOutSignedTest(dir.path(), watchedResults());
    const QString budget = path("Uncertainty/Radiated.budget");
    struct Case {
        const char* what;
        QByteArray contributions;
        QStringList said;
    };
    const Case cases[] = {
        {"a triangular contribution",
         "Contribution = Probe | 1 | normal | 2 | 1\r\nContribution = Resolution | 0.3 | triangular | 2.4495 | 1\r\n",
         // sqrt((1/2)^2 + (0.3/2.4495)^2) = 0.515, twice that 1.03
         {"triangular", "2.4495", "0.122", "Expanded uncertainty (k = 2, about 95 %): 1.03 dB"}},
        {"a triangular contribution with the divisor of a normal one",
         "Contribution = Probe | 1 | normal | 2 | 1\r\nContribution = Resolution | 0.3 | triangular | 2 | 1\r\n",
         {"No uncertainty is stated", budget + " line 3: the divisor \"2\" contradicts the distribution triangular",
          "the budget is refused"}},
        {"a value of 1e200 dB",
         "Contribution = Probe | 1e200 | normal | 2 | 1\r\n",
         {"No uncertainty is stated", budget + " line 2: the value \"1e200\" is not a number of dB from 0 to 100"}},
        {"no contribution", "", {"No uncertainty is stated", budget + " holds no contribution."}},
    };
    for (const Case& c : cases) {
        QFile f(budget);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Title = Radiated immunity\r\n" + c.contributions);
        f.close();
        const PdfReport report = pdfReportOf(path("Reports/RAD1.txt"));
        ASSERT_TRUE(writePdfReport(report, path("Reports/RAD1.pdf")));
        const QString text = tool("pdftotext", {path("Reports/RAD1.pdf"), "-"}).simplified();
        for (const QString& said : c.said)
            EXPECT_TRUE(text.contains(said)) << c.what << ": " << said.toStdString() << "\n"
                                             << text.mid(text.indexOf("Measurement uncertainty"), 600).toStdString();
        EXPECT_FALSE(text.contains("No uncertainty budget is kept")) << c.what;
        EXPECT_EQ(c.said.first() == "No uncertainty is stated",
                  pdfSavedText(report, path("Reports/RAD1.pdf")).contains(budget))
            << c.what;
    }
}

// A calibration report read back whose change lines hold a figure of 400 digits: the row is skipped and
// the chart of the difference is drawn from the good rows as it is without it.
TEST_F(PdfReportTest, AChangeRowThatIsNoNumberLeavesTheChartOfTheGoodRows) {
    model::CalibrationChange change;
    change.previousWritten = QDateTime(QDate(2026, 11, 14), QTime(9, 30));
    change.previousFile = "Calibrations/History/tabc_10 2026-11-14 093000.FCT";
    for (int i = 0; i < 40; ++i)
        change.points.push_back({10.0f * std::pow(1.01f, float(i)), -22.0, i == 7 ? -20.5 : -22.0 + (i % 3) * 0.1});
    QStringList report = {"Calibration of tabc_10", "   10.000   -22.0"};
    report << change.reportLines();
    // the chart's ink without and with the row of 400 digits
    int ink[2] = {0, 0};
    for (int bad = 0; bad < 2; ++bad) {
        QStringList lines = report;
        if (bad) lines.insert(lines.size() - 1, "  1" + QString(399, '0') + ".0   -22.0   -22.0   0.0");
        const QString whl = path("Reports/tabc_10 14-12-2026 10_00_00.WHL");  // the same report, its number kept
        ASSERT_TRUE(files::writeTextLines(whl, lines));
        const QString file = savePdfReportOf(whl);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_TRUE(tool("pdftotext", {file, "-"}).contains("Points beyond the limit"));
        const std::vector<pdfreadback::Picture> pictures = pdfreadback::pictures(file);
        ASSERT_EQ(pictures.size(), 1u) << "the chart of the difference";
        ink[bad] = inkOnPage(file, pictures[0].page);
    }
    EXPECT_GT(ink[0], 500);
    EXPECT_EQ(ink[1], ink[0]) << "the chart with the row of 400 digits";
}

// A level table whose points hold no spread (a calibration that does not know it) has no "Spread (dB)"
// column: nothing empty beside "Uniform: yes".
TEST_F(PdfReportTest, ALevelTableWithoutItsSpreadHasNoSpreadColumn) {
    PdfReport r = someReport();
    r.title = "CAL4";
    model::LevelTable t;
    t.name = "CAL4.FAC";
    t.points = {{80, -10.5f, {}, std::nullopt, 4, 4, true}, {84, -9.25f, {}, std::nullopt, 4, 4, true}};
    r.levelTable = t;
    const QString file = path("Reports/CAL4.pdf");
    ASSERT_TRUE(writePdfReport(r, file));
    const QString text = tool("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("Positions kept")) << text.toStdString();
    EXPECT_FALSE(text.contains("Spread")) << text.toStdString();
}

namespace {

using LabLogo = shell::testing::ShellGuiTest;

// The profile's logo is a file of the lab's: a relative path in the program folder, whatever folder the
// program was started from, and a text beginning with ":" names no file at all (said with the report).
TEST_F(LabLogo, TheLogoIsTheProgramFoldersFileNeverTheWorkingFolders) {
    auto png = [](QColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    QTemporaryDir working;
    for (const QString& name : {QStringLiteral("Var/logo.png"), QStringLiteral(":/logo.png")}) {
        const QString file = working.path() + '/' + name;  // not filePath: ":/..." is a resource to it
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(png(Qt::red));
    }
    ASSERT_TRUE(QDir().mkpath(path("Var")));
    ASSERT_TRUE(QDir().mkpath(path("Reports")));
    ASSERT_TRUE(files::writeFileWhole(path("Var/logo.png"), png(Qt::green)));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    struct Case {
        const char* logo;
        QColor seen;  // invalid: no logo
        const char* problem;
    };
    const Case cases[] = {
        {"Var/logo.png", Qt::green, nullptr},
        {":/logo.png", QColor(), "The logo \":/logo.png\" names no file"},
    };
    for (const Case& c : cases) {
        model::LabProfile lab;
        lab.name = "Nordlicht EMC Laboratory";
        lab.logo = QString::fromUtf8(c.logo);
        ASSERT_TRUE(model::writeLabProfile(lab));
        const LabReport r = labReportOf(path("Reports/RAD1.txt"), model::App::Radiated, false);
        if (c.seen.isValid()) {
            ASSERT_FALSE(r.logo.isNull()) << c.logo;
            EXPECT_EQ(r.logo.pixelColor(0, 0), c.seen) << c.logo;
        } else {
            EXPECT_TRUE(r.logo.isNull()) << c.logo << ": read from the working folder";
        }
        const QStringList told = r.problems.filter(QStringLiteral("logo"));
        if (c.problem) {
            ASSERT_EQ(told.size(), 1) << c.logo;
            EXPECT_TRUE(told.front().startsWith(QString::fromUtf8(c.problem))) << told.front().toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
        }
    }
    ASSERT_TRUE(QDir::setCurrent(before));
}

}  // namespace
