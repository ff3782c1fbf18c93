// RowBands: threads that share a piece of work by its rows (BandedRenderContext's), for the
// frame's writes, large copies and large text pictures. Backend only.
#pragma once

#include <cstdint>

namespace engine::backend {

// Work of fewer pixels than this is done on the caller's thread: a second thread's waking
// costs about what it would save.
constexpr int64_t kLeastBandedPixels = 64 * 1024;

// run calls p_work for strips of rows [p_top, p_bottom) at once, some on the caller's thread,
// and returns when all are done. p_work must touch only its own rows.
class RowBands {
public:
	using Work = void (*)(void *p_context, int p_top, int p_bottom);
	virtual void run(Work p_work, void *p_context, int p_top, int p_bottom) = 0;

protected:
	~RowBands() = default;
};

// The bands that text pictures large enough are drawn in (none: on the caller's thread alone).
// Text is made on the main thread only, never while the bands run other work.
void drawTextInBands(RowBands *p_bands);
RowBands *textBands();

} // namespace engine::backend
