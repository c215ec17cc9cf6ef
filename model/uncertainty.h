#pragma once
// The measurement uncertainty of a test level: a budget the lab keeps per standard and method in
// "Uncertainty/<Radiated|Conducted|Automotive|Stripline>.budget" (model/keyedtext.h), one line per
// contribution, edited in the dialog "Uncertainty budget" (launcher Options). A report states the budget of
// the standard and method its run followed (BudgetMethod), never another one. The combined standard
// uncertainty is the root sum of squares of the contributions' standard uncertainties (value / divisor
// times the sensitivity coefficient), the expanded uncertainty twice that (k = 2, about 95 %).
//
//     ; Tarvo Fendra uncertainty budget
//     Title = Radiated immunity: the field strength set
//     Example = yes                          yes: the shipped values, still to be replaced by the lab's
//     Contribution = Field probe calibration | 1.0 | normal | 2 | 1
//                    name | value in dB | normal, rectangular, triangular or U-shaped | divisor | sensitivity
//
// The divisor follows from the distribution: a normal contribution's is its coverage factor k (1 to 15),
// a rectangular one's sqrt 3, a triangular one's sqrt 6, a U-shaped one's sqrt 2 (each within 1 %, so
// that 1.7321 or 1.732 is sqrt 3). Every figure is a finite number within its bounds: a value from 0 to
// 100 dB, a sensitivity coefficient from -10 to 10; so the combined and the expanded uncertainty are
// finite too. Read strictly: a contribution that is not five fields, a figure that is not a number
// within its bounds, a distribution not listed, a divisor that contradicts its distribution, a name or
// title holding a control character or longer than it may be (MostNameChars, MostTitleChars) refuse the
// whole budget, naming the file and the line. The file keeps each figure as it was read (a budget
// written reads back as it was).
#include "model/app.h"
#include "model/testmethod.h"
#include "platform/files/fileio.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvo::model {

enum class Distribution { Normal, Rectangular, Triangular, UShaped };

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
    // The bounds of a contribution's figures.
    static constexpr double MostValueDb = 100;
    static constexpr double LeastNormalDivisor = 1, MostNormalDivisor = 15;
    static constexpr double DivisorTolerance = 0.01;  // of the distribution's own divisor
    static constexpr double MostSensitivity = 10;
    // The longest texts: a contribution's name is one line of the report's budget table, the title one line
    // of the report.
    static constexpr int MostNameChars = 100;
    static constexpr int MostTitleChars = 200;
};

// "normal", "rectangular", "triangular", "U-shaped"; and back (any case), false for another word.
QString distributionText(Distribution d);
bool distributionOf(const QString& text, Distribution& d);
// The divisor a distribution has when nothing else is known, to 4 decimals as a budget writes it:
// normal 2 (an expanded uncertainty of a certificate, k = 2), rectangular 1.7321 (sqrt 3), triangular
// 2.4495 (sqrt 6), U-shaped 1.4142 (sqrt 2).
double usualDivisor(Distribution d);
// The divisor a distribution prescribes (sqrt 3, sqrt 6, sqrt 2); none for normal, whose divisor is the
// coverage factor of the certificate.
std::optional<double> prescribedDivisor(Distribution d);

// The standards and methods the program runs, each with a budget of its own: the radiated field (IEC
// 61000-4-3), the conducted test level (IEC 61000-4-6), bulk current injection (ISO 11452-4) and the
// stripline (ISO 11452-5).
enum class BudgetMethod { Radiated, Conducted, Bci, Stripline };
inline constexpr BudgetMethod kBudgetMethods[] = {BudgetMethod::Radiated, BudgetMethod::Conducted, BudgetMethod::Bci,
                                                  BudgetMethod::Stripline};
// The method a run of `app` follows: the radiated window's field; the conducted window's test level, or bulk
// current injection under its ISO 11452-4 option (`methodOption`, the display record's); the automotive
// window's stripline when its test method is the stripline's (a test or a table made), else when its
// option is the stripline and its method is no bulk current injection's; bulk current injection otherwise.
BudgetMethod budgetMethodOf(App app, TestMethod method, qint16 methodOption);
// The application's first method, the one whose budget its item of the launcher's Options edits.
BudgetMethod mainBudgetMethod(App app);
// As a report's facts name it: "IEC 61000-4-3 radiated field", "IEC 61000-4-6 conducted test level", "ISO
// 11452-4 bulk current injection", "ISO 11452-5 stripline"; and back (any case; none for another text).
QString budgetMethodText(BudgetMethod m);
std::optional<BudgetMethod> budgetMethodNamed(const QString& text);

// "<program folder>/Uncertainty/Radiated.budget", "Conducted", "Automotive" (bulk current injection),
// "Stripline"; an application's: its main method's.
QString uncertaintyBudgetPath(BudgetMethod m);
QString uncertaintyBudgetPath(App app);

struct BudgetRead {
    UncertaintyBudget budget;
    bool found = false;
    QString problem;  // which line of which file and why; the budget is then empty
};
BudgetRead readUncertaintyBudget(const QString& path);
// Why a budget's file refuses the title ("the title is longer than 200 characters"); empty when it takes it.
QString budgetTitleProblem(const QString& title);
BudgetRead parseUncertaintyBudget(const QByteArray& bytes, const QString& source);

QByteArray uncertaintyBudgetBytes(const UncertaintyBudget& b);
bool writeUncertaintyBudget(const UncertaintyBudget& b, const QString& path, files::FileError* err = nullptr);

// The example budget shipped for a method (an application: its main method's): the contributions its
// standard's annex lists, with values a lab replaces by its own.
UncertaintyBudget exampleBudget(BudgetMethod m);
UncertaintyBudget exampleBudget(App app);
// Writes the example budget of each method that has no budget file yet (the program's start).
void layOutExampleBudgets();

// A figure as the file, the dialog and the report write it: the shortest text that reads back as the
// same number ("1.7321", "0.5", "2").
QString budgetNumber(double value);

}  // namespace tarvo::model
