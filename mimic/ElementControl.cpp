#include "mimic/ElementControl.h"

#include <QMouseEvent>
#include <QPainter>

#include "mimic/MimicConverters.h"
#include "mimic/OperatorActions.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {
namespace {

QString Text(const std::string& bytes) {
    return toQString(bytes, CurrentLang);
}

QFont FontOf(const TFontSpec& spec) {
    QFont font(spec.Name.empty() ? QString("Courier New") : Text(spec.Name));
    font.setPointSize(spec.Size > 0 ? spec.Size : 11);
    font.setBold(spec.Style & fsBold);
    font.setItalic(spec.Style & fsItalic);
    font.setUnderline(spec.Style & fsUnderline);
    font.setStrikeOut(spec.Style & fsStrikeOut);
    return font;
}

Qt::Alignment AlignmentOf(uint8_t alignment) {
    const Qt::Alignment horizontal = alignment == 0   ? Qt::AlignLeft
                                     : alignment == 1 ? Qt::AlignRight
                                                      : Qt::AlignHCenter;
    return horizontal | Qt::AlignVCenter;
}

// A bevel of the given shape (0 box .. 5 right line, 6 none) and style (0 lowered, 1 raised).
void PaintBevel(QPainter& p, const QRect& r, uint8_t shape, uint8_t style) {
    if (shape > 5) return;
    const QColor dark(128, 128, 128), light(255, 255, 255);
    const QColor topLeft = style == 1 ? light : dark, bottomRight = style == 1 ? dark : light;
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    switch (shape) {
        case 0:
            p.setPen(topLeft);
            p.drawLine(l, t, rr, t);
            p.drawLine(l, t, l, b);
            p.setPen(bottomRight);
            p.drawLine(l, b, rr, b);
            p.drawLine(rr, t, rr, b);
            break;
        case 1:
            p.setPen(dark);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(light);
            p.drawRect(r.adjusted(1, 1, 0, 0));
            break;
        case 2:
            p.setPen(dark);
            p.drawLine(l, t, rr, t);
            break;
        case 3:
            p.setPen(dark);
            p.drawLine(l, b, rr, b);
            break;
        case 4:
            p.setPen(dark);
            p.drawLine(l, t, l, b);
            break;
        default:
            p.setPen(dark);
            p.drawLine(rr, t, rr, b);
            break;
    }
}

constexpr int kRadioCaptionHeight = 16;

}  // namespace

