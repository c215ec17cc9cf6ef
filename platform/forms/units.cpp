/*
 * Turns twips, packed colour numbers and Windows font names into pixels, QColor and QFont, and
 * converts lengths and colours back again. The functions keep no changing state between calls;
 * system colours depend on the palette at the time of the call. designFont() goes through
 * windowsFont() and fontFamiliesFor() to get its fallback families.
 */
#include "platform/forms/units.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>
#include <cmath>

namespace tarvo {

int twipsToPixels(double twips) { return int(std::lround(twips / TwipsPerPixel)); }

// NaN is caught first, because std::clamp would let it through and lround has no defined result
// for it. Infinities end at the limit.
int clampedPixel(double pixels) {
    if (std::isnan(pixels)) return 0;
    return int(std::lround(std::clamp(pixels, -PixelLimit, PixelLimit)));
}

double pixelsToTwips(double pixels) { return pixels * TwipsPerPixel; }

namespace {

// The system colours the windows use, by their index in the low byte.
QColor systemColor(int index) {
    const QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (index) {
        case 0x05: return pal.color(QPalette::Base);  // window background
        case 0x08: return pal.color(QPalette::Text);  // window text
        case 0x0C: return pal.color(QPalette::Dark);  // application workspace
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);  // button face
        case 0x10: return pal.color(QPalette::Shadow);  // button shadow
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x14: return pal.color(QPalette::Light);
        default: return pal.color(QPalette::Window);
    }
}

}  // namespace

// The top bit marks a system colour: -2147483633 becomes 0x8000000F, whose low byte 0x0F picks the
// button face. Otherwise red sits in the low byte, so 255 gives pure red and 0xFF0000 pure blue.
QColor vbColorToQColor(qint64 vbColor) {
    const quint32 v = quint32(vbColor);
    if (v & 0x80000000u) return systemColor(int(v & 0xFF));
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Alpha is dropped, and a system colour comes back as the plain colour it stood for, not as its
// index.
int qColorToVbColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

int QBColor(int number) {
    static constexpr int palette[16] = {
        RGB(0, 0, 0),     RGB(0, 0, 128),     RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(128, 0, 0), RGB(128, 0, 128),
        RGB(128, 128, 0), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 255),     RGB(0, 255, 0), RGB(0, 255, 255),
        RGB(255, 0, 0),   RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255),
    };
    // 12 gives RGB(255, 0, 0); a number outside 0 to 15 gives black.
    return number >= 0 && number < 16 ? palette[number] : 0;
}

// Families that stand in for a Windows face, best first: the face itself where a system has it, then
// the metric-compatible Liberation face, then what every Debian system has.
QStringList fontFamiliesFor(const QString& windowsFamily) {
    static const QStringList sansFaces = {
        "MS Sans Serif", "Microsoft Sans Serif", "Arial", "Tahoma", "Verdana", "Helvetica", "System", "Small Fonts"};
    static const QStringList monoFaces = {"Courier New", "Courier", "Fixedsys", "Terminal", "Lucida Console"};
    static const QStringList serifFaces = {"Times New Roman", "Times", "MS Serif"};
    const auto is = [&](const QStringList& faces) { return faces.contains(windowsFamily, Qt::CaseInsensitive); };
    if (is(sansFaces)) return {windowsFamily, "Liberation Sans", "Arimo", "DejaVu Sans"};
    if (is(monoFaces)) return {windowsFamily, "Liberation Mono", "Cousine", "DejaVu Sans Mono"};
    if (is(serifFaces)) return {windowsFamily, "Liberation Serif", "Tinos", "DejaVu Serif"};
    // An unlisted face gets no substitutes here, which leaves the choice to Qt's own font
    // matching.
    return {windowsFamily};
}

QFont windowsFont(const QString& family, double points) {
    QFont f;
    f.setFamilies(fontFamiliesFor(family));
    // Zero or a negative size keeps Qt's default, as setPointSizeF() accepts only sizes above
    // zero.
    if (points > 0) f.setPointSizeF(points);
    return f;
}

// 8.25 points are 11 pixels at 96 dpi: 8.25 * 96 / 72.
QFont designFont() { return windowsFont(QStringLiteral("MS Sans Serif"), 8.25); }

}  // namespace tarvo
