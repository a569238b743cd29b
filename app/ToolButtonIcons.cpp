/*
 * Paints the tool button pictures from simple strokes and hands them out as icons. A table pairs
 * each component name with a drawing function that works through TSketch on a small grid. A worker
 * can draw the whole table ahead of time; the first request for a picture collects that work, and
 * whatever was not prepared is drawn on the spot. The pending and the collected pictures are
 * file-level variables without a lock, so starting the worker and asking for icons belong on one
 * thread. ApplyStatePictures exchanges the icons of the two-state buttons when their state
 * changes.
 */
#include "app/ToolButtonIcons.h"

#include <QAction>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cstring>
#include <future>
#include <initializer_list>
#include <optional>
#include <vector>

#include "app/ReadAhead.h"

namespace qor {

namespace {

constexpr int kPictureSize = 32;  // drawn at this size; the tool bar scales it down to its icon size
// The painter is scaled by 32 / 16.0 = 2, so one grid unit covers two pixels and a stroke of width
// 1.2 covers 2.4.
constexpr double kGrid = 16.0;    // the drawings below use a 16 x 16 grid

// The drawings read these colours when they run, not when the icon table is built, so the table
// can be constexpr although these are only const.
const QColor kInk(40, 40, 40);
const QColor kPlay(31, 78, 156);
const QColor kGreen(46, 139, 58);
const QColor kAmber(217, 130, 0);
const QColor kRed(200, 40, 40);
const QColor kBlue(40, 90, 200);
const QColor kGrey(150, 150, 150);
const QColor kPaper(250, 250, 250);
const QColor kFolder(230, 180, 60);

enum class TDir { Left, Right, Up, Down };

// The few strokes every picture is made of.
class TSketch {
public:
    explicit TSketch(QPainter& painter) : p_(painter) {}

    // The four numbers are the bounding box, and the tip sits in the middle of the side that dir
    // names. For example (4, 3, 9, 10) to the left has its tip at (4, 8) and its base from (13, 3)
    // to (13, 13).
    void triangle(double x, double y, double w, double h, TDir dir, const QColor& color) {
        QPolygonF shape;
        switch (dir) {
            case TDir::Left:
                shape << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
                break;
            case TDir::Right:
                shape << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
                break;
            case TDir::Up:
                shape << QPointF(x, y + h) << QPointF(x + w / 2, y) << QPointF(x + w, y + h);
                break;
            case TDir::Down:
                shape << QPointF(x, y) << QPointF(x + w / 2, y + h) << QPointF(x + w, y);
                break;
        }
        p_.setPen(Qt::NoPen);
        p_.setBrush(color);
        p_.drawPolygon(shape);
    }
    // A colour with zero alpha switches the outline or the filling off, so the default edge gives
    // a plain filled box. An outline is centred on the border, so half its width lies outside the
    // given rectangle.
    void box(double x, double y, double w, double h, const QColor& fill, const QColor& edge = Qt::transparent,
             double edgeWidth = 0.8) {
        p_.setPen(edge.alpha() == 0 ? QPen(Qt::NoPen) : QPen(edge, edgeWidth));
        p_.setBrush(fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fill));
        p_.drawRect(QRectF(x, y, w, h));
    }
    // The round caps reach half the width beyond both end points: a line of width 2.2 is 1.1 units
    // longer at each end.
    void line(double x1, double y1, double x2, double y2, const QColor& color, double width = 1.2,
              Qt::PenStyle style = Qt::SolidLine) {
        p_.setPen(QPen(color, width, style, Qt::RoundCap));
        p_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    // Joins the points into one open stroke, so that the corners get round joins, which separate
    // lines would not have. An empty list draws nothing.
    void path(std::initializer_list<QPointF> points, const QColor& color, double width = 1.2) {
        QPainterPath stroke;
        bool first = true;
        for (const QPointF& point : points) {
            if (first)
                stroke.moveTo(point);
            else
                stroke.lineTo(point);
            first = false;
        }
        p_.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without this the brush left by an earlier stroke would fill the area under the line.
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(stroke);
    }
    // The radius runs to the middle of the outline: r 4.2 with an edge of 1.3 reaches 4.85 units
    // from the centre.
    void circle(double cx, double cy, double r, const QColor& fill, const QColor& edge,
                double edgeWidth = 1.2) {
        p_.setPen(edge.alpha() == 0 ? QPen(Qt::NoPen) : QPen(edge, edgeWidth));
        p_.setBrush(fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fill));
        p_.drawEllipse(QPointF(cx, cy), r, r);
    }
    void text(double x, double y, double w, double h, const char* text, const QColor& color, double size = 8,
              bool bold = true) {
        // The pixel size is a whole number, so size 8 is set as 80 and scaled back by 0.1. This
        // also lets a fractional size such as 4.5 keep its half.
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(static_cast<int>(size * 10));
        font.setBold(bold);
        // The saved state brings the grid scale back afterwards; without the restore below, the
        // following strokes would come out at a tenth of their size.
        p_.save();
        p_.scale(0.1, 0.1);  // font sizes in whole pixels at ten times the grid
        p_.setFont(font);
        p_.setPen(color);
        p_.drawText(QRectF(x * 10, y * 10, w * 10, h * 10), Qt::AlignCenter, QString::fromLatin1(text));
        p_.restore();
    }

