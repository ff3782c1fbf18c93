// Writes the customer node files of one size class from the figure source (assets/figures).
//
//   zest_figure SOURCE.json LARGE-SIZES CLASS-SIZES HEIGHT OUTDIR
//
// SIZES files list "Picture.png width height" per line: the Large list gives the drawing's own
// units, the class list the pictures the game will load. The figure is posed in Large pixels,
// then scaled so its standing pose is HEIGHT node units tall with its feet at y = 0, and each
// part's scale is chosen so its class picture covers that many node units. For every variant
// it writes NodeLeft<v>.csb (facing and walking left) and NodeRight<v>.csb (mirrored).
//
// Timeline: frame 0 stands still; "Walk" is one stride cycle after it, "Cup" the same cycle
// with the front arm held forward carrying the cup. Every part has a keyframe on every frame,
// so the engine's linear interpolation only ever fills in between whole frames.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;

struct Size {
	double w = 0, h = 0;
};

struct Part {
	std::string name, picture;
	bool mirrored = false, variants = true;
	double pivotX = 0, pivotY = 0; // Large pixels from the picture's top-left corner
	double jointX = 0, jointY = 0; // figure coordinates, y up
	int z = 0;
};

// One part on one frame, left-facing, in Large pixels.
struct Pose {
	double x = 0, y = 0, rotation = 0;
	int opacity = 255;
};

bool readSizes(const std::string &file, std::map<std::string, Size> &sizes) {
	std::ifstream in(file);
	if (!in) {
		std::fprintf(stderr, "zest_figure: cannot read %s\n", file.c_str());
		return false;
	}
	std::string line;
	while (std::getline(in, line)) {
		std::istringstream fields(line);
		std::string name;
		Size s;
		if (fields >> name >> s.w >> s.h)
			sizes[name] = s;
	}
	return true;
}

double round3(double v) {
	return std::round(v * 1000.0) / 1000.0;
}

class Figure {
public:
	bool load(const json &src) {
		if (!src.is_object() || !src.contains("parts") || !src.contains("walk") || !src.contains("cup"))
			return false;
		fps_ = src.value("fps", 24);
		cycle_ = src.value("cycleFrames", 24);
		for (const auto &p : src["parts"]) {
			Part part;
			part.name = p.value("name", "");
			part.picture = p.value("picture", "");
			part.mirrored = p.value("mirrored", false);
			part.variants = p.value("variants", true);
			part.pivotX = p["pivot"][0].get<double>();
			part.pivotY = p["pivot"][1].get<double>();
			part.jointX = p["joint"][0].get<double>();
			part.jointY = p["joint"][1].get<double>();
			part.z = p.value("z", 0);
			parts_.push_back(part);
		}
		const auto &walk = src["walk"];
		legSwing_ = walk.value("legSwing", 25.0);
		armSwing_ = walk.value("armSwing", 20.0);
		headNod_ = walk.value("headNod", 2.0);
		legLength_ = walk.value("legLength", 144.0);
		const auto &cup = src["cup"];
		armRaise_ = cup.value("armRaise", 60.0);
		armSway_ = cup.value("armSway", 3.0);
		handX_ = cup["hand"][0].get<double>();
		handY_ = cup["hand"][1].get<double>();
		for (const auto &v : src.value("variants", json::array({""})))
			variants_.push_back(v.get<std::string>());
		return !parts_.empty() && cycle_ > 1;
	}

	const std::vector<std::string> &variants() const { return variants_; }
	int frames() const { return 1 + 2 * cycle_; }

	std::string pictureOf(const Part &p, bool right, const std::string &variant) const {
		std::string name = p.picture;
		if (p.mirrored)
			name += right ? "Right" : "Left";
		if (p.variants)
			name += variant;
		return name + ".png";
	}

