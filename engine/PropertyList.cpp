// XML property lists through tinyxml2.
#include "engine/PropertyList.h"

#include <tinyxml2.h>

#include <charconv>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RealText.h"

namespace engine {

namespace {

namespace xml = tinyxml2;

// Converts between property list XML and Value trees, in both directions. Reading goes from a file
// or a text through a PlistReader, which parses the document and descends from its root value by
// recursion; asDict and asArray then check the kind of the root and turn a failure into an empty
// container. Writing builds a tinyxml2 document from the containers with a PlistWriter and prints
// it to a string, which the file versions pass on to FileUtils. Bad parts are logged and dropped
// or read as zero, so one bad entry does not lose the rest.
const char* const kDoctype =
    "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

// All text children joined, so that a comment inside a <string> does not cut it short.
std::string elementText(const xml::XMLElement& e) {
    // Joins direct children only: "ab<b>c</b>d" gives "abd". CDATA sections count as text nodes
    // too.
    std::string text;
    for (const xml::XMLNode* n = e.FirstChild(); n; n = n->NextSibling()) {
        if (const xml::XMLText* t = n->ToText()) text += t->Value();
    }
    return text;
}

// Number elements need this because the document is parsed with whitespace preserved. For " 42\n"
// the first kept index is 1 and the last is 2, so two characters are copied. Text of nothing but
// whitespace comes back empty, which the number readers log and read as 0.
std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Turns one parsed document into values, logging what it has to skip under the source's name.
class PlistReader {
public:
    explicit PlistReader(std::string source) : source_(std::move(source)) {}

    // An empty optional means that there was no value to read at all. An unknown root element is
    // different: it yields a null Value, which the callers then reject by its type.
    std::optional<Value> readDocument(const std::string& text) {
        xml::XMLDocument doc(true, xml::PRESERVE_WHITESPACE);
        if (doc.Parse(text.data(), text.size()) != xml::XML_SUCCESS) {
            log("property list %s is malformed: %s", source_.c_str(), doc.ErrorStr());
            return std::nullopt;
        }
        const xml::XMLElement* root = doc.RootElement();
        // The plist wrapper is optional, so a bare <dict> as root is read as well. Inside a
        // wrapper only the first child element counts.
        if (root && std::string_view(root->Name()) == "plist") root = root->FirstChildElement();
        if (!root) {
            log("property list %s has no value", source_.c_str());
            return std::nullopt;
        }
        return readValue(*root);
    }

private:
    Value readValue(const xml::XMLElement& e) {
        std::string_view name = e.Name();
        if (name == "dict") return readDict(e);
        if (name == "array") return readArray(e);
        // Dates and data stay as their raw text, with nothing decoded, so writing them again
        // produces <string> elements.
        if (name == "string" || name == "date" || name == "data") return elementText(e);
        if (name == "integer") return readInteger(e);
        if (name == "real") return readReal(e);
        if (name == "true") return true;
        if (name == "false") return false;
        log("property list %s: unknown element <%s> on line %d skipped", source_.c_str(), e.Name(), e.GetLineNum());
        // Null marks a skipped element; readDict and readArray both test for it and store nothing.
        return Value();
    }

    // Elements are consumed in pairs, a key and then whatever element follows it. In
    // <key>a</key><key>b</key><string>x</string> the second key is taken as the value of a and
    // skipped as unknown, then the string is skipped for want of a key, so the map stays empty.
    ValueMap readDict(const xml::XMLElement& dict) {
        ValueMap map;
        for (const xml::XMLElement* e = dict.FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::string_view(e->Name()) != "key") {
                log("property list %s: <%s> without a key on line %d skipped", source_.c_str(), e->Name(),
                    e->GetLineNum());
                continue;
            }
            std::string key = elementText(*e);
            const xml::XMLElement* valueElement = e->NextSiblingElement();
            if (!valueElement) {
                log("property list %s: key \"%s\" has no value", source_.c_str(), key.c_str());
                break;
            }
            Value value = readValue(*valueElement);
            // A repeated key keeps its last readable value; a later value that was skipped leaves
            // the earlier one in place.
            if (!value.isNull()) map.insert_or_assign(std::move(key), std::move(value));
            // Moves past the value, so that the loop's own step lands on the next key.
            e = valueElement;
        }
        return map;
    }

