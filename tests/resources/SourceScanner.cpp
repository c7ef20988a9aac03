// Reads a C++ source as tokens and works out, for each resource name in it, the call that receives it.
#include "resources/SourceScanner.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace restest {

namespace {

// Stands for "no token" wherever an index is expected: no matching bracket, no enclosing bracket,
// no definition found.
constexpr size_t kNone = static_cast<size_t>(-1);
// The limit also ends circles, such as a helper that passes its parameter to itself; the answer is
// then Unknown, "followed too far".
constexpr int kMaxDepth = 12;  // helpers within helpers within variables: deeper than any game code goes

// --- tokens ---------------------------------------------------------------------------------------

enum class Kind { Ident, String, Number, Punct };

struct Token {
    Kind kind;
    std::string text;  // a string literal's value, without quotes, escapes resolved
    // The line a literal starts on, counted from 1, even when a raw string runs over several.
    int line;
};

// The cast matters: a char can be negative, and the <cctype> functions are undefined for such
// values.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Turns the source into tokens and drops comments and preprocessor lines, so names inside #include
// or #define are not seen. Good for one run, as run() moves the tokens out.
class Lexer {
public:
    // Keeps a reference, so the source has to outlive the lexer.
    explicit Lexer(const std::string& source) : s_(source) {}

    std::vector<Token> run() {
        // True while only white space has been met on the line, since a '#' starts a directive
        // only there.
        bool lineStart = true;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i_;
            } else if (c == '#' && lineStart) {
                skipPreprocessorLine();
            } else {
                lineStart = false;
                next();
            }
        }
        return std::move(out_);
    }

private:
    void next() {
        const char c = s_[i_];
        // Comments are tested before punctuation, or their slashes and the words in them would
        // become tokens.
        if (s_.compare(i_, 2, "//") == 0) {
            while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        } else if (s_.compare(i_, 2, "/*") == 0) {
            // A comment that is not closed takes the rest of the source.
            const size_t end = s_.find("*/", i_ + 2);
            skipTo(end == std::string::npos ? s_.size() : end + 2);
        } else if (c == '"') {
            out_.push_back({Kind::String, quoted(), line_});
        } else if (c == '\'') {
            charLiteral();
        } else if (isIdentStart(c)) {
            word();
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            number();
        } else {
            punct();
        }
    }

    // Moves on while counting line feeds, so tokens after a long comment or raw string keep their
    // right line.
    void skipTo(size_t end) {
        for (; i_ < end && i_ < s_.size(); ++i_) {
            if (s_[i_] == '\n') ++line_;
        }
    }

    void skipPreprocessorLine() {
        while (i_ < s_.size() && s_[i_] != '\n') {
            // A backslash at the line's end carries the directive on to the next line. The last
            // line feed is left for run(), which counts it.
            if (s_[i_] == '\\' && i_ + 1 < s_.size() && s_[i_ + 1] == '\n') {
                ++line_;
                ++i_;
            }
            ++i_;
        }
    }

    // At the opening quote; leaves i_ after the closing one.
    std::string quoted() {
        std::string text;
        ++i_;
        // A line feed ends a literal that was not closed, so one stray quote cannot swallow the
        // rest of the file.
        while (i_ < s_.size() && s_[i_] != '"' && s_[i_] != '\n') {
            char c = s_[i_++];
            if (c == '\\' && i_ < s_.size()) {
                const char e = s_[i_++];
                // Escapes other than \n and \t give the character after the backslash, which is
                // right for an escaped quote or backslash.
                c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            text += c;
        }
        if (i_ < s_.size() && s_[i_] == '"') ++i_;
        return text;
    }

    // At the quote after R: R"delim(...)delim".
    std::string raw() {
        const size_t open = s_.find('(', i_);
        if (open == std::string::npos) return quoted();
        // The delimiter is what stands between the quote and the parenthesis. For R"x(a)x" the end
        // looked for is )x", so quotes and parentheses inside the text do not end it.
        const std::string close = ")" + s_.substr(i_ + 1, open - i_ - 1) + "\"";
        const size_t end = s_.find(close, open);
        const size_t stop = end == std::string::npos ? s_.size() : end;
        std::string text = s_.substr(open + 1, stop - open - 1);
        skipTo(end == std::string::npos ? s_.size() : end + close.size());
        return text;
    }

    void charLiteral() {
        ++i_;
        while (i_ < s_.size() && s_[i_] != '\'' && s_[i_] != '\n') i_ += s_[i_] == '\\' ? 2 : 1;
        ++i_;
        // A character literal becomes a Number with a fixed text. Its own character is not kept,
        // so '(' or '"' cannot upset the matching of brackets or strings.
        out_.push_back({Kind::Number, "'c'", line_});
    }

    void word() {
        const size_t begin = i_;
        while (i_ < s_.size() && isIdentChar(s_[i_])) ++i_;
        const std::string text = s_.substr(begin, i_ - begin);
        // A prefix such as u8 or R counts only when the quote touches the word.
        const bool quote = i_ < s_.size() && s_[i_] == '"';
        // Taken before raw() runs, because that can move line_ on.
        const int line = line_;
        if (quote && (text == "R" || text == "u8R" || text == "uR" || text == "UR" || text == "LR")) {
            out_.push_back({Kind::String, raw(), line});
        } else if (quote && (text == "u8" || text == "u" || text == "U" || text == "L")) {
            out_.push_back({Kind::String, quoted(), line});
        } else {
            out_.push_back({Kind::Ident, text, line});
        }
    }

    void number() {
        const size_t begin = i_++;
        while (i_ < s_.size()) {
            const char d = s_[i_];
            const char before = s_[i_ - 1];
            const bool exponentSign =
                (d == '+' || d == '-') && (before == 'e' || before == 'E' || before == 'p' || before == 'P');
            // In 1'000 the quote belongs to the number; without this test it would open a
            // character literal. The sign in 1e-5 is kept by the test above for the same reason.
            const bool separator = d == '\'' && i_ + 1 < s_.size() && isIdentChar(s_[i_ + 1]);
            if (!isIdentChar(d) && d != '.' && !exponentSign && !separator) break;
            ++i_;
        }
        out_.push_back({Kind::Number, s_.substr(begin, i_ - begin), line_});
    }

    void punct() {
        // Pairs are kept whole so that "==" is not read as an assignment and "::" and "->" can be
        // tested as one token. ">>" is not among them, so the end of nested template arguments
        // stays two ">" tokens, which bodyAfter can step over.
        static const char* const kPairs[] = {"::", "->", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "++", "--"};
        for (const char* pair : kPairs) {
            if (s_.compare(i_, 2, pair) == 0) {
                out_.push_back({Kind::Punct, pair, line_});
                i_ += 2;
                return;
            }
        }
        out_.push_back({Kind::Punct, std::string(1, s_[i_]), line_});
        ++i_;
    }

    const std::string& s_;
    size_t i_ = 0;
    int line_ = 1;
    std::vector<Token> out_;
};

