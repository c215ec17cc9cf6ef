#pragma once
// The chart of a test window read as a reader of the screen or of the report reads it: an axis by its
// labels, a trace by where its colour lies on the chart picture read against that axis, and the PDF's
// chart page by its text.
#include "model/results.h"
#include "platform/forms/canvas.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QImage>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace tarvo::chartread {

// A level axis as its eleven labels read, top (label 0) to bottom (label 10).
struct Axis {
    QStringList labels;
    double top = 0;
    double bottom = 0;
};

// The right (lbGrVmY) or left (lbGrY) level axis of the window's chart.
inline Axis axisOf(Form& w, const QString& labels) {
    Axis a;
    for (int i = 0; i < 11; ++i) a.labels << w.find(labels, i)->caption();
    a.top = a.labels.first().toDouble();
    a.bottom = a.labels.last().toDouble();
    return a;
}

// The chart picture the window shows (linear or logarithmic).
inline forms::Canvas* shownChart(Form& w) {
    forms::Canvas* lin = w.canvas(QStringLiteral("pctGrLin"));
    return lin && lin->visible() ? lin : w.canvas(QStringLiteral("pctGrLog"));
}

// Where a trace of colour `color` lies on the chart picture, read against `axis`: for every pixel column
// the trace crosses, the value at the middle of its pixels there.
inline std::vector<double> drawnValues(Form& w, qint64 color, const Axis& axis) {
    forms::Canvas* chart = shownChart(w);
    const QImage picture = chart ? chart->image() : QImage();
    const QColor trace = vbColorToQColor(color);
    std::vector<double> values;
    for (int x = 0; x < picture.width(); ++x) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixelColor(x, y) == trace) {
                sum += y + 0.5;
                ++n;
            }
        if (n > 0) values.push_back(axis.top - sum / n / picture.height() * (axis.top - axis.bottom));
    }
    return values;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The values a results column holds (the reading `name` in `unit`), in the order of its rows.
inline std::vector<double> resultValues(const QString& name, const QString& unit) {
    std::vector<double> values;
    for (const model::ResultPoint& row : model::theResults().points())
        for (const model::ResultReading& r : row.readings)
            if (r.name == name && r.unit == unit && r.value) values.push_back(*r.value);
    return values;
}

// The least and greatest value a line of the PDF's chart page gives a trace ("Field (V/m): 10.04 to 10.96
// V/m"), none when the text has no such line.
struct Range {
    double least = 0;
    double most = 0;
    QString rest;  // what follows the unit: ", above the chart" ...
};
inline std::optional<Range> statedRange(const QString& text, const QString& trace, const QString& unit) {
    const QRegularExpression line(QRegularExpression::escape(trace) + QStringLiteral(": (-?[0-9.]+) to (-?[0-9.]+) ") +
                                  QRegularExpression::escape(unit) + QStringLiteral("(, [a-z ]+the chart)?"));
    const QRegularExpressionMatch m = line.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return Range{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)};
}

// The ends an axis line of the PDF's chart page gives ("Level axis: -60.0 to 40.0 dBm", "field axis: -2.0 to
// 18.0 V/m"), bottom then top; none when the text has no such line.
inline std::optional<Range> statedAxis(const QString& text, const QString& axis, const QString& unit) {
    return statedRange(text, axis + QStringLiteral(" axis"), unit);
}

}  // namespace tarvo::chartread
