/*
 * Passes each request of the malloc family through counted() on its way to the C library, or has
 * the sanitizer's hook call it. A switch and a tally, both atomic and shared by all threads, are
 * the only state. A caller starts counting, runs the code to be measured, then stops and gets the
 * total.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstddef>

namespace {

// Constant-initialised, so malloc calls made before dynamic initialisers run find it valid.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Must not allocate: through the wrappers that would re-enter malloc and recurse.
void counted() {
	if (g_counting.load(std::memory_order_relaxed)) {
		g_allocations.fetch_add(1, std::memory_order_relaxed);
	}
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer owns malloc; it reports each allocation to a hook instead (declared here, as
// GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*p_malloc)(const volatile void *, size_t),
		void (*p_free)(const volatile void *));
namespace {
void onMalloc(const volatile void *, size_t) { counted(); }
void onFree(const volatile void *) {}
// Kept for its initialiser's side effect, which installs the hooks.
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace
#else
// Every entry of the malloc family, passed on to the C library's own.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void *__libc_valloc(size_t);
void *__libc_pvalloc(size_t);
void __libc_free(void *);

void *malloc(size_t p_size) {
	counted();
	return __libc_malloc(p_size);
}
void *calloc(size_t p_count, size_t p_size) {
	counted();
	return __libc_calloc(p_count, p_size);
}
void *realloc(void *p_memory, size_t p_size) {
	counted();
	return __libc_realloc(p_memory, p_size);
}
void *memalign(size_t p_alignment, size_t p_size) {
	counted();
	return __libc_memalign(p_alignment, p_size);
}
void *aligned_alloc(size_t p_alignment, size_t p_size) {
	counted();
	return __libc_memalign(p_alignment, p_size);
}
// Failure is reported by the return value, and r_memory is then left untouched.
int posix_memalign(void **r_memory, size_t p_alignment, size_t p_size) {
	counted();
	void *memory = __libc_memalign(p_alignment, p_size);
	if (!memory) {
		return 12; // ENOMEM
	}
	*r_memory = memory;
	return 0;
}
void *valloc(size_t p_size) {
	counted();
	return __libc_valloc(p_size);
}
void *pvalloc(size_t p_size) {
	counted();
	return __libc_pvalloc(p_size);
}
// Blocks came from the __libc_ functions, so they must go back there; frees are not counted.
void free(void *p_memory) { __libc_free(p_memory); }
}
#endif

namespace zest::testing {

void startCountingAllocations() {
	// Zeroed before switching on, so the reset cannot wipe out an allocation already counted.
	g_allocations = 0;
	g_counting = true;
}

long stopCountingAllocations() {
	g_counting = false;
	return g_allocations.load();
}

} // namespace zest::testing
