// What the stand-in host classes were called with, one line per call: "Class.method(arg,arg)".
package nubo.connect.test;

import java.util.ArrayList;
import java.util.List;

public final class CallLog {
    private static final List<String> calls = new ArrayList<>();

    private CallLog() {}

    public static synchronized void add(String line) {
        calls.add(line);
    }

    // The calls since the last take, oldest first.
    public static synchronized String[] take() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }
}
