#include "datasources/PageAdvice.h"

#include <sys/mman.h>

#include <cstdint>

namespace qor {

namespace {

// Gives `advice` for the whole pages of `pageBytes` that lie inside the range.
void adviseWholePages(const void* data, size_t bytes, uintptr_t pageBytes, int advice) {
    const auto begin = (reinterpret_cast<uintptr_t>(data) + pageBytes - 1) & ~(pageBytes - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(pageBytes - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace

void AdviseHugePages(const void* data, size_t bytes) {
    constexpr uintptr_t kHugePage = 2u << 20;
    if (bytes >= 2 * kHugePage) adviseWholePages(data, bytes, kHugePage, MADV_HUGEPAGE);
}

void PopulatePages(const void* data, size_t bytes) {
    adviseWholePages(data, bytes, 4096, MADV_POPULATE_WRITE);
}

}  // namespace qor
