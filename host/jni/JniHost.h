// The phone build's host: calls the host layer's static Java methods through JNI.
//
// Each call finds the class (dots of the class path become slashes) and the static method by name and
// signature, makes the text arguments as new Java strings and calls the method, inside a local reference
// frame that releases everything the call made. A missing class or method, a Java exception or arguments
// that do not fit the signature: the call is logged and does nothing (queries give false or 0), any
// exception is cleared, and the game goes on. Calls are made on the main thread; a thread the JVM does not
// know yet is attached (as a daemon) on its first call and detached when it ends.
#pragma once

#include <jni.h>

#include <string>

#include "host/HostBridge.h"

namespace nubo {

class JniHost : public HostBridge {
public:
    explicit JniHost(JavaVM* vm) : vm_(vm) {}

    void callVoid(const HostCall& call) override;
    bool callBool(const HostCall& call) override;
    int callInt(const HostCall& call) override;

    // "vn.dunvaro.libs.MyVideoAdsManager" -> "vn/dunvaro/libs/MyVideoAdsManager".
    static std::string jniClassName(const std::string& classPath);

private:
    // Makes the call; false when it did not happen or threw. `result` holds the answer for 'Z' and 'I'.
    bool invoke(const HostCall& call, char returnType, jvalue& result);
    JNIEnv* attachedEnv();

    JavaVM* vm_;
};

}  // namespace nubo
