// Text between the game (UTF-8) and Java (UTF-16 strings), without JNI's modified UTF-8, so that any text
// (emoji, a NUL, ill-formed bytes from outside) arrives whole or as U+FFFD, never as a JNI error.
#pragma once

#include <jni.h>

#include <string>

namespace nubo {

class JniText {
public:
    // A new local Java string; nullptr (exception cleared, logged) when the JVM cannot make it.
    static jstring newString(JNIEnv* env, const std::string& text);
    // The string's text; "" for null or when it cannot be read. The temporary UTF-16 copy is wiped.
    static std::string toUtf8(JNIEnv* env, jstring text);
    // Overwrites a text's bytes (a password after use) so they do not linger in freed memory.
    static void wipe(std::string& text);
};

}  // namespace nubo