    // Composite strokes shared by several pictures.
    void page(double x, double y, double w, double h) {
        box(x, y, w, h, kPaper, kInk);
        // The ruled lines lie at fixed distances of 3, 5.5 and 8 from the top, so the page must be
        // higher than 8 units; the lowest one in the table is 11.
        line(x + 2, y + 3, x + w - 2, y + 3, kGrey, 0.8);
        line(x + 2, y + 5.5, x + w - 2, y + 5.5, kGrey, 0.8);
        line(x + 2, y + 8, x + w - 3, y + 8, kGrey, 0.8);
    }
    void magnifier(double cx, double cy) {
        circle(cx, cy, 4.2, QColor(220, 235, 250), kInk, 1.3);
        // The handle starts about 4.24 units from the centre, just outside the lens radius of 4.2,
        // and ends 7 units to the right and below. A lens at (8, 8) therefore needs the grid up to
        // 15 and the cap beyond it.
        line(cx + 3, cy + 3, cx + 7, cy + 7, kInk, 2.2);
    }
    void clock(double cx, double cy) {
        circle(cx, cy, 5, kPaper, kInk, 1.1);
        line(cx, cy, cx, cy - 3.5, kInk, 1.1);
        line(cx, cy, cx + 2.5, cy, kInk, 1.1);
    }
    // The axes meet at (2, 14); the curves drawn with them start at x 2.5 or 3 to stay clear of
    // the vertical one.
    void axes() {
        line(2, 1.5, 2, 14, kInk, 1);
        line(2, 14, 14.5, 14, kInk, 1);
    }
    void curve(const QColor& color) {
        path({{2.5, 10}, {5, 6}, {7.5, 9}, {10, 4}, {12.5, 7}, {14.5, 5}}, color, 1.3);
    }
    // The letter's box ends at x 11, which leaves the right edge free for the arrows of
    // ToolButton54.
    void letterA(const QColor& color) { text(1, 1, 10, 13, "A", color, 11); }
    // Each top plus height gives 14, so the bars stand on one level just above the base line at
    // 14.5. A change of height needs the opposite change of the top.
    void bars(const QColor& color) {
        box(2, 9, 3, 5, color);
        box(6.5, 5, 3, 9, color);
        box(11, 7, 3, 7, color);
        line(1, 14.5, 15, 14.5, kInk, 0.9);
    }

private:
    QPainter& p_;
};

using TDrawing = void (*)(TSketch& s, bool active);

// Draw is a plain function pointer, so the lambdas in the table cannot capture anything; what they
// need comes through the sketch and the state flag.
struct TIconEntry {
    const char* Name;
    TDrawing Draw;
    bool Indicator = false;  // shows a state only: keeps its colours although it takes no command
};

// clang-format off
constexpr TIconEntry kIcons[] = {
    // File commands
    {"ToolButton24", [](TSketch& s, bool) { s.page(3, 1, 10, 14); }},
    {"ToolButton9", [](TSketch& s, bool) {
        s.box(1, 4, 6, 2, kFolder, kInk);
        s.box(1, 5.5, 14, 9, kFolder, kInk);
    }},
    {"ToolButton22", [](TSketch& s, bool) {
        s.box(1.5, 1.5, 13, 13, kBlue, kInk);
        s.box(4, 1.5, 8, 5, kPaper);
        s.box(3.5, 9, 9, 5.5, QColor(220, 220, 220));
    }},
    {"ToolButton26", [](TSketch& s, bool) {
        s.page(5, 1, 9, 11);
        // Later strokes cover earlier ones, so this page lies in front. The order of the calls is
        // the depth order throughout the table.
        s.page(2, 4, 9, 11);
    }},
    {"ToolButton49", [](TSketch& s, bool) {
        s.page(1, 1, 9, 12);
        s.magnifier(8, 8);
    }},
    {"ToolButton64", [](TSketch& s, bool) {
        s.box(1.5, 2.5, 13, 12, kPaper, kInk);
        s.box(1.5, 2.5, 13, 3, kRed);
        s.text(1.5, 6, 13, 8, "LT", kInk, 6);
    }},
    {"ToolButton65", [](TSketch& s, bool) {
        s.page(1, 1, 9, 12);
        s.clock(10.5, 10.5);
    }},
    {"ToolButton48", [](TSketch& s, bool) {
        s.page(0.5, 2, 7, 12);
        s.page(8.5, 2, 7, 12);
    }},
    {"ToolButton47", [](TSketch& s, bool) {
        s.box(4, 1.5, 8, 5, kPaper, kInk);
        s.box(1.5, 6, 13, 6, QColor(190, 190, 190), kInk);
        s.box(4, 10, 8, 5, kPaper, kInk);
    }},
    {"ToolButton25", [](TSketch& s, bool) {
        s.line(3, 2, 3, 13, kInk, 1);
        for (double y : {4.0, 8.5, 13.0}) {
            s.line(3, y, 7, y, kInk, 1);
            // Subtracting 1.5, half the box height, centres the box on its branch line.
            s.box(7, y - 1.5, 3, 3, kBlue);
        }
        s.line(11.5, 8.5, 15, 8.5, kGrey, 1.2, Qt::DotLine);
    }},
    // The monitoring switch: a live screen while it runs, a dark one while it is off.
    {"ToolButton40", [](TSketch& s, bool on) {
        s.box(1, 2, 14, 10, on ? QColor(20, 60, 20) : QColor(90, 90, 90), kInk, 1);
        s.line(6, 14.5, 10, 14.5, kInk, 1.5);
        if (on) {
            s.path({{2.5, 8}, {5, 5}, {7, 9}, {9.5, 4.5}, {12, 8}, {13.5, 6}}, QColor(120, 255, 120), 1.3);
            s.circle(12.5, 4, 1.6, kRed, Qt::transparent);
        } else {
            s.line(2.5, 7, 13.5, 7, QColor(170, 170, 170), 1.2);
        }
    }},
    // Playback
    {"ToolButton19", [](TSketch& s, bool) {
        s.box(2, 3, 2, 10, kPlay);
        s.triangle(4, 3, 9, 10, TDir::Left, kPlay);
    }},
    {"ToolButton4", [](TSketch& s, bool) {
        // The triangles span 0.5 to 8 and 7.5 to 15, so they overlap by half a unit. ToolButton7
        // is the mirror image about x = 8, and the two need matching changes to stay a pair.
        s.triangle(0.5, 3, 7.5, 10, TDir::Left, kPlay);
        s.triangle(7.5, 3, 7.5, 10, TDir::Left, kPlay);
    }},
    {"ToolButton3", [](TSketch& s, bool) { s.triangle(3.5, 3, 8, 10, TDir::Left, kPlay); }},
    // Stop / play: two amber bars while the view stands still, a green triangle while it runs.
    {"ToolButton1", [](TSketch& s, bool paused) {
        if (paused) {
            s.box(3.5, 2.5, 3, 11, kAmber);
            s.box(9.5, 2.5, 3, 11, kAmber);
        } else {
            s.triangle(4, 2.5, 9, 11, TDir::Right, kGreen);
        }
    }},
    {"ToolButton5", [](TSketch& s, bool) { s.triangle(4.5, 3, 8, 10, TDir::Right, kPlay); }},
    {"ToolButton7", [](TSketch& s, bool) {
        s.triangle(1, 3, 7.5, 10, TDir::Right, kPlay);
        s.triangle(8, 3, 7.5, 10, TDir::Right, kPlay);
    }},
    {"ToolButton13", [](TSketch& s, bool) {
        s.triangle(3, 3, 9, 10, TDir::Right, kPlay);
        s.box(12, 3, 2, 10, kPlay);
    }},
    {"ToolButton20", [](TSketch& s, bool) {
        s.triangle(3, 4.5, 6, 7, TDir::Left, kPlay);
        s.box(10, 4.5, 1.6, 7, kPlay);
    }},
    {"ToolButton17", [](TSketch& s, bool) {
        // The mirror image of ToolButton20 about x = 8: its bar from 10 to 11.6 becomes 4.4 to 6,
        // its triangle from 3 to 9 becomes 7 to 13.
        s.box(4.4, 4.5, 1.6, 7, kPlay);
        s.triangle(7, 4.5, 6, 7, TDir::Right, kPlay);
    }},
    // Logical signals: a formula
    {"ToolButton55", [](TSketch& s, bool) { s.text(0, 1, 16, 14, "fx", kBlue, 9); }},
    // Cursors and read-outs
    {"ToolButton6", [](TSketch& s, bool) {
        s.line(1, 13, 15, 13, kGrey, 1);
        s.line(5, 1.5, 5, 14.5, kRed, 1.5);
        s.line(11, 1.5, 11, 14.5, kBlue, 1.5);
    }},
    {"ToolButton53", [](TSketch& s, bool) {
        s.line(1.5, 8, 14.5, 8, kRed, 1.3, Qt::DashLine);
        s.triangle(1, 5, 4, 6, TDir::Right, kRed);
    }},
    {"ToolButton27", [](TSketch& s, bool) {
        s.line(1, 5, 15, 5, kRed, 1.5);
        s.line(1, 11, 15, 11, kBlue, 1.5);
    }},
    {"ToolButton36", [](TSketch& s, bool) {
        s.line(8, 1, 8, 15, kInk, 0.9);
        s.line(1, 8, 15, 8, kInk, 0.9);
        s.box(9, 2, 6.5, 5, QColor(255, 255, 200), kInk, 0.7);
        s.text(9, 2, 6.5, 5, "12", kInk, 4);
    }},
    // Auto scale: the picture of the state in force is in colour, the other one grey.
    {"ToolButton61", [](TSketch& s, bool active) {
        // ApplyStatePictures passes this button the opposite flag to ToolButton54, so one of the
        // two is in colour and the other grey.
        s.letterA(active ? kInk : kGrey);
        s.line(2, 14, 14, 2, active ? kRed : kGrey, 1.8);
    }},
    {"ToolButton54", [](TSketch& s, bool active) {
        const QColor color = active ? kGreen : kGrey;
        s.letterA(color);
        s.triangle(11.5, 1, 4, 4, TDir::Up, color);
        s.triangle(11.5, 11, 4, 4, TDir::Down, color);
        s.line(13.5, 4.5, 13.5, 11.5, color, 1.2);
    }},
    // Colours and lines
    {"ToolButton70", [](TSketch& s, bool) {
        s.box(1, 1, 6, 6, kRed);
        s.box(9, 1, 6, 6, kGreen);
        s.box(1, 9, 6, 6, kBlue);
        s.box(9, 9, 6, 6, kAmber);
        // The text box is centred on (12, 12), the centre of the amber square, although it is
        // larger than the square.
        s.text(8, 8, 8, 8, "2", kPaper, 7);
    }},
    {"ToolButton10", [](TSketch& s, bool) {
        s.path({{1, 4}, {5, 2}, {10, 5}, {15, 3}}, kRed, 1.5);
        s.path({{1, 9}, {5, 7}, {10, 10}, {15, 8}}, kGreen, 1.5);
        s.path({{1, 14}, {5, 12}, {10, 15}, {15, 13}}, kBlue, 1.5);
    }},
    {"ToolButton50", [](TSketch& s, bool) {
        s.line(2, 3, 14, 3, kInk, 0.8);
        s.line(2, 7.5, 14, 7.5, kInk, 1.8);
        s.line(2, 12.5, 14, 12.5, kInk, 3);
    }},
    {"ToolButton51", [](TSketch& s, bool) {
        // Neighbouring points share either x or y, which gives the upright steps: (4, 12) to (4,
        // 4) is an edge, (4, 4) to (8, 4) a level.
        s.path({{1, 12}, {4, 12}, {4, 4}, {8, 4}, {8, 12}, {12, 12}, {12, 4}, {15, 4}}, kBlue, 1.4);
    }},
    // Zoom
    {"ToolButton29", [](TSketch& s, bool) {
        s.magnifier(6.5, 6.5);
        s.triangle(4.5, 4.5, 3.5, 4, TDir::Left, kInk);
    }},
    {"ToolButton30", [](TSketch& s, bool) {
        s.magnifier(6.5, 6.5);
        // The transparent filling leaves the lens visible inside the frame, which spans 4.5 to 8.5
        // around the lens centre at 6.5.
        s.box(4.5, 4.5, 4, 4, Qt::transparent, kInk, 0.9);
    }},
    {"ToolButton31", [](TSketch& s, bool) {
        s.magnifier(6.5, 6.5);
        s.triangle(5.5, 4.5, 3.5, 4, TDir::Right, kInk);
    }},
    // Docked windows and view options
    {"ToolButton11", [](TSketch& s, bool) {
        s.box(1, 1.5, 4, 3, kFolder, kInk, 0.6);
        s.line(3, 4.5, 3, 13, kInk, 0.9);
        for (double y : {8.0, 13.0}) {
            s.line(3, y, 7, y, kInk, 0.9);
            s.box(7, y - 1.5, 7, 3, kPaper, kInk, 0.6);
        }
    }},
    {"ToolButton37", [](TSketch& s, bool) {
        s.box(1, 2, 14, 12, kPaper, kInk, 0.9);
        s.box(1, 2, 14, 3, QColor(200, 210, 230), kInk, 0.9);
        for (double y : {8.0, 11.0}) s.line(1, y, 15, y, kGrey, 0.7);
        s.line(6, 2, 6, 14, kGrey, 0.7);
    }},
    {"ToolButton2", [](TSketch& s, bool) {
        s.bars(kBlue);
        s.triangle(12, 0.5, 3.5, 4, TDir::Down, kRed);
    }},
    {"ToolButton12", [](TSketch& s, bool) { s.bars(kBlue); }},
    {"ToolButton32", [](TSketch& s, bool) {
        s.box(1.5, 1.5, 13, 13, Qt::transparent, kInk, 1);
        // The lines divide the frame into thirds: it is 13 wide from 1.5, so they fall at about
        // 1.5 + 4.3 = 5.8 and 1.5 + 8.7 = 10.2.
        for (double at : {5.8, 10.2}) {
            s.line(at, 1.5, at, 14.5, kGrey, 0.8);
            s.line(1.5, at, 14.5, at, kGrey, 0.8);
        }
    }},
    {"ToolButton41", [](TSketch& s, bool) {
        s.line(5, 1.5, 5, 14.5, kInk, 1.2);
        for (double y : {3.0, 6.5, 10.0, 13.5}) s.line(3, y, 5, y, kInk, 1);
        s.text(6.5, 1, 9, 9, "Y", kBlue, 7);
    }},
    {"ToolButton42", [](TSketch& s, bool) { s.text(0, 1, 16, 14, "Ab", kBlue, 8); }},
    // Y range and time base
    {"ToolButton34", [](TSketch& s, bool) {
        s.line(1, 8, 15, 8, kInk, 1);
        // Both tips point at the middle line and stop 2 units short of it, at y 6 and y 10.
        // ToolButton35 uses the same boxes with the directions exchanged, so its tips point away.
        s.triangle(5, 1, 6, 5, TDir::Down, kPlay);
        s.triangle(5, 10, 6, 5, TDir::Up, kPlay);
    }},
    {"ToolButton35", [](TSketch& s, bool) {
        s.line(1, 8, 15, 8, kInk, 1);
        s.triangle(5, 1, 6, 5, TDir::Up, kPlay);
        s.triangle(5, 10, 6, 5, TDir::Down, kPlay);
    }},
    {"ToolButton14", [](TSketch& s, bool) {
        s.clock(6, 8);
        s.text(9.5, 5, 7, 8, "M", kRed, 6);
    }},
    {"ToolButton43", [](TSketch& s, bool) {
        s.clock(6, 8);
        s.text(9.5, 5, 7, 8, "+", kRed, 8);
    }},
    {"ToolButton44", [](TSketch& s, bool) {
        s.clock(6, 8);
        s.text(9.5, 5, 7, 8, "-", kRed, 8);
    }},
    {"ToolButton45", [](TSketch& s, bool) {
        // Differs from ToolButton14 only in the letter's case, so the case of both must be kept.
        s.clock(6, 8);
        s.text(9.5, 5, 7, 8, "m", kRed, 6);
    }},
    // Graph modes of all areas
    {"ToolButton56", [](TSketch& s, bool) {
        s.axes();
        s.curve(kBlue);
    }},
    {"ToolButton57", [](TSketch& s, bool) {
        s.axes();
        s.curve(kBlue);
        s.line(8, 1.5, 8, 14, kRed, 1, Qt::DashLine);
    }},
    {"ToolButton58", [](TSketch& s, bool) {
        s.axes();
        // ToolButton59 repeats these points and adds the dashed line, as ToolButton57 does for
        // ToolButton56; a changed curve has to be changed in both.
        s.path({{3, 12}, {6, 7}, {9, 9}, {14, 2.5}}, kGreen, 1.4);
    }},
    {"ToolButton59", [](TSketch& s, bool) {
        s.axes();
        s.path({{3, 12}, {6, 7}, {9, 9}, {14, 2.5}}, kGreen, 1.4);
        s.line(8, 1.5, 8, 14, kRed, 1, Qt::DashLine);
    }},
    // Tools
    {"ToolButton39", [](TSketch& s, bool) {
        s.box(1, 2, 6, 12, QColor(220, 230, 245), kInk, 0.9);
        s.box(9, 2, 6, 12, QColor(220, 230, 245), kInk, 0.9);
    }},
    // Realtime data indicator: lit while the shown buffers carry time stamps.
    {"ToolButton8", [](TSketch& s, bool realtime) {
        s.box(0.5, 3, 15, 10, realtime ? kGreen : QColor(210, 210, 210), kInk, 0.8);
        s.text(0.5, 3, 15, 10, "RT", realtime ? kPaper : kGrey, 7);
    }, true},
    // The flatness and crown profile windows: bars across the strip.
    {"ToolButton60", [](TSketch& s, bool) {
        s.box(1, 9, 3, 5, kGreen);
        s.box(4.5, 6, 3, 8, kBlue);
        s.box(8, 4, 3, 10, kRed);
        s.box(11.5, 7, 3, 7, kGreen);
    }},
    {"ToolButton46", [](TSketch& s, bool) {
        s.box(1, 10, 3, 4, kBlue);
        s.box(4.5, 6, 3, 8, kGreen);
        s.box(8, 5, 3, 9, kGreen);
        s.box(11.5, 9, 3, 5, kBlue);
    }},
    // The 3D analysis: three axes from one corner and a surface line.
    {"ToolButton52", [](TSketch& s, bool) {
        s.line(5, 12, 5, 1, kInk);
        s.line(5, 12, 15, 12, kInk);
        s.line(5, 12, 1, 15, kInk);
        s.path({{6, 9}, {8.5, 5}, {11, 8}, {14, 4}}, kBlue, 1.3);
    }},
    // The quality search program: a page searched with a magnifier.
    {"ToolButton62", [](TSketch& s, bool) {
        s.page(1, 1, 10, 13);
        s.magnifier(10, 10);
    }},
    {"ToolButton63", [](TSketch& s, bool) {
        s.line(1, 3, 15, 3, kRed, 1, Qt::DashLine);
        s.line(1, 13, 15, 13, kRed, 1, Qt::DashLine);
        s.path({{1, 8}, {3.5, 5}, {6, 10}, {8.5, 6}, {11, 11}, {13.5, 7}, {15, 8}}, kBlue, 1.3);
    }},
};
// clang-format on

const TIconEntry* entryOf(const char* name) {
    // The result points into kIcons itself, which Picture needs to work out the index. The name
    // must not be null, because strcmp reads it.
    for (const TIconEntry& entry : kIcons)
        if (std::strcmp(entry.Name, name) == 0) return &entry;
    return nullptr;
}

// The buttons with a picture for each of two states.
constexpr const char* kTwoStateButtons[] = {"ToolButton1", "ToolButton40", "ToolButton8", "ToolButton54",
                                            "ToolButton61"};

// The names have to agree with those ApplyStatePictures switches. For a name absent here the
// worker leaves out the inactive picture, and Picture then draws it on each request.
bool HasTwoStates(const TIconEntry& entry) {
    for (const char* name : kTwoStateButtons)
        if (std::strcmp(entry.Name, name) == 0) return true;
    return false;
}

// Draws the picture over the device, which the caller filled transparent.
void PaintPicture(QPaintDevice& device, const TIconEntry& entry, bool active) {
    // The painter is a local object, so painting has ended before the caller uses the device.
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kPictureSize / kGrid, kPictureSize / kGrid);
    TSketch sketch(painter);
    entry.Draw(sketch, active);
}

