#include "charts/eutmarks.h"

#include "charts/chartlegend.h"
#include "charts/chartmath.h"
#include "charts/chartstate.h"
#include "platform/forms/canvas.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QEvent>
#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace tarvo::charts {

using forms::Canvas;

namespace {

// Sizes of the drawing, pixels.
constexpr int kNogoHalf = 4;                 // a NOGO mark is a 9 x 9 square with a dark edge
constexpr int kThresholdHalf = 2;            // a threshold point is a 5 x 5 dot
constexpr int kThresholdWidth = 2;           // the threshold trace's pen, as the traces' pen
constexpr qint64 kNogoEdgeColor = 0x404000;  // RGB(0, 64, 64)

struct EutPoint {
    float freqMhz = 0;
    float levelDbm = 0;         // dBm axis
    bool joinsPrevious = true;  // a threshold: the trace goes on to it from the one before
};

// What a window keeps: the NOGO points and the threshold points, each in the order the run found them.
class EutMarks : public QObject {
public:
    explicit EutMarks(Form& form) : QObject(&form) {}
    std::vector<EutPoint> nogo;
    std::vector<EutPoint> thresholds;
};

EutMarks* marksOf(Form& w) {
    for (QObject* child : w.children())
        if (auto* marks = dynamic_cast<EutMarks*>(child)) return marks;
    return nullptr;
}

EutMarks& marksFor(Form& w) {
    if (EutMarks* marks = marksOf(w)) return *marks;
    return *new EutMarks(w);
}

// ---- where the marks fall on a chart picture ---------------------------------------------------------

bool finite(double v) { return std::isfinite(v); }

// Where a point of the dBm axis falls on a chart picture, pixels, placed as the traces' points are (the
// frequency less the automotive offset on the logarithmic chart, the level against the top of the
// frame drawn last); none where it has no place.
std::optional<QPointF> placeOf(const Canvas& c, bool isLog, const EutPoint& point) {
    const ChartState& s = chart();
    double x = point.freqMhz;
    if (isLog) {
        const double f = double(point.freqMhz) - double(s.LogFreqOffset);
        if (!(f > 0)) return std::nullopt;
        x = logX(f);
    } else if (!(point.freqMhz > 0)) {
        return std::nullopt;
    }
    const double y = double(isLog ? s.LogChartTop : s.LinChartTop) - double(point.levelDbm);
    if (!finite(x) || !finite(y)) return std::nullopt;
    return c.toPixel(x, y);
}

// The pixel drawn at, rounded and pinned as the picture's own lines are.
QPoint pixelAt(const QPointF& p) { return QPoint(clampedPixel(p.x()), clampedPixel(p.y())); }

// What is drawn of the marks on one chart picture, in its pixels: the NOGO marks and threshold dots
// whose point lies on the grid, and the pieces of the threshold trace that cross it (the picture cuts
// them at its edge, as it cuts the traces).
struct EutDrawing {
    std::vector<QPoint> nogo;
    std::vector<QPoint> thresholdDots;
    std::vector<QLine> thresholdPieces;
    bool empty() const { return nogo.empty() && thresholdDots.empty() && thresholdPieces.empty(); }
};

bool pieceMeetsGrid(const QLineF& piece, const QRectF& grid) {
    if (grid.contains(piece.p1()) || grid.contains(piece.p2())) return true;
    const std::array<QLineF, 4> edges = {
        QLineF(grid.topLeft(), grid.topRight()), QLineF(grid.topRight(), grid.bottomRight()),
        QLineF(grid.bottomRight(), grid.bottomLeft()), QLineF(grid.bottomLeft(), grid.topLeft())};
    for (const QLineF& edge : edges)
        if (piece.intersects(edge, nullptr) == QLineF::BoundedIntersection) return true;
    return false;
}

EutDrawing layOut(const Canvas& c, bool isLog, const EutMarks& marks) {
    EutDrawing d;
    const QWidget* widget = c.widget();
    if (!widget || widget->size().isEmpty() || chart().GridWidth <= 0) return d;  // no frame drawn yet
    const QRectF grid(0, 0, widget->width(), widget->height());
    // a point is on the grid when it lies within the chart's ranges, not only its rounded pixel
    for (const EutPoint& point : marks.nogo)
        if (const auto p = placeOf(c, isLog, point); p && grid.contains(*p)) d.nogo.push_back(pixelAt(*p));
    std::optional<QPointF> previous;
    for (const EutPoint& point : marks.thresholds) {
        const auto p = placeOf(c, isLog, point);
        if (p && grid.contains(*p)) d.thresholdDots.push_back(pixelAt(*p));
        if (p && previous && point.joinsPrevious && pieceMeetsGrid(QLineF(*previous, *p), grid))
            d.thresholdPieces.emplace_back(pixelAt(*previous), pixelAt(*p));
        previous = p;  // a point with no place breaks the trace, as a trace's break does
    }
    return d;
}

void paint(QPainter& p, const EutDrawing& d) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor threshold = vbColorToQColor(kEutThresholdColor);
    p.setPen(QPen(threshold, kThresholdWidth, Qt::SolidLine, Qt::SquareCap));
    for (const QLine& piece : d.thresholdPieces) p.drawLine(piece);
    for (const QPoint& dot : d.thresholdDots)
        p.fillRect(
            QRect(dot.x() - kThresholdHalf, dot.y() - kThresholdHalf, 2 * kThresholdHalf + 1, 2 * kThresholdHalf + 1),
            threshold);
    // the NOGO marks last: over the traces and over the threshold
    p.setPen(QPen(vbColorToQColor(kNogoEdgeColor), 1));
    p.setBrush(vbColorToQColor(kEutNogoColor));
    for (const QPoint& mark : d.nogo)
        p.drawRect(QRect(mark.x() - kNogoHalf, mark.y() - kNogoHalf, 2 * kNogoHalf, 2 * kNogoHalf));
}

