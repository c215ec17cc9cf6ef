/*
 * Lays out the numbered dots of a calibration grid and colours them as the positions progress.
 * InitGridEUT stores the numbering in radRun().CalDotOrder, where the index is the dot and the
 * value its position number. The functions that colour by position search that shared list, so
 * InitGridEUT has to come first; with an empty list they paint nothing. ResetDot goes by dot index
 * and does not need it.
 */
#include "radiated/run/caldots.h"

#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/runstate.h"

#include <array>

namespace tarvo::radiated {

namespace {

constexpr double DotSize = 500;
constexpr double ShapeInset = 30, ShapeSize = 400;
constexpr double NumberInset = 100;

// 0 marks a count without a grid; dotPlace tests for it before dividing by the side.
int sideOf(int positions) {
    switch (positions) {
        case 16: return 4;
        case 9: return 3;
        case 4: return 2;
        default: return 0;
    }
}

// A missing frame counts as enabled.
qint64 neutralColour(const Form& w) {
    const auto* frame = w.find(QStringLiteral("frGrid"));
    return frame && !frame->enabled() ? DotNeutralDisabled : DotNeutralEnabled;
}

void paint(Form& w, int i, qint64 colour) {
    if (auto* shape = w.shape(QStringLiteral("shDot"), i)) shape->setFillColor(colour);
    // A neutral dot leaves its number's colour alone; the other colours set it to black.
    if (colour == DotNeutralEnabled || colour == DotNeutralDisabled) return;
    if (auto* number = w.label(QStringLiteral("lbDot"), i)) number->setForeColor(0);
}

// Paints each laid-out dot 0 .. n - 1 by the first rule its number matches (a number no dot shows
// paints nothing).
struct Rule {
    int number;
    qint64 colour;
};
// The bound on the stored order keeps a larger `n` within the list. With 4 dots and SetDots at
// `cur` 3, dot 3 turns green, dot 2 orange, and position 5 matches nothing.
void paintByNumber(Form& w, int n, std::initializer_list<Rule> rules) {
    const std::vector<qint16>& order = radRun().CalDotOrder;
    for (int i = 0; i < n && i < int(order.size()); ++i) {
        for (const Rule& r : rules) {
            if (order[std::size_t(i)] == r.number) {
                paint(w, i, r.colour);
                break;
            }
        }
    }
}

}  // namespace

std::vector<qint16> dotNumbering(int positions) {
    switch (positions) {
        case 16: return {7, 8, 9, 10, 6, 1, 2, 11, 5, 4, 3, 12, 16, 15, 14, 13};
        case 9: return {7, 8, 9, 6, 1, 2, 5, 4, 3};
        case 4: return {1, 2, 4, 3};
        default: return {};
    }
}

// For a 3000 x 3000 frame and 4 positions the cells are 1500 wide and the first dot stands at 500,
// so dot 3 stands at 2000, 2000.
DotPlace dotPlace(double frameWidth, double frameHeight, int positions, int d) {
    const int s = sideOf(positions);
    if (s == 0) return {};
    const int r = vb::CInt(DotSize / 2);
    const int w = vb::CInt(frameWidth / s);
    const int h = vb::CInt(frameHeight / s);
    const int x0 = vb::CInt(w / 2.0 - r);
    const int y0 = vb::CInt(h / 2.0 - r);
    return {double(x0 + (d % s) * w), double(y0 + (d / s) * h)};
}

void InitGridEUT(Form& w, int n) {
    const std::vector<qint16> order = dotNumbering(n);
    if (order.empty()) return;  // the grid keeps what it showed
    radRun().CalDotOrder = order;
    const auto* frame = w.find(QStringLiteral("frGrid"));
    const double fw = frame ? frame->width() : 0, fh = frame ? frame->height() : 0;
    // All 16 cells are hidden first, so going from 16 positions to 4 leaves no old dot showing.
    for (int i = 0; i < DotCount; ++i) {
        if (auto* cell = w.find(QStringLiteral("pctDot"), i)) {
            cell->setWidth(DotSize);
            cell->setHeight(DotSize);
            cell->setVisible(false);
        }
    }
    for (int d = 0; d < n; ++d) {
        const DotPlace at = dotPlace(fw, fh, n, d);
        if (auto* cell = w.find(QStringLiteral("pctDot"), d)) {
            cell->move(at.left, at.top);
            cell->setVisible(true);
        }
        if (auto* number = w.label(QStringLiteral("lbDot"), d)) {
            number->move(NumberInset, NumberInset);
            number->setEnabled(true);
            number->setCaption(QString::number(order[std::size_t(d)]));
            number->setForeColor(0);
        }
        if (auto* shape = w.shape(QStringLiteral("shDot"), d))
            shape->move(ShapeInset, ShapeInset, ShapeSize, ShapeSize);
    }
    ResetDot(w, n);
}

void ResetDot(Form& w, int n) {
    const qint64 neutral = neutralColour(w);
    for (int i = 0; i < n && i < DotCount; ++i) paint(w, i, neutral);
}

// Positions above `cur` keep their colour, so a fresh display needs ResetDot or InitGridEUT before
// it.
void SetLoadedDot(Form& w, int cur, int n) {
    const std::vector<qint16>& order = radRun().CalDotOrder;
    for (int i = 0; i < n && i < int(order.size()); ++i) {
        const int number = order[std::size_t(i)];
        if (number < cur)
            paint(w, i, DotGreen);
        else if (number == cur)
            paint(w, i, DotYellow);
    }
}

// CalibrationStep passes the finished position less one: after the first, `cur` is 0 and matches
// no dot, 1 turns green and 2 yellow.
void SetDoneDot(Form& w, int cur, int n) {
    paintByNumber(w, n, {{cur, DotGreen}, {cur + 1, DotGreen}, {cur + 2, DotYellow}});
}

void SetDots(Form& w, int cur, int n) {
    paintByNumber(w, n, {{cur, DotGreen}, {cur + 1, DotOrange}, {cur + 2, DotYellow}});
}

// -1 tells a missing shape from the dot colours, which are all positive.
qint64 dotColour(const Form& w, int i) {
    const auto* shape = w.shape(QStringLiteral("shDot"), i);
    return shape ? shape->fillColor() : -1;
}

}  // namespace tarvo::radiated