	// Frame 0 stands; 1..cycle walk; cycle+1..2*cycle walk carrying the cup.
	std::vector<Pose> pose(int frame) const {
		const bool standing = frame == 0;
		const bool carrying = frame > cycle_;
		const double phase = standing ? 0.0 : 2.0 * kPi * double((frame - 1) % cycle_) / double(cycle_);
		const double legAngle = standing ? 0.0 : legSwing_ * std::sin(phase);
		// The hips drop as the legs spread, so the planted foot stays on the ground.
		const double bob = legLength_ * (std::cos(legAngle * kPi / 180.0) - 1.0);
		const double armAngle = standing ? 0.0 : armSwing_ * std::sin(phase);

		std::vector<Pose> poses;
		const Part *frontArm = nullptr;
		Pose frontArmPose;
		for (const auto &p : parts_) {
			Pose q;
			q.x = p.jointX;
			q.y = p.jointY + bob;
			if (p.name == "legFront")
				q.rotation = legAngle;
			else if (p.name == "legBack")
				q.rotation = -legAngle;
			else if (p.name == "armBack")
				q.rotation = armAngle;
			else if (p.name == "armFront")
				q.rotation = carrying ? armRaise_ + armSway_ * std::sin(2.0 * phase) : -armAngle;
			else if (p.name == "head")
				q.rotation = standing ? 0.0 : headNod_ * std::sin(2.0 * phase);
			if (p.name == "armFront") {
				frontArm = &p;
				frontArmPose = q;
			}
			poses.push_back(q);
		}
		// The cup sits in the front hand: the hand's offset from the shoulder, turned with the arm
		// (clockwise on screen for positive angles, y up).
		for (std::size_t i = 0; i < parts_.size(); ++i) {
			if (parts_[i].name != "cup")
				continue;
			Pose &cup = poses[i];
			cup.opacity = carrying ? 255 : 0;
			if (frontArm) {
				const double ox = handX_ - frontArm->pivotX, oy = -(handY_ - frontArm->pivotY);
				const double a = frontArmPose.rotation * kPi / 180.0;
				cup.x = frontArmPose.x + ox * std::cos(a) + oy * std::sin(a);
				cup.y = frontArmPose.y - ox * std::sin(a) + oy * std::cos(a);
			}
		}
		return poses;
	}

	// Top and bottom of the visible standing pose, in Large pixels.
	bool standingExtent(const std::map<std::string, Size> &large, double &bottom, double &top) const {
		const auto poses = pose(0);
		bool any = false;
		for (std::size_t i = 0; i < parts_.size(); ++i) {
			if (poses[i].opacity == 0)
				continue;
			const auto it = large.find(pictureOf(parts_[i], false, variants_.front()));
			if (it == large.end()) {
				std::fprintf(stderr, "zest_figure: no size for %s\n",
						pictureOf(parts_[i], false, variants_.front()).c_str());
				return false;
			}
			const double t = poses[i].y + parts_[i].pivotY;
			const double b = t - it->second.h;
			bottom = any ? std::min(bottom, b) : b;
			top = any ? std::max(top, t) : t;
			any = true;
		}
		return any;
	}

	json nodeFile(bool right, const std::string &variant, const std::map<std::string, Size> &large,
			const std::map<std::string, Size> &classSizes, double height, bool &ok) const {
		ok = false;
		double bottom = 0, top = 0;
		if (!standingExtent(large, bottom, top))
			return {};
		const double k = height / (top - bottom); // node units per Large pixel
		const double side = right ? -1.0 : 1.0;
		auto place = [&](const Pose &q) { return json::array({round3(side * q.x * k), round3((q.y - bottom) * k)}); };

		const auto standing = pose(0);
		json parts = json::array();
		for (std::size_t i = 0; i < parts_.size(); ++i) {
			const Part &p = parts_[i];
			const std::string picture = pictureOf(p, right, variant);
			const auto big = large.find(picture);
			const auto mine = classSizes.find(picture);
			if (big == large.end() || mine == classSizes.end()) {
				std::fprintf(stderr, "zest_figure: no size for %s\n", picture.c_str());
				return {};
			}
			double ax = p.pivotX / big->second.w;
			if (right)
				ax = 1.0 - ax;
			const double ay = 1.0 - p.pivotY / big->second.h;
			parts.push_back({{"name", p.name}, {"image", picture}, {"position", place(standing[i])},
					{"anchor", json::array({round3(ax), round3(ay)})}, {"z", p.z},
					{"rotation", round3(side * standing[i].rotation)},
					{"scale", json::array({round3(big->second.w * k / mine->second.w),
									  round3(big->second.h * k / mine->second.h)})},
					{"opacity", standing[i].opacity}});
		}

		std::vector<json> tracks(parts_.size());
		for (std::size_t i = 0; i < parts_.size(); ++i)
			tracks[i] = {{"part", parts_[i].name}, {"keyframes", json::array()}};
		for (int f = 0; f < frames(); ++f) {
			const auto poses = pose(f);
			for (std::size_t i = 0; i < parts_.size(); ++i)
				tracks[i]["keyframes"].push_back({{"frame", f}, {"position", place(poses[i])},
						{"rotation", round3(side * poses[i].rotation)}, {"opacity", poses[i].opacity}});
		}
		json timeline = {{"fps", fps_},
				{"animations", json::array({{{"name", "Walk"}, {"start", 1}, {"end", cycle_}},
									   {{"name", "Cup"}, {"start", cycle_ + 1}, {"end", 2 * cycle_}}})},
				{"tracks", tracks}};
		ok = true;
		return {{"format", "zestorama-node"}, {"version", 1}, {"parts", parts}, {"timeline", timeline}};
	}

private:
	std::vector<Part> parts_;
	std::vector<std::string> variants_;
	int fps_ = 24, cycle_ = 24;
	double legSwing_ = 0, armSwing_ = 0, headNod_ = 0, legLength_ = 0;
	double armRaise_ = 0, armSway_ = 0, handX_ = 0, handY_ = 0;
};

