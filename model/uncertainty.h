#pragma once
// The measurement uncertainty of an application's test level: a budget the lab keeps per application
// in "Uncertainty/<Radiated|Conducted|Automotive>.budget" (model/keyedtext.h), one line per
// contribution, edited in the dialog "Uncertainty budget" (launcher Options). The combined standard
// uncertainty is the root sum of squares of the contributions' standard uncertainties (value / divisor
// times the sensitivity coefficient), the expanded uncertainty twice that (k = 2, about 95 %).
//
//     ; Tarvo Fendra uncertainty budget
//     Title = Radiated immunity: the field strength set
//     Example = yes                          yes: the shipped values, still to be replaced by the lab's
//     Contribution = Field probe calibration | 1.0 | normal | 2 | 1
//                    name | value in dB | normal, rectangular or U-shaped | divisor | sensitivity
//
// Read strictly: a contribution that is not five fields, a value that is not a number, a distribution
// not listed, a divisor not above 0 refuse the whole budget, naming the line.
#include "model/app.h"
#include "platform/files/fileio.h"

#include <QString>

#include <vector>

namespace tarvo::model {

enum class Distribution { Normal, Rectangular, UShaped };

struct Contribution {
    QString name;
    double valueDb = 0;
    Distribution distribution = Distribution::Normal;
    double divisor = 2;
    double sensitivity = 1;
    // value / divisor times |sensitivity|, dB
    double standardDb() const;
    bool operator==(const Contribution&) const = default;
};

struct UncertaintyBudget {
    QString title;
    bool example = false;  // the shipped values: the lab has not replaced them yet
    std::vector<Contribution> contributions;
    // the root sum of squares of the standard uncertainties, dB
    double combinedDb() const;
    // k times the combined uncertainty
    double expandedDb() const { return kCoverage * combinedDb(); }
    bool operator==(const UncertaintyBudget&) const = default;

    static constexpr double kCoverage = 2;
};

// "normal", "rectangular", "U-shaped"; and back (any case), false for another word.
QString distributionText(Distribution d);
bool distributionOf(const QString& text, Distribution& d);
// The divisor a distribution has when nothing else is known: normal 2 (an expanded uncertainty of a
// certificate, k = 2), rectangular sqrt(3), U-shaped sqrt(2).
double usualDivisor(Distribution d);

// "<program folder>/Uncertainty/Radiated.budget" ...
QString uncertaintyBudgetPath(App app);

struct BudgetRead {
    UncertaintyBudget budget;
    bool found = false;
    QString problem;  // which line of which file and why; the budget is then empty
};
BudgetRead readUncertaintyBudget(const QString& path);
BudgetRead parseUncertaintyBudget(const QByteArray& bytes, const QString& source);

QByteArray uncertaintyBudgetBytes(const UncertaintyBudget& b);
bool writeUncertaintyBudget(const UncertaintyBudget& b, const QString& path, files::FileError* err = nullptr);

// The example budget shipped for an application: the contributions its standard's annex lists, with
// values a lab replaces by its own.
UncertaintyBudget exampleBudget(App app);
// Writes the example budget of each application that has no budget file yet (the program's start).
void layOutExampleBudgets();

// A number of dB as the file and the report write it: up to 4 decimals, no trailing zeros.
QString budgetNumber(double value);

}  // namespace tarvo::model
