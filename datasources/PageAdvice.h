#pragma once
// Advice to the system about the pages of large arrays (samples, pictures, the program's own tables).
#include <cstddef>

namespace qor {

// Backs the whole huge pages of a large range (two huge pages or more) by huge pages where the system allows
// it: far fewer page faults while the fresh memory is written, and far fewer address translations when a
// long array is read at a stride, as the live view reads the stamps of its windows.
void AdviseHugePages(const void* data, size_t bytes);

// Faults in the whole pages of a range at once (no-op on kernels without MADV_POPULATE_WRITE).
void PopulatePages(const void* data, size_t bytes);

}  // namespace qor
