// The engine's one logging facility. Every line goes to standard error as
// "[level] tag: message", unless a test has installed its own sink. Debug lines
// are dropped unless debug logging has been switched on (--verbose, or a test).
// Safe to call from any thread; the sink is called with a lock held.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel p_level, std::string_view p_tag, std::string_view p_message)>;

void logLine(LogLevel p_level, std::string_view p_tag, std::string_view p_message);
void setDebugLogging(bool p_on);
bool isDebugLogging();
// Replaces the sink (an empty function restores standard error). Returns the previous one.
LogSink setLogSink(LogSink p_sink);
const char *logLevelName(LogLevel p_level);

namespace log {

template <typename... Parts>
void write(LogLevel p_level, std::string_view p_tag, const Parts &...p_parts) {
	if (p_level == LogLevel::Debug && !isDebugLogging()) {
		return;
	}
	std::ostringstream text;
	(text << ... << p_parts);
	logLine(p_level, p_tag, text.str());
}

template <typename... Parts>
void debug(std::string_view p_tag, const Parts &...p_parts) { write(LogLevel::Debug, p_tag, p_parts...); }
template <typename... Parts>
void info(std::string_view p_tag, const Parts &...p_parts) { write(LogLevel::Info, p_tag, p_parts...); }
template <typename... Parts>
void warn(std::string_view p_tag, const Parts &...p_parts) { write(LogLevel::Warning, p_tag, p_parts...); }
template <typename... Parts>
void error(std::string_view p_tag, const Parts &...p_parts) { write(LogLevel::Error, p_tag, p_parts...); }

} // namespace log
} // namespace engine
