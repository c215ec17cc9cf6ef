// The automotive bench behind the table: the bulk-current-injection calibration of tab_FLAT100 on
// TarvoM42TER (method 4), the closed loop on the monitoring probe from that table (method 3), and the
// stripline's calibration on the field probe TarvoK81Strip (method 6); 1-400 MHz at 10 %.
#include "levellingbench.h"
#include "tests/autorun_e2e/autorunbench.h"

namespace tarvo::automotive::testing {
namespace {

using nonvalue::Levelling;

class AutoLevelling : public nonvalue::LevellingBenchOver<AutoRunBench> {
public:
    bool start(Levelling which, const model::LevellingChoices& choices) override {
        switch (which) {
            case Levelling::ClosedLoop: bciTestSetUp(3); break;
            case Levelling::Calibration:
                open();
                bciSettings();
                choose(kTerMeter);
                window->option(QStringLiteral("optTable"), 1)->operatorClick();  // method 4
                break;
            case Levelling::StriplineCalibration:
                open();
                striplineSettings();
                choose(kDualMeter, kStripProbe);
                window->option(QStringLiteral("optTable"), 1)->operatorClick();  // method 6
                window->SetUpTable();
                break;
        }
        if (!model::writeLevellingChoices(model::levellingChoicesPath(run().context().settingsFilePath()), choices))
            return false;
        if (which == Levelling::ClosedLoop)
            startTest();
        else
            window->button(QStringLiteral("cmdMakeExec"))->click();
        return run().isRunOn();
    }
    QString meterProgram(Levelling which) const override {
        return which == Levelling::StriplineCalibration ? QStringLiteral("TarvoK81Strip")
                                                        : QStringLiteral("TarvoM42TER");
    }
    float generatorMinimum() const override { return store().AutoSettings.GenMinLevel; }
};

}  // namespace
}  // namespace tarvo::automotive::testing

namespace tarvo::nonvalue {
std::unique_ptr<LevellingBench> makeAutomotiveBench() { return std::make_unique<automotive::testing::AutoLevelling>(); }
}  // namespace tarvo::nonvalue
