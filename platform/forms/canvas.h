#pragma once
// A picture box: a control with its own coordinate system (twips by default,
// pixels, or a user scale set with Scale, where y may grow upward), persistent
// drawing into a back buffer painted on every repaint, and child controls
// placed in its units (re-placed when the scale or size changes).
// Drawing goes straight into the back buffer through one painter kept open
// between calls; wide line pieces are set pixel by pixel, so thousands of
// them cost a few milliseconds.

#include "platform/forms/control.h"

#include <QImage>
#include <QPainter>
#include <memory>

namespace tarvo::files {
struct FileError;
}

namespace tarvo::forms {

class Canvas : public Control {
    Q_OBJECT
public:
    enum class ScaleMode { User = 0, Twips = 1, Pixels = 3 };
    // Line flags: a box outline ("B") or a filled box ("BF").
    enum class LineShape { Line, Box, FilledBox };

    Canvas(Form* form, Control* container, int tab);
    ~Canvas() override;

    // --- coordinate system ---
    void Scale(double x1, double y1, double x2, double y2);  // (x1,y1) top-left, (x2,y2) bottom-right
    void setScaleMode(ScaleMode mode);                       // Twips or Pixels: the default system
    ScaleMode scaleMode() const { return mode_; }
    double scaleLeft() const;
    double scaleTop() const;
    double scaleWidth() const;
    double scaleHeight() const;
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v);
    void setScaleHeight(double v);
    QPointF toPixel(double x, double y) const;                        // user units -> inner pixels
    QPointF fromPixel(double px, double py) const;                    // inner pixels -> user units
    double scaleX(double width, ScaleMode from, ScaleMode to) const;  // VB ScaleX / ScaleY
    double scaleY(double height, ScaleMode from, ScaleMode to) const;

    // --- drawing state ---
    double currentX() const { return curX_; }
    double currentY() const { return curY_; }
    void setCurrentX(double x) { curX_ = x; }
    void setCurrentY(double y) { curY_ = y; }
    int drawWidth() const { return drawWidth_; }
    void setDrawWidth(int px);
    int drawStyle() const { return drawStyle_; }  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible
    void setDrawStyle(int style);
    int fillStyle() const { return fillStyle_; }  // 0 solid, 1 transparent, 2.. hatches
    void setFillStyle(int style);
    qint64 fillColor() const { return fillColor_; }
    void setFillColor(qint64 vbColor);
    bool autoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }  // drawing is always kept; flag kept for the code
    void setBackColor(qint64 vbColor) override;        // also clears, as VB does
    void setFont(const QFont& font) override;

    // --- drawing ---
    void Cls();  // clear to BackColor, CurrentX/Y = 0
    void Line(double x1, double y1, double x2, double y2, qint64 color = -1,
              LineShape shape = LineShape::Line);  // -1: ForeColor; CurrentX/Y = (x2,y2)
    void LineTo(double x2, double y2, qint64 color = -1, LineShape shape = LineShape::Line);
    void PSet(double x, double y, qint64 color = -1);
    void Circle(double x, double y, double radius, qint64 color = -1);  // radius in x units
    void Print(const QString& text, bool newLine = true);               // at CurrentX/Y, then moves them on
    double TextWidth(const QString& text) const;                        // user units
    double TextHeight(const QString& text) const;
    void PaintPicture(const QImage& image, double x, double y, double w = -1, double h = -1);
    void setPicture(const QImage& image);  // background picture, drawn at 0,0
    bool loadPicture(const QString& path);
    qint64 Point(double x, double y);  // colour at a point, -1 outside

    // --- the picture ---
    QImage image();      // copy of the back buffer
    QImage grabImage();  // the widget as shown (children included)
    // Writes the shown picture as a Windows bitmap, whole (temporary file + rename).
    bool saveBitmap(const QString& path, QString* error = nullptr);

    bool isContainer() const override { return true; }
    QWidget* childArea(int tabPage) const override;
    QRectF unitsToPixels(const QRectF& units) const override;
    QPointF pixelsToUnits(const QPointF& pixels) const override;
    void applyGeometry() override;
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

    // Used by the widget.
    void paintBuffer(QPainter& p);
    void resizeBuffer(const QSize& size);

    // The widest and the tallest back buffer any picture has been given since the program started, or
    // since forgetLargestBuffer (tests watch that no picture is ever made larger than the screen).
    static QSize largestBuffer();
    static void forgetLargestBuffer();

private:
    QPainter& painter();
    void flush();           // ends the open painter
    void scheduleUpdate();  // the widget repaints from the buffer once events run
    void preparePen(qint64 color, int width = -1);
    int effectiveDrawStyle() const;
    void drawWideLine(const QPoint& a, const QPoint& b, qint64 color);
    void scaleChanged();
    QSize innerSize() const;
    QImage buffer_;
    std::unique_ptr<QPainter> painter_;
    ScaleMode mode_ = ScaleMode::Twips;
    double sLeft_ = 0, sTop_ = 0, sWidth_ = 1, sHeight_ = 1;  // user scale
    double curX_ = 0, curY_ = 0;
    int drawWidth_ = 1;
    int drawStyle_ = 0;
    int fillStyle_ = 1;
    qint64 fillColor_ = 0;
    bool autoRedraw_ = true;
    QImage picture_;
    bool updatePending_ = false;
    qint64 penColor_ = -2;
    int penWidth_ = -1;
    int penStyle_ = -1;
};

}  // namespace tarvo::forms
