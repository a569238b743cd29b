/*
 * Sends each effect to the list that a thread-local pointer names, or makes it at once while that
 * pointer is null.
 */
#include "datasources/LoadEffects.h"

#include <utility>

namespace qor {

namespace {

thread_local TLoadEffects* CapturedEffects = nullptr;

}  // namespace

TLoadEffectCapture::TLoadEffectCapture(TLoadEffects& effects) : previous_(CapturedEffects) {
    CapturedEffects = &effects;
}

TLoadEffectCapture::~TLoadEffectCapture() {
    // Puts the outer capture back, so nested captures must end in reverse order, on the thread
    // that began them.
    CapturedEffects = previous_;
}

bool LoadEffectsCaptured() {
    return CapturedEffects != nullptr;
}

void MakeOrDeferLoadEffect(std::function<void()> effect) {
    if (CapturedEffects != nullptr)
        CapturedEffects->push_back(std::move(effect));
    else
        effect();
}

void MakeLoadEffects(const TLoadEffects& effects) {
    for (const std::function<void()>& effect : effects) effect();
}

}  // namespace qor