// ---- the layer over a chart picture --------------------------------------------------------------------

// A see-through layer over a chart picture, as large as it, that paints the window's marks from what the
// window keeps, in the picture's scale of the moment. The traces go into the picture's own drawing, so
// the marks stay over them whatever the run draws after, and over the picture's cursor, reference and
// break lines. Taken with the picture into every grab of the chart (chartPicture, the bitmap).
class EutLayer : public QWidget {
public:
    EutLayer(Form& form, Canvas& picture, bool isLog)
        : QWidget(picture.widget()), form_(&form), picture_(&picture), isLog_(isLog) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
        raise();
        show();
    }

    bool isLog() const { return isLog_; }

    // What the layer draws now (nothing once the window or its picture went away).
    EutDrawing drawing() const {
        EutMarks* marks = form_ ? marksOf(*form_) : nullptr;
        return marks && picture_ ? layOut(*picture_, isLog_, *marks) : EutDrawing{};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        const EutDrawing d = drawing();
        if (d.empty()) return;
        QPainter p(this);
        paint(p, d);
    }

private:
    QPointer<Form> form_;
    QPointer<Canvas> picture_;
    bool isLog_;
};

EutLayer* layerOn(Canvas& picture) {
    for (QObject* child : picture.widget()->children())
        if (auto* layer = dynamic_cast<EutLayer*>(child)) return layer;
    return nullptr;
}

struct ChartPictureName {
    const char* name;
    bool isLog;
};
constexpr ChartPictureName kChartPictures[] = {{"pctGrLin", false}, {"pctGrLog", true}};

// The layers of both chart pictures, made on first use.
std::vector<EutLayer*> layersOf(Form& w) {
    std::vector<EutLayer*> layers;
    for (const ChartPictureName& c : kChartPictures) {
        Canvas* picture = w.canvas(QLatin1String(c.name));
        if (!picture || !picture->widget()) continue;
        EutLayer* layer = layerOn(*picture);
        layers.push_back(layer ? layer : new EutLayer(w, *picture, c.isLog));
    }
    return layers;
}

bool logShown(Form& w) {
    const auto* o = w.option(QStringLiteral("optLog"));
    return o && o->value();
}

// Repaints both layers from what the window keeps and names in the legend what the chart shown draws.
void showMarks(Form& w) {
    EutDrawing shown;
    for (EutLayer* layer : layersOf(w)) {
        layer->update();
        if (layer->isLog() == logShown(w)) shown = layer->drawing();
    }
    noteLegendEut(w, !shown.nogo.empty(), !shown.thresholdDots.empty() || !shown.thresholdPieces.empty());
}

bool drawable(float freqMhz, float levelDbm) { return finite(freqMhz) && finite(levelDbm) && freqMhz > 0; }

}  // namespace

void markNogo(Form& window, float freqMhz, float levelDbm) {
    if (!drawable(freqMhz, levelDbm)) return;
    marksFor(window).nogo.push_back({freqMhz, levelDbm});
    showMarks(window);
}

void addThreshold(Form& window, float freqMhz, float thresholdDbm, bool joinsPrevious) {
    if (!drawable(freqMhz, thresholdDbm)) return;
    marksFor(window).thresholds.push_back({freqMhz, thresholdDbm, joinsPrevious});
    showMarks(window);
}

void clearEutMarks(Form& window) {
    EutMarks* marks = marksOf(window);
    if (!marks) return;  // never marked: the window stays exactly as it is
    marks->nogo.clear();
    marks->thresholds.clear();
    showMarks(window);
}

void redrawEutMarks(Form& window) {
    if (marksOf(window)) showMarks(window);
}

}  // namespace tarvo::charts
