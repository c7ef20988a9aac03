// Stand-in for the host's social network results, with drivers that make the callbacks.
package vn.dunvaro.libs.facebook;

public final class FacebookManager {
    private FacebookManager() {}

    public static native void nativeShareDialogComplete(int code);

    public static native void nativeLoginCallback(int code, String token);

    public static native void nativeAchievementCallback(int code);

    public static native void nativeScoreCallback(int code, long score);

    public static void shareDialogClosed(int code) {
        nativeShareDialogComplete(code);
    }

    public static void otherResults() {
        nativeLoginCallback(1, "token");
        nativeAchievementCallback(1);
        nativeScoreCallback(1, 70000L);
    }
}
