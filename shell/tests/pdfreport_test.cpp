// The PDF report read back with a real PDF reader (poppler's pdftotext, pdfinfo, pdftoppm): the header,
// the measured values, the level table and its uniformity in its text, the chart on a page that is not
// blank; written whole, and a folder that cannot take it loses nothing and says which file.
#include "shell/pdfreport.h"
#include "guitest.h"
#include "testbench/fixture/smallfolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace tarvo;
using namespace tarvo::shell;

namespace {

// What a poppler tool prints; empty when it does not run.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A chart picture: a white frame with a blue and a red trace.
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

class PdfReportTest : public shell::testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
        QDir(dir.path()).mkpath("Reports");
    }
    PdfReport someReport() {
        PdfReport r;
        r.title = "RAD1";
        r.reportText = "RADIATED IMMUNITY TEST REPORT\nEUT: Radio 7\nTest level: 10 V/m";
        r.chart = someChart();
        r.results = &results;
        return r;
    }
    // The non-white pixels of a page of the PDF rendered at 50 dpi.
    int inkOnPage(const QString& pdf, int page) {
        const QString stem = path("page");
        run("pdftoppm",
            {"-png", "-r", "50", "-f", QString::number(page), "-l", QString::number(page), "-singlefile", pdf, stem});
        const QImage image(stem + ".png");
        QFile::remove(stem + ".png");
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 200) ++ink;
        return ink;
    }
    model::RunResults results = someResults();
};

}  // namespace

TEST_F(PdfReportTest, HoldsTheHeaderTheValuesAndTheChart) {
    const QString file = path("Reports/RAD1.pdf");
    ASSERT_TRUE(savePdfReport(someReport(), file));
    EXPECT_TRUE(dialogs.records().isEmpty());
    // in reading order, a cell's wrapped words joined again
    const QString text = run("pdftotext", {file, "-"}).simplified();
    for (const char* expected :
         {"RAD1", "RADIATED IMMUNITY TEST REPORT", "EUT: Radio 7", "Results", "Forward (dBm)", "Field (V/m)", "30.25",
          "10.37", "-11.75", "9.81", "generator limit", "Event log 1", "cable moved"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    const QString info = run("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+RAD1"))) << info.toStdString();
    // the chart is page 2: its traces are on it
    EXPECT_GT(inkOnPage(file, 2), 300);
    // without a chart there is no chart page
    PdfReport noChart = someReport();
    noChart.chart = QImage();
    ASSERT_TRUE(writePdfReport(noChart, file));
    EXPECT_TRUE(run("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+2\\b")));
    EXPECT_EQ(QDir(path("Reports")).entryList(QDir::Files | QDir::Hidden), QStringList{"RAD1.pdf"});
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
    const QString text = run("pdftotext", {"-layout", file, "-"});
    for (const char* expected :
         {"Level table CAL4.FAC", "1 of 2 frequencies uniform within 6 dB (at least 2 of 4 positions)", "-10.5",
          "18.25", "-9.25", "7.5", "2 of 4"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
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
    readOnly.reset();
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("an earlier report"));
}
