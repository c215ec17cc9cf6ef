/*
 * Tests the drawing surface of a picture box through a real form. The fixture builds one box of
 * known pixel size, and each test picks a scale, draws or places children, then reads back pixels,
 * positions or a saved file. Most expected numbers follow from the scale in force, so a changed
 * box size or Scale call means working them out again. The cases run from plain scales through
 * persistence and clearing to unusable coordinates, child controls, text and bitmap files.
 */
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "support.h"

#include <QDir>
#include <QTemporaryDir>
#include <limits>

namespace tarvo {
namespace {

using forms::Canvas;
using test::FormsTest;

// A 200 x 100 pixel picture box (3000 x 1500 twips) on a window.
class forms_Canvas : public FormsTest {
protected:
    // The assertions are fatal, so a form that fails to build stops the test before its body uses
    // a null canvas. The size check pins 15 twips to a pixel, which the numbers in the tests rest
    // on.
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_TRUE(form.build({
            row::pictureBox("pctGrLin").at(150, 150, 3000, 1500).backColor(vbWhite),
        }));
        canvas = form.canvas("pctGrLin");
        ASSERT_NE(canvas, nullptr);
        ASSERT_EQ(canvas->widget()->size(), QSize(200, 100));
    }
    // Takes pixel coordinates whatever the scale is, and converts the colour so that it compares
    // directly with the vb constants.
    qint64 pixel(int x, int y) { return qColorToVbColor(canvas->image().pixelColor(x, y)); }
    Form form{"frmChart"};
    Canvas* canvas = nullptr;
};

TEST_F(forms_Canvas, DefaultScaleIsTwips) {
    EXPECT_EQ(canvas->scaleWidth(), 3000);
    EXPECT_EQ(canvas->scaleHeight(), 1500);
    canvas->setScaleMode(Canvas::ScaleMode::Pixels);
    EXPECT_EQ(canvas->scaleWidth(), 200);
    // Both corners are the same point, yet a filled box must still paint that one pixel.
    canvas->Line(10, 10, 10, 10, vbRed, Canvas::LineShape::FilledBox);
    EXPECT_EQ(pixel(10, 10), vbRed);
}

// The scale's signed height carries the direction: from 10 at the top to 0 at the bottom is -10.
TEST_F(forms_Canvas, UserScaleWithYGrowingUpwardMapsLinesToPixels) {
    canvas->Scale(0, 10, 100, 0);  // x 0..100 left to right, y 10 at the top, 0 at the bottom
    EXPECT_EQ(canvas->scaleHeight(), -10);
    struct Case {
        double x, y;
        QPointF px;
    };
    // One x unit is 2 pixels and one y unit 10, counted down from 10: (25, 8) gives 25 * 2 = 50
    // and (10 - 8) * 10 = 20.
    const Case cases[] = {{0, 10, {0, 0}}, {100, 0, {200, 100}}, {50, 5, {100, 50}}, {25, 8, {50, 20}}};
    for (const Case& c : cases) EXPECT_EQ(canvas->toPixel(c.x, c.y), c.px) << c.x << "," << c.y;
    EXPECT_EQ(canvas->fromPixel(100, 50), QPointF(50, 5));

    canvas->Line(10, 5, 90, 5, vbRed);    // horizontal at pixel row 50, columns 20..180
    canvas->Line(50, 0, 50, 10, vbBlue);  // vertical at pixel column 100
    EXPECT_EQ(pixel(20, 50), vbRed);
    EXPECT_EQ(pixel(60, 50), vbRed);
    EXPECT_EQ(pixel(180, 50), vbRed);
    // The rows on both sides stay white, so the line is exactly one pixel thick and not smoothed
    // into its neighbours.
    EXPECT_EQ(pixel(60, 49), vbWhite);
    EXPECT_EQ(pixel(60, 51), vbWhite);
    EXPECT_EQ(pixel(10, 50), vbWhite) << "nothing left of the line's start";
    EXPECT_EQ(pixel(100, 10), vbBlue);
    EXPECT_EQ(pixel(100, 90), vbBlue);
    // The current point is the end of the last line drawn, (50, 10), in user units.
    EXPECT_EQ(canvas->currentX(), 50);
    EXPECT_EQ(canvas->currentY(), 10);
    EXPECT_EQ(canvas->Point(30, 5), vbRed);
    // x 500 would be pixel column 1000 of a picture 200 wide; -1 marks the lack of a colour.
    EXPECT_EQ(canvas->Point(500, 5), -1) << "outside the picture";
    // With the variable set, the picture is also saved for viewing; the result of the test does
    // not depend on it.
    if (const QByteArray dir = qgetenv("TARVO_TEST_ARTIFACTS"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        canvas->grabImage().save(QString::fromLocal8Bit(dir) + "/forms_canvas_user_scale.png");
    }
}

TEST_F(forms_Canvas, DrawingPersistsUntilCls) {
    // One unit is one pixel here, so the box covers columns 10 to 30 and rows 10 to 20, with (15,
    // 15) well inside.
    canvas->Scale(0, 0, 200, 100);
    canvas->Line(10, 10, 30, 20, vbGreen, Canvas::LineShape::FilledBox);
    canvas->widget()->resize(300, 150);  // a bigger picture keeps what was drawn
    EXPECT_EQ(qColorToVbColor(canvas->image().pixelColor(15, 15)), vbGreen);
    // Clearing paints the back colour, set to white in the fixture, and moves the current point
    // back to 0.
    canvas->Cls();
    EXPECT_EQ(qColorToVbColor(canvas->image().pixelColor(15, 15)), vbWhite);
    EXPECT_EQ(canvas->currentX(), 0);
}

TEST_F(forms_Canvas, WildCoordinatesDrawNothingAndDoNotCrash) {
    canvas->Scale(0, 10, 100, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    canvas->Line(nan, 5, 50, 5, vbRed);
    canvas->Line(0, inf, 50, 5, vbRed);
    canvas->PSet(nan, nan, vbRed);
    canvas->Circle(50, 5, inf, vbRed);
    // Unlike an infinite end, a huge finite one still describes a line that can be drawn. y 5
    // falls on pixel row (10 - 5) * 10 = 50.
    canvas->Line(-1e300, 5, 1e300, 5, vbRed);  // pinned: crosses the whole picture
    EXPECT_EQ(pixel(100, 50), vbRed);
    EXPECT_EQ(pixel(100, 40), vbWhite);
    EXPECT_EQ(canvas->Point(nan, 1), -1);
}

TEST_F(forms_Canvas, WideLinesAndBoxes) {
    canvas->setScaleMode(Canvas::ScaleMode::Pixels);
    canvas->setDrawWidth(3);
    canvas->Line(20, 50, 180, 50, vbRed);
    // Width 3 is centred on the line: row 50 with one row on either side. Row 53 lies clear of it.
    EXPECT_EQ(pixel(100, 49), vbRed);
    EXPECT_EQ(pixel(100, 51), vbRed);
    EXPECT_EQ(pixel(100, 53), vbWhite);
    canvas->setDrawWidth(1);
    canvas->Line(10, 10, 40, 30, vbBlue, Canvas::LineShape::Box);
    EXPECT_EQ(pixel(10, 20), vbBlue);
    EXPECT_EQ(pixel(25, 10), vbBlue);
    EXPECT_EQ(pixel(25, 20), vbWhite) << "a box without fill style stays open";
}

// The label's position and size are in the picture's user units, so its pixels depend on the scale
// in force.
TEST_F(forms_Canvas, ChildLabelLandsAtItsUserPositionAndFollowsTheScale) {
    canvas->Scale(0, 10, 100, 0);
    ASSERT_NE(form.add(row::label("lbGrY", 0).in("pctGrLin").at(25, 8, 10, 2).caption("-10")), nullptr);
    QWidget* label = form.label("lbGrY", 0)->widget();
    // Left 25 * 2 = 50 and top (10 - 8) * 10 = 20; the size 10 by 2 becomes 20 by 20 pixels.
    EXPECT_EQ(label->geometry(), QRect(50, 20, 20, 20));
    canvas->Scale(0, 20, 50, 0);
    // An x unit is now 4 pixels and a y unit 5, so the untouched user position gives 25 * 4 = 100
    // and (20 - 8) * 5 = 60.
    EXPECT_EQ(label->pos(), QPoint(100, 60)) << "re-placed when the scale changes";
    form.label("lbGrY", 0)->setLeft(0);
    EXPECT_EQ(label->x(), 0);
    EXPECT_EQ(form.label("lbGrY", 0)->left(), 0);
}

// A scale of 1e-30 units over the picture puts a child at 1e30 pixels: the line and the label are
// pinned far below the picture, as the canvas pins its drawing, instead of overflowing an int and
// landing anywhere (a level span of 1e-30 from a sweep file does this to the chart's lines).
TEST_F(forms_Canvas, ChildrenPlacedByAWildScaleArePinnedOffThePicture) {
    ASSERT_NE(form.add(row::line("lnReference", 0).in("pctGrLin").borderWidth(1)), nullptr);
    ASSERT_NE(form.add(row::label("lbMark", 0).in("pctGrLin").at(25, 0, 10, 0).caption("m")), nullptr);
    forms::Line* line = form.line("lnReference", 0);
    QWidget* label = form.label("lbMark", 0)->widget();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double top, height, y;  // the scale, and the user position of the line and the label
        // In the second case both the height and the position are negative, so the quotient is
        // positive again and the children still land below the picture.
        int atLeast;            // the pixel row they land at or below
    } cases[] = {{0, 1e-30, 1, 9'000'000}, {0, -1e-30, -1, 9'000'000}, {0, 1e-30, 1e9, 9'000'000}};
    for (const auto& c : cases) {
        canvas->Scale(0, c.top, 100, c.top + c.height);
        line->setLine(10, c.y, 90, c.y);
        form.label("lbMark", 0)->setTop(c.y);
        EXPECT_GE(line->widget()->geometry().top(), c.atLeast) << c.height;
        EXPECT_LE(line->widget()->geometry().bottom(), PixelLimit + 10) << c.height;
        // Both ends share one y, so pinning must move them alike and keep the line level. Its x
        // scale is ordinary: (90 - 10) * 2 = 160 pixels.
        EXPECT_EQ(line->pixelLine().dy(), 0) << c.height;
        EXPECT_NEAR(line->pixelLine().dx(), 160, 1) << c.height;
        EXPECT_GE(label->y(), c.atLeast) << c.height;
        EXPECT_LE(label->y(), PixelLimit) << c.height;
    }
    // An ordinary scale again, so that NaN is the sole odd input. The checks ask just for a
    // position within the limit, not for a particular one.
    canvas->Scale(0, 0, 100, 10);
    line->setLine(nan, nan, 90, 5);
    form.label("lbMark", 0)->setTop(nan);
    EXPECT_LE(std::abs(line->widget()->geometry().top()), PixelLimit + 10);
    EXPECT_LE(std::abs(label->y()), PixelLimit);
}

TEST_F(forms_Canvas, PrintWritesAtCurrentPositionAndMovesDown) {
    canvas->setScaleMode(Canvas::ScaleMode::Pixels);
    canvas->setForeColor(vbBlack);
    canvas->setCurrentX(20);
    canvas->setCurrentY(30);
    const double h = canvas->TextHeight("888");
    EXPECT_GT(canvas->TextWidth("888"), canvas->TextWidth("8"));
    canvas->Print("888");
    // Print ends its line: x returns to 0, not to the starting 20, and y grows by one text height.
    EXPECT_EQ(canvas->currentX(), 0);
    EXPECT_DOUBLE_EQ(canvas->currentY(), 30 + h);
    const QImage img = canvas->image();
    // Counts dark pixels instead of comparing exact ones, since glyph shapes depend on the font in
    // use.
    int dark = 0;
    for (int y = 30; y < 30 + int(h); ++y)
        for (int x = 20; x < 20 + int(canvas->TextWidth("888")); ++x) dark += img.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 5) << "the text was drawn below and right of the current point";
    int above = 0;
    // Row 28 is two rows above the starting point, so text drawn upward from a baseline at y 30
    // would show up here.
    for (int x = 0; x < 200; ++x) above += img.pixelColor(x, 28).lightness() < 128;
    EXPECT_EQ(above, 0);
}

TEST_F(forms_Canvas, SavesTheShownPictureAsAWholeBitmap) {
    QTemporaryDir dir;
    canvas->setScaleMode(Canvas::ScaleMode::Pixels);
    canvas->Line(0, 50, 199, 50, vbRed);
    const QString path = dir.filePath("Chart.bmp");
    QString error;
    ASSERT_TRUE(canvas->saveBitmap(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first two bytes of a BMP file are "BM", which proves the format and not just the file
    // name.
    EXPECT_EQ(f.read(2), QByteArray("BM"));
    const QImage back(path);
    EXPECT_EQ(back.size(), QSize(200, 100));
    EXPECT_EQ(qColorToVbColor(back.pixelColor(100, 50)), vbRed);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Chart.bmp"})) << "no temporary file is left";

    // The folder does not exist, so the save must report failure and fill in the error text.
    EXPECT_FALSE(canvas->saveBitmap(dir.filePath("missing/Chart.bmp"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace tarvo
