// Stand-in for the host's banner and interstitial ads.
package vn.dunvaro.libs.startapp;

import nubo.connect.test.CallLog;

public final class MyAdsManager {
    public static int bannerPixelsPer32 = 0;

    private MyAdsManager() {}

    public static void showAds(int position) {
        CallLog.add("MyAdsManager.showAds(" + position + ")");
    }

    public static void hideAds() {
        CallLog.add("MyAdsManager.hideAds()");
    }

    public static boolean showInterstitials() {
        CallLog.add("MyAdsManager.showInterstitials()");
        return true;
    }

    public static int getMaxHeightAdsBanner(int units) {
        CallLog.add("MyAdsManager.getMaxHeightAdsBanner(" + units + ")");
        return bannerPixelsPer32;
    }

    public static void resetAdsNetworkId(String key, String value) {
        CallLog.add("MyAdsManager.resetAdsNetworkId(" + key + "," + value + ")");
    }
}
