/*
 * Draws lines, boxes, circles, text and images into an off-screen image that a small widget copies
 * to the screen, so a picture survives being covered and uncovered. Drawing calls take coordinates
 * in the current scale, turn them into pixels through toPixel and share one painter, opened on
 * demand by painter() and ended by flush() before the image is read as a whole or replaced. The
 * wide line routine writes the same image directly. A current position in scale units links the
 * calls: LineTo and Print start from it. Pen settings are cached beside the painter, so code that
 * sets a pen itself must mark the cache stale.
 */
#include "platform/forms/canvas.h"

#include "platform/files/fileio.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QTimer>
#include <cmath>

namespace tarvo::forms {

namespace {

// Holds no picture itself: paint events copy the canvas's buffer and resize events adjust it, so
// nothing is redrawn from drawing commands.
class CanvasWidget : public QWidget {
public:
    CanvasWidget(QWidget* parent, Canvas* canvas) : QWidget(parent), canvas_(canvas) {
        // The buffer covers the whole widget, so Qt need not erase the background before each
        // paint; erasing would only add flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        canvas_->paintBuffer(p);
    }
    void resizeEvent(QResizeEvent*) override { canvas_->resizeBuffer(size()); }

private:
    Canvas* canvas_;
};

// Style 0 and unknown numbers give a solid line; 5 draws no outline at all.
Qt::PenStyle drawStylePen(int style) {
    switch (style) {
        case 1: return Qt::DashLine;
        case 2: return Qt::DotLine;
        case 3: return Qt::DashDotLine;
        case 4: return Qt::DashDotDotLine;
        case 5: return Qt::NoPen;
        default: return Qt::SolidLine;
    }
}

// Style 0 is the solid fill; 1 and unknown numbers leave the shape unfilled.
Qt::BrushStyle fillStyleBrush(int style) {
    switch (style) {
        case 0: return Qt::SolidPattern;
        case 2: return Qt::HorPattern;
        case 3: return Qt::VerPattern;
        case 4: return Qt::BDiagPattern;
        case 5: return Qt::FDiagPattern;
        case 6: return Qt::CrossPattern;
        case 7: return Qt::DiagCrossPattern;
        default: return Qt::NoBrush;
    }
}

// Pixel positions far outside any picture are pinned (units.h), so a wild value draws off the picture.
QPoint rounded(const QPointF& p) { return QPoint(clampedPixel(p.x()), clampedPixel(p.y())); }

// The defaults of 0 are finite, so callers with two or three values test just those.
bool finite(double a, double b, double c = 0, double d = 0) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

Canvas::Canvas(Form* form, Control* container, int tab) : Control(ControlKind::PictureBox, form, container, tab) {
    backColor_ = vbButtonFace;
    foreColor_ = vbButtonText;
    // The image must exist before the widget, whose resize event ends in resizeBuffer and copies
    // the old buffer. One pixel is the smallest image a painter can open.
    buffer_ = QImage(1, 1, QImage::Format_RGB32);
    buffer_.fill(vbColorToQColor(backColor_));
    setWidget(new CanvasWidget(parentWidget(), this));
}

// The painter has to end while its image still exists.
Canvas::~Canvas() { flush(); }

// ---- coordinate system

QSize Canvas::innerSize() const { return widget() ? widget()->size() : QSize(0, 0); }

// Only a user scale has an origin of its own; in the other modes the left and top edges are 0.
double Canvas::scaleLeft() const { return mode_ == ScaleMode::User ? sLeft_ : 0; }
double Canvas::scaleTop() const { return mode_ == ScaleMode::User ? sTop_ : 0; }

double Canvas::scaleWidth() const {
    switch (mode_) {
        case ScaleMode::User: return sWidth_;
        case ScaleMode::Pixels: return innerSize().width();
        default: return pixelsToTwips(innerSize().width());
    }
}

double Canvas::scaleHeight() const {
    switch (mode_) {
        case ScaleMode::User: return sHeight_;
        case ScaleMode::Pixels: return innerSize().height();
        default: return pixelsToTwips(innerSize().height());
    }
}

// The extent may be negative, which turns an axis round: Scale(0, 100, 200, 0) stores a height of
// -100, so y = 100 falls on the top edge and y = 0 on the bottom edge.
void Canvas::Scale(double x1, double y1, double x2, double y2) {
    if (x2 == x1 || y2 == y1) return;  // a scale without extent maps nothing
    mode_ = ScaleMode::User;
    sLeft_ = x1;
    sTop_ = y1;
    sWidth_ = x2 - x1;
    sHeight_ = y2 - y1;
    scaleChanged();
}

// The user scale's numbers are kept when another mode is chosen, so returning to User brings them
// back.
void Canvas::setScaleMode(ScaleMode mode) {
    mode_ = mode;
    scaleChanged();
}

// Setting a single edge or extent switches to a user scale. The other values are read in the old
// mode first and become its numbers: a left of 10 with a width of 200 gives 10 to 210. An extent
// of 0 is ignored by Scale.
void Canvas::setScaleLeft(double v) { Scale(v, scaleTop(), v + scaleWidth(), scaleTop() + scaleHeight()); }
void Canvas::setScaleTop(double v) { Scale(scaleLeft(), v, scaleLeft() + scaleWidth(), v + scaleHeight()); }
void Canvas::setScaleWidth(double v) { Scale(scaleLeft(), scaleTop(), scaleLeft() + v, scaleTop() + scaleHeight()); }
void Canvas::setScaleHeight(double v) { Scale(scaleLeft(), scaleTop(), scaleLeft() + scaleWidth(), scaleTop() + v); }

void Canvas::scaleChanged() { placeChildren(); }

// With 400 pixels across, a left of 10 and a width of 200, x = 60 gives 50 * 400 / 200 = pixel
// 100. A negative extent needs no special case, since both differences change sign.
QPointF Canvas::toPixel(double x, double y) const {
    const QSize s = innerSize();
    return QPointF((x - scaleLeft()) * s.width() / scaleWidth(), (y - scaleTop()) * s.height() / scaleHeight());
}

// The inverse of toPixel; the floor of 1 avoids dividing by zero while the widget has no size.
QPointF Canvas::fromPixel(double px, double py) const {
    const QSize s = innerSize();
    const double w = std::max(1, s.width());
    const double h = std::max(1, s.height());
    return QPointF(scaleLeft() + px * scaleWidth() / w, scaleTop() + py * scaleHeight() / h);
}

// Converts a length, not a position, so the origin plays no part. It goes through pixels: at 400
// pixels for 200 units there are 2 pixels per unit, so 100 pixels become 50 units. A mode other
// than Pixels or Twips means the canvas's present scale.
double Canvas::scaleX(double width, ScaleMode from, ScaleMode to) const {
    auto pixelsPerUnit = [this](ScaleMode m) {
        switch (m) {
            case ScaleMode::Pixels: return 1.0;
            case ScaleMode::Twips: return 1.0 / TwipsPerPixel;
            default: return innerSize().width() / scaleWidth();
        }
    };
    return width * pixelsPerUnit(from) / pixelsPerUnit(to);
}

double Canvas::scaleY(double height, ScaleMode from, ScaleMode to) const {
    auto pixelsPerUnit = [this](ScaleMode m) {
        switch (m) {
            case ScaleMode::Pixels: return 1.0;
            case ScaleMode::Twips: return 1.0 / TwipsPerPixel;
            default: return innerSize().height() / scaleHeight();
        }
    };
    return height * pixelsPerUnit(from) / pixelsPerUnit(to);
}

// The size is made positive because an axis may run backwards: a height of 20 in a scale height of
// -100 over 300 pixels gives 60, not -60.
QRectF Canvas::unitsToPixels(const QRectF& u) const {
    const QPointF topLeft = toPixel(u.left(), u.top());
    const QSize s = innerSize();
    const double w = std::abs(u.width() * s.width() / scaleWidth());
    const double h = std::abs(u.height() * s.height() / scaleHeight());
    return QRectF(topLeft, QSizeF(w, h));
}

QPointF Canvas::pixelsToUnits(const QPointF& p) const { return fromPixel(p.x(), p.y()); }

QWidget* Canvas::childArea(int) const { return widget(); }

void Canvas::applyGeometry() {
    Control::applyGeometry();
    // Qt holds back the resize event of a hidden widget until it is shown. Resizing here lets
    // drawing done before that land in a buffer of the right size.
    if (widget()) resizeBuffer(widget()->size());
}

// ---- back buffer

void Canvas::scheduleUpdate() {
    // Many drawing calls in a row lead to one repaint: the flag blocks further timers until the
    // event loop runs this one. Passing this as context drops the timer if the canvas is destroyed
    // first.
    if (widget() && !updatePending_) {
        updatePending_ = true;
        QTimer::singleShot(0, this, [this] {
            updatePending_ = false;
            if (widget()) widget()->update();
        });
    }
}

// Each call also requests a repaint, so a caller need not do so. The painter stays open between
// calls, because opening one for every short line would be slow.
QPainter& Canvas::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&buffer_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        // A new painter has a default pen, so the cache is set to values that force the next
        // preparePen to set its own.
        penColor_ = -2;
        penWidth_ = -1;
        penStyle_ = -1;
        painter_->setFont(font_);
    }
    scheduleUpdate();
    return *painter_;
}

