// Helpers for checks that are not host calls: whether a string the game passed is still referenced from
// native code, and methods that throw.
package nubo.connect.test;

import java.lang.ref.WeakReference;

public final class Probe {
    private static WeakReference<String> last = new WeakReference<>(null);

    private Probe() {}

    // Keeps the string only weakly: once the caller's reference goes, a collection frees it.
    public static void keepWeakly(String s) {
        last = new WeakReference<>(s);
    }

    public static boolean lastWasCollected() {
        System.gc();
        return last.get() == null;
    }

    public static void fail() {
        throw new IllegalStateException("host method failed");
    }

    public static boolean failBool() {
        throw new IllegalStateException("host method failed");
    }

    public static int failInt() {
        throw new IllegalStateException("host method failed");
    }
}
