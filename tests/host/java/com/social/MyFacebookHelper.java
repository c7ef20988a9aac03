// Stand-in for the host's social network calls.
package com.social;

import nubo.connect.test.CallLog;

public final class MyFacebookHelper {
    private MyFacebookHelper() {}

    public static void jniShare(String text) {
        CallLog.add("MyFacebookHelper.jniShare(" + text + ")");
    }

    public static void showFanpage(String pageId) {
        CallLog.add("MyFacebookHelper.showFanpage(" + pageId + ")");
    }
}