// One part or keyframe per line: small enough to read and to diff.
std::string layout(const json &node) {
	std::string s = "{\n  \"format\": \"zestorama-node\", \"version\": 1,\n  \"parts\": [\n";
	const auto &parts = node["parts"];
	for (std::size_t i = 0; i < parts.size(); ++i)
		s += "    " + parts[i].dump() + (i + 1 < parts.size() ? ",\n" : "\n");
	const auto &tl = node["timeline"];
	s += "  ],\n  \"timeline\": {\n    \"fps\": " + tl["fps"].dump() +
		 ",\n    \"animations\": " + tl["animations"].dump() + ",\n    \"tracks\": [\n";
	const auto &tracks = tl["tracks"];
	for (std::size_t t = 0; t < tracks.size(); ++t) {
		s += "      { \"part\": " + tracks[t]["part"].dump() + ", \"keyframes\": [\n";
		const auto &keys = tracks[t]["keyframes"];
		for (std::size_t k = 0; k < keys.size(); ++k)
			s += "        " + keys[k].dump() + (k + 1 < keys.size() ? ",\n" : "\n");
		s += std::string("      ] }") + (t + 1 < tracks.size() ? ",\n" : "\n");
	}
	s += "    ]\n  }\n}\n";
	return s;
}

} // namespace

int main(int argc, char **argv) {
	if (argc != 6) {
		std::fprintf(stderr, "usage: zest_figure SOURCE.json LARGE-SIZES CLASS-SIZES HEIGHT OUTDIR\n");
		return 2;
	}
	std::ifstream in(argv[1]);
	if (!in) {
		std::fprintf(stderr, "zest_figure: cannot read %s\n", argv[1]);
		return 1;
	}
	const json src = json::parse(in, nullptr, false);
	Figure figure;
	if (src.is_discarded() || !figure.load(src)) {
		std::fprintf(stderr, "zest_figure: %s is not a figure source\n", argv[1]);
		return 1;
	}
	std::map<std::string, Size> large, mine;
	if (!readSizes(argv[2], large) || !readSizes(argv[3], mine))
		return 1;
	const double height = std::atof(argv[4]);
	if (!(height > 0)) {
		std::fprintf(stderr, "zest_figure: bad height %s\n", argv[4]);
		return 2;
	}
	for (const auto &variant : figure.variants()) {
		for (bool right : {false, true}) {
			bool ok = false;
			const json node = figure.nodeFile(right, variant, large, mine, height, ok);
			if (!ok)
				return 1;
			const std::string out = std::string(argv[5]) + "/" + (right ? "NodeRight" : "NodeLeft") + variant + ".csb";
			std::ofstream file(out, std::ios::binary | std::ios::trunc);
			file << layout(node);
			if (!file) {
				std::fprintf(stderr, "zest_figure: cannot write %s\n", out.c_str());
				return 1;
			}
		}
	}
	return 0;
}
