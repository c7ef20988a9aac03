// Stand-in for the host's game services.
package vn.dunvaro.libs.googleplayservice;

import nubo.connect.test.CallLog;

public final class GooglePlayManager {
    private GooglePlayManager() {}

    public static void unlockAchiement(String id) {
        CallLog.add("GooglePlayManager.unlockAchiement(" + id + ")");
    }

    public static void showAllLeatherBoard() {
        CallLog.add("GooglePlayManager.showAllLeatherBoard()");
    }

    public static void submitScore(long score, String leaderboardId) {
        CallLog.add("GooglePlayManager.submitScore(" + score + "," + leaderboardId + ")");
    }
}
