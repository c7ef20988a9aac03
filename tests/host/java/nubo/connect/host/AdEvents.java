// Stand-in for the host's ad-event class: callbacks the game ignores.
package nubo.connect.host;

public final class AdEvents {
    private AdEvents() {}

    public static native void nativeOnShowInterstitialAd();

    public static native void nativeOnPresentScreen();

    public static native void nativeOnLeaveApplication();

    public static native void nativeOnDismissScreen();

    public static void interstitialLifecycle() {
        nativeOnShowInterstitialAd();
        nativeOnPresentScreen();
        nativeOnLeaveApplication();
        nativeOnDismissScreen();
    }
}
