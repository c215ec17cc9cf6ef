/*
 * Turns a calibration change into three pieces for a report: a chart image, a table of the points
 * beyond the limit, and a line of text. Each function reads the change object passed in and keeps
 * nothing between calls. The chart goes over the points once to find its scale and again to draw
 * them, and change.beyond() decides which points are marked in red or listed.
 */
#include "shell/calchange.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarvo::shell {

namespace {

constexpr int kWidth = 1800, kHeight = 900;
constexpr int kLeft = 140, kRight = 40, kTop = 40, kBottom = 110;

}  // namespace

QImage calibrationChangeChart(const model::CalibrationChange& change) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    // front() below needs at least one point, so an empty change gives a plain white image of the
    // full size.
    if (change.points.empty()) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    p.setFont(font);

    float fMin = change.points.front().freq, fMax = fMin;
    // Starting at 1.5 times the limit keeps the dashed limit lines inside the frame when the
    // changes are small: limit 1 and a largest change of 0.4 give 1.5, and span becomes 2.
    double most = change.limitDb * 1.5;
    for (const model::LevelChange& c : change.points) {
        fMin = std::min(fMin, c.freq);
        fMax = std::max(fMax, c.freq);
        most = std::max(most, std::abs(c.changeDb()));
    }
    const double span = std::ceil(most);  // the scale: -span .. +span dB
    // The floor of 1e-3 keeps log10 away from zero, and the factor 1.001 keeps the two ends apart
    // when the points share one frequency, because x() divides by their difference.
    const double logMin = std::log10(std::max(fMin, 1e-3f)), logMax = std::log10(std::max(fMax, fMin * 1.001f));
    const QRectF plot(kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    auto x = [&](float f) { return plot.left() + (std::log10(f) - logMin) / (logMax - logMin) * plot.width(); };
    // Pixel rows grow downwards, so a rise is subtracted from the centre row: with span 2, +1 dB
    // lands at 415 - 1 / 2 * 750 / 2 = 227.5.
    auto y = [&](double db) { return plot.center().y() - db / span * plot.height() / 2; };

    p.setPen(QPen(QColor(200, 200, 200), 1));
    // Whole dB steps that widen with the scale: span 12 gives step 3 and nine lines from -12 to
    // +12.
    const int step = span > 5 ? int(std::ceil(span / 5)) : 1;
    for (int db = -int(span); db <= int(span); db += step) {
        p.drawLine(QPointF(plot.left(), y(db)), QPointF(plot.right(), y(db)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y(db) - 16, kLeft - 12, 32), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1 dB").arg(db));
        p.setPen(QPen(QColor(200, 200, 200), 1));
    }
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(plot);
    p.drawText(QRectF(plot.left(), plot.bottom() + 8, 400, 36), Qt::AlignLeft,
               QStringLiteral("%1 MHz").arg(double(fMin), 0, 'g', 6));
    p.drawText(QRectF(plot.right() - 400, plot.bottom() + 8, 400, 36), Qt::AlignRight,
               QStringLiteral("%1 MHz").arg(double(fMax), 0, 'g', 6));
    p.drawText(QRectF(plot.left(), plot.bottom() + 50, plot.width(), 40), Qt::AlignCenter,
               QStringLiteral("Change against the previous calibration (dB) over frequency; limit +/- %1 dB")
                   .arg(change.limitDb));

    p.setPen(QPen(QColor(200, 0, 0), 2, Qt::DashLine));
    for (const double limit : {change.limitDb, -change.limitDb})
        p.drawLine(QPointF(plot.left(), y(limit)), QPointF(plot.right(), y(limit)));
    // The trace joins the points in the order of the list; nothing here sorts them by frequency.
    QPainterPath trace;
    for (std::size_t i = 0; i < change.points.size(); ++i) {
        const QPointF at(x(change.points[i].freq), y(change.points[i].changeDb()));
        if (i == 0)
            trace.moveTo(at);
        else
            trace.lineTo(at);
    }
    p.setPen(QPen(QColor(0, 0, 200), 3));
    p.drawPath(trace);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 0, 0));
    for (const model::LevelChange& c : change.beyond()) p.drawEllipse(QPointF(x(c.freq), y(c.changeDb())), 9, 9);
    return image;
}

pdf::Table calibrationChangeTable(const model::CalibrationChange& change) {
    pdf::Table t;
    t.keyColumn = 0;
    t.columns = {{QStringLiteral("Frequency (MHz)")},
                 {QStringLiteral("Before (dBm)")},
                 {QStringLiteral("Now (dBm)")},
                 {QStringLiteral("Change (dB)")}};
    for (const model::LevelChange& c : change.beyond())
        t.rows.push_back({QString::number(c.freq, 'f', 3), QString::number(c.beforeDb, 'f', 1),
                          QString::number(c.nowDb, 'f', 1), QString::number(c.changeDb(), 'f', 1)});
    return t;
}

QStringList calibrationChangeLines(const model::CalibrationChange& change) {
    const QString box = change.boxText();
    // Only the part of the box text before its first line end is used; an empty box text selects
    // the sentence below.
    if (!box.isEmpty()) return {box.section(QStringLiteral("\r\n"), 0, 0)};
    return {QStringLiteral("No point differs from the calibration of %1 by more than %2 dB (%3 points compared).")
                .arg(change.previousWritten.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                .arg(change.limitDb)
                .arg(change.points.size())};
}

}  // namespace tarvo::shell
