// Stand-in for the host's button bridge, with a driver for the login dialog's answer.
package nubo.connect.host;

import nubo.connect.test.CallLog;

public final class ButtonBridge {
    private ButtonBridge() {}

    public static void loginButton() {
        CallLog.add("ButtonBridge.loginButton()");
    }

    public static void rateButton() {
        CallLog.add("ButtonBridge.rateButton()");
    }

    public static void twitterButton() {
        CallLog.add("ButtonBridge.twitterButton()");
    }

    public static void downloadButton() {
        CallLog.add("ButtonBridge.downloadButton()");
    }

    public static void promoteClick(String link) {
        CallLog.add("ButtonBridge.promoteClick(" + link + ")");
    }

    public static native void nativeOnLogin(int code, String username, String password);

    public static void loginDialogClosed(int code, String username, String password) {
        nativeOnLogin(code, username, password);
    }
}