// An image is what a worker thread may paint on. A pixmap of the raster engine holds its pixels as an
// image of this format, so the picture is the same.
QImage PictureImage(const TIconEntry& entry, bool active) {
    QImage picture(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels, and the strokes cover only part of it.
    picture.fill(Qt::transparent);
    PaintPicture(picture, entry, active);
    return picture;
}

// Every picture, drawn on a worker while the window is made: the state buttons in both states, the others
// in the active one, in the table's order.
struct TPreparedPictures {
    // Both lists run parallel to kIcons: the entry at index 1 of the table has its pictures at
    // index 1 of each list.
    std::vector<QImage> Active;
    std::vector<QImage> Inactive;  // a null image for a button without a second state
};

TPreparedPictures DrawAllPictures() {
    TPreparedPictures prepared;
    for (const TIconEntry& entry : kIcons) {
        prepared.Active.push_back(PictureImage(entry, true));
        // The null image is a placeholder; leaving it out would shift the indexes of the buttons
        // that follow.
        prepared.Inactive.push_back(HasTwoStates(entry) ? PictureImage(entry, false) : QImage());
    }
    return prepared;
}

// Valid from the start of the worker until the first Picture call takes the result. As it comes
// from std::async, destroying it while still pending waits for the worker to end.
std::future<TPreparedPictures> PicturesInPreparation;
// Stays filled once collected, which also tells StartDrawingToolButtonPictures that there is
// nothing left to start.
std::optional<TPreparedPictures> PreparedPictures;

QPixmap Picture(const TIconEntry& entry, bool active) {
    // get() waits for a worker that is still drawing and leaves the future invalid, so this
    // happens once. An exception from the worker would come out here.
    if (PicturesInPreparation.valid()) PreparedPictures = PicturesInPreparation.get();
    if (PreparedPictures) {
        // The index is the distance from the start of the table, so the entry must be a reference
        // into kIcons; a copy would give a meaningless number.
        const auto index = static_cast<size_t>(&entry - kIcons);
        const QImage& prepared = active ? PreparedPictures->Active[index] : PreparedPictures->Inactive[index];
        // The inactive picture of a button without a second state is null and is drawn below
        // instead. Such drawings ignore the flag, so the result looks like the active one.
        if (!prepared.isNull()) return QPixmap::fromImage(prepared);
    }
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::transparent);
    PaintPicture(picture, entry, active);
    return picture;
}

}  // namespace

