#include "engine/node_file.h"

#include "engine/file_paths.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/whole_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr const char *tag = "figures";
constexpr const char *kFormat = "zestorama-node";
constexpr size_t kLoggedProblems = 16;
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxAnchor = 100;
constexpr double kMaxScale = 1000;
constexpr double kMaxZ = 100000;
constexpr double kMaxFps = 1000;

// Text from the file as it may appear in a log line: short, on one line.
std::string shown(std::string_view p_text) {
	constexpr size_t longest = 60;
	std::string result;
	for (char c : p_text.substr(0, longest)) {
		result += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
	}
	if (p_text.size() > longest) {
		result += "...";
	}
	return result;
}

// Problems that skip one element: the first few are logged one a line, the rest counted, so a
// hostile file cannot flood the log.
class Problems {
public:
	explicit Problems(std::string_view p_file) : file_(shown(p_file)) {}
	~Problems() {
		if (count_ > kLoggedProblems) {
			log::warn(tag, "figure '", file_, "': ", count_ - kLoggedProblems, " more problems not shown");
		}
	}

	template <typename... Parts>
	void report(const Parts &...p_parts) {
		if (++count_ <= kLoggedProblems) {
			log::warn(tag, "figure '", file_, "': ", p_parts...);
		}
	}

private:
	std::string file_;
	size_t count_ = 0;
};

// A checked figure as plain data: what a load builds nodes from. Files are parsed and checked
// once; every customer after the first is built from the kept description, since parsing the
// JSON for each one cost more than the rest of a trading frame.
struct PartDescription {
	std::string name;
	std::string image; // empty: an empty sprite
	int parent = -1;   // index of an earlier part, or -1 for the figure itself
	Timeline::Keyframe base;
	Vec2 anchor{0.5f, 0.5f};
	int z = 0;
	bool hasTrack = false;
};

struct FigureDescription {
	std::vector<PartDescription> parts;
	// Its tracks name no node yet; trackParts holds the part index of each track.
	Timeline::Definition timeline;
	std::vector<uint32_t> trackParts;
	// Once built: the timeline checked once, which every figure of the file shares (trackParts
	// then follows its tracks).
	std::shared_ptr<const Timeline::Frames> frames;
};

// Shares the description's timeline among its figures.
void shareFrames(FigureDescription &r_description, std::string_view p_name) {
	std::vector<uint32_t> partOfFirstKey(r_description.timeline.keyframes.size(), 0);
	for (size_t i = 0; i < r_description.timeline.tracks.size(); ++i) {
		if (const uint32_t first = r_description.timeline.tracks[i].first; first < partOfFirstKey.size()) {
			partOfFirstKey[first] = r_description.trackParts[i];
		}
	}
	r_description.frames = Timeline::share(std::move(r_description.timeline), p_name);
	r_description.timeline = {};
	// Tracks start at distinct keyframes, which name the part of each track kept.
	r_description.trackParts.clear();
	for (const Timeline::Track &track : r_description.frames->tracks) {
		r_description.trackParts.push_back(partOfFirstKey[track.first]);
	}
}

NodeFile::Loaded emptyFigure(std::string_view p_name) {
	RefPtr<Node> figure = Node::create();
	figure->setAnchorPoint({0, 0});
	return {figure, Timeline::create({}, p_name)};
}

// A refused file describes no figure; the caller shows an empty one.
template <typename... Parts>
std::optional<FigureDescription> refuse(std::string_view p_name, const Parts &...p_parts) {
	log::warn(tag, "figure '", shown(p_name), "' refused: ", p_parts..., "; showing an empty figure");
	return std::nullopt;
}

// Counts brackets outside strings, so nesting is refused before the parser builds it.
bool nestsDeeperThan(std::string_view p_text, size_t p_limit) {
	size_t depth = 0;
	bool inString = false;
	bool escaped = false;
	for (char c : p_text) {
		if (inString) {
			if (escaped) {
				escaped = false;
			} else if (c == '\\') {
				escaped = true;
			} else if (c == '"') {
				inString = false;
			}
		} else if (c == '"') {
			inString = true;
		} else if (c == '[' || c == '{') {
			if (++depth > p_limit) {
				return true;
			}
		} else if ((c == ']' || c == '}') && depth > 0) {
			--depth;
		}
	}
	return false;
}

const Json *member(const Json &p_object, const char *p_key) {
	auto found = p_object.find(p_key);
	return found == p_object.end() ? nullptr : &*found;
}

// The size of an array member, or 0 when it is absent or no array.
size_t arraySize(const Json &p_object, const char *p_key) {
	const Json *value = member(p_object, p_key);
	return value && value->is_array() ? value->size() : 0;
}

