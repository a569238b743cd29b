/*
 * Checks a tree font size against the range 1 to 255 and returns the refusal text for one outside
 * it.
 */
#include "signals/TreeFontSize.h"

#include "model/NumberFieldChecks.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr int kFontSizeLabelKey = 539;  // Label 539 "Size"

}  // namespace

std::string TreeFontSizeRefusal(int pointSize) {
    return NumberFieldRefusal(LangText(LangSection::Label, kFontSizeLabelKey), std::to_string(pointSize),
                              WholeRule(1, kMaxTreeFontSize));
}

}  // namespace qor
