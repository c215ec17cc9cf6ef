#pragma once
// A main window for tests: a form with the controls the driver link needs of an application (built from
// the link's own control list), the window adapter on it, and the no-run stand-in until a test gives it
// a run.

#include <vector>

#include "driverlink/windowadapter.h"
#include "platform/forms/form.h"

namespace tarvo::driverlink::testing {

// The rows of a window with every control of the link's list of `app`, in its order.
inline std::vector<ControlSpec> linkControlTable(App app) {
    std::vector<ControlSpec> table;
    double top = 0;
    for (const LinkControl& c : linkControls(app)) {
        ControlSpec row;
        row.kind = c.kind.value_or(ControlKind::Label);
        row.name = c.name;
        row.index = c.index;
        row.top = top += 300;
        row.width = 1500;
        row.height = 285;
        if (row.kind == ControlKind::Timer) row.props.insert(QStringLiteral("Enabled"), false);
        table.push_back(row);
    }
    return table;
}

class LinkTestWindow : public Form {
public:
    explicit LinkTestWindow(App app, const QString& name = QStringLiteral("TestMainUi"))
        : Form(name), link(app, *this) {
        build(linkControlTable(app));
    }
    FormLinkWindow link;
};

}  // namespace tarvo::driverlink::testing
