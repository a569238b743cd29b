#pragma once
// The plot picture of a live time view kept from one refresh to the next. The live window moves on by whole
// pixel columns (curves/drawing/RealtimeColumns.h), so the picture of the plot - background, grid lines and
// curves - drawn for the window before, moved left by the columns the window moved, is the picture of the
// new window except in the columns at both ends: the new ones on the right with the column each curve's
// stroke last ended in, and on the left the columns whose strokes came from samples now before the window.
// Only those are drawn anew. What does not move with the time (scales, labels, bars, titles) is drawn over a
// copy of the kept picture every refresh.
//
// The kept picture holds only while everything it was drawn from is as it was (TLivePlotKey): the drawing
// compares that and draws the area whole otherwise. A bit curve's strokes do not depend on the number curves'
// scales: in an area drawn whole because a number curve's scale moved (an area that scales itself to the live
// data), each bit curve keeps its own plot columns the same way, drawn over a colour its strokes never write,
// and is laid over the area's picture in its turn instead of being drawn anew.
#include <QImage>
#include <QPen>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "curves/drawing/RealtimeColumns.h"
#include "model/CurveModel.h"

namespace qor {

// What a kept curve was drawn from: its look and vertical map, and the samples of its time array. A number
// curve is mapped by its scale (DisplayMax, DisplayMin), a bit curve by its base row and its level's height
// alone (the scale, which the curves of one scale number share, stays 0 for it).
struct TLivePlotCurve {
    TCurveSlot* Slot = nullptr;
    const std::vector<double>* Times = nullptr;
    int16_t BufferIndex = 0;
    QPen Pen;
    double DisplayMax = 0;
    double DisplayMin = 0;
    int32_t VerticalOffset = 0;
    int TimesId = -1;
    uint64_t TimesRevision = 0;
    uint64_t ValuesRevision = 0;  // CurveSamplesRevision of the values drawn: samples computed anew in place
    int64_t Last = -1;       // the last sample of the window (-1: none)
    double LastStamp = 0;    // its stamp
    uint32_t LastValue = 0;  // its value's bits
    size_t Breaks = 0;       // live breaks known
    int64_t LastDrawn = -1;  // the last sample with a number drawn
    int32_t BitBase = 0;     // a bit curve's base row and its level's height (0 for a number curve)
    int32_t BitHeight = 0;
    bool operator==(const TLivePlotCurve&) const = default;
    // The same look and map over the same samples: everything but where the window and its drawing end.
    bool drawnAlike(const TLivePlotCurve& other) const {
        return Slot == other.Slot && Times == other.Times && BufferIndex == other.BufferIndex && Pen == other.Pen &&
               DisplayMax == other.DisplayMax && DisplayMin == other.DisplayMin &&
               VerticalOffset == other.VerticalOffset && TimesId == other.TimesId &&
               TimesRevision == other.TimesRevision && ValuesRevision == other.ValuesRevision &&
               Breaks == other.Breaks && BitBase == other.BitBase && BitHeight == other.BitHeight;
    }
};

// What the kept plot picture of an area was drawn for, besides its curves.
struct TLivePlotKey {
    QSize Size;
    int32_t Height = 0;
    int32_t PlotLeft = 0;
    int32_t PlotWidth = 0;
    int32_t AreaWidth = 0;
    float YFactor = 0;
    int ViewCode = 0;
    int32_t ColorScheme = 0;
    QRgb Background = 0;
    QRgb PlotBackground = 0;
    bool GridShown = false;
    int SlotCount = 0;
    bool operator==(const TLivePlotKey&) const = default;
};

// Rows From .. To - 1 of a picture (none while From >= To).
struct TPlotRows {
    int From = 0;
    int To = 0;
    // Widens them to take rows from .. to - 1 as well.
    void add(int from, int to) {
        if (from >= to) return;
        if (From >= To) {
            From = from;
            To = to;
            return;
        }
        From = std::min(From, from);
        To = std::max(To, to);
    }
};

// The kept picture holds the plot's pixel columns as a ring: plot column x (0 .. Columns - 1) lies in picture
// column PlotLeft + (x + Offset) % Columns, so that moving the picture on by whole columns moves no pixel.
struct TLivePlotLayer {
    bool Valid = false;
    TLivePlotKey Key;
    TRealtimeXMap Map;
    double End = 0;           // the window's end
    std::vector<int> GridXs;  // the time grid lines drawn
    std::vector<TLivePlotCurve> Curves;
    QImage Picture;  // the area's picture after its curves, before what is drawn over them
    int Columns = 0;
    int Offset = 0;
    // A bit curve's own columns: the colour of the pixels it did not write, and the rows it may have written.
    QRgb Blank = 0;
    TPlotRows Rows;
    // The area's bit curves' own columns, by slot.
    std::vector<TLivePlotLayer> BitCurves;
};

extern std::array<TLivePlotLayer, kAreaCount + 1> LivePlotLayers;

// Forgets the kept plot picture of an area and its bit curves' columns (0: of all areas).
void ForgetLivePlotLayer(int area = 0);

// Keeps the plot of `picture` (Format_RGB32), starting at plotLeft and `columns` wide: its first `rows` rows
// are all that is taken from the kept picture; false (nothing kept) for another format or a plot outside the
// picture.
bool KeepPlotPicture(TLivePlotLayer& layer, const QImage& picture, int plotLeft, int columns, int rows);
// Moves the kept plot on by `by` columns (0 <= by < Columns): its column x becomes column x - by.
void MovePlotColumns(TLivePlotLayer& layer, int by);
// Takes the plot columns from .. to - 1 of the first `rows` rows of `picture` (of the kept picture's size and
// format).
void TakePlotColumns(TLivePlotLayer& layer, const QImage& picture, int plotLeft, int from, int to, int rows);
// Puts every plot column of the first `rows` rows of the kept picture into `picture` (of its size and format).
void PutPlotColumns(const TLivePlotLayer& layer, QImage& picture, int plotLeft, int rows);
// The same for the pixels of a bit curve's own columns that its strokes wrote (those not of its Blank colour,
// in its Rows).
void LayPlotColumnsOver(const TLivePlotLayer& layer, QImage& picture, int plotLeft, int rows);

}  // namespace qor
