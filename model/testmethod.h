#pragma once
// The test method of the conducted and automotive runs and the standard chosen in a window, by name.
// The records keep their whole numbers (the store's TestMethod, the display record's and the trace
// header's MethodOption); the typed accessors beside those fields convert where the code decides.

#include <QtGlobal>

namespace tarvo::model {

// The store's TestMethod: what a conducted or automotive run does.
enum class TestMethod : qint32 {
    Conducted = 0,           // conducted test, levels from the table
    ConductedProbe = 1,      // conducted test levelled on the current-monitoring probe
    Bci = 2,                 // bulk current injection, levels from the table
    BciClosedLoop = 3,       // bulk current injection levelled on the current probe
    MakeTable = 4,           // making the level table (conducted, or automotive bulk current injection)
    Stripline = 5,           // stripline test
    MakeStriplineTable = 6,  // making the stripline table
};

// The conducted display record's MethodOption: the standard option of the conducted window.
enum class CondMethodOption : qint16 {
    Iec61000_4_6 = 0,  // optCond06
    Iso11452_4 = 1,    // optCondAuto
};

// The automotive display record's (and trace header's) MethodOption: bulk current injection under
// ISO 11452-4 or the stripline under ISO 11452-5 (any value but 0 is taken as the stripline).
enum class AutoMethodOption : qint16 {
    Bci = 0,        // optAuto06
    Stripline = 1,  // optStripLineAuto
};

}  // namespace tarvo::model
