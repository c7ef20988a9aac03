// Making the test program's Java VM and talking to it.
#include "Jvm.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "host/jni/JniText.h"

namespace {

// Null until the environment's SetUp has started the VM and again after TearDown, so tests can
// assert on it before they use JNI.
JavaVM* gVm = nullptr;
// The JVM can print from threads of its own while a test takes the output.
std::mutex gOutputMutex;
std::string gOutput;

// The JVM's printing goes here instead of to the terminal.
extern "C" jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    // A message longer than 4095 characters is stored cut, while the returned count is that of the
    // full text, as vsnprintf reports it.
    char buffer[4096];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gOutput += buffer;
    return n;
}

// The one place the test itself checks for a Java exception.
bool threw(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();  // prints and clears
    return true;
}

// Takes the name with slashes. With no Java code on the stack, FindClass searches the class path
// given at start. A failure marks the test as failed but does not stop it, so callers must check
// for null; otherwise they own the local reference and delete it.
jclass findClass(JNIEnv* env, const char* cls) {
    jclass c = env->FindClass(cls);
    if (threw(env) || !c) ADD_FAILURE() << "no test class " << cls;
    return c;
}

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The options keep a pointer into this string, so it has to live until the VM has been
        // created.
        std::string classPath = std::string("-Djava.class.path=") + NUBO_JAVA_CLASSES;
        JavaVMOption options[] = {
            {classPath.data(), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            // One collector thread; System.gc() is then a full collection that clears weak references.
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},  // leave SIGINT, SIGTERM and SIGQUIT to the test program
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        // An option the VM does not know makes the start fail, so a misspelt -Xcheck:jni cannot go
        // unnoticed.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        // Creating the VM also attaches this thread, the one the tests then run on.
        ASSERT_EQ(JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&env), &args), JNI_OK) << "cannot start a JVM";
        // Must succeed before a test calls a native method. It runs through callStatic and so
        // needs gVm to be set already.
        ASSERT_TRUE(Jvm::callStatic("nubo/connect/test/NativeLink", "load", "()V"));
    }

    void TearDown() override {
        if (gVm) gVm->DestroyJavaVM();
        gVm = nullptr;
    }
};

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest owns the object and deletes it.
[[maybe_unused]] const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

}  // namespace

// Makes the JVM take "nubohosttest" as a library built into this program (see NativeLink.java).
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad_nubohosttest(JavaVM*, void*) { return JNI_VERSION_1_8; }

JavaVM* Jvm::vm() { return gVm; }

// Does not attach the calling thread: GetEnv leaves the pointer null on a thread the VM does not
// know, so the helpers below belong on the main test thread.
JNIEnv* Jvm::env() {
    JNIEnv* env = nullptr;
    if (gVm) gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8);
    return env;
}

std::string Jvm::takeOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    return std::exchange(gOutput, std::string());
}

// The variable arguments are not checked against the signature, so their C++ types have to match
// it: an int for I, a jstring or null for a String.
bool Jvm::callStatic(const char* cls, const char* method, const char* signature, ...) {
    JNIEnv* e = env();
    jclass c = findClass(e, cls);
    if (!c) return false;
    jmethodID m = e->GetStaticMethodID(c, method, signature);
    if (threw(e) || !m) {
        ADD_FAILURE() << "no test method " << cls << "." << method << signature;
        e->DeleteLocalRef(c);
        return false;
    }
    va_list args;
    va_start(args, signature);
    e->CallStaticVoidMethodV(c, m, args);
    va_end(args);
    // The exception must be cleared here, before the next helper makes a JNI call.
    bool ok = !threw(e);
    e->DeleteLocalRef(c);
    return ok;
}

bool Jvm::callStaticBool(const char* cls, const char* method) {
    JNIEnv* e = env();
    jclass c = findClass(e, cls);
    if (!c) return false;
    jmethodID m = e->GetStaticMethodID(c, method, "()Z");
    // False stands for three outcomes: the method said so, it threw, or it was not found.
    bool result = false;
    if (!threw(e) && m) {
        result = e->CallStaticBooleanMethod(c, m) == JNI_TRUE;
        if (threw(e)) result = false;
    }
    e->DeleteLocalRef(c);
    return result;
}

void Jvm::setStaticInt(const char* cls, const char* field, int value) {
    JNIEnv* e = env();
    jclass c = findClass(e, cls);
    if (!c) return;
    jfieldID f = e->GetStaticFieldID(c, field, "I");
    // The type letter in the lookup has to match the Java field's type, otherwise the lookup
    // throws and the field keeps its value.
    if (!threw(e) && f) e->SetStaticIntField(c, f, value);
    e->DeleteLocalRef(c);
}

void Jvm::setStaticBool(const char* cls, const char* field, bool value) {
    JNIEnv* e = env();
    jclass c = findClass(e, cls);
    if (!c) return;
    jfieldID f = e->GetStaticFieldID(c, field, "Z");
    if (!threw(e) && f) e->SetStaticBooleanField(c, f, value ? JNI_TRUE : JNI_FALSE);
    e->DeleteLocalRef(c);
}

std::vector<std::string> Jvm::takeCalls() {
    std::vector<std::string> out;
    JNIEnv* e = env();
    jclass c = findClass(e, "nubo/connect/test/CallLog");
    if (!c) return out;
    jmethodID m = e->GetStaticMethodID(c, "take", "()[Ljava/lang/String;");
    if (!threw(e) && m) {
        auto lines = static_cast<jobjectArray>(e->CallStaticObjectMethod(c, m));
        if (!threw(e) && lines) {
            jsize n = e->GetArrayLength(lines);
            for (jsize i = 0; i < n; ++i) {
                auto line = static_cast<jstring>(e->GetObjectArrayElement(lines, i));
                if (threw(e)) break;
                // Converts through JniText rather than GetStringUTFChars, whose modified UTF-8
                // would change an emoji or a NUL in a logged argument.
                out.push_back(nubo::JniText::toUtf8(e, line));
                // Freed in the loop because this thread does not return to Java, which would
                // otherwise release the references; a long log would pile them up.
                e->DeleteLocalRef(line);
            }
            e->DeleteLocalRef(lines);
        }
    }
    e->DeleteLocalRef(c);
    return out;
}
