#pragma once
// The dialog "Uncertainty budget" (launcher Options > Uncertainty budget > the application, or the
// stripline): the budget file of that standard and method (model/uncertainty.h) in a small editor: its title, whether its values are
// still the shipped examples, and its contributions one a line ("name | value in dB | normal, rectangular,
// triangular or U-shaped | divisor | sensitivity"; a line without its divisor gets the distribution's
// usual one).
// "Compute" shows the combined standard and the expanded uncertainty; OK writes the file whole, a bad
// line refused with its number; Cancel leaves the file as it was.
#include "platform/forms/form.h"

#include "model/uncertainty.h"

#include <optional>

namespace tarvo::setup {

class UncertaintyDialog : public Form {
    Q_OBJECT
public:
    explicit UncertaintyDialog(model::BudgetMethod method, QWidget* parent = nullptr);

    // The budget the boxes hold; none with the problem (the line named) when a line is refused.
    std::optional<model::UncertaintyBudget> shown(QString* problem = nullptr);
    // Shows the result of the budget as it stands ("Combined standard uncertainty: ..."), or its problem.
    void compute();
    void ok();

private:
    void show(const model::UncertaintyBudget& b);
    model::BudgetMethod method_;
};

UncertaintyDialog* showUncertaintyDialog(model::BudgetMethod method);
UncertaintyDialog* uncertaintyDialog();

}  // namespace tarvo::setup
