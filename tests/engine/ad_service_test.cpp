/*
 * Drives the ad service through its singleton and reads the result back from its getters and from
 * the JSON it reports. The service keeps banner state by slot, a count of full-screen ads and a
 * bounded list of calls. Since the instance is shared by the tests, it is reset before and after
 * each one.
 */
#include "engine/ad_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using engine::AdService;
using Json = nlohmann::json;

class AdServiceTest : public ::testing::Test {
protected:
	void SetUp() override { ads().reset(); }
	void TearDown() override { ads().reset(); }
	static AdService &ads() { return AdService::getInstance(); }
	static Json state() { return Json::parse(ads().stateJson()); }
};

TEST_F(AdServiceTest, freshServiceShowsNothing) {
	EXPECT_EQ(state(), Json::parse(R"({"banners": {}, "fullScreenAdsShown": 0, "calls": [], "callsDropped": 0})"));
	EXPECT_FALSE(ads().isBannerShown(0));
	EXPECT_EQ(ads().fullScreenAdsShown(), 0);
}

TEST_F(AdServiceTest, bannersAreShownAndHiddenPerSlot) {
	ads().showBanner(0);
	ads().showBanner(2);
	ads().showBanner(2);
	ads().hideBanner(0);
	// Hiding a slot that was never shown still creates an entry, as false. Slot 1, which no call
	// names, also reads as hidden but is absent from the JSON.
	ads().hideBanner(7);
	ads().showBanner(-1);
	EXPECT_FALSE(ads().isBannerShown(0));
	EXPECT_FALSE(ads().isBannerShown(1));
	EXPECT_TRUE(ads().isBannerShown(2));
	EXPECT_FALSE(ads().isBannerShown(7));
	EXPECT_TRUE(ads().isBannerShown(-1));
	// Showing slot 2 twice gives one banner entry but two recorded calls.
	EXPECT_EQ(state()["banners"], Json::parse(R"({"-1": true, "0": false, "2": true, "7": false})"));
	EXPECT_EQ(state()["calls"], Json::parse(R"(["showBanner 0", "showBanner 2", "showBanner 2", "hideBanner 0",
			"hideBanner 7", "showBanner -1"])"));
}

TEST_F(AdServiceTest, fullScreenAdsAreCountedAlongsideBanners) {
	ads().showFullScreenAd();
	ads().showBanner(0);
	ads().showFullScreenAd();
	EXPECT_EQ(ads().fullScreenAdsShown(), 2);
	EXPECT_EQ(state(), Json::parse(R"({"banners": {"0": true}, "fullScreenAdsShown": 2,
			"calls": ["showFullScreenAd", "showBanner 0", "showFullScreenAd"], "callsDropped": 0})"));

	ads().reset();
	EXPECT_EQ(ads().fullScreenAdsShown(), 0);
	EXPECT_FALSE(ads().isBannerShown(0));
	EXPECT_TRUE(state()["calls"].empty());
}

TEST_F(AdServiceTest, theCallRecordKeepsTheLatestCallsAndCountsTheRest) {
	// With 250 calls over the limit, banners 0 to 249 fall off the front and the oldest one kept
	// is number 250.
	const int total = int(AdService::maxRecorded) + 250;
	for (int i = 0; i < total; ++i) {
		ads().showBanner(i);
	}
	const Json now = state();
	ASSERT_EQ(now["calls"].size(), AdService::maxRecorded);
	EXPECT_EQ(now["callsDropped"], 250);
	EXPECT_EQ(now["calls"].front(), "showBanner 250");
	EXPECT_EQ(now["calls"].back(), "showBanner " + std::to_string(total - 1));
	// The banner state itself is not bounded.
	EXPECT_TRUE(ads().isBannerShown(0));
}

} // namespace
