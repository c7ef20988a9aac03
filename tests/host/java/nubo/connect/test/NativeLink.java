// Links the test program's own native methods: the program exports JNI_OnLoad_nubohosttest, so the JVM
// takes "nubohosttest" as a library built into the process and finds the Java_* entries in it.
package nubo.connect.test;

public final class NativeLink {
    private NativeLink() {}

    public static void load() {
        System.loadLibrary("nubohosttest");
    }
}
