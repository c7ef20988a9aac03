// A call out to the host application layer: a static method named by class path, method name and JNI
// signature, with its arguments.
#pragma once

#include <string>
#include <vector>

#include "host/HostArg.h"

namespace nubo {

struct HostCall {
    // Dotted, as the host names its classes: "vn.dunvaro.libs.MyVideoAdsManager".
    std::string classPath;
    std::string method;
    // JNI form: "(JLjava/lang/String;)V".
    std::string signature;
    std::vector<HostArg> args;

    // Whether the arguments match the signature's parameters one for one and it returns `returnType`
    // ('V', 'Z' or 'I'). A bridge must not marshal a call that does not fit: JNI would read garbage.
    // Only the kinds of HostArg are supported as parameters. When it does not fit, *why says how.
    bool fits(char returnType, std::string* why = nullptr) const;

    // "vn.dunvaro.libs.MyVideoAdsManager.isVideoExist", for logs.
    std::string name() const { return classPath + "." + method; }

    bool operator==(const HostCall& o) const = default;
};

}  // namespace nubo
