// A JNI local reference frame for the length of one call: every local reference made inside it (classes,
// strings, a thrown exception) is released when it goes.
#pragma once

#include <jni.h>

namespace nubo {

class JniLocalFrame {
public:
    // A frame that can hold `capacity` references before the JVM has to grow it.
    JniLocalFrame(JNIEnv* env, jint capacity) : env_(env), ok_(env->PushLocalFrame(capacity) == 0) {
        if (!ok_) env_->ExceptionClear();  // out of memory; the caller gives up on the call
    }
    ~JniLocalFrame() {
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    JniLocalFrame(const JniLocalFrame&) = delete;
    JniLocalFrame& operator=(const JniLocalFrame&) = delete;

    bool ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_;
};

}  // namespace nubo