// A string literal whose value happens to be "(" or "true" is never taken for code.
bool is(const Token& t, const char* text) { return t.kind != Kind::String && t.text == text; }

// Index of the ')' closing the '(' at `open`, counting only parentheses (used before the full structure exists).
size_t closingParen(const std::vector<Token>& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (is(t[i], "(")) ++depth;
        if (is(t[i], ")") && --depth == 0) return i;
    }
    return kNone;
}

// "a" "b" is one literal; "map/star" + std::to_string(n) + ".png" becomes the pattern "map/star%d.png".
std::vector<Token> joinLiterals(const std::vector<Token>& in) {
    std::vector<Token> out;
    for (size_t i = 0; i < in.size(); ++i) {
        // Only literals that directly follow each other are joined. The result keeps the line of
        // the first one.
        if (in[i].kind == Kind::String && !out.empty() && out.back().kind == Kind::String) {
            out.back().text += in[i].text;
        } else {
            out.push_back(in[i]);
        }
        // Repeats for longer chains: "a" + to_string(x) + "b" + to_string(y) + "c" becomes
        // "a%db%dc". A chain that does not go on with another literal after the call is left as it
        // was.
        while (out.back().kind == Kind::String && i + 1 < in.size() && is(in[i + 1], "+")) {
            size_t k = i + 2;
            if (k + 1 < in.size() && is(in[k], "std") && is(in[k + 1], "::")) k += 2;
            if (k + 1 >= in.size() || !is(in[k], "to_string") || !is(in[k + 1], "(")) break;
            const size_t close = closingParen(in, k + 1);
            if (close == kNone || close + 2 >= in.size() || !is(in[close + 1], "+") ||
                in[close + 2].kind != Kind::String) {
                break;
            }
            // What to_string was given is dropped; the range of numbers has to be known to whoever
            // reads the pattern.
            out.back().text += "%d" + in[close + 2].text;
            i = close + 2;
        }
    }
    return out;
}

// --- names ----------------------------------------------------------------------------------------

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Sound effects are written without an extension: "sound/click" fits, while "sound/" alone or a
// name with a dot, blank or percent sign after it does not. 6 is the length of "sound/".
bool isSoundEffectName(const std::string& text) {
    return text.rfind("sound/", 0) == 0 && text.size() > 6 && text.find('.', 6) == std::string::npos &&
           text.find_first_of(" %\n") == std::string::npos;
}

bool isPicture(const std::string& name) { return endsWith(name, ".png") || endsWith(name, ".jpg"); }

// The text with its printf conversions taken out.
std::string withoutConversions(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Steps past the percent sign, then over flags, width, precision and length. The loop's
        // own increment passes the conversion letter, so "a%02db" leaves "ab".
        ++i;
        while (i < text.size() && std::string("-+ #0123456789.hlzjt").find(text[i]) != std::string::npos) ++i;
    }
    return out;
}

// --- the calls that take names --------------------------------------------------------------------

enum class RuleKind { Frame, File, FlagArg, ResTypeArg, PassThrough, Skip };

// Says what a call does with a name given to it. The table is searched by exact text, first with
// the class in front and then by the plain name.
struct Rule {
    const char* call;  // "Class::method" where the class tells it apart, else the plain name
    RuleKind kind;
    // Counted from 0, and read for those two kinds only.
    size_t arg = 0;  // FlagArg, ResTypeArg: the argument that says frame or file
};

