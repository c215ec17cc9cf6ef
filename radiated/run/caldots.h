#pragma once
// The calibration-position dots of the radiated window's calibration panel: 2 x 2, 3 x 3 or 4 x 4 dots
// in the frame frGrid, numbered as a spiral from the middle, each a picture box pctDot(i) holding a
// circle shDot(i) and a number lbDot(i). Their colour tells finished (green), being measured (orange),
// next (light yellow) and not yet measured (neutral).
#include <QtGlobal>

#include <vector>

namespace tarvo {
class Form;
}

namespace tarvo::radiated {

inline constexpr int DotCount = 16;
inline constexpr qint64 DotNeutralEnabled = 0x8000000B;  // the system's inactive border
inline constexpr qint64 DotNeutralDisabled = 0xE0E0E0;
inline constexpr qint64 DotGreen = 0x00C000;
inline constexpr qint64 DotOrange = 0x0080FF;
inline constexpr qint64 DotYellow = 0x80FFFF;

// The position numbers of the dots, row by row from the top left, for 4, 9 or 16 positions; empty for
// any other count.
std::vector<qint16> dotNumbering(int positions);

// Where dot `d` of a grid of `positions` dots stands in a frame of the given size (twips): each dot
// (500 x 500) is centred in its cell.
struct DotPlace {
    double left = 0, top = 0;
};
DotPlace dotPlace(double frameWidth, double frameHeight, int positions, int d);

// The window's dots. `n` is the number of positions; `cur` a position number.
// Builds the numbering and lays the dots out, all neutral (a count other than 4, 9 or 16 changes
// nothing).
void InitGridEUT(Form& w, int n);
// Dots 0 .. n - 1 neutral.
void ResetDot(Form& w, int n);
// The positions below `cur` green, `cur` light yellow.
void SetLoadedDot(Form& w, int cur, int n);
// `cur` and `cur` + 1 green, `cur` + 2 light yellow.
void SetDoneDot(Form& w, int cur, int n);
// `cur` green, `cur` + 1 orange, `cur` + 2 light yellow.
void SetDots(Form& w, int cur, int n);

// The fill colour of dot i (for tests and the screenshot check).
qint64 dotColour(const Form& w, int i);

}  // namespace tarvo::radiated