QColor ColourFromBgr(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

TElementControl::TElementControl(TMimicElement& element, TMimicSelection& selection, QWidget* parent)
    : QWidget(parent), element_(element), selection_(selection) {
    setAttribute(Qt::WA_NoSystemBackground);
    syncGeometry();
}

void TElementControl::syncGeometry() {
    setGeometry(element_.Left, element_.Top, std::max(element_.Width, 0), std::max(element_.Height, 0));
    font_ = FontOf(element_.Font);
}

void TElementControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TMimicElement& e = element_;
    const QRect r = rect();
    p.setFont(font_);
    switch (static_cast<MimicKind>(e.Bound.ElementKind)) {
        case MimicKind::LabelA:
        case MimicKind::EditA:
        case MimicKind::RectangleA:
        case MimicKind::RectangleB:
        case MimicKind::RectangleC: {
            if (!e.Transparent) p.fillRect(r, ColourFromBgr(e.ShownColor));
            PaintBevel(p, r, e.BevelShape, e.BevelStyle);
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(r.adjusted(2, 0, -2, 0), AlignmentOf(e.Alignment), Text(e.ShownText));
            break;
        }
        case MimicKind::BevelA:
            PaintBevel(p, r, e.BevelShape, e.BevelStyle);
            break;
        case MimicKind::ShapeA: {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(ColourFromBgr(e.ShownColor));
            if (e.BorderWidth > 0)
                p.setPen(QPen(ColourFromBgr(e.BorderColor), e.BorderWidth));
            else
                p.setPen(Qt::NoPen);
            const int side = std::min(r.width(), r.height());
            const QRect square((r.width() - side) / 2, (r.height() - side) / 2, side, side);
            const int inset = e.BorderWidth / 2;
            switch (e.ShapeType) {
                case 1:
                    p.drawRect(square.adjusted(inset, inset, -inset - 1, -inset - 1));
                    break;
                case 2:
                    p.drawRoundedRect(r.adjusted(inset, inset, -inset - 1, -inset - 1), 25, 25,
                                      Qt::RelativeSize);
                    break;
                case 3:
                    p.drawRoundedRect(square.adjusted(inset, inset, -inset - 1, -inset - 1), 25, 25,
                                      Qt::RelativeSize);
                    break;
                case 4:
                    p.drawEllipse(r.adjusted(inset, inset, -inset - 1, -inset - 1));
                    break;
                case 5:
                    p.drawEllipse(square.adjusted(inset, inset, -inset - 1, -inset - 1));
                    break;
                default:
                    p.drawRect(r.adjusted(inset, inset, -inset - 1, -inset - 1));
                    break;
            }
            break;
        }
        case MimicKind::ButtonA:
            p.fillRect(r, ColourFromBgr(e.ShownColor));
            PaintBevel(p, r, 0, e.Pressed ? 0 : 1);
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(r.translated(e.Pressed ? 1 : 0, e.Pressed ? 1 : 0), Qt::AlignCenter, Text(e.Caption));
            break;
        case MimicKind::CheckBoxA: {
            p.fillRect(r, ColourFromBgr(e.Color));
            const int box = std::min(13, r.height());
            const QRect square(1, (r.height() - box) / 2, box, box);
            p.fillRect(square, Qt::white);
            p.setPen(Qt::darkGray);
            p.drawRect(square.adjusted(0, 0, -1, -1));
            if (e.Checked) {
                p.setPen(QPen(Qt::black, 2));
                p.drawLine(square.left() + 3, square.center().y(), square.center().x(), square.bottom() - 3);
                p.drawLine(square.center().x(), square.bottom() - 3, square.right() - 2, square.top() + 3);
            }
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(r.adjusted(box + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Text(e.Caption));
            break;
        }
        case MimicKind::RadioButtonA: {
            p.fillRect(r, ColourFromBgr(e.Color));
            p.setPen(Qt::darkGray);
            p.drawRect(r.adjusted(0, kRadioCaptionHeight / 2, -1, -1));
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(QRect(8, 0, r.width() - 16, kRadioCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       Text(e.Caption));
            const int count = static_cast<int>(e.Items.size());
            if (count == 0) break;
            const int rowHeight = std::max(1, (r.height() - kRadioCaptionHeight - 4) / count);
            p.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < count; ++i) {
                const int top = kRadioCaptionHeight + i * rowHeight;
                const QRect dot(6, top + (rowHeight - 11) / 2, 11, 11);
                p.setPen(Qt::darkGray);
                p.setBrush(Qt::white);
                p.drawEllipse(dot);
                if (i == e.ItemIndex) {
                    p.setBrush(Qt::black);
                    p.drawEllipse(dot.adjusted(3, 3, -3, -3));
                }
                p.setPen(ColourFromBgr(e.Font.Color));
                p.drawText(QRect(22, top, r.width() - 26, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           Text(e.Items[i]));
            }
            break;
        }
        case MimicKind::LabeledEditA: {
            QFont labelFont("Arial");
            labelFont.setPointSize(10);
            p.setFont(labelFont);
            p.setPen(Qt::black);
            const int labelHeight = std::min(16, r.height() / 2);
            p.drawText(QRect(0, 0, r.width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       Text(e.Caption));
            const QRect edit(0, labelHeight, r.width(), r.height() - labelHeight);
            p.fillRect(edit, Qt::black);
            PaintBevel(p, edit, 0, 0);
            p.setFont(font_);
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(edit.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, Text(e.ShownText));
            break;
        }
        case MimicKind::LineA: {
            // The pens keep the colours they were made with (those of a new line) until the width is set.
            QPen pen(ColourFromBgr(e.LineValue ? kRed : 0xC0C0C0), std::max<int>(e.LineWidth, 1),
                     Qt::DashLine);
            p.setPen(pen);
            switch (e.LineStyle % 4) {
                case 1:
                    p.drawLine(r.width() / 2, 0, r.width() / 2, r.height());
                    break;
                case 2:
                    p.drawLine(0, 0, r.width(), r.height());
                    break;
                case 3:
                    p.drawLine(0, r.height(), r.width(), 0);
                    break;
                default:
                    p.drawLine(0, r.height() / 2, r.width(), r.height() / 2);
                    break;
            }
            break;
        }
        default:
            break;
    }
}

int TElementControl::radioItemAt(const QPoint& point) const {
    const int count = static_cast<int>(element_.Items.size());
    if (count == 0 || point.y() < kRadioCaptionHeight) return -1;
    const int rowHeight = std::max(1, (height() - kRadioCaptionHeight - 4) / count);
    const int row = (point.y() - kRadioCaptionHeight) / rowHeight;
    return row < count ? row : -1;
}

void TElementControl::mousePressEvent(QMouseEvent* event) {
    const MouseButton button = event->button() == Qt::LeftButton    ? MouseButton::Left
                               : event->button() == Qt::RightButton ? MouseButton::Right
                                                                    : MouseButton::Middle;
    if (static_cast<MimicKind>(element_.Bound.ElementKind) == MimicKind::RadioButtonA) {
        // A press on an item picks it and selects the group; it writes nothing.
        const int item = radioItemAt(event->position().toPoint());
        if (item >= 0) {
            element_.ItemIndex = item;
            selection_.Kind = element_.Bound.ElementKind;
            selection_.Index = element_.Bound.id;
            update();
            return;
        }
    }
    if (button == MouseButton::Left) {
        selection_.DragAnchorX = static_cast<int32_t>(event->position().x());
        selection_.DragAnchorY = static_cast<int32_t>(event->position().y());
    }
    OperatorPress(element_, button, selection_);
    update();
}

void TElementControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!element_.Pressed) return;
    selection_.DragAnchorX = selection_.DragAnchorY = 0;
    OperatorRelease(element_, event->button() == Qt::LeftButton ? MouseButton::Left : MouseButton::Right);
    update();
}

}  // namespace qor