// An entry without a class applies to a method of that name in any class. That is why the various
// create methods are listed with theirs: a plain "create" would say nothing certain.
const Rule kRules[] = {
    // A frame of the sprite-frame cache.
    {"createWithSpriteFrameName", RuleKind::Frame},
    {"initWithSpriteFrameName", RuleKind::Frame},
    {"getSpriteFrameByName", RuleKind::Frame},
    {"setSpriteFrame", RuleKind::Frame},
    {"addSpriteFrameWithName", RuleKind::Frame},
    {"addObjToScene", RuleKind::Frame},
    {"addObjToSceneNoScale", RuleKind::Frame},
    // A file found through the search paths.
    {"Sprite::create", RuleKind::File},
    {"Scale9Sprite::create", RuleKind::File},
    {"SpriteFrame::create", RuleKind::File},
    {"ParticleSystemQuad::create", RuleKind::File},
    {"initWithFile", RuleKind::File},
    {"setTexture", RuleKind::File},
    {"addImage", RuleKind::File},
    {"addImageAsync", RuleKind::File},
    {"createWithTTF", RuleKind::File},
    {"createWithBMFont", RuleKind::File},
    {"forFile", RuleKind::File},
    {"addSpriteFramesWithFile", RuleKind::File},
    {"addSpriteFrameWithFile", RuleKind::File},
    {"preloadEffect", RuleKind::File},
    {"playEffect", RuleKind::File},
    {"preloadBackgroundMusic", RuleKind::File},
    {"playBackgroundMusic", RuleKind::File},
    {"readDictFromFile", RuleKind::File},
    {"readArrayFromFile", RuleKind::File},
    {"getStringFromFile", RuleKind::File},
    {"getDataFromFile", RuleKind::File},
    {"fullPathForFilename", RuleKind::File},
    {"isFileExist", RuleKind::File},
    {"initBackground", RuleKind::File},
    {"initBackgroundPart", RuleKind::File},
    // A frame when the argument is true (fromFrameCache), a file when it is false.
    {"MenuItemSpriteScale::create", RuleKind::FlagArg, 3},
    {"initWithFrameName", RuleKind::FlagArg, 3},
    {"initButton", RuleKind::FlagArg, 2},
    // A frame with TextureResType::PLIST, a file with LOCAL or when the argument is left out.
    {"Button::create", RuleKind::ResTypeArg, 3},
    {"loadTextures", RuleKind::ResTypeArg, 3},
    {"loadTextureNormal", RuleKind::ResTypeArg, 1},
    {"loadTexturePressed", RuleKind::ResTypeArg, 1},
    {"loadTextureDisabled", RuleKind::ResTypeArg, 1},
    {"setBackGroundImage", RuleKind::ResTypeArg, 1},
    // The name comes back out: what the result is passed to decides.
    {"getTextMuliLanguage", RuleKind::PassThrough},
    {"frameName", RuleKind::PassThrough},
    {"soundFile", RuleKind::PassThrough},
    {"string", RuleKind::PassThrough},
    // Not read from the resources: log formats and files the game writes.
    {"log", RuleKind::Skip},
    {"printf", RuleKind::Skip},
    {"fprintf", RuleKind::Skip},
    {"saveScreenshot", RuleKind::Skip},
    {"saveFrame", RuleKind::Skip},
    {"saveToFile", RuleKind::Skip},
    {"writeFileAtomically", RuleKind::Skip},
    {"writeDictToFile", RuleKind::Skip},
    {"writeArrayToFile", RuleKind::Skip},
    {"removeFile", RuleKind::Skip},
};

const Rule* findRule(const std::string& key) {
    for (const Rule& rule : kRules) {
        if (key == rule.call) return &rule;
    }
    return nullptr;
}

// Words that can stand before "(" or "{" without naming a function or a variable. The code below
// uses this to tell a condition from a call and a block from a list of values.
bool isKeyword(const std::string& word) {
    static const char* const kWords[] = {"if",    "while",    "for",      "switch",   "return",        "sizeof",
                                         "catch", "decltype", "alignof",  "noexcept", "static_assert", "else",
                                         "do",    "try",      "namespace"};
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* k) { return word == k; });
}

// --- following a name through the code ------------------------------------------------------------

enum class Role { Frame, File, Unknown, Skip };

// `how` collects the calls on the way, such as "frameName -> createWithSpriteFrameName", and ends
// up in the test messages.
struct Decision {
    Role role = Role::Unknown;
    std::string how;
};

struct Range {
    size_t begin = 0, end = 0;  // tokens [begin, end)
    size_t size() const { return end - begin; }
};

// A helper being followed: its parameters stand for the arguments of the call that reached it.
struct Binding {
    // Points to a Binding on the stack of an enclosing helperRole call, so it must not be kept
    // after that call returns.
    const Binding* outer = nullptr;  // the bindings at the call site
    // Needed when the helper returns its parameter: the search then goes on from this token, where
    // the result of the call stands.
    size_t callee = kNone;           // the call site's callee token
    Range body;
    // Parameter name to the tokens of its argument. Those tokens were written at the call site, so
    // names in them are looked up in `outer`, not here.
    std::map<std::string, Range> args;
};

Decision combine(const std::vector<Decision>& decisions, const std::string& what) {
    const Decision* frame = nullptr;
    const Decision* file = nullptr;
    const Decision* unknown = nullptr;
    bool skipped = false;
    // The first decision of each kind is kept, and a clear use outweighs the rest: a variable both
    // logged and given to Sprite::create is a file. Frame and file together cannot be settled and
    // become Unknown; Skip wins only when nothing else was found.
    for (const Decision& d : decisions) {
        if (d.role == Role::Frame && !frame) frame = &d;
        if (d.role == Role::File && !file) file = &d;
        if (d.role == Role::Unknown && !unknown) unknown = &d;
        skipped = skipped || d.role == Role::Skip;
    }
    if (frame && file) return {Role::Unknown, "both a frame (" + frame->how + ") and a file (" + file->how + ")"};
    if (frame) return *frame;
    if (file) return *file;
    if (unknown) return *unknown;
    if (skipped) return {Role::Skip, "not read"};
    return {Role::Unknown, what + " is not passed on in this file"};
}

