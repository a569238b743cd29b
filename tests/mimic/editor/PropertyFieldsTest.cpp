// The property editor's rules over one element: which editors a kind enables, what they show, and what a
// committed text, list choice, colour or font does.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mimic/ElementPainter.h"
#include "mimic/MimicTestSupport.h"
#include "mimic/editor/PropertyFields.h"
#include "model/FormatNumber.h"

namespace qor {
namespace {

std::unique_ptr<TMimicElement> Element(MimicKind kind, int slot = 0) {
    auto e = MakeDefaultElement(kind);
    e->Bound.id = static_cast<int16_t>(slot);
    return e;
}

TEST(PropertyFields, NumbersTheFieldCannotHoldAreRefused) {
    auto e = Element(MimicKind::EditA);
    struct Case {
        PropertyField field;
        const char* typed;
        bool taken;  // the element holds it as typed; otherwise it keeps what it held
    };
    const Case cases[] = {
        {PropertyField::Channel, "70000", false}, {PropertyField::Channel, "-25536", false},
        {PropertyField::Channel, "-1", false},    {PropertyField::Channel, "32767", true},
        {PropertyField::Port, "-1", false},       {PropertyField::Width, "2147483647", false},
        {PropertyField::Height, "1000000", true}, {PropertyField::Left, "-1000001", false},
        {PropertyField::ConNo, "65537", false},   {PropertyField::Dec, "300", false},
        {PropertyField::Dec, "3", true},          {PropertyField::Left, "abc", false},
        {PropertyField::Top, "-12", true},        {PropertyField::Left, "0,5", false},
        {PropertyField::Height, "-1", false},     {PropertyField::Width, "", false},
        {PropertyField::Width, "1e40", false},    {PropertyField::Port, "99999", true},
    };
    for (const Case& c : cases) {
        const std::string before = PropertyFieldText(*e, c.field).value_or("?");
        EXPECT_EQ(ApplyPropertyField(*e, c.field, c.typed), c.taken) << c.typed;
        EXPECT_EQ(PropertyFieldText(*e, c.field).value_or("?"), c.taken ? c.typed : before) << c.typed;
    }
    auto box = Element(MimicKind::RectangleC);
    ASSERT_TRUE(ApplyPropertyField(*box, ValueField(0), "2.5"));
    for (const char* typed : {"1e40", "nan", "inf", "1e-50", "x"}) {
        EXPECT_FALSE(ApplyPropertyField(*box, ValueField(0), typed)) << typed;
        EXPECT_EQ(box->Values[0], 2.5f) << typed;
    }
}

// A field's decimals taken by the editor are the decimals its value is shown with: a count the display
// cannot show (it shows 8 decimals for 8..127 and none from 128 on) is refused, not stored to mean another.
TEST(PropertyFields, ADecimalCountTakenIsTheCountShown) {
    auto e = Element(MimicKind::EditA);
    for (const char* typed : {"0", "3", "7", "8", "9", "10", "127", "128", "255"}) {
        if (!ApplyPropertyField(*e, PropertyField::Dec, typed)) continue;  // refused: sound
        const std::string shown = FormatSingleByMagnitude(0.5f, 1e12f, e->Bound.dec);
        const size_t point = shown.find('.');
        const size_t decimals = point == std::string::npos ? 0 : shown.size() - point - 1;
        EXPECT_EQ(decimals, std::stoul(typed)) << "taken " << typed << ", shown " << shown;
    }
    // A file's larger code is kept; the field tells the count the value is shown with.
    for (const auto& [held, told] : {std::pair{10, "8"}, {127, "8"}, {255, "0"}}) {
        e->Bound.dec = static_cast<uint8_t>(held);
        EXPECT_EQ(PropertyFieldText(*e, PropertyField::Dec), told) << "held " << held;
        EXPECT_EQ(e->Bound.dec, held);
    }
}

TEST(PropertyFields, PortFindsTheConnectionIndex) {
    mimic_test::ConfigureConnection(9);
    auto e = Element(MimicKind::ButtonA);
    ApplyPropertyField(*e, PropertyField::Port, "7");
    EXPECT_EQ(e->Bound.Port, 7);
    EXPECT_EQ(PropertyFieldText(*e, PropertyField::ConNo), "0");
    ApplyPropertyField(*e, PropertyField::Port, "9");
    EXPECT_EQ(e->Bound.ConnectionNo, 1);
}

TEST(PropertyFields, RadioItemsSetTheGroupsHeight) {
    auto e = Element(MimicKind::RadioButtonA);
    ApplyPropertyField(*e, StringField(2), "", {"a", "", " c ", "", "", "", "", ""});
    EXPECT_EQ(e->Items, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(e->Height, 84);
    ApplyPropertyField(*e, StringField(0), "", {});
    EXPECT_TRUE(e->Items.empty());
    EXPECT_EQ(e->Height, 21);
    ApplyPropertyField(*e, StringField(7), "", {"1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_EQ(e->Height, 189);
    EXPECT_EQ(PropertyFieldText(*e, StringField(7)), "8");

    // A string switch keeps a text as typed, blanks included.
    auto c = Element(MimicKind::RectangleC);
    ApplyPropertyField(*c, StringField(1), "  on ");
    EXPECT_EQ(c->Strings[1], "  on ");
    ApplyPropertyField(*c, ValueField(0), "2.5");
    EXPECT_EQ(PropertyFieldText(*c, ValueField(0)), "2.5");
}

TEST(PropertyFields, ListTextsOutsideTheListTakeTheFallbacks) {
    auto e = Element(MimicKind::EditA);
    ApplyPropertyField(*e, PropertyField::Alignment, "middle");
    ApplyPropertyField(*e, PropertyField::BevelShape, "box");
    ApplyPropertyField(*e, PropertyField::BevelStyle, "flat");
    ApplyPropertyField(*e, PropertyField::Transparent, "yes");
    EXPECT_EQ(e->Alignment, 1);  // right
    EXPECT_EQ(e->BevelShape, 6);
    EXPECT_EQ(e->BevelStyle, 1);
    EXPECT_FALSE(e->Transparent);
    ApplyPropertyField(*e, PropertyField::Alignment, "taCenter");
    EXPECT_EQ(PropertyFieldText(*e, PropertyField::Alignment), "taCenter");

    auto shape = Element(MimicKind::ShapeA);
    ApplyPropertyField(*shape, PropertyField::ShapeType, "round");
    EXPECT_EQ(shape->ShapeType, 1);  // stSquare
    auto line = Element(MimicKind::LineA);
    ApplyPropertyField(*line, PropertyField::LineStyle, "9");
    EXPECT_EQ(line->LineStyle, 255);
    auto button = Element(MimicKind::ButtonA);
    ApplyPropertyField(*button, PropertyField::ReadOnly, "True");
    EXPECT_TRUE(button->ReadOnly);
}

TEST(PropertyFields, BorderWidthHidesAndShowsTheOutline) {
    auto shape = Element(MimicKind::ShapeA);
    ApplyPropertyField(*shape, PropertyField::BorderWidth, "0");
    EXPECT_EQ(shape->BorderWidth, 0);
    ApplyPropertyField(*shape, PropertyField::BorderWidth, "2");
    EXPECT_EQ(shape->BorderWidth, 2);
    ApplyPropertyField(*shape, PropertyField::BorderWidth, "-3");
    EXPECT_EQ(shape->BorderWidth, 2);
}

// A border is at most what a shape can draw: wider widths are refused where they are typed, and a screen
// file holding one (kept as it is) draws the border inside the shape, never over the rest of the screen.
TEST(PropertyFields, ABorderIsNoWiderThanTheShapeDraws) {
    auto shape = Element(MimicKind::ShapeA);
    for (const auto& [typed, taken] : {std::pair{"255", true}, {"256", false}, {"1000000", false}}) {
        shape->BorderWidth = 2;
        EXPECT_EQ(ApplyPropertyField(*shape, PropertyField::BorderWidth, typed), taken) << typed;
        EXPECT_EQ(shape->BorderWidth, taken ? std::stoi(typed) : 2) << typed;
    }
    for (const int stored : {1000000, 255, 4}) {
        shape->BorderWidth = stored;
        shape->BorderColor = 0;  // black
        shape->ShapeType = 0;    // a rectangle
        QImage screen(400, 300, QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter painter(&screen);
        const QRect placed(100, 100, 80, 50);
        PaintElement(painter, *shape, placed, QFont());
        painter.end();
        for (const QPoint outside : {QPoint(5, 5), QPoint(395, 295), QPoint(95, 125), QPoint(140, 155)})
            EXPECT_EQ(screen.pixel(outside), QColor(Qt::white).rgb()) << stored << " at " << outside.x();
        EXPECT_EQ(screen.pixel(QPoint(102, 125)), QColor(Qt::black).rgb()) << stored;
        EXPECT_EQ(DrawnBorderWidth(stored, placed), std::min(stored, 25)) << stored;
    }
}

TEST(PropertyFields, KindsServeOnlyTheirEditors) {
    EXPECT_TRUE(PropertyGroupEnabled(PropertyGroup::Decimal, 28));
    EXPECT_FALSE(PropertyGroupEnabled(PropertyGroup::Decimal, 21));
    EXPECT_TRUE(PropertyGroupEnabled(PropertyGroup::Strings, 27));
    EXPECT_FALSE(PropertyGroupEnabled(PropertyGroup::Values, 27));
    EXPECT_FALSE(PropertyGroupEnabled(PropertyGroup::Binding, 0));

    // A tracking element: nothing but the position editors, which do nothing for it either.
    auto trace = Element(MimicKind::CircleA);
    trace->Left = 4;
    EXPECT_FALSE(ApplyPropertyField(*trace, PropertyField::Left, "40"));
    EXPECT_EQ(trace->Left, 4);
    EXPECT_FALSE(PropertyFieldText(*trace, PropertyField::Left));
    EXPECT_EQ(ComponentTypeName(53, 0), "");
    EXPECT_EQ(ComponentTypeName(20, 3), "EditA3");

    // A label shows no binding: its editors are emptied.
    auto label = Element(MimicKind::LabelA);
    EXPECT_EQ(PropertyFieldText(*label, PropertyField::Port), "");
    EXPECT_FALSE(ApplyPropertyField(*label, PropertyField::Port, "3"));
    // A field for bool shows its decimals greyed but never takes them.
    auto rect = Element(MimicKind::RectangleA);
    rect->Bound.dec = 3;
    EXPECT_EQ(PropertyFieldText(*rect, PropertyField::Dec), "3");
    EXPECT_FALSE(ApplyPropertyField(*rect, PropertyField::Dec, "5"));
}

TEST(PropertyFields, ColoursAndFontsReachTheElement) {
    auto edit = Element(MimicKind::EditA);
    EXPECT_TRUE(ApplyPropertyColour(*edit, PropertyColour::Normal, 0x123456));
    EXPECT_EQ(edit->Color, 0x123456u);
    EXPECT_EQ(edit->ShownColor, 0x123456u);  // the caption label takes it at once
    EXPECT_FALSE(ApplyPropertyColour(*edit, PropertyColour::True, 1));
    EXPECT_EQ(PropertyColourOf(*edit, PropertyColour::Warning), kYellow);
    EXPECT_FALSE(PropertyColourOf(*edit, PropertyColour::False));

    auto line = Element(MimicKind::LineA);
    EXPECT_TRUE(ApplyPropertyColour(*line, PropertyColour::True, 0xFF0000));
    EXPECT_EQ(line->TrueColor, 0xFF0000u);
    EXPECT_FALSE(ApplyPropertyFont(*line, TFontSpec{}));
    EXPECT_TRUE(ApplyPropertyFont(*edit, TFontSpec{"Arial", 14, 1, 0xFF}));
    EXPECT_EQ(edit->Font.Size, 14);
}

}  // namespace
}  // namespace qor
