// Java strings from and to UTF-8.
#include "host/jni/JniText.h"

#include <cstring>

#include "engine/Log.h"
#include "host/Utf16.h"

namespace nubo {

jstring JniText::newString(JNIEnv* env, const std::string& text) {
    std::u16string units = Utf16::fromUtf8(text);
    // The length counts UTF-16 units, not bytes: an emoji of 4 UTF-8 bytes becomes a surrogate
    // pair, so 2 is passed for it.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    // Cleared here because JniHost::invoke simply gives up on nullptr and would leave the
    // exception pending for the Java caller.
    if (env->ExceptionCheck() || !s) {
        env->ExceptionClear();
        engine::log("host: the Java VM could not make a string of %zu bytes", text.size());
        return nullptr;
    }
    return s;
}

std::string JniText::toUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    std::string out = Utf16::toUtf8(units);
    // A plain memset just before the buffer dies could be optimised away; explicit_bzero is not.
    explicit_bzero(units.data(), units.size() * sizeof(char16_t));
    return out;
}

void JniText::wipe(std::string& text) {
    // Must come before clear(), which sets the size to 0 and would leave nothing to overwrite.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace nubo
