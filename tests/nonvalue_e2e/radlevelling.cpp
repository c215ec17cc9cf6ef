// The radiated bench behind the table: a four-position calibration (80-84 MHz) of the table MATRIX, or a
// closed-loop test (801-3-84, 80-100 MHz), both on the field probe TarvoHx75.
#include "levellingbench.h"
#include "tests/radiated_e2e/radbench.h"

namespace tarvo::radiated::e2e {
namespace {

using nonvalue::Levelling;

class RadLevelling : public nonvalue::LevellingBenchOver<RadBench> {
public:
    bool start(Levelling which, const model::LevellingChoices& choices) override {
        const bool calibration = which == Levelling::Calibration;
        RadSetup r;
        r.tableStandard = calibration;
        r.stop = calibration ? 84 : 100;
        r.positions = 4;
        writeSettings(r);
        open();
        chooseBench(false);
        if (!model::writeLevellingChoices(model::levellingChoicesPath(window->run().context().settingsFilePath()),
                                          choices))
            return false;
        if (calibration) {
            openCalibrationPanel();
            setText(QStringLiteral("tbMakeFile"), QStringLiteral("MATRIX"));
            click(QStringLiteral("cmdMakeExec"));
        } else {
            startKeepingTable();
        }
        return !idle();
    }
    QString meterProgram(Levelling) const override { return QStringLiteral("TarvoHx75"); }
    float generatorMinimum() const override { return store().RadSettings.GenMinLevel; }
};

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::nonvalue {
std::unique_ptr<LevellingBench> makeRadiatedBench() { return std::make_unique<radiated::e2e::RadLevelling>(); }
}  // namespace tarvo::nonvalue
