// AdService: the game's advertising calls. The desktop has no advertising network, so the
// service only records what was asked (which banner slots are shown, how many full-screen ads
// were shown, and a bounded list of the calls) and draws nothing; automation dumps show that
// record. Process-wide (getInstance), living until static destruction. Main thread only; no
// function throws.
#pragma once

#include "engine/call_record.h"

#include <cstdint>
#include <map>
#include <string>

namespace engine {

class AdService {
public:
	// Older calls are dropped (and counted) beyond this.
	static constexpr size_t maxRecorded = 1000;

	static AdService &getInstance();
	AdService(const AdService &) = delete;
	AdService &operator=(const AdService &) = delete;

	// Any slot number is accepted; slots are independent of each other.
	void showBanner(int p_slot);
	void hideBanner(int p_slot);
	void showFullScreenAd();
	bool isBannerShown(int p_slot) const;
	int fullScreenAdsShown() const { return fullScreenAds_; }

	// {"banners": {"0": true, "1": false}, "fullScreenAdsShown": 2,
	//  "calls": ["showBanner 0", "showFullScreenAd", ...], "callsDropped": 0}
	// Every slot ever shown or hidden is listed, hidden ones as false.
	std::string stateJson() const;
	// Back to the state of a fresh process: no banners, no ads, no calls.
	void reset();

private:
	AdService() = default;

	std::map<int, bool> banners_;
	int fullScreenAds_ = 0;
	CallRecord calls_{maxRecorded};
};

} // namespace engine
