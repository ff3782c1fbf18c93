#include "saved_game.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zest {

using namespace engine;

namespace {

// How many members an aggregate has: the most initialisers it takes.
struct AnyMember {
	template <typename T>
	operator T() const;
};
template <typename T, typename... Initialisers>
consteval size_t memberCount() {
	if constexpr (requires { T{Initialisers{}..., AnyMember{}}; }) {
		return memberCount<T, Initialisers..., AnyMember>();
	} else {
		return sizeof...(Initialisers);
	}
}

consteval bool eachMemberOnce() {
	for (size_t i = 0; i < std::size(kSavedKeys); ++i) {
		for (size_t j = i + 1; j < std::size(kSavedKeys); ++j) {
			if (kSavedKeys[i].member == kSavedKeys[j].member) {
				return false;
			}
		}
	}
	return true;
}

// A member added to GameState and not to the table would be neither saved nor loaded nor dumped.
static_assert(memberCount<GameState>() == std::size(kSavedKeys), "every member of GameState needs its row in kSavedKeys");
static_assert(eachMemberOnce(), "a member of GameState has two rows in kSavedKeys");

// A stored number as play could have left it (see SavedKey).
int held(double p_stored, const SavedKey &p_row) {
	const int value = int(std::trunc(std::clamp(p_stored, double(p_row.limits.low), double(p_row.limits.high))));
	return value - (value - p_row.limits.low) % p_row.step;
}

// A float member saved as an integer: truncated toward zero, held to int's range, NaN as 0.
int wholeNumber(float p_value) {
	return std::isnan(p_value) ? 0 : int(std::clamp(double(p_value), double(INT_MIN), double(INT_MAX)));
}

} // namespace

GameState readSavedGame(const KeyValueStore &p_store, const std::function<int()> &p_draw) {
	const GameState fresh = newGameState(0);
	GameState state;
	for (const SavedKey &row : kSavedKeys) {
		// Every number is read as the double the store holds, whatever type it was written with,
		// so that a hostile one (NaN, -1e30, 2147483647 days) is seen as it is.
		const double stored = p_store.getDouble(row.key);
		auto number = [&](auto GameState::*p_member) {
			if (std::isfinite(stored)) {
				return held(stored, row);
			}
			return row.drawnWhenNoNumber ? p_draw() : int(fresh.*p_member);
		};
		std::visit(
				[&](auto p_member) {
					using Value = std::remove_reference_t<decltype(state.*p_member)>;
					if constexpr (std::is_same_v<Value, bool>) {
						state.*p_member = p_store.getBool(row.key);
					} else {
						state.*p_member = Value(number(p_member));
					}
				},
				row.member);
	}
	return state;
}

void writeSavedKey(KeyValueStore &r_store, const SavedKey &p_row, const GameState &p_state) {
	std::visit(
			[&](auto p_member) {
				const auto value = p_state.*p_member;
				switch (p_row.type) {
					case ValueType::Int:
						if constexpr (std::is_same_v<decltype(value), const float>) {
							r_store.setInteger(p_row.key, wholeNumber(value));
						} else {
							r_store.setInteger(p_row.key, int(value));
						}
						break;
					case ValueType::Bool: r_store.setBool(p_row.key, bool(value)); break;
					case ValueType::Float: r_store.setFloat(p_row.key, float(value)); break;
					case ValueType::Double: r_store.setDouble(p_row.key, double(value)); break;
				}
			},
			p_row.member);
}

void describeSavedGame(StateWriter &p_writer, const GameState &p_state) {
	for (const SavedKey &row : kSavedKeys) {
		std::visit([&](auto p_member) { p_writer.state(row.key, p_state.*p_member); }, row.member);
	}
}

} // namespace zest