// Follows each literal of one source from its place outward: roleOf sees whether it is a call's
// argument or part of a statement, callRole asks the table, and helperRole, returnedRole and
// variableRole carry on through functions and variables until a listed call or a dead end is met.
// The brackets are matched once, at construction, and the rest relies on those tables.
class FileScan {
public:
    explicit FileScan(std::vector<Token> tokens) : t_(std::move(tokens)) { structure(); }

    std::vector<ResourceUse> uses(const std::string& where);

private:
    void structure();
    // "<" is not an opener, as it cannot be told from "less than" by its token.
    bool isOpener(size_t i) const { return is(t_[i], "(") || is(t_[i], "{") || is(t_[i], "["); }

    Decision roleOf(size_t pos, const Binding* b, int depth) const;
    Decision callRole(size_t callee, size_t open, size_t arg, const Binding* b, int depth) const;
    Decision helperRole(size_t callee, size_t open, size_t arg, const Binding* b, int depth) const;
    Decision statementRole(size_t pos, const Binding* b, int depth) const;
    Decision variableRole(const std::string& name, Range scope, const Binding* b, int depth) const;
    // Not const like the others, because it marks literals in consumed_.
    Decision formatted(size_t format, std::string& name, const Binding* b, int depth);

    std::vector<Range> arguments(size_t open) const;
    size_t argumentIndex(size_t open, size_t pos) const;
    std::string key(size_t callee) const;
    std::optional<bool> flag(Range r, const Binding* b) const;
    std::optional<bool> resTypeIsPlist(Range r, const Binding* b) const;
    std::string paramName(Range r) const;
    size_t blockEnd(size_t pos) const;
    bool isInitializerBrace(size_t open) const;
    bool followsWritablePath(size_t pos) const;

    struct Definition {
        size_t params = kNone;
        size_t body = kNone;
    };
    // Both fields are kNone when no definition with a body is found in this source.
    Definition findDefinition(size_t callee) const;
    size_t bodyAfter(size_t close) const;
    Decision returnedRole(size_t pos, int depth) const;

    std::vector<Token> t_;
    // For a bracket, the index of its partner, in both directions; kNone for other tokens and for
    // brackets without one.
    std::vector<size_t> match_;
    std::vector<size_t> parent_;  // the innermost bracket around each token
    std::vector<bool> consumed_;  // literals already read as parts of an snprintf name
};

void FileScan::structure() {
    match_.assign(t_.size(), kNone);
    parent_.assign(t_.size(), kNone);
    consumed_.assign(t_.size(), false);
    std::vector<size_t> open;
    for (size_t i = 0; i < t_.size(); ++i) {
        // Set before the push, so an opening bracket gets the bracket around it as parent and not
        // itself.
        parent_[i] = open.empty() ? kNone : open.back();
        if (isOpener(i)) {
            open.push_back(i);
            continue;
        }
        const char* opener = is(t_[i], ")") ? "(" : is(t_[i], "}") ? "{" : is(t_[i], "]") ? "[" : nullptr;
        if (!opener) continue;
        // Tolerates unbalanced code: closes back to the nearest bracket of the same kind.
        auto it = std::find_if(open.rbegin(), open.rend(), [&](size_t o) { return is(t_[o], opener); });
        // A closing bracket without a partner is ignored.
        if (it == open.rend()) continue;
        const size_t o = *it;
        // Removes the matched opener and those opened after it. In "( { )" the parenthesis closes
        // and the brace is dropped without a match.
        open.erase(std::next(it).base(), open.end());
        match_[o] = i;
        match_[i] = o;
        // At this point the closing bracket still had a bracket from inside the pair as parent;
        // now both ends share the outer one.
        parent_[i] = parent_[o];
    }
}

std::vector<Range> FileScan::arguments(size_t open) const {
    std::vector<Range> args;
    const size_t close = match_[open];
    // Empty parentheses, or ones never closed, give no arguments.
    if (close == kNone || close == open + 1) return args;
    size_t begin = open + 1;
    for (size_t i = open + 1; i < close; ++i) {
        // Only commas directly inside this bracket separate arguments, so f(a, g(b, c)) has two.
        if (parent_[i] == open && is(t_[i], ",")) {
            args.push_back({begin, i});
            begin = i + 1;
        }
    }
    args.push_back({begin, close});
    return args;
}

size_t FileScan::argumentIndex(size_t open, size_t pos) const {
    size_t index = 0;
    for (size_t i = open + 1; i < pos; ++i) {
        if (parent_[i] == open && is(t_[i], ",")) ++index;
    }
    return index;
}

std::string FileScan::key(size_t callee) const {
    // Takes just the last qualifier: a::b::c gives "b::c", and x.foo gives "foo".
    if (callee >= 2 && is(t_[callee - 1], "::") && t_[callee - 2].kind == Kind::Ident) {
        return t_[callee - 2].text + "::" + t_[callee].text;
    }
    return t_[callee].text;
}