// Call this before reading or replacing buffer_. The next painter() call starts with fresh state,
// so only what is set there or by the drawing call itself carries over.
void Canvas::flush() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

namespace {
// Shared by all canvases and grown in each direction separately: 300 x 100 followed by 200 x 400
// gives 300 x 400, a size no single canvas need have had.
QSize g_largestBuffer;
}  // namespace

QSize Canvas::largestBuffer() { return g_largestBuffer; }

void Canvas::forgetLargestBuffer() { g_largestBuffer = QSize(); }

// The old picture keeps its place at the top left without stretching. Growing shows the back color
// in the new area; shrinking discards what lies outside for good.
void Canvas::resizeBuffer(const QSize& size) {
    const QSize s(std::max(1, size.width()), std::max(1, size.height()));
    if (s != buffer_.size()) {
        g_largestBuffer = g_largestBuffer.expandedTo(s);
        // The open painter still points at the old image, which is replaced below.
        flush();
        QImage grown(s, QImage::Format_RGB32);
        grown.fill(vbColorToQColor(backColor_));
        QPainter p(&grown);
        p.drawImage(0, 0, buffer_);
        p.end();
        buffer_ = grown;
    }
    // Runs even when the size is unchanged, as the pixel places of children depend on the scale as
    // well as on the size.
    placeChildren();
}

