// Appending to the services log and keeping it small.
#include "host/ServicesLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TimeSource.h"

namespace nubo {

namespace {

std::string withoutControls(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
}

void rotateIfLarge(const std::string& file) {
    // lstat: a link planted under the name is measured (and moved) as the link, never followed.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || static_cast<size_t>(st.st_size) < ServicesLog::MAX_BYTES) return;
    if (::rename(file.c_str(), (file + ".1").c_str()) != 0)
        engine::log("services log: cannot move %s aside: %s", file.c_str(), std::strerror(errno));
}

}  // namespace

std::string ServicesLog::path() { return engine::FileUtils::getInstance().getStatePath() + FILE_NAME; }

bool ServicesLog::append(const std::string& text) {
    const std::string file = path();
    rotateIfLarge(file);
    // Opened like every file of the data folder: a link planted there is refused, never written through.
    return engine::FileUtils::appendToFile(
        file, std::to_string(engine::TimeSource::now()) + ' ' + withoutControls(text) + '\n');
}

}  // namespace nubo
