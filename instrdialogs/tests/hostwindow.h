#pragma once
// A main window as the instrument grids and dialogs see it: the five instrument grids, the read-out
// frames, and the public methods the dialogs call back by name (initComponentsGrid, initDevCPGrid),
// which refill the grids through the fillers as the real windows do.

#include <QStringList>

#include "instrdialogs/gridlib.h"
#include "model/app.h"
#include "platform/forms/form.h"

namespace tarvo::instrdialogs::testing {

inline ControlTable hostTable() {
    ControlTable t;
    for (int k = 0; k < 5; ++k) t.add(row::grid("GridComps", k).at(60, 60 + k * 1900, 11000, 1800).cells(2, 2));
    t.add(ControlTable{
        row::frame("frMonitor").at(11200, 60, 2000, 900).caption("Monitor"),
        row::label("lbMonitorMeas").in("frMonitor").at(120, 300, 1500, 285).caption("12.00 V/m"),
        row::textBox("tbMakeMonitor").at(11200, 1000, 1500, 285),
        row::frame("frFwd").at(11200, 1400, 2000, 900).caption("Forward"),
        row::label("lbFwdMeas").in("frFwd").at(120, 300, 1500, 285).caption("3.00 dBm"),
        row::frame("frRvs").at(11200, 2400, 2000, 900).caption("Reverse"),
        row::label("lbRevMeas").in("frRvs").at(120, 300, 1500, 285).caption("-7.00 dBm"),
        row::shape("shDotCol", 1).in("frFwd").at(1700, 300, 150, 150).fillStyle(0),
        row::shape("shDotCol", 2).in("frRvs").at(1700, 300, 150, 150).fillStyle(0),
        row::shape("shDotCol", 3).in("frMonitor").at(1700, 300, 150, 150).fillStyle(0),
    });
    return t;
}

class HostWindow : public Form {
public:
    // `withMethods` false: a window that lacks the call-back methods.
    explicit HostWindow(model::App app = model::App::Conducted, const QString& name = "frmHost",
                        bool withMethods = true)
        : Form(name), app_(app) {
        build(hostTable());
        setClientSizeTwips(13500, 9700);
        if (!withMethods) return;
        registerMethod("initComponentsGrid", [this](const QVariantList&) {
            calls << "initComponentsGrid";
            FillGeneratorGrid(*this);
            FillPowerMeterGrid(*this, model::appIndex(app_));
            if (app_ != model::App::Conducted) FillFieldMeterGrid(*this);
            return QVariant();
        });
        registerMethod("initDevCPGrid", [this](const QVariantList&) {
            calls << "initDevCPGrid";
            FillDeviceGrid(*this, 3);
            FillDeviceGrid(*this, 4);
            return QVariant();
        });
    }
    forms::Grid* grid(int kind) const { return Form::grid("GridComps", kind); }
    QStringList rowTexts(int kind, int row) const {
        QStringList out;
        for (int c = 0; c < grid(kind)->cols(); ++c) out << grid(kind)->textMatrix(row, c);
        return out;
    }
    // Column 1 (the names) of a grid's rows.
    QStringList names(int kind) const {
        QStringList out;
        for (int r = 1; r < grid(kind)->rows(); ++r) out << grid(kind)->textMatrix(r, 1);
        return out;
    }
    QStringList calls;

private:
    model::App app_;
};

}  // namespace tarvo::instrdialogs::testing
