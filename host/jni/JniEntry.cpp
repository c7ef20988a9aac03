// The library's entry when the host application loads it: the game talks to the host through JNI from
// then on.
#include <jni.h>

#include <memory>

#include "host/jni/JniHost.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    nubo::HostBridge::setCurrent(std::make_shared<nubo::JniHost>(vm));
    return JNI_VERSION_1_6;
}
