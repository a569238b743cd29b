#pragma once
// What a sample read does beyond its own curve buffer: a damage mark, a log line, a message box, a wider
// data window. Reads that run side by side on the workers of a load keep these effects in a list of their
// own instead of making them, and the loader makes each list afterwards in slot order, so that a load on
// several threads leaves the same log, markers, messages and window as a load on one thread.
#include <functional>
#include <vector>

namespace qor {

using TLoadEffects = std::vector<std::function<void()>>;

// While it lives, effects deferred on the constructing thread go to `effects`. Captures nest; the innermost
// collects.
class TLoadEffectCapture {
public:
    explicit TLoadEffectCapture(TLoadEffects& effects);
    ~TLoadEffectCapture();
    TLoadEffectCapture(const TLoadEffectCapture&) = delete;
    TLoadEffectCapture& operator=(const TLoadEffectCapture&) = delete;

private:
    TLoadEffects* previous_;
};

// Whether a capture is active on this thread.
bool LoadEffectsCaptured();

// Keeps the effect in the innermost capture of this thread, or makes it at once without one.
void MakeOrDeferLoadEffect(std::function<void()> effect);

// Makes the kept effects in their order.
void MakeLoadEffects(const TLoadEffects& effects);

}  // namespace qor
