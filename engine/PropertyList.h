// XML property lists (dict, array, string, integer, real, true, false) read into and written from
// engine values: sprite-frame atlases, particle files, the key-value store and the promotion file.
//
// Reading never throws: a missing file or malformed XML logs one line naming the source and gives an
// empty result. <date> and <data> are read as their text. Integers outside the int range read as
// reals. Dict keys keep their text exactly (spaces, UTF-8). Null values cannot be written and are
// left out (with a log line).
#pragma once

#include <optional>
#include <string>

#include "engine/Value.h"

namespace engine {

class PropertyList {
public:
    // name: a resource name (looked up through FileUtils' search paths) or an absolute path.
    static ValueMap readDictFromFile(const std::string& name);
    static ValueVector readArrayFromFile(const std::string& name);
    static ValueMap readDict(const std::string& xmlText);
    // Nothing when the text is not a property list holding a dict (logged under `source`); an
    // empty dict is a dict.
    static std::optional<ValueMap> parseDict(const std::string& xmlText, const std::string& source);
    static ValueVector readArray(const std::string& xmlText);

    // The whole document: XML declaration, the plist DOCTYPE, <plist version="1.0"> and the root.
    static std::string writeDict(const ValueMap& dict);
    static std::string writeArray(const ValueVector& array);
    // Crash-safe (FileUtils::writeFileAtomically): the old file or the new one, never half of one.
    static bool writeDictToFile(const ValueMap& dict, const std::string& path);
    static bool writeArrayToFile(const ValueVector& array, const std::string& path);
};

}  // namespace engine
