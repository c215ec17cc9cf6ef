#pragma once
// The EUT on the chart of a test window: the points where it stopped working (NOGO marks) and the
// threshold searched at them (a trace joined from point to point, on the dBm axis).
//
// The marks and the threshold are kept with the window and drawn from what is kept, over the traces,
// on whichever chart picture shows (linear or logarithmic), in the scale of the chart frame drawn
// last: a redraw of the chart (resize, lin/log switch, range change, a new frame at a run's start)
// shows them again, until clearEutMarks. Points outside the chart's frequency or level range are cut
// off at the grid's edge as the traces are. The legend names them ("EUT NOGO", "EUT threshold") once
// they are drawn. A window where none of this is called draws exactly as it does without it.
#include <QtGlobal>

namespace tarvo {
class Form;
}

namespace tarvo::charts {

// Colours of the EUT's marks, 0x00BBGGRR, each far from every default trace, limit, cursor and break
// colour of the three windows (their reds, blue, green and magenta) and from the chart's background: dark
// cyan NOGO marks, an orange threshold.
inline constexpr qint64 kEutNogoColor = 0x8C8C00;       // RGB(0, 140, 140)
inline constexpr qint64 kEutThresholdColor = 0x008CFF;  // RGB(255, 140, 0)

// A NOGO point of the EUT: a mark on the chart at its frequency and the generator level held (dBm axis),
// in a colour of its own (dark cyan), drawn over the traces; the legend gains "EUT NOGO" once one is drawn.
void markNogo(Form& window, float freqMhz, float levelDbm);
// The level searched at a NOGO point where the EUT works again: a dot of the threshold trace (dBm axis),
// joined to the threshold before it when `joinsPrevious` (the NOGO points follow each other with no point
// between them that passed; lin or log axis as the chart shows), else the trace breaks there; the legend
// gains "EUT threshold".
void addThreshold(Form& window, float freqMhz, float thresholdDbm, bool joinsPrevious = true);
// A run begins (a test or a calibration: runcore::beginResults calls it): no marks, no threshold trace,
// their legend entries gone.
void clearEutMarks(Form& window);

// What a new chart frame calls once it is drawn: the window's marks shown again in the new scale and
// named in the legend the frame emptied. Nothing for a window without marks.
void redrawEutMarks(Form& window);

}  // namespace tarvo::charts
