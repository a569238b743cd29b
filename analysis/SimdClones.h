#pragma once
// Hot loops of the fits and the SPC statistics get an AVX2 clone beside the default code, chosen when the
// program is loaded. ThreadSanitizer instruments the resolver that makes this choice, and the loader runs
// it before the sanitizer's runtime is up, so a thread-sanitized build keeps the default code only.
#if defined(__SANITIZE_THREAD__)
#define QOR_SIMD_CLONES
#else
#define QOR_SIMD_CLONES [[gnu::target_clones("avx2", "default")]]
#endif
