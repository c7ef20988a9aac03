/*
 * Creates a uniquely named directory under the system's temporary folder and deletes it with its
 * contents when the object goes.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/nubo-test-XXXXXX";
    // mkdtemp replaces the X's in base itself, so path_ can be built from it afterwards.
    if (!::mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    path_ = base + "/";
}

TempDir::~TempDir() {
    // The error_code overload reports failures without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string resourcesDir() { return NUBO_RESOURCES_DIR; }

}  // namespace testsupport