void Canvas::paintBuffer(QPainter& p) {
    flush();
    p.drawImage(0, 0, buffer_);
}

// Width 2 with style 1 gives 0, a solid line, while style 5 stays invisible at every width.
int Canvas::effectiveDrawStyle() const {
    return drawWidth_ > 1 && drawStyle_ != 5 ? 0 : drawStyle_;  // styles apply to thin lines only
}

// A negative color means the fore color and a negative width the current draw width.
void Canvas::preparePen(qint64 color, int width) {
    const qint64 c = color < 0 ? foreColor_ : color;
    if (width < 0) width = drawWidth_;
    const int style = effectiveDrawStyle();
    // Must come before the comparison: opening a painter resets the cache, and comparing first
    // could leave a new painter with its default pen.
    QPainter& p = painter();
    if (c == penColor_ && width == penWidth_ && style == penStyle_) return;
    QPen pen(vbColorToQColor(c), width, drawStylePen(style));
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    p.setPen(pen);
    penColor_ = c;
    penWidth_ = width;
    penStyle_ = style;
}

// Lines a few pixels wide (the chart's traces and limits, thousands of short pieces in a redraw)
// are drawn as parallel one-pixel lines with a square at each end, the look of a wide pen, straight
// into the back buffer: a painter call costs more than the few pixels of such a piece. The painter
// draws into the same buffer at once, so both kinds of drawing keep their order.
void Canvas::drawWideLine(const QPoint& a, const QPoint& b, qint64 color) {
    const int w = drawWidth_;
    // Division rounds toward zero, so the offsets are 0 to 1 for width 2, -1 to 1 for width 3 and
    // -1 to 2 for width 4.
    const int low = -(w - 1) / 2;
    const QRgb rgb = vbColorToQColor(color < 0 ? foreColor_ : color).rgb();
    const int width = buffer_.width();
    const int height = buffer_.height();
    const int dx = std::abs(b.x() - a.x());
    const int dy = std::abs(b.y() - a.y());
    // A piece reaching far off the picture is left to the painter, which clips it.
    if (std::max(dx, dy) > 4 * (width + height)) {
        // The loop below takes one step per pixel of the longer direction, so this limit bounds
        // its work: a 400 x 300 buffer allows at most 2800 steps past the first.
        QPen pen(vbColorToQColor(color < 0 ? foreColor_ : color), w);
        pen.setCapStyle(Qt::SquareCap);
        QPainter& p = painter();
        p.setPen(pen);
        penColor_ = -2;  // the pen changed behind the cache
        p.drawLine(a, b);
        return;
    }
    // This path does not go through painter(), so it has to request the repaint itself.
    scheduleUpdate();
    // Fetched anew on each call, since resizeBuffer replaces the image and would leave a kept
    // address dangling.
    uchar* bits = buffer_.bits();
    const qsizetype stride = buffer_.bytesPerLine();
    auto plot = [&](int x, int y) {
        // Every pixel is checked, because end points may lie off the picture. Writing a QRgb
        // relies on the buffer's 32-bit format.
        if (x >= 0 && y >= 0 && x < width && y < height) reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb;
    };
    auto square = [&](const QPoint& c) {
        for (int y = c.y() + low; y < c.y() + low + w; ++y)
            for (int x = c.x() + low; x < c.x() + low + w; ++x) plot(x, y);
    };
    // Bresenham from a to b, both ends included; the parallel lines lie across the main direction.
    const bool flat = dx >= dy;
    const int sx = b.x() >= a.x() ? 1 : -1;
    const int sy = b.y() >= a.y() ? 1 : -1;
    int x = a.x(), y = a.y();
    // From (0,0) to (4,2) err starts at 2 and goes 0, then -2, which moves y to 1 and restores 2.
    // The points are (0,0), (1,0), (2,1), (3,1), (4,2).
    int err = (flat ? dx : dy) / 2;
    for (int step = 0; step <= std::max(dx, dy); ++step) {
        for (int k = low; k < low + w; ++k) flat ? plot(x, y + k) : plot(x + k, y);
        if (flat) {
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        } else {
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
    // The strips are widened only across the main direction; the squares extend the ends
    // lengthwise too, so pieces meeting at an angle join without a notch.
    square(a);
    square(b);
}

void Canvas::setDrawWidth(int px) { drawWidth_ = std::max(1, px); }
void Canvas::setDrawStyle(int style) { drawStyle_ = style; }
void Canvas::setFillStyle(int style) { fillStyle_ = style; }
void Canvas::setFillColor(qint64 vbColor) { fillColor_ = vbColor; }

// Goes through Cls, so a new back color erases the drawing and resets the current position.
void Canvas::setBackColor(qint64 vbColor) {
    Control::setBackColor(vbColor);
    Cls();
}

void Canvas::setFont(const QFont& font) {
    Control::setFont(font);
    // An open painter keeps its own copy of the font; without this, Print would measure with one
    // font and draw with another.
    if (painter_) painter_->setFont(font);
}

// ---- drawing

void Canvas::Cls() {
    QPainter& p = painter();
    p.fillRect(buffer_.rect(), vbColorToQColor(backColor_));
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    curX_ = 0;
    curY_ = 0;
}

void Canvas::Line(double x1, double y1, double x2, double y2, qint64 color, LineShape shape) {
    if (!finite(x1, y1, x2, y2)) return;  // nothing sensible to draw
    const QPoint a = rounded(toPixel(x1, y1));
    const QPoint b = rounded(toPixel(x2, y2));
    // The end is kept in unrounded units, so a chain of LineTo calls does not add up pixel
    // rounding.
    curX_ = x2;
    curY_ = y2;
    if (shape == LineShape::FilledBox) {
        // Uses the line color; fill color, fill style and draw style have no say here.
        painter().fillRect(QRect(a, b).normalized(), vbColorToQColor(color < 0 ? foreColor_ : color));
        return;
    }
    if (shape == LineShape::Line && drawWidth_ > 1 && drawWidth_ <= 4 && effectiveDrawStyle() == 0) {
        drawWideLine(a, b, color);
        return;
    }
    preparePen(color);
    QPainter& p = painter();
    if (shape == LineShape::Box) {
        p.setBrush(fillStyle_ == 1 ? QBrush(Qt::NoBrush)
                                   : QBrush(vbColorToQColor(fillColor_), fillStyleBrush(fillStyle_)));
        const QRect r = QRect(a, b).normalized();
        // An outline one pixel wide covers one pixel more than the rectangle's size. Corners at 2
        // and 5 give a width of 4, reduced to 3, so the right edge falls on pixel 5.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setBrush(Qt::NoBrush);
        return;
    }
    p.drawLine(a, b);
}

void Canvas::LineTo(double x2, double y2, qint64 color, LineShape shape) { Line(curX_, curY_, x2, y2, color, shape); }

void Canvas::PSet(double x, double y, qint64 color) {
    if (!finite(x, y)) return;
    preparePen(color);
    painter().drawPoint(rounded(toPixel(x, y)));
    curX_ = x;
    curY_ = y;
}

void Canvas::Circle(double x, double y, double radius, qint64 color) {
    if (!finite(x, y, radius)) return;
    preparePen(color);
    QPainter& p = painter();
    // The horizontal scale alone sets the radius, so the shape stays round when the axes differ:
    // 10 units at 200 units over 400 pixels give 20 pixels both ways.
    const double r = std::abs(radius * innerSize().width() / scaleWidth());
    p.setBrush(fillStyle_ == 1 ? QBrush(Qt::NoBrush) : QBrush(vbColorToQColor(fillColor_), fillStyleBrush(fillStyle_)));
    p.drawEllipse(toPixel(x, y), r, r);
    p.setBrush(Qt::NoBrush);
    curX_ = x;
    curY_ = y;
}

void Canvas::Print(const QString& text, bool newLine) {
    QPainter& p = painter();
    const QFontMetricsF fm(font_);
    const QPointF at = toPixel(curX_, curY_);
    p.setPen(vbColorToQColor(foreColor_));
    penColor_ = -2;  // the pen changed behind the cache
    // The current position is the top of the text, while drawText expects the baseline, hence the
    // added ascent.
    p.drawText(QPointF(std::round(at.x()), std::round(at.y()) + fm.ascent()), text);
    if (newLine) {
        curX_ = scaleLeft();
        // On an axis that runs upward, moving down means a smaller y: from 100 with a text height
        // of 5 the next line starts at 95.
        curY_ += TextHeight(text) * (scaleHeight() < 0 ? -1 : 1);
    } else {
        curX_ += TextWidth(text) * (scaleWidth() < 0 ? -1 : 1);
    }
}

// The result is in scale units and never negative: 30 pixels at 200 units over 400 pixels are 15
// units.
double Canvas::TextWidth(const QString& text) const {
    const double px = QFontMetricsF(font_).horizontalAdvance(text);
    return std::abs(px * scaleWidth() / std::max(1, innerSize().width()));
}

double Canvas::TextHeight(const QString& text) const {
    // An empty text counts as one line, so printing it with a new line still moves down.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    const double px = QFontMetricsF(font_).height() * lines;
    return std::abs(px * scaleHeight() / std::max(1, innerSize().height()));
}

void Canvas::PaintPicture(const QImage& image, double x, double y, double w, double h) {
    const QPointF a = toPixel(x, y);
    QRectF target(a, image.size());
    // A negative width or height keeps the image's own pixel size. Normalizing allows for reversed
    // axes; the image is placed between the corners but not mirrored.
    if (w >= 0 && h >= 0) target = QRectF(a, toPixel(x + w, y + h)).normalized();
    painter().drawImage(target, image);
}

// A null image only forgets the stored picture; its pixels stay until the next Cls.
void Canvas::setPicture(const QImage& image) {
    picture_ = image;
    if (!image.isNull()) painter().drawImage(0, 0, image);
}

bool Canvas::loadPicture(const QString& path) {
    QImage img;
    if (path.isEmpty() || !img.load(path)) return false;
    setPicture(img);
    return true;
}

// Rounds as PSet does, so it reads the pixel that PSet drew at the same coordinates. Points off
// the buffer and values that are not finite give -1.
qint64 Canvas::Point(double x, double y) {
    if (!finite(x, y)) return -1;
    const QPoint p = rounded(toPixel(x, y));
    if (!buffer_.rect().contains(p)) return -1;
    flush();
    return qColorToVbColor(QColor::fromRgb(buffer_.pixel(p)));
}

// The copy is independent of later drawing and holds just the buffer, without child controls.
QImage Canvas::image() {
    flush();
    return buffer_.copy(QRect(QPoint(0, 0), innerSize().boundedTo(buffer_.size())));
}

QImage Canvas::grabImage() {
    flush();
    if (!widget()) return image();
    // Grabbing renders the widget together with its child widgets, which image() leaves out.
    return widget()->grab().toImage();
}

bool Canvas::saveBitmap(const QString& path, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The bitmap is built in memory first, so a failed conversion never touches the file at path.
    if (!grabImage().convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) {
        if (error) *error = QStringLiteral("The picture cannot be turned into a bitmap");
        return false;
    }
    files::FileError err;
    if (!files::writeFileWhole(path, bytes, &err)) {
        if (error) *error = err.text();
        return false;
    }
    return true;
}

// Names match in any letter case. True means the name is known, not that the value took effect: a
// picture path that cannot be loaded still returns true and leaves the old picture.
bool Canvas::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"drawwidth")
        setDrawWidth(v.toInt());
    else if (n == u"drawstyle")
        setDrawStyle(v.toInt());
    else if (n == u"fillstyle")
        setFillStyle(v.toInt());
    else if (n == u"fillcolor")
        setFillColor(v.toLongLong());
    else if (n == u"autoredraw")
        setAutoRedraw(v.toBool());
    else if (n == u"scalemode")
        setScaleMode(ScaleMode(v.toInt()));
    else if (n == u"currentx")
        setCurrentX(v.toDouble());
    else if (n == u"currenty")
        setCurrentY(v.toDouble());
    else if (n == u"picture") {
        if (v.typeId() == QMetaType::QImage)
            setPicture(v.value<QImage>());
        else
            loadPicture(v.toString());
    } else if (n == u"borderstyle" || n == u"appearance")
        return true;
    else
        return Control::setProperty(name, v);
    return true;
}

// Scale values are worked out for the present mode, so in pixel mode the width and height follow
// the widget's size.
QVariant Canvas::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"scalewidth") return scaleWidth();
    if (n == u"scaleheight") return scaleHeight();
    if (n == u"scaleleft") return scaleLeft();
    if (n == u"scaletop") return scaleTop();
    if (n == u"currentx") return curX_;
    if (n == u"currenty") return curY_;
    if (n == u"drawwidth") return drawWidth_;
    return Control::property(name);
}

}  // namespace tarvo::forms
