/*
 * Lays a main window out by arithmetic on its present width and height. The right-hand strip and
 * the bottom strip keep a size of their own, and the panels get what those two leave. Order
 * matters, because later steps read back widths and heights that earlier ones set. The chart size
 * is stored first, and the graph box is then sized from the stored numbers.
 */
#include "windows/resize.h"

#include "store/store.h"

#include <QMdiSubWindow>
#include "platform/files/vbnum.h"

namespace tarvo::windows {

namespace {

// A window hosted in an MDI area has a QMdiSubWindow as its parent, and that frame carries the
// minimized or maximized state; any other window answers for itself.
const QWidget& frameOf(const Form& w) {
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(w.parentWidget())) return *sub;
    return w;
}

}  // namespace

bool isMinimized(const Form& w) { return frameOf(w).isMinimized(); }
bool isMaximized(const Form& w) { return frameOf(w).isMaximized(); }

ResizeOutcome applyMainResize(Form& w, const MainResizeRules& r, double c) {
    if (isMinimized(w)) return ResizeOutcome::Minimized;
    w.setCaption(isMaximized(w) ? r.maximizedCaption : r.normalCaption);
    const double width = w.widthTwips();
    const double height = w.heightTwips();
    if (width < r.minWidth || height < r.minHeight) return ResizeOutcome::TooSmall;

    forms::Control* main = w.find(QStringLiteral("SSTMain"));
    forms::Control* config = w.find(QStringLiteral("SSTConfig"));
    forms::Control* components = w.find(QStringLiteral("pctComponents"));
    forms::Control* drawing = w.find(QStringLiteral("frComponents"));
    // A window without one of these three answers TooSmall too, before anything is moved; a
    // missing frComponents only skips the centring.
    if (!main || !config || !components) return ResizeOutcome::TooSmall;

    // With width 15000, a 4000 wide SSTMain and c 0, it starts at 10900, SSTConfig becomes 10870
    // wide and pctComponents 10850.
    main->setLeft(width - main->width() - (c + 100));
    main->setHeight(height - 500);
    config->setWidth(width - (main->width() + c + 130));
    config->setTop(height - (config->height() + 500));
    for (const char* strip : {"SSTSettings", "SSTComp"})
        if (auto* s = w.find(QLatin1String(strip))) s->setWidth(config->width());
    if (auto* comp = w.find(QStringLiteral("SSTComp")))
        for (int k : r.resizedGrids)
            if (auto* grid = w.find(QStringLiteral("GridComps"), k)) grid->setWidth(comp->width() - 180);
    components->setWidth(width - (main->width() + c + 150));
    components->setHeight(height - (config->height() + 550));
    if (drawing) {
        // Centring needs the panel's new size, so it follows the two calls that stretch
        // pctComponents.
        drawing->setLeft(components->width() / 2 - drawing->width() / 2);
        drawing->setTop(components->height() / 2 - drawing->height() / 2);
        if (auto* cover = w.find(QStringLiteral("pctCover")))
            cover->move(1, 1, drawing->width() - 1, drawing->height() - 1);
    }
    if (auto* table = w.find(QStringLiteral("pctSetupTable")))
        table->move(table->left(), table->top(), components->width(), components->height());
    GlobalStore& g = store();
    g.ChartWidth = vb::CLng(width - (main->width() + 150));
    g.ChartHeight = vb::CLng(height - (config->height() + 550));
    if (auto* graph = w.find(QStringLiteral("pctGraph")))
        graph->move(graph->left(), graph->top(), g.ChartWidth, g.ChartHeight);
    return ResizeOutcome::Placed;
}

}  // namespace tarvo::windows
