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

// Colours of the EUT's marks, 0x00BBGGRR: a red of their own (the default reverse trace is pure red)
// and an orange that no default trace, limit or cursor uses.
inline constexpr qint64 kEutNogoColor = 0x0000DC;       // RGB(220, 0, 0)
inline constexpr qint64 kEutThresholdColor = 0x008CFF;  // RGB(255, 140, 0)

// A NOGO point of the EUT: a mark on the chart at its frequency and the generator level held (dBm axis),
// in a colour of its own (red), drawn over the traces; the legend gains "EUT NOGO" once one is drawn.
void markNogo(Form& window, float freqMhz, float levelDbm);
// The level searched at a NOGO point where the EUT works again: the threshold trace (dBm axis) goes on to
// it (joined point to point along the NOGO points of the run, as traces are drawn, lin or log axis as the
// chart shows); the legend gains "EUT threshold".
void addThreshold(Form& window, float freqMhz, float thresholdDbm);
// A run begins: no marks, no threshold trace, their legend entries gone.
void clearEutMarks(Form& window);

// What a new chart frame calls once it is drawn: the window's marks shown again in the new scale and
// named in the legend the frame emptied. Nothing for a window without marks.
void redrawEutMarks(Form& window);

}  // namespace tarvo::charts