const std::string *nonEmptyString(const Json *p_value) {
	if (!p_value || !p_value->is_string() || p_value->get_ref<const std::string &>().empty()) {
		return nullptr;
	}
	return &p_value->get_ref<const std::string &>();
}

std::optional<double> wholeFrame(const Json *p_value) {
	if (!p_value || !p_value->is_number()) {
		return std::nullopt;
	}
	const double frame = p_value->get<double>();
	if (frame < 0 || frame > NodeFile::kMaxFrame || std::floor(frame) != frame) {
		return std::nullopt;
	}
	return frame;
}

// Reads the fields of a part or keyframe. A bad field is reported and left out, so the caller
// keeps its default for it.
class FieldReader {
public:
	FieldReader(const Json &p_object, std::string p_where, Problems &p_problems)
		: object_(p_object), where_(std::move(p_where)), problems_(p_problems) {}

	std::optional<float> number(const char *p_key, double p_limit) { return number(p_key, -p_limit, p_limit); }

	std::optional<float> number(const char *p_key, double p_low, double p_high) {
		const Json *value = member(object_, p_key);
		if (!value) {
			return std::nullopt;
		}
		if (!value->is_number()) {
			problems_.report(where_, ": '", p_key, "' is not a number; it is ignored");
			return std::nullopt;
		}
		return held(p_key, value->get<double>(), p_low, p_high);
	}

	std::optional<Vec2> pair(const char *p_key, double p_limit) {
		const Json *value = member(object_, p_key);
		if (!value) {
			return std::nullopt;
		}
		if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() || !(*value)[1].is_number()) {
			problems_.report(where_, ": '", p_key, "' is not a pair of numbers; it is ignored");
			return std::nullopt;
		}
		return Vec2{held(p_key, (*value)[0].get<double>(), -p_limit, p_limit),
				held(p_key, (*value)[1].get<double>(), -p_limit, p_limit)};
	}

private:
	float held(const char *p_key, double p_value, double p_low, double p_high) {
		if (p_value < p_low || p_value > p_high) {
			problems_.report(where_, ": '", p_key, "' is out of range; held to ", p_low, "..", p_high);
			return float(std::clamp(p_value, p_low, p_high));
		}
		return float(p_value);
	}

	const Json &object_;
	std::string where_;
	Problems &problems_;
};

// The pose fields shared by parts and keyframes, over p_pose.
void readPose(FieldReader &p_reader, Timeline::Keyframe &p_pose) {
	p_pose.position = p_reader.pair("position", kMaxCoordinate).value_or(p_pose.position);
	p_pose.rotation = p_reader.number("rotation", kMaxCoordinate).value_or(p_pose.rotation);
	const Vec2 scale = p_reader.pair("scale", kMaxScale).value_or(Vec2{p_pose.scaleX, p_pose.scaleY});
	p_pose.scaleX = scale.x;
	p_pose.scaleY = scale.y;
	p_pose.opacity = std::round(p_reader.number("opacity", 0, 255).value_or(p_pose.opacity));
}

NodeFile::Loaded instantiate(const FigureDescription &p_description, std::string_view p_name) {
	RefPtr<Node> figure = Node::create();
	figure->setAnchorPoint({0, 0});
	std::vector<RefPtr<Sprite>> sprites;
	sprites.reserve(p_description.parts.size());
	for (const PartDescription &part : p_description.parts) {
		RefPtr<Sprite> sprite = part.image.empty() ? Sprite::create() : Sprite::create(part.image);
		if (!sprite) {
			sprite = Sprite::create();
		}
		sprite->setName(part.name);
		sprite->setAnchorPoint(part.anchor);
		sprite->setPosition(part.base.position);
		sprite->setRotation(part.base.rotation);
		sprite->setScaleX(part.base.scaleX);
		sprite->setScaleY(part.base.scaleY);
		sprite->setOpacity(uint8_t(part.base.opacity));
		Node *parent = part.parent < 0 ? figure.get() : sprites[size_t(part.parent)].get();
		parent->addChild(sprite, part.z);
		sprites.push_back(std::move(sprite));
	}
	std::vector<RefPtr<Node>> parts;
	parts.reserve(p_description.trackParts.size());
	for (uint32_t part : p_description.trackParts) {
		parts.push_back(sprites[part]);
	}
	RefPtr<Timeline> timeline = Timeline::create(p_description.frames, parts, p_name);
	timeline->gotoFrameAndPause(0);
	return {figure, timeline};
}

class Builder {
public:
	Builder(std::string_view p_name, Problems &p_problems) : name_(p_name), problems_(p_problems) {}

