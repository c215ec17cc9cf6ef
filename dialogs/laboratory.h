#pragma once
// The dialog "Laboratory" (launcher Options > Laboratory): the lab's profile for its signed PDF reports
// (model/labprofile.h): its name and address, the accreditation body and number, a logo image, the
// report-number prefix, the decision rule of its statements of conformity and the people who may
// authorise a report with their functions (one a line, "name | function"). OK writes the profile whole
// in the program folder, Cancel leaves it as it was; a profile that cannot be read is shown empty, with
// its message, and stays as it is until OK.
#include "platform/forms/form.h"

#include "model/labprofile.h"

#include <optional>

namespace tarvo::setup {

class LaboratoryDialog : public Form {
    Q_OBJECT
public:
    explicit LaboratoryDialog(QWidget* parent = nullptr);

    // What the boxes say now; none when the file would refuse it (the operator is told why).
    std::optional<model::LabProfile> shown();
    void ok();
    void chooseLogo();

private:
    void show(const model::LabProfile& p);
};

// The dialog, loaded afresh when it is not open, shown modeless and made the active window.
LaboratoryDialog* showLaboratoryDialog();
// The dialog while it is open, else nullptr.
LaboratoryDialog* laboratoryDialog();

}  // namespace tarvo::setup
