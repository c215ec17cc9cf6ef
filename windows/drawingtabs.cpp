/*
 * Connects clicks in a main window to the tab strips that should follow them; each handler looks
 * its strips up by name when it runs.
 */
#include "windows/drawingtabs.h"

namespace tarvo::windows {

void attachDrawingClicks(Form& window, std::span<const DrawingClick> clicks) {
    for (const DrawingClick& click : clicks) {
        // Copied into the handler, which runs long after the span may have gone.
        const int tab = click.componentTab;
        window.onClick(QLatin1String(click.control), [&window, tab](int) {
            if (auto* config = window.tabStrip(QStringLiteral("SSTConfig"))) config->setTab(1);
            if (auto* comp = window.tabStrip(QStringLiteral("SSTComp"))) comp->setTab(tab);
        });
    }
}

void attachBreakPointsTab(Form& window, std::function<void()> showBreakPoints) {
    window.onTabClick(QStringLiteral("SSTSettings"), [&window, show = std::move(showBreakPoints)](int, int) {
        auto* settings = window.tabStrip(QStringLiteral("SSTSettings"));
        // Compares the caption, so the tab's position does not matter.
        if (settings->tabCaption(settings->tab()) == QLatin1String("Break points")) show();
    });
}

}  // namespace tarvo::windows