std::optional<bool> FileScan::flag(Range r, const Binding* b) const {
    // A constant or a parameter is one token. An expression such as !x is not worked out and
    // counts as unknown.
    if (r.size() != 1) return std::nullopt;
    const Token& tok = t_[r.begin];
    if (is(tok, "true")) return true;
    if (is(tok, "false")) return false;
    if (b && tok.kind == Kind::Ident) {
        auto it = b->args.find(tok.text);
        // Inside a helper the flag may be its own parameter, so the argument given at the call
        // site is read instead, as far out as the bindings go.
        if (it != b->args.end()) return flag(it->second, b->outer);
    }
    return std::nullopt;
}

std::optional<bool> FileScan::resTypeIsPlist(Range r, const Binding* b) const {
    // The value may carry any qualifiers, so the whole range is searched and the first of the two
    // words decides.
    for (size_t i = r.begin; i < r.end; ++i) {
        if (is(t_[i], "PLIST")) return true;
        if (is(t_[i], "LOCAL")) return false;
    }
    if (b && r.size() == 1) {
        auto it = b->args.find(t_[r.begin].text);
        if (it != b->args.end()) return resTypeIsPlist(it->second, b->outer);
    }
    return std::nullopt;
}

// The parameter's name: the last word before a default argument.
std::string FileScan::paramName(Range r) const {
    std::string name;
    for (size_t i = r.begin; i < r.end; ++i) {
        // Stops before the default value, so "const std::string& name = other" gives "name".
        if (is(t_[i], "=")) break;
        if (t_[i].kind == Kind::Ident) name = t_[i].text;
    }
    return name;
}

// A brace that holds values (int a[] = {..}, Rule r{..}, f({..})) rather than statements.
bool FileScan::isInitializerBrace(size_t open) const {
    if (open == 0) return false;
    const Token& before = t_[open - 1];
    // A name before the brace also fits a struct or class body, so such a body counts as holding
    // values, and blockEnd looks past it.
    if (before.kind == Kind::Ident) return !isKeyword(before.text);
    return is(before, "=") || is(before, "(") || is(before, ",") || is(before, "{") || is(before, "return");
}

// Where the block holding the statement at pos ends (the end of the file at namespace or class scope).
size_t FileScan::blockEnd(size_t pos) const {
    // Climbs from bracket to bracket until it meets a block of statements. Initializer lists and
    // namespaces are passed over, so a constant at namespace scope is searched for to the end of
    // the file.
    for (size_t p = parent_[pos]; p != kNone; p = parent_[p]) {
        const bool ns = (p >= 1 && is(t_[p - 1], "namespace")) || (p >= 2 && is(t_[p - 2], "namespace"));
        if (is(t_[p], "{") && !isInitializerBrace(p) && !ns) return match_[p] == kNone ? t_.size() : match_[p];
    }
    return t_.size();
}

bool FileScan::followsWritablePath(size_t pos) const {
    // Matches getWritablePath() + "name", looking at the four tokens before the literal.
    return pos >= 4 && is(t_[pos - 1], "+") && is(t_[pos - 2], ")") && is(t_[pos - 3], "(") &&
           is(t_[pos - 4], "getWritablePath");
}

// Skips what may stand between a parameter list and the body (const, override, a trailing return type);
// the body's brace, or kNone when no body follows.
size_t FileScan::bodyAfter(size_t close) const {
    size_t j = close + 1;
    while (j < t_.size() && (t_[j].kind == Kind::Ident || is(t_[j], "::") || is(t_[j], "->") || is(t_[j], "&") ||
                             is(t_[j], "*") || is(t_[j], "<") || is(t_[j], ">"))) {
        ++j;
    }
    // A call is followed by something like ";" or ")", so kNone also serves the callers as the
    // sign that a call and not a definition was found.
    return j < t_.size() && is(t_[j], "{") ? j : kNone;
}

FileScan::Definition FileScan::findDefinition(size_t callee) const {
    const std::string& name = t_[callee].text;
    const std::string qualifier = callee >= 2 && is(t_[callee - 1], "::") ? t_[callee - 2].text : "";
    // A lambda kept in a variable: the nearest one before the call.
    if (qualifier.empty()) {
        // Counts down from the token before the call and stops after index 0, without the unsigned
        // index running below it.
        for (size_t k = callee; k-- > 0;) {
            if (t_[k].text != name || t_[k].kind != Kind::Ident || k + 3 >= t_.size() || !is(t_[k + 1], "=") ||
                !is(t_[k + 2], "[") || match_[k + 2] == kNone) {
                continue;
            }
            const size_t params = match_[k + 2] + 1;
            if (params >= t_.size() || !is(t_[params], "(") || match_[params] == kNone) continue;
            const size_t body = bodyAfter(match_[params]);
            if (body != kNone) return {params, body};
        }
    }
    for (size_t k = 0; k + 1 < t_.size(); ++k) {
        if (k == callee || t_[k].kind != Kind::Ident || t_[k].text != name || !is(t_[k + 1], "(") ||
            match_[k + 1] == kNone) {
            continue;
        }
        // A call written Foo::bar accepts only a definition that is written Foo::bar too.
        if (!qualifier.empty() && !(k >= 2 && is(t_[k - 1], "::") && t_[k - 2].text == qualifier)) continue;
        // A declaration or another call has no body, so the search goes on; the first definition
        // that has one is used.
        const size_t body = bodyAfter(match_[k + 1]);
        if (body != kNone) return {k + 1, body};
    }
    return {};
}