	FigureDescription build(const Json &p_root) {
		FigureDescription description;
		const Json &parts = *member(p_root, "parts");
		for (size_t i = 0; i < parts.size(); ++i) {
			addPart(description, parts[i], i);
		}
		if (const Json *timeline = member(p_root, "timeline")) {
			if (timeline->is_object()) {
				readTimeline(*timeline, description);
			} else {
				problems_.report("'timeline' is not an object; the figure has no animations");
			}
		}
		return description;
	}

private:
	void addPart(FigureDescription &r_description, const Json &p_entry, size_t p_index) {
		const std::string where = "part " + std::to_string(p_index);
		if (!p_entry.is_object()) {
			problems_.report(where, " skipped: not an object");
			return;
		}
		const std::string *name = nonEmptyString(member(p_entry, "name"));
		if (!name) {
			problems_.report(where, " skipped: it has no name");
			return;
		}
		if (byName_.contains(*name)) {
			problems_.report(where, " skipped: the name '", shown(*name), "' is taken by an earlier part");
			return;
		}
		PartDescription part;
		if (const Json *parentName = member(p_entry, "parent")) {
			auto found = parentName->is_string() ? byName_.find(parentName->get_ref<const std::string &>()) : byName_.end();
			if (found == byName_.end()) {
				problems_.report(where, " ('", shown(*name), "') skipped: its parent is not the name of an earlier part");
				return;
			}
			part.parent = int(found->second);
		}

		const std::string partWhere = "part '" + shown(*name) + "'";
		// Without "image" a part is an empty sprite on purpose (a joint to hang others from).
		if (const Json *image = member(p_entry, "image")) {
			if (const std::string *imageName = nonEmptyString(image)) {
				part.image = *imageName;
			} else {
				problems_.report(partWhere, ": 'image' is not a picture name; the part stays empty");
			}
		}
		FieldReader reader(p_entry, partWhere, problems_);
		readPose(reader, part.base);
		part.anchor = reader.pair("anchor", kMaxAnchor).value_or(Vec2{0.5f, 0.5f});
		part.z = int(std::lround(reader.number("z", kMaxZ).value_or(0)));
		part.name = *name;
		byName_.emplace(*name, r_description.parts.size());
		r_description.parts.push_back(std::move(part));
	}

	void readTimeline(const Json &p_timeline, FigureDescription &r_description) {
		Timeline::Definition &definition = r_description.timeline;
		const Json *fps = member(p_timeline, "fps");
		if (fps && fps->is_number() && fps->get<double>() > 0 && fps->get<double>() <= kMaxFps) {
			definition.framesPerSecond = fps->get<float>();
			readAnimations(member(p_timeline, "animations"), definition);
		} else {
			problems_.report("'fps' must be a number above 0 and at most ", kMaxFps, "; the figure has no animations");
		}
		const Json *tracks = member(p_timeline, "tracks");
		if (!tracks) {
			return;
		}
		if (!tracks->is_array()) {
			problems_.report("'tracks' is not an array; the figure does not move");
			return;
		}
		for (size_t i = 0; i < tracks->size(); ++i) {
			readTrack((*tracks)[i], i, r_description);
		}
	}

	void readAnimations(const Json *p_animations, Timeline::Definition &r_definition) {
		if (!p_animations || !p_animations->is_array()) {
			problems_.report("'animations' is not an array; the figure has no animations");
			return;
		}
		for (size_t i = 0; i < p_animations->size(); ++i) {
			const Json &entry = (*p_animations)[i];
			const std::string where = "animation " + std::to_string(i);
			if (!entry.is_object()) {
				problems_.report(where, " skipped: not an object");
				continue;
			}
			const std::string *name = nonEmptyString(member(entry, "name"));
			if (!name) {
				problems_.report(where, " skipped: it has no name");
				continue;
			}
			const bool taken = std::any_of(r_definition.animations.begin(), r_definition.animations.end(),
					[&](const Timeline::Animation &p_other) { return p_other.name == *name; });
			if (taken) {
				problems_.report(where, " skipped: the name '", shown(*name), "' is taken by an earlier animation");
				continue;
			}
			const std::optional<double> start = wholeFrame(member(entry, "start"));
			const std::optional<double> end = wholeFrame(member(entry, "end"));
			if (!start || !end || *start > *end) {
				problems_.report("animation '", shown(*name), "' skipped: 'start' and 'end' must be whole frames 0 to ",
						NodeFile::kMaxFrame, ", start first");
				continue;
			}
			r_definition.animations.push_back({*name, int(*start), int(*end)});
		}
	}

