/*
 * Pairs each box name with the address of its summary text and writes it through the Text
 * property, so edit boxes and the level list share one loop.
 */
#include "windows/scansummary.h"

namespace tarvo::windows {

void showScanSummary(Form& window, const model::MultiScanSummary& summary) {
    const std::pair<const char*, const QString*> boxes[] = {
        {"tbFreqStart", &summary.FreqStart},
        {"tbFreqStop", &summary.FreqStop},
        {"tbFreqStep", &summary.FreqStep},
        {"tbDwell", &summary.Dwell},
        {"tbCW", &summary.CW},
        {"cbLimit", &summary.Level},
    };
    for (const auto& [name, text] : boxes)
        if (forms::Control* box = window.find(QLatin1String(name))) box->setProperty(QStringLiteral("Text"), *text);
}

}  // namespace tarvo::windows
