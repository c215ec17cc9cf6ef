#pragma once
// A dialog's Width and Height are its outer size in twips, frame and caption included, as the layouts
// give them; its texts are of the small dialog size the layouts were made for.

#include "platform/forms/form.h"
#include "platform/forms/units.h"

namespace tarvo::instrdialogs {

inline void setOuterWidthTwips(Form& window, double twips) {
    const int frame = window.frameGeometry().width() - window.width();
    window.resize(std::max(1, twipsToPixels(twips) - frame), window.height());
}

inline void setOuterHeightTwips(Form& window, double twips) {
    const int frame = window.frameGeometry().height() - window.height();
    window.resize(window.width(), std::max(1, twipsToPixels(twips) - frame));
}

// The dialogs' 8-point text, set before the controls are made so that they take it.
inline void setDialogFont(Form& window) {
    QFont font = window.font();
    font.setPointSizeF(8);
    window.setFont(font);
}

}  // namespace tarvo::instrdialogs
