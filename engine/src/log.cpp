/*
 * Sends each message to the installed sink or, without one, to standard error.
 */
#include "engine/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::atomic<bool> g_debug{false};
std::mutex g_mutex;
LogSink g_sink;

} // namespace

const char *logLevelName(LogLevel p_level) {
	switch (p_level) {
		case LogLevel::Debug: return "debug";
		case LogLevel::Info: return "info";
		case LogLevel::Warning: return "warning";
		case LogLevel::Error: return "error";
	}
	return "?";
}

void logLine(LogLevel p_level, std::string_view p_tag, std::string_view p_message) {
	if (p_level == LogLevel::Debug && !isDebugLogging()) {
		return;
	}
	// The sink runs under this lock, and std::mutex is not recursive, so a sink must not log or
	// replace itself.
	std::lock_guard<std::mutex> lock(g_mutex);
	if (g_sink) {
		g_sink(p_level, p_tag, p_message);
		return;
	}
	// The views need not end in a NUL, so their lengths are passed along.
	std::fprintf(stderr, "[%s] %.*s: %.*s\n", logLevelName(p_level), int(p_tag.size()), p_tag.data(),
			int(p_message.size()), p_message.data());
}

void setDebugLogging(bool p_on) { g_debug = p_on; }
bool isDebugLogging() { return g_debug; }

// Returns the old sink so that a caller can put it back; an empty p_sink restores standard error.
LogSink setLogSink(LogSink p_sink) {
	std::lock_guard<std::mutex> lock(g_mutex);
	LogSink previous = std::move(g_sink);
	g_sink = std::move(p_sink);
	return previous;
}

} // namespace engine