    ValueVector readArray(const xml::XMLElement& array) {
        ValueVector items;
        for (const xml::XMLElement* e = array.FirstChildElement(); e; e = e->NextSiblingElement()) {
            Value value = readValue(*e);
            if (!value.isNull()) items.push_back(std::move(value));
        }
        return items;
    }

    // The type of the result depends on the size: 42 becomes an int, 3000000000 exceeds INT_MAX
    // and becomes a double, and digits beyond long long are parsed as a real.
    Value readInteger(const xml::XMLElement& e) {
        std::string text = trimmed(elementText(e));
        const char* first = text.c_str();
        // from_chars accepts a minus sign but no plus sign.
        if (*first == '+') ++first;
        long long n = 0;
        auto [end, ec] = std::from_chars(first, text.c_str() + text.size(), n);
        // The whole text has to be consumed, so "12abc" is logged and read as 0, not as 12.
        if (ec == std::errc() && end == text.c_str() + text.size() && !text.empty()) {
            if (n >= INT_MIN && n <= INT_MAX) return static_cast<int>(n);
            return static_cast<double>(n);
        }
        if (ec == std::errc::result_out_of_range) return readRealText(text, e);
        log("property list %s: bad integer \"%s\" on line %d read as 0", source_.c_str(), text.c_str(),
            e.GetLineNum());
        return 0;
    }

    Value readReal(const xml::XMLElement& e) { return readRealText(trimmed(elementText(e)), e); }

    // Also takes integers too large for long long. The result is a double even on failure, so the
    // value keeps its real type.
    Value readRealText(const std::string& text, const xml::XMLElement& e) {
        const char* first = text.c_str();
        if (*first == '+') ++first;
        // Not strtod: it would follow the process locale's decimal separator.
        if (auto d = RealText::parse(std::string_view(first, text.c_str() + text.size() - first))) return *d;
        log("property list %s: bad real \"%s\" on line %d read as 0", source_.c_str(), text.c_str(), e.GetLineNum());
        return 0.0;
    }

    // Used in log lines only.
    std::string source_;
};

std::string formatReal(double d) { return RealText::format(d); }

// Use one writer per document: each writeDocument call adds a declaration, doctype and root to the
// same doc_.
class PlistWriter {
public:
    std::string writeDocument(const ValueMap& root) {
        appendDict(beginDocument(), root);
        return printed();
    }

    std::string writeDocument(const ValueVector& root) {
        appendArray(beginDocument(), root);
        return printed();
    }

private:
    xml::XMLElement& beginDocument() {
        doc_.InsertEndChild(doc_.NewDeclaration());
        // tinyxml2 prints an unknown node between "<!" and ">", which is why kDoctype has neither.
        doc_.InsertEndChild(doc_.NewUnknown(kDoctype));
        xml::XMLElement* plist = doc_.NewElement("plist");
        plist->SetAttribute("version", "1.0");
        doc_.InsertEndChild(plist);
        return *plist;
    }

    std::string printed() {
        xml::XMLPrinter printer;
        doc_.Print(&printer);
        // CStrSize counts the terminating null, which must not end up in the string.
        return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    }

    void appendValue(xml::XMLElement& parent, const Value& v) {
        switch (v.getType()) {
            case Value::Type::Map: appendDict(parent, v.asValueMap()); break;
            case Value::Type::Vector: appendArray(parent, v.asValueVector()); break;
            case Value::Type::String: appendText(parent, "string", v.asString()); break;
            case Value::Type::Integer: appendText(parent, "integer", v.asString()); break;
            case Value::Type::Double: appendText(parent, "real", formatReal(v.asDouble())); break;
            // A boolean is carried by the element's name, with no text.
            case Value::Type::Bool: parent.InsertEndChild(doc_.NewElement(v.asBool() ? "true" : "false")); break;
            case Value::Type::Null: break;
        }
    }

