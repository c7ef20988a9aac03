// Calls out through JNI.
#include "host/jni/JniHost.h"

#include <vector>

#include "engine/Log.h"
#include "host/jni/JniLocalFrame.h"
#include "host/jni/JniText.h"

namespace nubo {

namespace {

// JNI looks names up as modified UTF-8; the host's names are plain ASCII, and anything else is refused
// before it reaches the JVM.
bool isPlainName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    return true;
}

// True when a JNI lookup failed; the pending error (NoClassDefFoundError, NoSuchMethodError) is cleared.
bool lookupFailed(JNIEnv* env, bool missing) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return true;
    }
    return missing;
}

// Detaches, when its thread ends, a thread that JniHost attached: a thread that ends attached would keep
// the VM from shutting down.
class ThreadDetacher {
public:
    ~ThreadDetacher() {
        if (vm_) vm_->DetachCurrentThread();
    }
    void arm(JavaVM* vm) { vm_ = vm; }

private:
    JavaVM* vm_ = nullptr;
};

thread_local ThreadDetacher threadDetacher;

}  // namespace

std::string JniHost::jniClassName(const std::string& classPath) {
    std::string name = classPath;
    for (char& c : name) {
        if (c == '.') c = '/';
    }
    return name;
}

void JniHost::callVoid(const HostCall& call) {
    jvalue result{};
    invoke(call, 'V', result);
}

bool JniHost::callBool(const HostCall& call) {
    jvalue result{};
    return invoke(call, 'Z', result) && result.z == JNI_TRUE;
}

int JniHost::callInt(const HostCall& call) {
    jvalue result{};
    return invoke(call, 'I', result) ? result.i : 0;
}

JNIEnv* JniHost::attachedEnv() {
    if (!vm_) {
        engine::log("host: no Java VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint status = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) return env;
    // As a daemon: the game's thread must never hold the VM up when it shuts down.
    if (status == JNI_EDETACHED &&
        vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
        threadDetacher.arm(vm_);
        return env;
    }
    engine::log("host: this thread cannot reach the Java VM");
    return nullptr;
}

bool JniHost::invoke(const HostCall& call, char returnType, jvalue& result) {
    const std::string name = call.name();
    std::string why;
    if (!call.fits(returnType, &why) || !isPlainName(call.classPath) || !isPlainName(call.method)) {
        engine::log("host: %s %s refused: %s", name.c_str(), call.signature.c_str(),
                    why.empty() ? "not a plain name" : why.c_str());
        return false;
    }
    JNIEnv* env = attachedEnv();
    if (!env) return false;
    if (env->ExceptionCheck()) {
        // Not ours to clear: the Java code that called into the game will see it.
        engine::log("host: %s skipped: a Java exception is pending", name.c_str());
        return false;
    }
    JniLocalFrame frame(env, static_cast<jint>(call.args.size()) + 4);
    if (!frame.ok()) {
        engine::log("host: %s skipped: no room for local references", name.c_str());
        return false;
    }
    jclass cls = env->FindClass(jniClassName(call.classPath).c_str());
    if (lookupFailed(env, cls == nullptr)) {
        engine::log("host: no class %s", call.classPath.c_str());
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, call.method.c_str(), call.signature.c_str());
    if (lookupFailed(env, method == nullptr)) {
        engine::log("host: no static method %s %s", name.c_str(), call.signature.c_str());
        return false;
    }
    std::vector<jvalue> values(call.args.size() + 1);  // never empty, so data() is a real array
    for (size_t i = 0; i < call.args.size(); ++i) {
        const HostArg& arg = call.args[i];
        switch (arg.kind()) {
            case HostArg::Kind::Text:
                values[i].l = JniText::newString(env, arg.asText());
                if (!values[i].l) return false;
                break;
            case HostArg::Kind::Int: values[i].i = arg.asInt(); break;
            case HostArg::Kind::Bool: values[i].z = arg.asBool() ? JNI_TRUE : JNI_FALSE; break;
            case HostArg::Kind::Long: values[i].j = arg.asLong(); break;
        }
    }
    switch (returnType) {
        case 'Z': result.z = env->CallStaticBooleanMethodA(cls, method, values.data()); break;
        case 'I': result.i = env->CallStaticIntMethodA(cls, method, values.data()); break;
        default: env->CallStaticVoidMethodA(cls, method, values.data()); break;
    }
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        engine::log("host: %s threw", name.c_str());
        return false;
    }
    return true;
}

}  // namespace nubo
