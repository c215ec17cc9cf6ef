#pragma once
// The seam between the fault matrix and the benches of the three applications: one small interface
// (start a run, run it, reach the window, close it) over each application's end-to-end bench, so the
// matrix is one table whatever bench runs a row.
#include "testbench/fixture/testbench.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tarvo::faultmatrix {

enum class App { Radiated, Conducted, Automotive };
enum class RunKind { Test, Calibration };

class MatrixBench {
public:
    virtual ~MatrixBench() = default;
    virtual void setUp() = 0;
    virtual void tearDown() = 0;
    virtual testbench::TestBench& testBench() = 0;

    // The meter program the run reads (its section in the bench file).
    virtual QString meterProgram(RunKind kind) const = 0;
    // Opens the window and starts the run; false when it did not start.
    virtual bool start(RunKind kind) = 0;
    // Runs the window's timers until the run has measured `points` points, or is over.
    virtual bool runToPoint(int points) = 0;
    // Runs the window's timers until the run is at rest, idle or paused (false: still on after the bound).
    virtual bool runToRest() = 0;
    virtual bool idle() = 0;
    virtual bool paused() = 0;
    // The window is usable: idle, its start buttons there and enabled, its controls unlocked.
    virtual bool usable() = 0;
    // The operator closes the window (its exit question answered yes); true when it has gone.
    virtual bool closeWindow() = 0;
    virtual QStringList messages() const = 0;
};

std::unique_ptr<MatrixBench> makeRadiatedBench();
std::unique_ptr<MatrixBench> makeConductedBench();
std::unique_ptr<MatrixBench> makeAutomotiveBench();

}  // namespace tarvo::faultmatrix