    void appendDict(xml::XMLElement& parent, const ValueMap& map) {
        xml::XMLElement* dict = doc_.NewElement("dict");
        parent.InsertEndChild(dict);
        for (const auto& [key, value] : map) {
            // Tested before the key is written, since a key without a value would make readDict
            // take the next key as its value.
            if (value.isNull()) {
                log("property list: null value of key \"%s\" left out", key.c_str());
                continue;
            }
            appendText(*dict, "key", key);
            appendValue(*dict, value);
        }
    }

    void appendArray(xml::XMLElement& parent, const ValueVector& items) {
        xml::XMLElement* array = doc_.NewElement("array");
        parent.InsertEndChild(array);
        for (const auto& value : items) {
            // Leaving an item out moves the later ones down: 1, null, 3 is written as two items.
            if (value.isNull()) {
                log("property list: null array item left out");
                continue;
            }
            appendValue(*array, value);
        }
    }

    void appendText(xml::XMLElement& parent, const char* name, const std::string& text) {
        xml::XMLElement* e = doc_.NewElement(name);
        // Empty text becomes an element without children, which elementText reads back as an empty
        // string.
        if (!text.empty()) e->InsertEndChild(doc_.NewText(text.c_str()));
        parent.InsertEndChild(e);
    }

    // Owns every node made through it, so the element pointers and references used above are valid
    // only while the writer lives.
    xml::XMLDocument doc_;
};

std::optional<Value> readFile(const std::string& name) {
    std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) {
        log("property list %s not found", name.c_str());
        return std::nullopt;
    }
    // Log lines carry the name as the caller gave it, not the resolved path.
    return PlistReader(name).readDocument(FileUtils::getInstance().getStringFromFile(path));
}

ValueMap asDict(std::optional<Value> v, const std::string& source) {
    if (!v) return {};
    if (v->getType() != Value::Type::Map) {
        log("property list %s is not a dict", source.c_str());
        return {};
    }
    return std::move(v->asValueMap());
}

ValueVector asArray(std::optional<Value> v, const std::string& source) {
    if (!v) return {};
    if (v->getType() != Value::Type::Vector) {
        log("property list %s is not an array", source.c_str());
        return {};
    }
    return std::move(v->asValueVector());
}

const char* const kTextSource = "(text)";

}  // namespace

ValueMap PropertyList::readDictFromFile(const std::string& name) { return asDict(readFile(name), name); }

ValueVector PropertyList::readArrayFromFile(const std::string& name) { return asArray(readFile(name), name); }

ValueMap PropertyList::readDict(const std::string& xmlText) {
    return asDict(PlistReader(kTextSource).readDocument(xmlText), kTextSource);
}

// Unlike readDict, this lets the caller tell failure from an empty dict: <dict/> gives an empty
// map, malformed text or another root type gives no value.
std::optional<ValueMap> PropertyList::parseDict(const std::string& xmlText, const std::string& source) {
    std::optional<Value> v = PlistReader(source).readDocument(xmlText);
    if (!v) return std::nullopt;
    if (v->getType() != Value::Type::Map) {
        log("property list %s is not a dict", source.c_str());
        return std::nullopt;
    }
    return std::move(v->asValueMap());
}

ValueVector PropertyList::readArray(const std::string& xmlText) {
    return asArray(PlistReader(kTextSource).readDocument(xmlText), kTextSource);
}

std::string PropertyList::writeDict(const ValueMap& dict) { return PlistWriter().writeDocument(dict); }

std::string PropertyList::writeArray(const ValueVector& array) { return PlistWriter().writeDocument(array); }

// The text is complete in memory before the file is touched. Null entries left out are only logged
// and do not affect the result.
bool PropertyList::writeDictToFile(const ValueMap& dict, const std::string& path) {
    return FileUtils::writeFileAtomically(path, writeDict(dict));
}

bool PropertyList::writeArrayToFile(const ValueVector& array, const std::string& path) {
    return FileUtils::writeFileAtomically(path, writeArray(array));
}

}  // namespace engine
