// The calibration positions of the test plane as numbered dots in frGrid: the layout and the colours
// that tell done, measuring and next positions.
#include "platform/files/vbnum.h"
#include "radiated/panel/radpanel.h"

#include <array>

namespace tarvo::radiated {

namespace {

constexpr qint64 kGreen = 0x00C000;
// With red in the low byte this is red 255, green 128, blue 0.
constexpr qint64 kOrange = 0x0080FF;
constexpr qint64 kLightYellow = 0x80FFFF;
constexpr qint64 kNeutralEnabled = 0x8000000BLL;  // the system's inactive-border colour
constexpr qint64 kNeutralDisabled = 0xE0E0E0;
constexpr int kDots = 16;
constexpr double kDotSize = 500;

// The numbers row by row from the top left: a spiral from the middle of the grid.
std::vector<qint16> numbering(int positions) {
    // The index is the dot's place, the value its position number: with 9 positions the middle
    // dot, index 4, is number 1 and the top left one is number 7.
    switch (positions) {
        case 16: return {7, 8, 9, 10, 6, 1, 2, 11, 5, 4, 3, 12, 16, 15, 14, 13};
        case 9: return {7, 8, 9, 6, 1, 2, 5, 4, 3};
        case 4: return {1, 2, 4, 3};
        default: return {};
    }
}

// The numbering of the window's last layout, kept on the window itself (none before a layout).
const char* const kOrderProperty = "tarvoCalDotOrder";

std::vector<qint16> layoutOrder(const Form& w) {
    std::vector<qint16> order;
    for (const QVariant& n : w.property(kOrderProperty).toList()) order.push_back(qint16(n.toInt()));
    return order;
}

void keepLayoutOrder(Form& w, const std::vector<qint16>& order) {
    QVariantList list;
    for (qint16 n : order) list << int(n);
    w.setProperty(kOrderProperty, list);
}

// 0 marks a count that has no layout; InitGridEUT returns on it before it divides by the side.
int sideOf(int positions) { return positions == 16 ? 4 : positions == 9 ? 3 : positions == 4 ? 2 : 0; }

void paint(Form& w, int dot, qint64 colour) {
    if (auto* s = w.shape(QStringLiteral("shDot"), dot)) s->setFillColor(colour);
    if (auto* l = w.label(QStringLiteral("lbDot"), dot)) l->setForeColor(0);
}

// Goes by dot index and not by number, since all dots get the same colour, so it needs no kept
// layout. The shade follows whether frGrid is enabled at the time of the call; a later change of
// that needs another call.
void paintNeutral(Form& w, int positions) {
    auto* grid = w.find(QStringLiteral("frGrid"));
    const qint64 neutral = grid && grid->enabled() ? kNeutralEnabled : kNeutralDisabled;
    for (int d = 0; d < positions && d < kDots; ++d)
        if (auto* s = w.shape(QStringLiteral("shDot"), d)) s->setFillColor(neutral);
}

// Paints each of the first n dots by the first rule its number meets.
struct DotRule {
    int number;
    qint64 colour;
};
// The greenBelow test comes before the rules, and its default 0 switches it off because the
// numbers start at 1. A dot that meets no rule keeps its colour. SetDots with current 3 of 9
// paints index 8 (number 3) green, index 7 (number 4) orange and index 6 (number 5) light yellow.
void paintByNumber(Form& w, int positions, std::initializer_list<DotRule> rules, int greenBelow = 0) {
    const std::vector<qint16> order = layoutOrder(w);
    // The second bound keeps the index inside the kept numbering when the caller names more
    // positions than were laid out.
    for (int d = 0; d < positions && d < int(order.size()); ++d) {
        const int number = order[std::size_t(d)];
        if (number < greenBelow) {
            paint(w, d, kGreen);
            continue;
        }
        for (const DotRule& r : rules)
            if (number == r.number) {
                paint(w, d, r.colour);
                break;
            }
    }
}

}  // namespace

void InitGridEUT(Form& w, int positions) {
    const int side = sideOf(positions);
    if (side == 0) return;  // another count keeps what the grid showed
    const std::vector<qint16> order = numbering(positions);
    keepLayoutOrder(w, order);
    // All 16 cells are hidden first and only those in use shown again, so a change from 16 to 4
    // positions leaves no old dots behind.
    for (int d = 0; d < kDots; ++d)
        if (auto* cell = w.find(QStringLiteral("pctDot"), d)) {
            cell->setWidth(kDotSize);
            cell->setHeight(kDotSize);
            cell->setVisible(false);
        }
    auto* grid = w.find(QStringLiteral("frGrid"));
    auto* first = w.find(QStringLiteral("pctDot"), 0);
    if (!grid || !first) return;
    // Half a cell, which centres each dot in its part of the grid. With a cell 500 wide and a grid
    // 3000 wide at 3 a side, the parts are 1000 wide, x0 is 250 and the columns start at 250, 1250
    // and 2250.
    const int r = vb::CInt(first->width() / 2);
    const int cellWidth = vb::CInt(grid->width() / side);
    const int cellHeight = vb::CInt(grid->height() / side);
    const int x0 = vb::CInt(cellWidth / 2.0 - r);
    const int y0 = vb::CInt(cellHeight / 2.0 - r);
    int d = 0;
    // Counts d row by row, the same order as the numbering, so order[d] is the number for control
    // d.
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column, ++d) {
            if (auto* cell = w.find(QStringLiteral("pctDot"), d)) {
                cell->move(x0 + column * cellWidth, y0 + row * cellHeight);
                cell->setVisible(true);
            }
            if (auto* label = w.label(QStringLiteral("lbDot"), d)) {
                label->move(100, 100);
                label->setEnabled(true);
                label->setCaption(QString::number(order[std::size_t(d)]));
                label->setForeColor(0);
            }
            if (auto* dot = w.shape(QStringLiteral("shDot"), d)) dot->move(30, 30, 400, 400);
        }
    paintNeutral(w, positions);
}

void ResetDot(Form& w, int positions) { paintNeutral(w, positions); }

// With current 3, numbers 1 and 2 turn green and 3 light yellow; higher numbers keep what they
// had, so a fresh start needs ResetDot first.
void SetLoadedDot(Form& w, int current, int positions) {
    paintByNumber(w, positions, {{current, kLightYellow}}, current);
}

// Near the end the numbers above the last position match no dot, so current may equal positions.
// Dots below current are left as they are.
void SetDoneDot(Form& w, int current, int positions) {
    paintByNumber(w, positions, {{current, kGreen}, {current + 1, kGreen}, {current + 2, kLightYellow}});
}

void SetDots(Form& w, int current, int positions) {
    paintByNumber(w, positions, {{current, kGreen}, {current + 1, kOrange}, {current + 2, kLightYellow}});
}

}  // namespace tarvo::radiated
