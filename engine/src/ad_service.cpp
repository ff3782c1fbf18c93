/*
 * Keeps account of ad requests: every show or hide call is recorded and updates the banner slots
 * or the full-screen count, which stateJson() reports and reset() clears.
 */
#include "engine/ad_service.h"

#include "engine/log.h"

#include <nlohmann/json.hpp>

namespace engine {

AdService &AdService::getInstance() {
	static AdService service;
	return service;
}

void AdService::showBanner(int p_slot) {
	calls_.add("showBanner ").append(p_slot);
	banners_[p_slot] = true;
}

void AdService::hideBanner(int p_slot) {
	calls_.add("hideBanner ").append(p_slot);
	banners_[p_slot] = false;
}

void AdService::showFullScreenAd() {
	calls_.add("showFullScreenAd");
	++fullScreenAds_;
}

bool AdService::isBannerShown(int p_slot) const {
	// Looked up with find(), since operator[] would add the slot and make it appear in
	// stateJson(). A slot never used counts as hidden.
	const auto found = banners_.find(p_slot);
	return found != banners_.end() && found->second;
}

std::string AdService::stateJson() const {
	try {
		nlohmann::json banners = nlohmann::json::object();
		for (const auto &[slot, shown] : banners_) {
			// JSON object keys are strings, so slot 2 is written as "2".
			banners[std::to_string(slot)] = shown;
		}
		nlohmann::json state = {
				{"banners", std::move(banners)},
				{"fullScreenAdsShown", fullScreenAds_},
				{"calls", calls_.entries()},
				{"callsDropped", calls_.dropped()},
		};
		return state.dump();
	} catch (const std::exception &error) {
		log::error("ads", "state could not be written: ", error.what());
		// Callers still get a valid, empty JSON object.
		return "{}";
	}
}

void AdService::reset() {
	banners_.clear();
	fullScreenAds_ = 0;
	calls_.clear();
}

} // namespace engine
