#pragma once
// Qt draws long lines and large fills through its global thread pool, in strips of 64 rows. The first
// paint of the main window draws the frames of many tall widgets; for each frame line the pool's threads
// are started or woken, and that costs far more than the line's few pixels. Until the window's first paint
// is done the pool is held at two threads; the count it had comes back right after that paint, for the
// large pictures later. The pixels are the same whichever thread draws them.
class QWidget;

namespace qor {

constexpr int kFirstPaintPoolThreads = 2;

// Holds the global pool at kFirstPaintPoolThreads (or fewer, when it had fewer) until the window's first
// paint event has been handled.
void LimitPoolThreadsUntilFirstPaint(QWidget& window);

}  // namespace qor
