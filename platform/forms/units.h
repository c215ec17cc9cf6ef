#pragma once
// Twips, Windows colour values and fonts: the units the window tables and the
// window code speak in.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QtGlobal>

namespace tarvo {

// A pixel is 15 twips on every display here.
constexpr int TwipsPerPixel = 15;

int twipsToPixels(double twips);  // rounded to the nearest pixel
double pixelsToTwips(double pixels);

// Pixel positions far outside any window are pinned at this distance, so a wild value (a scale
// of 1e-30 units, an infinity) places or draws off the window instead of overflowing an int.
constexpr double PixelLimit = 1e7;
// The nearest pixel, pinned to [-PixelLimit, PixelLimit]; a NaN is 0.
int clampedPixel(double pixels);

// Windows colour values: 0x00BBGGRR, red in the low byte. Values with the high
// bit set (0x800000nn) are system colours taken from the desktop palette.
QColor vbColorToQColor(qint64 vbColor);
int qColorToVbColor(const QColor& color);
constexpr int RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
// The 16 colours of the QBColor palette by number (0 black ... 12 light red ... 15 bright white);
// a number outside 0..15 gives black.
int QBColor(int number);

constexpr int vbBlack = 0x000000;
constexpr int vbRed = 0x0000FF;
constexpr int vbGreen = 0x00FF00;
constexpr int vbYellow = 0x00FFFF;
constexpr int vbBlue = 0xFF0000;
constexpr int vbMagenta = 0xFF00FF;
constexpr int vbCyan = 0xFFFF00;
constexpr int vbWhite = 0xFFFFFF;
// System colours used as design defaults.
constexpr qint64 vbButtonFace = 0x8000000FLL;
constexpr qint64 vbButtonText = 0x80000012LL;
constexpr qint64 vbWindowBackground = 0x80000005LL;
constexpr qint64 vbWindowText = 0x80000008LL;
constexpr qint64 vbApplicationWorkspace = 0x8000000CLL;

// Fonts. The windows were laid out for the Windows faces (MS Sans Serif 8 pt by default); their
// metric-compatible stand-ins come first here, so captions fit their controls as designed.
QStringList fontFamiliesFor(const QString& windowsFamily);
QFont designFont();  // MS Sans Serif, 8.25 pt: what a window and its controls start with
QFont windowsFont(const QString& family, double points);

}  // namespace tarvo
