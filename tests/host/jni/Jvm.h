// The one Java VM of the JNI test program, made before the first test and destroyed after the last, with
// the Java stand-ins for the host classes on its class path and -Xcheck:jni on. Helpers call into it the
// way the host layer would.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

class Jvm {
public:
    static JavaVM* vm();
    static JNIEnv* env();

    // What the JVM printed since the last call (its -Xcheck:jni warnings among it).
    static std::string takeOutput();

    // Calls a static void method of a stand-in class; false when it threw (the exception is printed to
    // the test log and cleared).
    static bool callStatic(const char* cls, const char* method, const char* signature, ...);
    static bool callStaticBool(const char* cls, const char* method);
    static void setStaticInt(const char* cls, const char* field, int value);
    static void setStaticBool(const char* cls, const char* field, bool value);
    // The stand-ins' call log since the last take ("Class.method(arg,arg)" each).
    static std::vector<std::string> takeCalls();
};