// How the value that starts at pos is used.
Decision FileScan::roleOf(size_t pos, const Binding* b, int depth) const {
    if (depth > kMaxDepth) return {Role::Unknown, "followed too far"};
    if (followsWritablePath(pos)) return {Role::Skip, "a file of the writable folder"};
    const size_t open = parent_[pos];
    // Outside parentheses the value is not an argument, so the statement around it decides.
    if (open == kNone || !is(t_[open], "(")) return statementRole(pos, b, depth);
    const bool called = open > 0 && t_[open - 1].kind == Kind::Ident;
    // A name inside if (...) or while (...) is only tested there; that says nothing about its
    // kind.
    if (called && isKeyword(t_[open - 1].text) && !is(t_[open - 1], "return")) {
        return {Role::Unknown, "tested in " + t_[open - 1].text + " (...)"};
    }
    // The parenthesis now stands for the value: in f((x)) the search goes on from the inner "("
    // and finds it to be an argument of f.
    if (!called || is(t_[open - 1], "return")) return roleOf(open, b, depth + 1);  // a grouping or a cast
    return callRole(open - 1, open, argumentIndex(open, pos), b, depth);
}

Decision FileScan::callRole(size_t callee, size_t open, size_t arg, const Binding* b, int depth) const {
    const std::string name = key(callee);
    const Rule* rule = findRule(name);
    // The name with its class is tried first, so that Sprite::create finds its own entry; then the
    // bare method name.
    if (!rule) rule = findRule(t_[callee].text);
    if (!rule) return helperRole(callee, open, arg, b, depth);
    const std::vector<Range> args = arguments(open);
    switch (rule->kind) {
        case RuleKind::Frame:
            return {Role::Frame, name};
        case RuleKind::File:
            return {Role::File, name};
        case RuleKind::Skip:
            return {Role::Skip, name};
        case RuleKind::PassThrough: {
            // The result of the call stands where its name stands, so the role of that token is
            // asked for. In createWithSpriteFrameName(frameName("a.png")) this finds the outer
            // call and gives Frame.
            Decision d = roleOf(callee, b, depth + 1);
            d.how = name + " -> " + d.how;
            return d;
        }
        case RuleKind::FlagArg: {
            // When the flag is left out its default is not known here, so the use stays Unknown.
            // With a resource type below, leaving it out means a file.
            const auto f = rule->arg < args.size() ? flag(args[rule->arg], b) : std::nullopt;
            if (!f) return {Role::Unknown, name + " with a frame-or-file argument that is not a constant"};
            return {*f ? Role::Frame : Role::File, name + "(..., " + (*f ? "true" : "false") + ")"};
        }
        case RuleKind::ResTypeArg: {
            if (rule->arg >= args.size()) return {Role::File, name};
            const auto plist = resTypeIsPlist(args[rule->arg], b);
            if (!plist) return {Role::Unknown, name + " with a resource type that is not a constant"};
            return {*plist ? Role::Frame : Role::File, name + (*plist ? "(..., PLIST)" : "(..., LOCAL)")};
        }
    }
    return {Role::Unknown, name};
}

// A call not in the table: when this file defines it, where it passes that parameter decides.
Decision FileScan::helperRole(size_t callee, size_t open, size_t arg, const Binding* b, int depth) const {
    const std::string name = key(callee);
    const Definition def = findDefinition(callee);
    // The helper is defined elsewhere or its body is not closed, so there is nothing to follow.
    if (def.body == kNone || match_[def.body] == kNone) return {Role::Unknown, "passed to " + name};
    const std::vector<Range> params = arguments(def.params);
    // More arguments than parameters, so none of them names this value.
    if (arg >= params.size()) return {Role::Unknown, "passed to " + name};
    Binding inner;
    inner.outer = b;
    inner.callee = callee;
    // The tokens between the braces, without the braces.
    inner.body = {def.body + 1, match_[def.body]};
    const std::vector<Range> args = arguments(open);
    // Parameters the call leaves to their defaults get no entry, so a flag among them stays
    // unknown.
    for (size_t i = 0; i < params.size() && i < args.size(); ++i) inner.args[paramName(params[i])] = args[i];
    // Example: add("a.png", true) with a body that calls initButton(name, x, cached). The
    // parameter `name` is followed to initButton, its third argument `cached` is looked up in the
    // binding and gives true, and the answer is Frame by "add -> initButton(..., true)".
    Decision d = variableRole(paramName(params[arg]), inner.body, &inner, depth + 1);
    d.how = name + " -> " + d.how;
    return d;
}