void StartDrawingToolButtonPictures() {
    // Both tests are needed: the first holds while the worker's result is pending, the second
    // after it was collected. The async policy forces a separate thread; a deferred task would run
    // only inside get(), on the thread that asks.
    if (!PicturesInPreparation.valid() && !PreparedPictures)
        PicturesInPreparation = std::async(std::launch::async, [] {
            // Some pictures contain text, so the worker waits for the font configuration before it
            // draws.
            WaitForFontConfiguration();
            return DrawAllPictures();
        });
}

QIcon ToolButtonIcon(const char* componentName, bool active) {
    const TIconEntry* entry = entryOf(componentName);
    // An unknown name gives a null icon, not an error; HasToolButtonIcon tells the two cases apart
    // without drawing.
    if (entry == nullptr) return {};
    const QPixmap picture = Picture(*entry, active);
    QIcon icon(picture);
    // Without a picture for the disabled mode Qt would derive a greyed one, and the indicator
    // would lose the colours that show its state.
    if (entry->Indicator) icon.addPixmap(picture, QIcon::Disabled);
    return icon;
}

bool HasToolButtonIcon(const char* componentName) {
    return entryOf(componentName) != nullptr;
}

void ApplyStatePictures(const std::function<QAction*(const char*)>& find, const TToolButtonStates& states) {
    // Active means something different for each button: for ToolButton1 it is the paused state,
    // and the last two take the same flag in opposite senses.
    const struct {
        const char* Name;
        bool Active;
    } pictures[] = {{"ToolButton1", states.Paused},
                    {"ToolButton40", states.Monitoring},
                    {"ToolButton8", states.RealtimeData},
                    {"ToolButton54", states.AllAutoScaled},
                    {"ToolButton61", !states.AllAutoScaled}};
    for (const auto& picture : pictures) {
        QAction* action = find(picture.Name);
        // A button that find does not know is skipped, and the others are still updated.
        if (action == nullptr) continue;
        // The state is kept with the action, so that a picture is drawn only when the state changed.
        const QVariant shown = action->property(kStatePictureProperty);
        // The property is invalid until the first icon is set. Without the isValid test it would
        // read as false, and a button starting in the inactive state would never get its picture.
        if (shown.isValid() && shown.toBool() == picture.Active) continue;
        action->setIcon(ToolButtonIcon(picture.Name, picture.Active));
        // Has to follow each icon change made here; a stale value would make the next call skip a
        // needed picture or draw one again.
        action->setProperty(kStatePictureProperty, picture.Active);
    }
}

}  // namespace qor
