#pragma once
// The launcher's hidden text boxes in frame frDDE are the client boxes: binding makes each box's text
// live in the window's text box of the same name (names compare as the window's registry does).
#include "driverlink/clientbox.h"

namespace tarvo {
class Form;
}

namespace tarvo::driverlink {

// Binds every client box that `form` has a text box for; a box whose text box goes away keeps its last
// text on its own. Returns the number of boxes bound.
int bindClientBoxes(BoxSet& boxes, Form& form);

}  // namespace tarvo::driverlink