	void readTrack(const Json &p_entry, size_t p_index, FigureDescription &r_description) {
		Timeline::Definition &r_definition = r_description.timeline;
		const std::string where = "track " + std::to_string(p_index);
		if (!p_entry.is_object()) {
			problems_.report(where, " skipped: not an object");
			return;
		}
		const Json *partName = member(p_entry, "part");
		auto found = partName && partName->is_string() ? byName_.find(partName->get_ref<const std::string &>()) : byName_.end();
		if (found == byName_.end()) {
			problems_.report(where, " skipped: 'part' names no loaded part");
			return;
		}
		PartDescription &part = r_description.parts[found->second];
		const std::string trackWhere = "track of part '" + shown(part.name) + "'";
		if (part.hasTrack) {
			problems_.report(trackWhere, " skipped: the part has an earlier track");
			return;
		}
		const Json *keyframes = member(p_entry, "keyframes");
		if (!keyframes || !keyframes->is_array()) {
			problems_.report(trackWhere, " skipped: 'keyframes' is not an array");
			return;
		}
		std::vector<Timeline::Keyframe> keys;
		keys.reserve(keyframes->size());
		for (size_t k = 0; k < keyframes->size(); ++k) {
			const Json &entry = (*keyframes)[k];
			const std::string keyWhere = "keyframe " + std::to_string(k) + " of the " + trackWhere;
			const std::optional<double> frame = entry.is_object() ? wholeFrame(member(entry, "frame")) : std::nullopt;
			if (!frame) {
				problems_.report(keyWhere, " skipped: it needs an object with a whole 'frame' 0 to ", NodeFile::kMaxFrame);
				continue;
			}
			Timeline::Keyframe key = part.base;
			key.frame = int(*frame);
			FieldReader reader(entry, keyWhere, problems_);
			readPose(reader, key);
			keys.push_back(key);
		}
		// Sorted by frame, then by place in the file, so the first of a repeated frame is kept.
		// (An index sort rather than std::stable_sort, whose scratch buffer comes from the nothrow
		// operator new that allocation-counting tests may leave unreplaced.)
		std::vector<uint32_t> order(keys.size());
		for (uint32_t i = 0; i < order.size(); ++i) {
			order[i] = i;
		}
		std::sort(order.begin(), order.end(), [&](uint32_t p_a, uint32_t p_b) {
			return keys[p_a].frame != keys[p_b].frame ? keys[p_a].frame < keys[p_b].frame : p_a < p_b;
		});
		const uint32_t first = uint32_t(r_definition.keyframes.size());
		size_t repeats = 0;
		for (uint32_t index : order) {
			if (r_definition.keyframes.size() > first && r_definition.keyframes.back().frame == keys[index].frame) {
				++repeats;
				continue;
			}
			r_definition.keyframes.push_back(keys[index]);
		}
		if (repeats > 0) {
			problems_.report(trackWhere, ": ", repeats, " keyframes skipped: their frame is used by an earlier keyframe");
		}
		const uint32_t count = uint32_t(r_definition.keyframes.size()) - first;
		if (count == 0) {
			problems_.report(trackWhere, " skipped: it has no usable keyframe");
			return;
		}
		part.hasTrack = true;
		r_definition.tracks.push_back({nullptr, first, count});
		r_description.trackParts.push_back(uint32_t(found->second));
	}

	std::string_view name_;
	Problems &problems_;
	std::map<std::string, size_t, std::less<>> byName_;
};

