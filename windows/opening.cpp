/*
 * Places a main window as it opens and turns the space bar into a pause request.
 */
#include "windows/opening.h"

#include "store/store.h"

namespace tarvo::windows {

void placeAtTopLeft(Form& window, bool& widthCorrected) {
    window.moveTwips(0, 0);
    if (widthCorrected) return;
    widthCorrected = true;
    window.moveTwips(0, 0, window.widthTwips() + store().FormWidthCorrection, window.heightTwips());
}

void pauseOnSpaceBar(Form& window, const EventArgs& key) {
    if (key.keyAscii != vbKeySpace || !isSet(store().MeasureActive)) return;
    // The pause is requested even when the window has no cmdPause to focus.
    if (auto* pause = window.find(QStringLiteral("cmdPause"))) pause->setFocus();
    store().PauseRequest = kTrue;
}

}  // namespace tarvo::windows