// Returned from a function of this file: where its callers in this file pass the result decides.
Decision FileScan::returnedRole(size_t pos, int depth) const {
    if (depth > kMaxDepth) return {Role::Unknown, "followed too far"};
    size_t function = kNone;
    // Climbs out of the blocks around the return until one turns out to be a function's body.
    // Blocks of if, for and the like also follow a ")", but the word before their "(" is a
    // keyword, so they are passed.
    for (size_t p = parent_[pos]; p != kNone && function == kNone; p = parent_[p]) {
        if (!is(t_[p], "{") || isInitializerBrace(p)) continue;
        size_t close = p;
        while (close > 0 && !is(t_[close - 1], ")") && !is(t_[close - 1], ";") && !is(t_[close - 1], "}")) --close;
        close = close > 0 ? close - 1 : 0;
        // The brace has to be the body of exactly this parameter list, with nothing between but
        // what bodyAfter allows.
        if (!is(t_[close], ")") || bodyAfter(close) != p) continue;
        const size_t open = match_[close];
        if (open == kNone || open == 0) continue;
        if (t_[open - 1].kind == Kind::Ident && !isKeyword(t_[open - 1].text)) function = open - 1;
        // For "auto pick = [...](...) {" the word before the parameters is the "]" of the capture,
        // and the function's name is the variable before the "=".
        const size_t capture = is(t_[open - 1], "]") ? match_[open - 1] : kNone;  // a lambda kept in a variable
        if (capture != kNone && capture >= 2 && is(t_[capture - 1], "=") && t_[capture - 2].kind == Kind::Ident) {
            function = capture - 2;
        }
    }
    if (function == kNone) return {Role::Unknown, "returned"};
    const std::string& name = t_[function].text;
    std::vector<Decision> decisions;
    for (size_t k = 0; k + 1 < t_.size(); ++k) {
        if (k == function || t_[k].kind != Kind::Ident || t_[k].text != name || !is(t_[k + 1], "(")) continue;
        if (match_[k + 1] == kNone || bodyAfter(match_[k + 1]) != kNone) continue;  // another definition
        // A call on some object may be a different class's method of the same name, so it is not
        // counted.
        if (k > 0 && (is(t_[k - 1], ".") || is(t_[k - 1], "->"))) continue;
        // No bindings are passed on: these callers have nothing to do with a helper that was being
        // followed.
        Decision d = roleOf(k, nullptr, depth + 1);
        d.how = name + "() -> " + d.how;
        decisions.push_back(d);
    }
    return combine(decisions, "the result of " + name + "()");
}

// A value in a statement of its own: an initializer, an assignment, a return, an element of a list.
Decision FileScan::statementRole(size_t pos, const Binding* b, int depth) const {
    const size_t open = parent_[pos];
    const bool list = open != kNone && is(t_[open], "{") && isInitializerBrace(open);
    // For "names[] =" or "a[i] =" the brackets are jumped, so the name before them is returned;
    // empty when no name is there.
    auto nameBefore = [&](size_t j) {
        if (j > 0 && is(t_[j], "]") && match_[j] != kNone) j = match_[j] - 1;
        return t_[j].kind == Kind::Ident ? t_[j].text : std::string();
    };
    std::string variable;
    size_t from = pos + 1;
    bool reachedOpen = true;
    // The walk back does not leave the bracket that holds the value.
    const size_t stop = open == kNone ? 0 : open + 1;
    for (size_t j = pos; j > stop;) {
        const Token& tok = t_[--j];
        // A finished bracket pair is jumped as a whole, so a "=" or ";" inside it, as in a
        // lambda's body, is not mistaken for this statement's own.
        if ((is(tok, ")") || is(tok, "]")) && match_[j] != kNone && match_[j] >= stop) {
            j = match_[j];
        } else if (is(tok, "return")) {
            // While a helper is being followed its result goes to the one call that led here.
            // Otherwise the callers in the file are all asked.
            if (b && pos >= b->body.begin && pos < b->body.end) return roleOf(b->callee, b->outer, depth + 1);
            return returnedRole(pos, depth + 1);
        } else if (is(tok, "=")) {
            // In s = ok ? "a.png" : "b.png" the walk from either literal reaches this "=", so both
            // are judged by what happens to s.
            variable = nameBefore(j - 1);
            reachedOpen = false;
            break;
        } else if (is(tok, ",") && list) {
            continue;  // the list's elements
        } else if (is(tok, ";") || is(tok, "{") || is(tok, "}") || is(tok, "(") || is(tok, "[") || is(tok, ",")) {
            reachedOpen = false;
            break;
        }
    }
    if (variable.empty() && reachedOpen && list) {
        // int a[] = {...}; Rule r{...}; f({...}); {{...}, {...}}
        const Token& before = t_[open - 1];
        // A list within a list, or one passed straight to a call: the brace now stands for the
        // value, and the search goes on one level further out.
        if (!is(before, "=") && before.kind != Kind::Ident) return roleOf(open, b, depth + 1);
        variable = is(before, "=") ? nameBefore(open - 2) : before.text;
        // The uses of the variable are looked for after the whole list, not among its other
        // elements.
        from = match_[open] == kNone ? pos + 1 : match_[open];
    }
    if (variable.empty()) return {Role::Unknown, "not passed to a call"};
    return variableRole(variable, {from, blockEnd(pos)}, b, depth + 1);
}

// Every place in scope where the variable is passed on (through range-for loops too).
Decision FileScan::variableRole(const std::string& name, Range scope, const Binding* b, int depth) const {
    if (depth > kMaxDepth) return {Role::Unknown, "followed too far"};
    std::vector<Decision> decisions;
    for (size_t k = scope.begin; k < scope.end && k < t_.size(); ++k) {
        if (t_[k].kind != Kind::Ident || t_[k].text != name) continue;
        if (k + 1 < t_.size() && is(t_[k + 1], "=")) continue;               // assigned, not read
        if (k > 0 && (is(t_[k - 1], ".") || is(t_[k - 1], "->"))) continue;  // another object's member
        const size_t open = parent_[k];
        // In for (auto& n : names) the token before ":" is the loop variable. What the loop body
        // does with n decides for names.
        if (k >= 2 && is(t_[k - 1], ":") && t_[k - 2].kind == Kind::Ident && open != kNone && open > 0 &&
            is(t_[open - 1], "for") && match_[open] != kNone) {
            const size_t bodyBegin = match_[open] + 1;
            size_t bodyEnd = bodyBegin;
            if (bodyBegin < t_.size() && is(t_[bodyBegin], "{") && match_[bodyBegin] != kNone) {
                bodyEnd = match_[bodyBegin];
            } else {
                while (bodyEnd < t_.size() && !(is(t_[bodyEnd], ";") && parent_[bodyEnd] == parent_[open])) ++bodyEnd;
            }
            // The body is either the block in braces or the single statement up to its ";".
            decisions.push_back(variableRole(t_[k - 2].text, {bodyBegin, bodyEnd}, b, depth + 1));
            continue;
        }
        decisions.push_back(roleOf(k, b, depth + 1));
    }
    // When no use was found the list is empty, and combine says that the variable is not passed
    // on.
    return combine(decisions, name);
}

