// Stand-in for the host activity's analytics.
package nubo.connect.host;

import nubo.connect.test.CallLog;

public final class GameActivity {
    private GameActivity() {}

    public static void trackScreenName(String name) {
        CallLog.add("GameActivity.trackScreenName(" + name + ")");
    }

    public static void sentEvent(String event, String action) {
        CallLog.add("GameActivity.sentEvent(" + event + "," + action + ")");
    }
}
