// Stand-in for the host's rewarded videos, with drivers that make the host's callbacks.
package vn.dunvaro.libs;

import nubo.connect.test.CallLog;

public final class MyVideoAdsManager {
    public static boolean videoReady = false;
    public static int campaign = 0;

    private MyVideoAdsManager() {}

    public static boolean isVideoExist() {
        CallLog.add("MyVideoAdsManager.isVideoExist()");
        return videoReady;
    }

    public static boolean showVideoAds() {
        CallLog.add("MyVideoAdsManager.showVideoAds()");
        return true;
    }

    public static int getVideoCampainOrvel() {
        CallLog.add("MyVideoAdsManager.getVideoCampainOrvel()");
        return campaign;
    }

    public static native void rewardWatchVideo(boolean rewarded);

    public static native void closeFullAdsAfterWatchVideo();

    public static void videoEnded(boolean watchedToTheEnd) {
        rewardWatchVideo(watchedToTheEnd);
        closeFullAdsAfterWatchVideo();
    }
}