// snprintf(buffer, size, format, ...): the format with literal %s arguments put in, then where the
// buffer goes. "%s%d.%s", "map/loading", i, "png" names "map/loading%d.png".
Decision FileScan::formatted(size_t format, std::string& name, const Binding* b, int depth) {
    const size_t open = parent_[format];
    const std::vector<Range> args = arguments(open);
    const size_t formatArg = argumentIndex(open, format);
    // The first value after the format; it moves on by one with each conversion, whether or not a
    // literal was put in.
    size_t next = formatArg + 1;
    std::string out;
    const std::string& text = t_[format].text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::string("-+ #0123456789.hlzjt").find(text[j]) != std::string::npos) ++j;
        const std::string conversion = text.substr(i, j - i + 1);
        const bool literal = next < args.size() && args[next].size() == 1 && t_[args[next].begin].kind == Kind::String;
        if (j < text.size() && text[j] == 's' && literal) {
            out += t_[args[next].begin].text;
            // Keeps uses() from reporting this literal as a name of its own. That works because
            // the arguments stand after the format and so are reached later.
            consumed_[args[next].begin] = true;
        } else {
            out += conversion;
        }
        ++next;
        i = j;
    }
    name = out;
    // The buffer can be followed only when it is a plain variable.
    if (args.empty() || args[0].size() != 1 || t_[args[0].begin].kind != Kind::Ident) {
        return {Role::Unknown, "formatted into an expression"};
    }
    // Starts after the snprintf call, so what the buffer was used for earlier in the block does
    // not count.
    const size_t statementEnd = match_[open] == kNone ? format + 1 : match_[open];
    Decision d = variableRole(t_[args[0].begin].text, {statementEnd, blockEnd(open)}, b, depth + 1);
    d.how = "snprintf -> " + d.how;
    return d;
}

std::vector<ResourceUse> FileScan::uses(const std::string& where) {
    std::vector<ResourceUse> found;
    for (size_t i = 0; i < t_.size(); ++i) {
        if (t_[i].kind != Kind::String || consumed_[i]) continue;
        std::string name = t_[i].text;
        Decision d;
        const size_t open = parent_[i];
        const bool inPrintf = open != kNone && open > 0 && is(t_[open], "(") &&
                              (is(t_[open - 1], "snprintf") || is(t_[open - 1], "sprintf"));
        // sprintf has no size argument, so its format is one place earlier.
        const size_t formatArg = inPrintf && is(t_[open - 1], "snprintf") ? 2 : 1;
        if (inPrintf && argumentIndex(open, i) == formatArg) {
            d = formatted(i, name, nullptr, 0);
            // Tested after the arguments are put in: "%s%d.%s" alone has no extension and would be
            // thrown away.
            if (!isResourceName(name)) continue;
        } else {
            if (!isResourceName(name)) continue;
            d = roleOf(i, nullptr, 0);
        }
        if (d.role == Role::Skip) continue;
        // The code leaves out the extension, so "sound/click" is reported as the file
        // "sound/click.mp3".
        if (isSoundEffectName(name)) name += ".mp3";
        ResourceUse use;
        use.name = name;
        use.where = where + ":" + std::to_string(t_[i].line);
        use.how = d.how;
        if (d.role == Role::Frame) {
            use.wanted = Wanted::Frame;
        } else if (d.role == Role::File) {
            use.wanted = Wanted::File;
        } else {
            // Only pictures can be frames: a font, sound or layout is a file whatever the call.
            use.wanted = isPicture(name) ? Wanted::Either : Wanted::File;
            // ResourceNamesTest looks for this word at the start of `how`; change both together.
            use.how = "unclassified: " + d.how;
        }
        found.push_back(std::move(use));
    }
    return found;
}

}  // namespace

bool isResourceName(const std::string& text) {
    if (isSoundEffectName(text)) return true;
    static const char* const kExtensions[] = {".png", ".jpg", ".plist", ".fnt", ".ttf",
                                              ".TTF", ".mp3", ".json",  ".csv"};
    for (const char* ext : kExtensions) {
        if (!endsWith(text, ext) || text.find('\n') != std::string::npos) continue;
        // The stem must hold a letter or digit once the conversions are gone. "map/%d.jpg" leaves
        // "map/" and is a name, while "%s.png" and ".png" leave nothing and are not.
        const std::string stem = withoutConversions(text.substr(0, text.size() - std::string(ext).size()));
        return std::any_of(stem.begin(), stem.end(), [](char c) { return isIdentChar(c) && c != '_'; });
    }
    return false;
}

std::vector<ResourceUse> SourceScanner::scan(const std::string& source, const std::string& where) const {
    // A new FileScan is built for each source and owns its tokens, so nothing carries over from
    // one source to the next.
    FileScan file(joinLiterals(Lexer(source).run()));
    return file.uses(where);
}

}  // namespace restest
