// The string stream a screen builds its texts from numbers in: one per screen, reused for every
// text and emptied each time a text is taken out (its fill and width settings stay).
#pragma once

#include <sstream>
#include <string>

namespace zest {

class TextBuilder {
public:
	template <typename T>
	TextBuilder &operator<<(const T &p_value) {
		stream_ << p_value;
		return *this;
	}
	// What was written since the last take; empties the stream.
	std::string take() {
		std::string text = stream_.str();
		stream_.str("");
		return text;
	}

private:
	std::ostringstream stream_;
};

} // namespace zest
