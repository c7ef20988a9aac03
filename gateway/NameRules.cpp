// NFC, the refused code points and TR 39 skeletons, through ICU.
#include "gateway/NameRules.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

#include <memory>
#include <vector>

namespace nubo::gateway {

namespace {

// Checks and compares names with ICU. normalise takes UTF-8 to UTF-16, composes it to NFC, tests
// the code points and converts back; skeleton maps a name to a form that look-alikes share, using
// one checker kept for the life of the program. The ICU calls that produce text run twice, first
// without a buffer to learn the length, then into a string of that size.
struct SpoofCloser {
    void operator()(USpoofChecker* c) const { uspoof_close(c); }
};

// Opened once; ICU allows any number of threads to ask one checker for skeletons.
const USpoofChecker* spoofChecker() {
    // A failed open is kept as null and not tried again, so each later skeleton comes back empty.
    static const std::unique_ptr<USpoofChecker, SpoofCloser> checker = [] {
        UErrorCode e = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, SpoofCloser> c(uspoof_open(&e));
        if (U_FAILURE(e)) c.reset();
        return c;
    }();
    return checker.get();
}

bool toUtf16(const std::string& in, std::u16string& out) {
    UErrorCode e = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, in.data(), static_cast<int32_t>(in.size()), &e);
    // Without a buffer ICU reports an overflow along with the length, so that error is the
    // expected result here. Malformed UTF-8 gives a different one and is refused.
    if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e)) return false;
    out.assign(static_cast<std::size_t>(length), u'\0');
    // ICU functions return at once when handed a failed code, so the overflow must be cleared
    // before the second call.
    e = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), length, nullptr, in.data(), static_cast<int32_t>(in.size()),
                  &e);
    // The buffer has no room for a terminating null; ICU reports that as a warning, which still
    // counts as success.
    return U_SUCCESS(e);
}

bool toUtf8(const std::u16string& in, std::string& out) {
    UErrorCode e = U_ZERO_ERROR;
    int32_t length = 0;
    const auto* src = reinterpret_cast<const UChar*>(in.data());
    u_strToUTF8(nullptr, 0, &length, src, static_cast<int32_t>(in.size()), &e);
    if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e)) return false;
    out.assign(static_cast<std::size_t>(length), '\0');
    e = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, src, static_cast<int32_t>(in.size()), &e);
    return U_SUCCESS(e);
}

bool nfc(const std::u16string& in, std::u16string& out) {
    UErrorCode e = U_ZERO_ERROR;
    // This instance belongs to ICU and must not be closed.
    const UNormalizer2* n = unorm2_getNFCInstance(&e);
    if (U_FAILURE(e)) return false;
    const auto* src = reinterpret_cast<const UChar*>(in.data());
    // Composing can change the length: e followed by U+0301 is two units going in and one coming
    // out.
    int32_t length = unorm2_normalize(n, src, static_cast<int32_t>(in.size()), nullptr, 0, &e);
    if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e)) return false;
    out.assign(static_cast<std::size_t>(length), u'\0');
    e = U_ZERO_ERROR;
    unorm2_normalize(n, src, static_cast<int32_t>(in.size()), reinterpret_cast<UChar*>(out.data()), length, &e);
    return U_SUCCESS(e);
}

// Code points no name may hold anywhere: they are invisible, reorder the text around them, or mean
// nothing yet (and could mean anything in a later Unicode).
bool refusedCodePoint(UChar32 c) {
    // Format characters include the zero width joiner, so emoji joined by it are refused. What
    // counts as unassigned follows the Unicode data of the ICU in use.
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_UNASSIGNED:
        case U_SURROGATE:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

// Every code point of a UTF-16 text, in order.
std::vector<UChar32> codePoints(const std::u16string& s) {
    std::vector<UChar32> out;
    const auto* p = reinterpret_cast<const UChar*>(s.data());
    auto length = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U16_NEXT advances `i` itself, by two units for a surrogate pair, which is why the loop
        // header has no increment.
        U16_NEXT(p, i, length, c);
        out.push_back(c);
    }
    return out;
}

}  // namespace

bool NameRules::normalise(const std::string& name, std::string& out) {
    std::u16string wide, composed;
    if (name.empty() || !toUtf16(name, wide) || !nfc(wide, composed)) return false;
    std::vector<UChar32> points = codePoints(composed);
    // White space is refused only at the ends: "Ana B" passes, "Ana " does not.
    if (points.empty() || u_isUWhiteSpace(points.front()) || u_isUWhiteSpace(points.back())) return false;
    for (UChar32 c : points)
        if (refusedCodePoint(c)) return false;
    std::string text;
    // The limit is in UTF-8 bytes after composing, so e with U+0301 counts as 2 bytes, not 3.
    // `out` is written only once all checks have passed.
    if (!toUtf8(composed, text) || text.empty() || text.size() > maxNameBytes) return false;
    out = std::move(text);
    return true;
}

// An empty result also stands for failure, so two empty skeletons do not show that two names look
// alike.
std::string NameRules::skeleton(const std::string& name) {
    const USpoofChecker* checker = spoofChecker();
    if (!checker) return {};
    UErrorCode e = U_ZERO_ERROR;
    int32_t length = uspoof_getSkeletonUTF8(checker, 0, name.data(), static_cast<int32_t>(name.size()), nullptr, 0, &e);
    if (e != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(e)) return {};
    std::string out(static_cast<std::size_t>(length), '\0');
    e = U_ZERO_ERROR;
    uspoof_getSkeletonUTF8(checker, 0, name.data(), static_cast<int32_t>(name.size()), out.data(), length, &e);
    return U_SUCCESS(e) ? out : std::string();
}

}  // namespace nubo::gateway