// Checks p_text and describes its figure; nullopt (after one log line) when it is refused.
std::optional<FigureDescription> describe(std::string_view p_text, std::string_view p_nameForLogs) {
	if (p_text.size() > NodeFile::kMaxFileBytes) {
		return refuse(p_nameForLogs, "larger than ", NodeFile::kMaxFileBytes, " bytes");
	}
	if (nestsDeeperThan(p_text, NodeFile::kMaxDepth)) {
		return refuse(p_nameForLogs, "brackets nest deeper than ", NodeFile::kMaxDepth);
	}
	// The JSON reader takes a NUL byte for the end of the text; JSON never holds one.
	if (const size_t nul = p_text.find('\0'); nul != std::string_view::npos) {
		return refuse(p_nameForLogs, "not valid JSON (a NUL byte at offset ", nul, ")");
	}
	const Json root = Json::parse(p_text.begin(), p_text.end(), nullptr, false);
	if (root.is_discarded()) {
		return refuse(p_nameForLogs, "not valid JSON");
	}
	if (!root.is_object()) {
		return refuse(p_nameForLogs, "not a JSON object");
	}
	const Json *format = member(root, "format");
	const Json *version = member(root, "version");
	if (!format || !format->is_string() || format->get_ref<const std::string &>() != kFormat) {
		return refuse(p_nameForLogs, "'format' is not \"", kFormat, "\"");
	}
	if (!version || !version->is_number_integer() || version->get<int64_t>() != 1) {
		return refuse(p_nameForLogs, "'version' is not 1, the only version this build reads");
	}
	const Json *parts = member(root, "parts");
	if (!parts || !parts->is_array()) {
		return refuse(p_nameForLogs, "'parts' is not an array");
	}
	if (parts->size() > NodeFile::kMaxParts) {
		return refuse(p_nameForLogs, parts->size(), " parts, more than ", NodeFile::kMaxParts);
	}
	if (const Json *timeline = member(root, "timeline"); timeline && timeline->is_object()) {
		if (arraySize(*timeline, "animations") > NodeFile::kMaxAnimations) {
			return refuse(p_nameForLogs, "more than ", NodeFile::kMaxAnimations, " animations");
		}
		if (arraySize(*timeline, "tracks") > NodeFile::kMaxTracks) {
			return refuse(p_nameForLogs, "more than ", NodeFile::kMaxTracks, " tracks");
		}
		if (const Json *tracks = member(*timeline, "tracks"); tracks && tracks->is_array()) {
			for (const Json &track : *tracks) {
				if (track.is_object() && arraySize(track, "keyframes") > NodeFile::kMaxKeyframesPerTrack) {
					return refuse(p_nameForLogs, "a track has more than ", NodeFile::kMaxKeyframesPerTrack, " keyframes");
				}
			}
		}
	}
	Problems problems(p_nameForLogs);
	FigureDescription description = Builder(p_nameForLogs, problems).build(root);
	shareFrames(description, p_nameForLogs);
	return description;
}

// Reads and describes the file at p_path; nullopt (after one log line) when it is refused.
std::optional<FigureDescription> describeFile(const std::filesystem::path &p_path, std::string_view p_nameForLogs) {
	std::string text;
	std::string problem;
	if (readRegularFile(p_path, NodeFile::kMaxFileBytes, text, problem) != ReadResult::Read) {
		return refuse(p_nameForLogs, "cannot be read (", problem.empty() ? "it vanished" : problem, ")");
	}
	return describe(text, p_nameForLogs);
}

// Descriptions of the files loaded so far, by full path. Asset files do not change while the
// game runs, so a path is read once.
std::map<std::string, std::optional<FigureDescription>, std::less<>> &keptFigures() {
	static std::map<std::string, std::optional<FigureDescription>, std::less<>> kept;
	return kept;
}

} // namespace

NodeFile::Loaded NodeFile::load(std::string_view p_fileName) {
	if (!FilePaths::isBareName(p_fileName)) {
		refuse(p_fileName, "give a bare file name, without folders");
		return emptyFigure(p_fileName);
	}
	// Where each name was found, while the search paths stay the same: a customer comes every
	// second or so, and looking for its file cost more than building its figure.
	struct Found {
		uint64_t generation = 0;
		const std::optional<FigureDescription> *description = nullptr;
	};
	static std::map<std::string, Found, std::less<>> foundNames;
	const FilePaths &paths = FilePaths::getInstance();
	auto known = foundNames.find(p_fileName);
	if (known == foundNames.end() || known->second.generation != paths.generation()) {
		const std::filesystem::path path = paths.fullPathFor(p_fileName);
		if (path.empty()) {
			// Looked for again at every load (the search paths may change), said once.
			static std::set<std::string, std::less<>> reported;
			if (reported.emplace(p_fileName).second) {
				refuse(p_fileName, "not found in the search paths");
			}
			return emptyFigure(p_fileName);
		}
		auto &kept = keptFigures();
		auto found = kept.find(path.native());
		if (found == kept.end()) {
			found = kept.emplace(path.native(), describeFile(path, p_fileName)).first;
		}
		if (known == foundNames.end()) {
			known = foundNames.emplace(std::string(p_fileName), Found{}).first;
		}
		known->second = {paths.generation(), &found->second};
	}
	// A refused file stays refused, so it logs once.
	const std::optional<FigureDescription> &description = *known->second.description;
	return description ? instantiate(*description, p_fileName) : emptyFigure(p_fileName);
}

NodeFile::Loaded NodeFile::loadFromText(std::string_view p_text, std::string_view p_nameForLogs) {
	std::optional<FigureDescription> description = describe(p_text, p_nameForLogs);
	return description ? instantiate(*description, p_nameForLogs) : emptyFigure(p_nameForLogs);
}

} // namespace engine
