/*
 * Routes the text of each client box through the form's text box of the same name.
 */
#include "driverlink/formbinding.h"

#include <QPointer>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace tarvo::driverlink {

int bindClientBoxes(BoxSet& boxes, Form& form) {
    int bound = 0;
    for (ClientBox* box : boxes.all()) {
        forms::TextBox* found = form.textBox(box->name());
        if (!found) continue;
        // Turns null when the text box is destroyed, which both lambdas test at each call.
        QPointer<forms::TextBox> textBox(found);
        // Once the text box is gone the client box keeps the text itself.
        auto own = std::make_shared<QString>(found->text());
        // Both lambdas share one copy, so a text set later is still read back.
        box->attachText([textBox, own] { return textBox ? textBox->text() : *own; },
                        [textBox, own](const QString& text) {
                            *own = text;
                            if (textBox) textBox->setText(text);
                        });
        ++bound;
    }
    return bound;
}

}  // namespace tarvo::driverlink
