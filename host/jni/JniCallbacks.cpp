// The native methods the host layer's Java classes call, exported under their JNI names. Each hands its
// callback to HostCallbacks; nothing may unwind into the JVM, so every entry catches.
//
// Ignored callbacks read none of their arguments: JNI passes them after the class, where C callers clean
// up, so an entry declared with only (env, class) serves whatever parameters the Java side declares.
#include <jni.h>

#include <exception>
#include <string>

#include "engine/Log.h"
#include "host/HostCallbacks.h"
#include "host/jni/JniText.h"

namespace {

template <class F>
void guarded(const char* name, F&& step) noexcept {
    try {
        step();
    } catch (const std::exception& e) {
        engine::log("host callback %s failed: %s", name, e.what());
    } catch (...) {
        engine::log("host callback %s failed", name);
    }
}

// The password's bytes are overwritten however the call ends.
struct WipeOnExit {
    std::string& text;
    ~WipeOnExit() { nubo::JniText::wipe(text); }
};

void ignoredCallback(const char* name) noexcept {
    guarded(name, [name] { nubo::HostCallbacks::ignored(name); });
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_vn_dunvaro_libs_MyVideoAdsManager_rewardWatchVideo(JNIEnv*, jclass, jboolean rewarded) {
    guarded("rewardWatchVideo", [rewarded] { nubo::HostCallbacks::rewardWatchVideo(rewarded != JNI_FALSE); });
}

JNIEXPORT void JNICALL Java_nubo_connect_host_ButtonBridge_nativeOnLogin(JNIEnv* env, jclass, jint code,
                                                                         jstring username, jstring password) {
    guarded("nativeOnLogin", [&] {
        if (code < 1) {
            nubo::HostCallbacks::nativeOnLogin(code, nullptr, nullptr);
            return;
        }
        std::string user = nubo::JniText::toUtf8(env, username);
        std::string secret = nubo::JniText::toUtf8(env, password);
        WipeOnExit wipe{secret};
        nubo::HostCallbacks::nativeOnLogin(code, user.c_str(), secret.c_str());
    });
}

JNIEXPORT void JNICALL Java_vn_dunvaro_libs_facebook_FacebookManager_nativeShareDialogComplete(JNIEnv*, jclass,
                                                                                              jint code) {
    guarded("nativeShareDialogComplete", [code] { nubo::HostCallbacks::nativeShareDialogComplete(code); });
}

JNIEXPORT void JNICALL Java_vn_dunvaro_libs_facebook_FacebookManager_nativeLoginCallback(JNIEnv*, jclass) {
    ignoredCallback("nativeLoginCallback");
}

JNIEXPORT void JNICALL Java_vn_dunvaro_libs_MyVideoAdsManager_closeFullAdsAfterWatchVideo(JNIEnv*, jclass) {
    ignoredCallback("closeFullAdsAfterWatchVideo");
}

JNIEXPORT void JNICALL Java_vn_dunvaro_libs_facebook_FacebookManager_nativeAchievementCallback(JNIEnv*, jclass) {
    ignoredCallback("nativeAchievementCallback");
}

JNIEXPORT void JNICALL Java_vn_dunvaro_libs_facebook_FacebookManager_nativeScoreCallback(JNIEnv*, jclass) {
    ignoredCallback("nativeScoreCallback");
}

JNIEXPORT void JNICALL Java_nubo_connect_host_AdEvents_nativeOnShowInterstitialAd(JNIEnv*, jclass) {
    ignoredCallback("nativeOnShowInterstitialAd");
}

JNIEXPORT void JNICALL Java_nubo_connect_host_AdEvents_nativeOnPresentScreen(JNIEnv*, jclass) {
    ignoredCallback("nativeOnPresentScreen");
}

JNIEXPORT void JNICALL Java_nubo_connect_host_AdEvents_nativeOnLeaveApplication(JNIEnv*, jclass) {
    ignoredCallback("nativeOnLeaveApplication");
}

JNIEXPORT void JNICALL Java_nubo_connect_host_AdEvents_nativeOnDismissScreen(JNIEnv*, jclass) {
    ignoredCallback("nativeOnDismissScreen");
}

}  // extern "C"
