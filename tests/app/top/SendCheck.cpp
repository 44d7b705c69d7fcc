/*
 * Reads C++ source as plain text, finds the calls `send(` and `sendIfDefined(` whose method name
 * can be read from a literal, and reports the ones that the given class tables do not answer. One
 * check asks whether any table has the name; the other works out the class of the receiver from
 * the declarations around the call. Both rest on blanked copies of the text that keep its length,
 * so an offset found in one copy holds in the other and in the source. The typed check parses all
 * sources and links classes to tables before it looks at a send. A receiver whose class cannot be
 * settled is -1 or null on the way and the send is passed over, so doubt gives no fault.
 */
#include "SendCheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <unordered_map>

namespace kb::app::test {
namespace {

bool isIdent(char c) {
    // The cast matters: isalnum has undefined behaviour for a negative char, which a byte above
    // 127 can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string trim(const std::string& s) {
    // Text of nothing but blanks gives an empty string here, so the search from the end below is
    // sure to find a character.
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Joins the first `count` parts, so that a caller can try shorter and shorter scopes. `count` must
// not exceed the number of parts; zero gives an empty string.
std::string joined(const std::vector<std::string>& parts, size_t count) {
    std::string r;
    for (size_t i = 0; i < count; ++i) r += (i ? "::" : "") + parts[i];
    return r;
}

// Comments become blanks in both texts; `code` also blanks the insides of string and character
// literals, so that braces and declarations are read from code only. Positions and line breaks
// stay as they are.
struct Texts {
    std::string plain, code;
};

// One scan from left to right takes a comment, literal or directive whole and goes on after it. So
// a quote inside a comment opens no string, and `//` inside a string opens no comment.
Texts blanked(const std::string& t) {
    Texts r{t, t};
    const size_t n = t.size();
    // The bound is checked here, so callers may pass an end beyond the text. Line breaks are
    // spared because line numbers are later counted from them.
    auto blank = [&](std::string& s, size_t a, size_t b) {
        for (size_t k = a; k < b && k < n; ++k)
            if (s[k] != '\n') s[k] = ' ';
    };
    auto startsLine = [&](size_t i) {
        while (i > 0 && (t[i - 1] == ' ' || t[i - 1] == '\t')) --i;
        return i == 0 || t[i - 1] == '\n';
    };
    size_t i = 0;
    while (i < n) {
        const char c = t[i];
        if (c == '/' && i + 1 < n && t[i + 1] == '/') {
            size_t e = t.find('\n', i);
            if (e == std::string::npos) e = n;
            blank(r.plain, i, e);
            blank(r.code, i, e);
            i = e;
        } else if (c == '/' && i + 1 < n && t[i + 1] == '*') {
            size_t e = t.find("*/", i + 2);
            // A comment that is not closed runs to the end of the text.
            e = e == std::string::npos ? n : e + 2;
            blank(r.plain, i, e);
            blank(r.code, i, e);
            i = e;
        } else if (c == 'R' && i + 1 < n && t[i + 1] == '"' && (i == 0 || !isIdent(t[i - 1]))) {
            const size_t open = t.find('(', i + 2);
            if (open == std::string::npos) break;
            // The closing mark carries the literal's own delimiter: for `R"re(a)re"` the text
            // between quote and parenthesis is `re`, so the search is for `)re"` and a lone `)` or
            // quote inside does not end it.
            const std::string close = ")" + t.substr(i + 2, open - i - 2) + "\"";
            size_t e = t.find(close, open);
            e = e == std::string::npos ? n : e + close.size();
            // Both quotes stay, but the delimiter and the parentheses go too; otherwise they would
            // upset the parenthesis counts made on `code`.
            blank(r.code, i + 2, e - 1);
            i = e;
        } else if (c == '"' ||
                   (c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(t[i - 1]))))) {
            // An apostrophe right after a digit, as in 1'000, separates digits and does not get
            // here. A backslash moves the walk by two, so an escaped quote does not end the
            // literal; a line break does end it.
            size_t k = i + 1;
            while (k < n && t[k] != c && t[k] != '\n') k += t[k] == '\\' ? 2 : 1;
            blank(r.code, i + 1, k);
            i = k + 1;
        } else if (c == '#' && startsLine(i)) {
            // a preprocessor line, with its continuations: no code of a function or class
            size_t e = i;
            while ((e = t.find('\n', e)) != std::string::npos && e > 0 && t[e - 1] == '\\') ++e;
            if (e == std::string::npos) e = n;
            // `plain` keeps the directive while `code` loses it. Later steps compare the two at
            // one offset to tell a macro's body from real code.
            blank(r.code, i, e);
            i = e;
        } else {
            ++i;
        }
    }
    return r;
}

// Offsets into the blanked texts. An end of 0 is used as a mark: a class body not closed yet, or a
// context without a function.
struct Range {
    size_t begin = 0, end = 0;
};

// What the text of a class says about it. Types and bases stay as written and are resolved when
// asked for, since the class they name may stand in a source parsed later.
struct ClassDecl {
    std::string name;
    std::vector<std::string> scope;  // the namespaces and classes around it
    // Scope and name joined by `::`. For a class in an unnamed namespace one part is the source's
    // path in parentheses, which keeps classes of one name in two files apart.
    std::string full;
    std::vector<std::string> bases;
    std::vector<std::string> templateParameters;         // of a class template
    // The first declaration of a name stays, so for overloads the result type of the first one
    // counts.
    std::map<std::string, std::string> data, functions;  // name -> declared type
    // Index into the parsed sources, from which the path is taken.
    size_t source = 0;
    Range body;
    std::vector<Range> inlineFunctions;  // from the head of each to its closing brace
};

// A line that begins at the left margin: the head of a function definition (with its class
// when it is a member), or anything else that ends the function before it. Sends inside class
// bodies take their function from the class's inline functions instead.
struct Head {
    size_t at;
    // The last qualifier before the function's name, `Foo` for `void ns::Foo::bar(`; empty for a
    // free function or another line.
    std::string cls;
};

// What parsing keeps of one source. These stand in the order of the sources given, so one index
// serves for both lists.
struct Parsed {
    std::string path;
    Texts texts;
    // Indexes into the checker's list of declarations, which may move its elements as it grows.
    std::vector<size_t> classes;
    // The braces of a namespace, with the full path in force inside them, outer namespaces
    // included.
    std::vector<std::pair<Range, std::vector<std::string>>> namespaces;
    std::vector<Head> heads;
};

const std::set<std::string>& declarationKeywords() {
    static const std::set<std::string> words{"virtual",   "static",  "inline",   "explicit",
                                             "constexpr", "mutable", "typename", "extern"};
    return words;
}

// Leading access labels, upper-case macros, attributes, templates and specifiers, away.
std::string bareDeclaration(std::string s) {
    // Takes one prefix off in each round until none fits: `public: SOME_MACRO(x) virtual int f()`
    // loses the label, then the macro with its arguments, then `virtual`, and `int f()` is
    // returned. A prefix that is never completed gives an empty string, which callers take as no
    // declaration.
    for (;;) {
        s = trim(s);
        size_t k = 0;
        while (k < s.size() && isIdent(s[k])) ++k;
        const std::string word = s.substr(0, k);
        if (word == "public" || word == "private" || word == "protected") {
            const size_t colon = s.find(':');
            if (colon == std::string::npos) return {};
            // Cutting at the colon and not after the word also removes what stands between them,
            // as in `public slots:`.
            s = s.substr(colon + 1);
        } else if (declarationKeywords().count(word)) {
            s = s.substr(k);
        } else if (!word.empty() &&
                   std::all_of(word.begin(), word.end(),
                               [](char c) {
                                   return std::isupper(static_cast<unsigned char>(c)) || c == '_' ||
                                          std::isdigit(static_cast<unsigned char>(c));
                               }) &&
                   word.size() > 2) {
            // Words of one or two capitals do not come here, so that a template parameter such as
            // `T` stays as the type of `T value`.
            s = s.substr(k);
            const size_t p = s.find_first_not_of(" \t\n");
            if (p != std::string::npos && s[p] == '(') {
                const size_t close = s.find(')', p);
                if (close == std::string::npos) return {};
                s = s.substr(close + 1);
            }
        } else if (s.rfind("[[", 0) == 0) {
            const size_t close = s.find("]]");
            if (close == std::string::npos) return {};
            s = s.substr(close + 2);
        } else if (word == "template") {
            // Depth is counted because a parameter's default may hold brackets: in `template
            // <class T, class U = std::vector<T>>` the depth goes 1, 2, 1, 0 and the last `>` ends
            // the list.
            int depth = 0;
            size_t p = k;
            for (; p < s.size(); ++p) {
                if (s[p] == '<') ++depth;
                if (s[p] == '>' && --depth == 0) break;
            }
            if (p >= s.size()) return {};
            s = s.substr(p + 1);
        } else {
            return s;
        }
    }
}

// The position of the first of `chars` outside angle brackets and parentheses, or npos.
size_t findOutside(const std::string& s, const std::string& chars, bool parensToo) {
    int angle = 0, paren = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Tested before the brackets are counted, so that an opening parenthesis can itself be
        // looked for. With "(=" and parensToo false, `std::map<int, A> f(` gives 18, the
        // parenthesis after `f`.
        if (angle == 0 && paren == 0 && chars.find(c) != std::string::npos) return i;
        if (c == '<') ++angle;
        // A `>` without its `<`, as in `->`, must not take the depth below zero, or nothing after
        // it would count as outside.
        if (c == '>' && angle > 0) --angle;
        if (parensToo && c == '(') ++paren;
        if (parensToo && c == ')' && paren > 0) --paren;
    }
    return std::string::npos;
}

// The parts of a list between commas outside brackets, trimmed.
std::vector<std::string> splitOutside(const std::string& list) {
    std::vector<std::string> parts;
    // `Self, Box<A, B>` gives `Self` and `Box<A, B>`. An empty list gives no parts, and a comma at
    // the very end adds no empty one.
    for (size_t a = 0; a < list.size();) {
        size_t b = findOutside(list.substr(a), ",", true);
        b = b == std::string::npos ? list.size() : a + b;
        parts.push_back(trim(list.substr(a, b - a)));
        a = b + 1;
    }
    return parts;
}

// A name as a send's argument gives it: a literal (or a Symbol of one), or a variable or
// constant of the same text that a literal initialises (`const Symbol kSave("SAVE")`,
// `const char* method = "SAVE"`). Empty when the argument is neither.
std::string nameArgument(const std::string& plain, size_t from) {
    while (from < plain.size() && std::isspace(static_cast<unsigned char>(plain[from]))) ++from;
    // The closing quote must follow the identifier directly, so a literal with blanks or other
    // signs in it is not taken for a method name.
    static const std::regex literal(R"re(^(?:(?:\w+::)*Symbol\(\s*)?"([A-Za-z_][A-Za-z0-9_]*)")re");
    // The comma or parenthesis after the identifier makes sure that it is the whole argument;
    // `names[i]` or `x.name()` is not followed up.
    static const std::regex identifier(R"(^([A-Za-z_]\w*)\s*[,)])");
    std::smatch m;
    // The patterns are anchored at the start of the argument, so a short piece is enough and the
    // cost does not grow with the file.
    const std::string rest = plain.substr(from, 120);
    if (std::regex_search(rest, m, literal)) return m[1].str();
    if (!std::regex_search(rest, m, identifier)) return {};
    // The identifier consists of word characters, so it can go into the pattern without escaping.
    // Both forms of initialisation are accepted, with `=` and with a bracket.
    const std::regex initialised(
        R"re(\b)re" + m[1].str() +
        R"re(\s*(?:=\s*|[({]\s*)(?:(?:\w+::)*Symbol\s*[({]\s*)?"([A-Za-z_][A-Za-z0-9_]*)")re");
    // The whole text is searched and the first initialisation of that identifier counts, wherever
    // it stands in relation to the call.
    return std::regex_search(plain, m, initialised) ? m[1].str() : std::string();
}

// The end of the argument that begins at `from`: its comma or closing parenthesis.
size_t argumentEnd(const std::string& code, size_t from) {
    int depth = 0;
    for (size_t k = from; k < code.size(); ++k) {
        const char c = code[k];
        if (c == '(' || c == '{' || c == '[') ++depth;
        // A closing bracket at depth zero belongs to the call itself and ends the argument. In
        // `f(a, b), "SAVE")` the first comma is at depth one and is passed; the one after `f(a,
        // b)` is returned.
        if ((c == ')' || c == '}' || c == ']') && depth-- == 0) return k;
        if (c == ',' && depth == 0) return k;
        // A semicolon ends the search without a result, also one inside a lambda passed as the
        // argument.
        if (c == ';') break;
    }
    return std::string::npos;
}

}  // namespace

// Returns the sends in the order of the text, with `at` on the first letter of the call's word.
// Calls whose name cannot be read as a literal are left out.
std::vector<NameSent> namesSentIn(const std::string& text) {
    const Texts t = blanked(text);
    std::vector<NameSent> found;
    for (const char* call : {"send(", "sendIfDefined("}) {
        const size_t len = std::strlen(call);
        for (size_t at = t.plain.find(call); at != std::string::npos;
             at = t.plain.find(call, at + len)) {
            // The character before rules out longer words such as `resend(`. The look into `code`
            // rules out a call inside a string or a preprocessor line, where that text has a blank
            // instead of the `s`.
            if ((at > 0 && isIdent(t.plain[at - 1])) || t.code[at] != 's') continue;
            // The length tells the two words apart: `send(` has 5 characters and `sendIfDefined(`
            // has 14.
            NameSent sent{nameArgument(t.plain, at + len), at, len > 5, false};
            if (sent.name.empty() && sent.optional) {
                // sendIfDefined(receiver, name): the receiver is a value, of no known class
                const size_t comma = argumentEnd(t.code, at + len);
                // argumentEnd also stops at the call's closing parenthesis, so the character is
                // checked; with one argument there is no second to read.
                if (comma != std::string::npos && t.code[comma] == ',') {
                    sent.name = nameArgument(t.plain, comma + 1);
                    sent.untyped = true;
                }
            }
            if (!sent.name.empty()) found.push_back(sent);
        }
    }
    // The search ran once for each word, which leaves two ascending runs one after the other;
    // sorting brings them into the order of the text.
    std::sort(found.begin(), found.end(),
              [](const NameSent& a, const NameSent& b) { return a.at < b.at; });
    return found;
}

// The weaker of the two checks: the receiver plays no part, so sends marked as untyped are covered
// here as well. A name passes as soon as one table finds it or it is among the offered ones.
std::vector<std::string> checkNamesDefined(const std::vector<SourceText>& sources,
                                           const std::vector<const core::ClassInfo*>& classes,
                                           const std::set<std::string>& offered) {
    std::vector<std::string> faults;
    for (const SourceText& source : sources)
        for (const NameSent& sent : namesSentIn(source.text)) {
            // The lookup goes through Symbol, and the offered names are compared with what its
            // name() gives and not with the text in the source.
            const core::Symbol name(sent.name);
            if (offered.count(name.name())) continue;
            const bool known = std::any_of(classes.begin(), classes.end(), [&](const auto* info) {
                return info->find(name) != nullptr;
            });
            if (known) continue;
            // Line breaks before the send plus one. The offset comes from the blanked text but
            // fits the source, since blanking keeps positions.
            const auto line = std::count(source.text.begin(),
                                         source.text.begin() + static_cast<long>(sent.at), '\n') +
                              1;
            faults.push_back(source.path + ":" + std::to_string(line) + " sends " + name.name() +
                             ", which no class defines");
        }
    return faults;
}

namespace {

// Holds what was read from all sources and answers questions about it. Declarations are passed
// around as indexes, with -1 for a class that is not known, and most lookups accept -1 and hand it
// on. The constructor does the reading; run() and the lookups below it change nothing. The
// arguments are kept by reference and must outlive the object.
class Checker {
  public:
    Checker(const std::vector<SourceText>& sources,
            const std::vector<const core::ClassInfo*>& classes,
            const std::set<std::string>& offered)
        : sources_(sources), classes_(classes), offered_(offered) {
        // The order of these steps matters: the indexes need the declarations of every source, and
        // readClassDefinitions finds its classes through the indexes.
        for (const SourceText& s : sources) parse(s);
        for (size_t i = 0; i < decls_.size(); ++i) {
            auto [it, fresh] = byFull_.emplace(decls_[i].full, static_cast<int>(i));
            if (!fresh) it->second = -1;  // two classes of one name: neither is known
            // Classes that share their last name are kept side by side; lookupClass chooses among
            // them by the rest of the qualified name.
            byName_[decls_[i].name].push_back(i);
        }
        for (const Parsed& p : parsed_) readClassDefinitions(p);
    }

    SendCheck run() {
        SendCheck result;
        for (size_t s = 0; s < parsed_.size(); ++s) checkSource(s, result);
        return result;
    }

  private:
    // --- reading the sources -------------------------------------------------------------

    void parse(const SourceText& source) {
        // One pass over `code` with a stack of open braces. `headStart` is just after the last
        // `;`, `{` or `}`, so the text from there to the current sign is a whole statement or the
        // head of a block.
        Parsed p{source.path, blanked(source.text), {}, {}, {}};
        const std::string& code = p.texts.code;
        struct Open {
            enum Kind { Namespace, Class, Function, Other } kind;
            // Position of the brace itself, which begins the recorded namespace range.
            size_t begin;
            size_t headStart;
            // The count of open parentheses outside the brace. It is put back when the brace
            // closes, so the body of a lambda in an argument list starts from zero and its
            // statements end at their own semicolons.
            int paren;
            size_t components;  // of the path it added
            // The class opened, or the class in whose body a member's brace stands; otherwise -1.
            int decl;
        };
        static const std::regex nsHead(R"(^\s*(?:inline\s+)?namespace\s*([\w:]*)\s*$)");
        // The second group is the name, the third the list of bases. The match must reach the end
        // of the head, which keeps out `template <class T> void f()` and functions that return a
        // `struct X`.
        static const std::regex classHead(
            R"((?:^|[^\w])(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?::([^{]*))?$)");
        // `enum class Name` also fits the pattern for classes, so it is recognised apart and
        // excluded.
        static const std::regex enumHead(R"(\benum\s+(?:class|struct)\s+\w+)");
        std::vector<Open> open;
        std::vector<std::string> path;
        size_t headStart = 0;
        int paren = 0;
        // Stands as a scope part for an unnamed namespace. No C++ name holds a parenthesis, so
        // lookupClass can recognise it by that.
        const std::string anonymous = "(" + source.path + ")";
        // Looks at the innermost brace, so the statements inside an inline function are not taken
        // for members of the class.
        auto inClass = [&] { return !open.empty() && open.back().kind == Open::Class; };
        for (size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (c == '(') ++paren;
            if (c == ')') --paren;
            // A semicolon inside parentheses belongs to the head of a `for` and ends no statement.
            if (c == ';' && paren <= 0) {
                const std::string statement = code.substr(headStart, i - headStart);
                if (inClass()) addMember(decls_[static_cast<size_t>(open.back().decl)], statement);
                addAlias(statement);
                headStart = i + 1;
            } else if (c == '{') {
                const std::string head = code.substr(headStart, i - headStart);
                Open o{Open::Other, i, headStart, paren, 0, -1};
                std::smatch m;
                if (std::regex_search(head, m, nsHead)) {
                    o.kind = Open::Namespace;
                    std::string names = m[1].str();
                    if (names.empty()) names = anonymous;
                    // Adds a part for each name, as in `namespace kb::app`: the first round takes
                    // `kb` and moves to 4, the second takes `app` and moves to 9, past the length
                    // of 7. `components` is then 2, and as many parts are dropped at the closing
                    // brace.
                    for (size_t a = 0; a <= names.size();) {
                        const size_t b = std::min(names.find("::", a), names.size());
                        path.push_back(names.substr(a, b - a));
                        ++o.components;
                        a = b + 2;
                    }
                } else if (std::regex_search(head, m, classHead) &&
                           !std::regex_search(head, enumHead)) {
                    ClassDecl d;
                    d.name = m[2].str();
                    // Taken before the class's own name joins the path, so the scope does not
                    // contain the class itself; `full` is made after it and does.
                    d.scope = path;
                    path.push_back(d.name);
                    d.full = joined(path, path.size());
                    for (std::string base : splitOutside(m[3].str())) {
                        // `virtual ` stands at both ends of the list so that one run through it
                        // reduces `virtual public Base` and `public virtual Base` alike to `Base`.
                        for (const char* word :
                             {"virtual ", "public ", "protected ", "private ", "virtual "})
                            if (base.rfind(word, 0) == 0) base = trim(base.substr(strlen(word)));
                        if (!base.empty()) d.bases.push_back(base);
                    }
                    static const std::regex templateHead(
                        R"(template\s*<([^{;]*)>\s*(?:class|struct)\s+(\w+)\b)");
                    std::smatch t;
                    // The name is compared because the head must be the template of this very
                    // class for its parameters to count.
                    if (std::regex_search(head, t, templateHead) && t[2].str() == d.name)
                        for (const std::string& parameter : splitOutside(t[1].str())) {
                            // Leaves the parameter's name: `class B = Box` is cut to `class B`,
                            // and the identifier at its end is `B`.
                            const std::string bare = trim(parameter.substr(0, parameter.find('=')));
                            size_t b = bare.size();
                            while (b > 0 && isIdent(bare[b - 1])) --b;
                            d.templateParameters.push_back(bare.substr(b));
                        }
                    // This source joins the parsed ones at the end of parse(), so the present size
                    // is the index it will get.
                    d.source = parsed_.size();
                    d.body.begin = i;
                    o.kind = Open::Class;
                    o.components = 1;
                    // Both indexes are taken from the size before the declaration is added, so
                    // they point to the new element.
                    o.decl = static_cast<int>(decls_.size());
                    p.classes.push_back(decls_.size());
                    decls_.push_back(std::move(d));
                } else if (inClass() && paren <= 0) {
                    ClassDecl& d = decls_[static_cast<size_t>(open.back().decl)];
                    // A brace in a class body opens a function or a member's initialiser, and the
                    // head tells which: `int f() const` is a function, while the `int n` of `int
                    // n{0};` is noted as data and its brace stays Other.
                    if (addMember(d, head)) o.kind = Open::Function;
                    o.decl = open.back().decl;
                }
                open.push_back(o);
                paren = 0;
                headStart = i + 1;
            } else if (c == '}') {
                if (open.empty()) continue;  // unbalanced (a preprocessor branch): go on
                const Open o = open.back();
                open.pop_back();
                if (o.kind == Open::Namespace) {
                    // The path is stored before it is shortened below, so it still has this
                    // namespace's own parts.
                    p.namespaces.push_back({{o.begin, i}, path});
                } else if (o.kind == Open::Class) {
                    decls_[static_cast<size_t>(o.decl)].body.end = i;
                } else if (o.kind == Open::Function) {
                    // The range begins at the head and not at the brace, so that localClass also
                    // sees the parameters.
                    decls_[static_cast<size_t>(o.decl)].inlineFunctions.push_back({o.headStart, i});
                }
                path.resize(path.size() - std::min(path.size(), o.components));
                paren = o.paren;
                headStart = i + 1;
            }
        }
        // A body whose closing brace was not met is taken to reach the end of the text.
        for (size_t c : p.classes)
            if (decls_[c].body.end == 0) decls_[c].body.end = code.size();
        // Heads of definitions begin at the start of a line (the formatter keeps them there).
        static const std::regex member(R"((\w+)(?:<[^<>]*>)?::~?\w+\s*$)");
        for (size_t at = 0; at < code.size(); at = code.find('\n', at) + 1) {
            const char first = code[at];
            // A closing brace at the margin is noted too, with no class, so that the function
            // before it ends there. Indented lines are not heads.
            if (isIdent(first) || first == '}') {
                const size_t end = code.find_first_of(";\n", at);
                const size_t call = code.find('(', at);
                std::smatch m;
                std::string cls;
                // The parenthesis must come before the line's end and before a semicolon; a line
                // such as `using X = Y;` becomes a head without a class.
                if (call < end) {
                    const std::string name = code.substr(at, call - at);
                    if (std::regex_search(name, m, member)) cls = m[1].str();
                }
                p.heads.push_back({at, cls});
            }
            // On the last line find() gives npos, and npos + 1 is 0, which would start the walk
            // again from the top.
            if (code.find('\n', at) == std::string::npos) break;
        }
        parsed_.push_back(std::move(p));
    }

    // Notes a declaration of a class body; true when it declares a function.
    bool addMember(ClassDecl& d, const std::string& statement) {
        // The answer matters to parse(), which marks the brace after the head by it; the entry in
        // the tables is made on the way.
        std::string s = bareDeclaration(statement);
        size_t k = 0;
        while (k < s.size() && isIdent(s[k])) ++k;
        const std::string word = s.substr(0, k);
        if (s.empty() || word == "using" || word == "typedef" || word == "friend" ||
            word == "enum" || word == "static_assert" || word == "class" || word == "struct" ||
            s[0] == '~')
            return false;
        // Whichever comes first decides. `int f(int a = 1)` meets the parenthesis and is a
        // function, `int n = g(1)` meets the equals sign and is data. The parenthesis in
        // `std::function<void(int)> cb` is inside angle brackets and does not count.
        const size_t call = findOutside(s, "(=", false);
        if (call != std::string::npos && s[call] == '(') {
            size_t e = call;
            while (e > 0 && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
            size_t b = e;
            while (b > 0 && isIdent(s[b - 1])) --b;
            const std::string name = s.substr(b, e - b);
            // For `const Foo& owner() const` the name is `owner` and the type `const Foo&`. A
            // constructor leaves no type; it and operators are reported as functions but get no
            // entry.
            const std::string type = trim(s.substr(0, b));
            if (name.empty() || name == "operator" || type.empty() || type.back() == '~' ||
                type.find("operator") != std::string::npos || type.back() == ':')
                return true;
            d.functions.emplace(name, type);
            return true;
        }
        if (call != std::string::npos) s = s.substr(0, call);
        s = trim(s);
        // Arrays and lists of several names are not noted. The second test lets the comma inside
        // `std::map<A, B> m` pass.
        if (s.find_first_of("[,:") != std::string::npos &&
            findOutside(s, "[,", false) != std::string::npos)
            return false;
        size_t b = s.size();
        while (b > 0 && isIdent(s[b - 1])) --b;
        const std::string name = s.substr(b);
        const std::string type = trim(s.substr(0, b));
        if (!name.empty() && !type.empty() && type.find_first_of("()") == std::string::npos)
            d.data.emplace(name, type);
        return false;
    }

    void addAlias(const std::string& statement) {
        // A quick look first, since this runs for each statement and the pattern is costly.
        if (statement.find("using") == std::string::npos) return;
        static const std::regex alias(R"(^\s*using\s+(\w+)\s*=\s*([^;]+)$)");
        std::smatch m;
        // Clears an access label that stands before the alias in the same statement, so that the
        // anchored pattern fits.
        const std::string s = bareDeclaration(statement);
        if (!std::regex_search(s, m, alias)) return;
        auto [it, fresh] = aliases_.emplace(m[1].str(), trim(m[2].str()));
        if (!fresh && it->second != trim(m[2].str())) it->second.clear();  // differs: unknown
    }

    // KB_DEFINE_CLASS(Cls, Parent, ...) names Cls's table by its name, KB_DEFINE_CLASS_NAMED by
    // the text that follows.
    void readClassDefinitions(const Parsed& p) {
        static const std::regex definition(
            R"re(\bKB_DEFINE_CLASS(_NAMED)?\(\s*((?:\w+::)*\w+)\s*,\s*(?:"([^"]*)")?)re");
        // `plain` is needed here because `code` has the quoted table name blanked.
        const std::string& text = p.texts.plain;
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
            const std::string info = (*it)[1].matched ? (*it)[3].str() : (*it)[2].str();
            // a definition inside a macro's body names its class through the macro's arguments
            if (info.empty() || p.texts.code[static_cast<size_t>(it->position(0))] == ' ') continue;
            // The class is looked up from the namespace in which the macro stands, as the compiler
            // would read it there.
            const int decl = lookupClass((*it)[2].str(), namespaceAt(p, it->position(0)), p.path);
            if (decl < 0) continue;
            infoNames_[static_cast<size_t>(decl)] = core::Symbol(info);
            auto [named, fresh] = byInfoName_.emplace(core::Symbol(info).name(), decl);
            // Two classes that claim one table name make it ambiguous, and initializerClass then
            // gets -1 for it.
            if (!fresh && named->second != decl) named->second = -1;
        }
    }

    // --- names and types -----------------------------------------------------------------

    static std::vector<std::string> namespaceAt(const Parsed& p, size_t at) {
        // Among the namespaces that hold the position, the one that begins last is the innermost.
        // Its stored path already has the outer ones; outside of every namespace the result is
        // empty.
        const std::vector<std::string>* best = nullptr;
        size_t bestBegin = 0;
        for (const auto& [range, path] : p.namespaces)
            if (range.begin <= at && at <= range.end && (!best || range.begin >= bestBegin)) {
                best = &path;
                bestBegin = range.begin;
            }
        return best ? *best : std::vector<std::string>{};
    }

    // The class a name in code means, seen from inside `scope`: the innermost enclosing scope
    // that has it, else the one class anywhere whose qualified name ends in it.
    int lookupClass(std::string name, const std::vector<std::string>& scope,
                    const std::string& fromPath) const {
        if (name.rfind("::", 0) == 0) name = name.substr(2);
        // From scope `kb::app` the name `Foo` is tried as `kb::app::Foo`, then `kb::Foo`, then
        // `Foo`. A hit that holds -1 ends the search as well, so an ambiguous name does not slip
        // through to the looser match below.
        for (size_t k = scope.size() + 1; k-- > 0;) {
            const std::string key = k ? joined(scope, k) + "::" + name : name;
            auto it = byFull_.find(key);
            if (it != byFull_.end()) return it->second;
        }
        const size_t last = name.rfind("::");
        const std::string shortName = last == std::string::npos ? name : name.substr(last + 2);
        auto it = byName_.find(shortName);
        if (it == byName_.end()) return -1;
        int found = -1;
        for (size_t d : it->second) {
            const std::string& full = decls_[d].full;
            // The name must match from a `::` on: `gui::Box` fits `kb::gui::Box` but not
            // `kb::mygui::Box`.
            if (full != name &&
                (full.size() <= name.size() ||
                 full.compare(full.size() - name.size() - 2, std::string::npos, "::" + name) != 0))
                continue;
            const size_t anon = full.find("(");
            if (anon != std::string::npos &&
                full.compare(anon, fromPath.size() + 2, "(" + fromPath + ")") != 0)
                continue;  // in an unnamed namespace of another file
            // A second candidate makes the name ambiguous, and a guess could give a false fault.
            if (found >= 0) return -1;
            found = static_cast<int>(d);
        }
        return found;
    }

    // The class a declared type names: itself, behind a pointer, reference, smart pointer or
    // alias. -1 for anything else, for auto and for Object itself (it says nothing).
    int classOfType(std::string type, const std::vector<std::string>& scope,
                    const std::string& fromPath, int depth = 0) const {
        // Ends the recursion for aliases that lead back to each other, as with `using A = B` and
        // `using B = A`.
        if (depth > 8) return -1;
        // Repeats until a round removes nothing, because what is taken off one end can lay bare
        // more. `const Foo* const&` loses the first `const` and the `&`, then the last `const`,
        // and in the next round the `*`, which leaves `Foo`.
        for (bool again = true; again;) {
            type = trim(type);
            again = false;
            for (const char* word : {"const ", "typename ", "static ", "mutable ", "inline ",
                                     "virtual ", "constexpr "})
                if (type.rfind(word, 0) == 0) {
                    type = type.substr(strlen(word));
                    again = true;
                }
            while (!type.empty() && (type.back() == '&' || type.back() == '*' ||
                                     std::isspace(static_cast<unsigned char>(type.back())))) {
                type.pop_back();
                again = true;
            }
            if (type.size() > 6 && type.compare(type.size() - 6, 6, " const") == 0) {
                type.resize(type.size() - 6);
                again = true;
            }
        }
        if (type.empty() || type == "auto") return -1;
        if (type.back() == '>') {
            const size_t lt = type.find('<');
            std::string tmpl = trim(type.substr(0, lt));
            if (tmpl.rfind("std::", 0) == 0) tmpl = tmpl.substr(5);
            static const std::set<std::string> holders{"shared_ptr", "weak_ptr", "unique_ptr",
                                                       "QPointer", "optional"};
            const std::string arg = type.substr(lt + 1, type.size() - lt - 2);
            // A send through one of these holders goes to what it holds. Other templates give -1,
            // since a `std::vector<Foo>` is not a Foo, and so does a holder with a second
            // argument.
            if (!holders.count(tmpl) || findOutside(arg, ",", true) != std::string::npos) return -1;
            return classOfType(arg, scope, fromPath, depth + 1);
        }
        // Anything but a plain qualified name, such as an expression in `decltype`, is not looked
        // up.
        if (!std::all_of(type.begin(), type.end(), [](char c) { return isIdent(c) || c == ':'; }))
            return -1;
        const int decl = lookupClass(type, scope, fromPath);
        if (decl >= 0)
            return decls_[static_cast<size_t>(decl)].full == "kb::core::Object" ? -1 : decl;
        const size_t last = type.rfind("::");
        // Aliases are kept under their last name, so the qualifier is dropped before the search.
        // An empty text marks one that was declared with different meanings.
        auto alias = aliases_.find(last == std::string::npos ? type : type.substr(last + 2));
        if (alias == aliases_.end() || alias->second.empty()) return -1;
        return classOfType(alias->second, scope, fromPath, depth + 1);
    }

    // The scope as seen from inside the class, so that lookups find its nested classes first.
    std::vector<std::string> scopeOf(size_t decl) const {
        std::vector<std::string> s = decls_[decl].scope;
        s.push_back(decls_[decl].name);
        return s;
    }

    const std::string& pathOf(size_t decl) const { return parsed_[decls_[decl].source].path; }

    // The classes a class derives from; of a class template's instance (SpecialControl<Self,
    // gui::ListBox>), the template and the arguments that the template derives from.
    std::vector<int> basesOf(size_t decl) const {
        std::vector<int> r;
        const ClassDecl& d = decls_[decl];
        // A base that cannot be resolved stays in the result as -1; the functions that walk the
        // bases stop at it.
        for (const std::string& base : d.bases) {
            const size_t lt = base.find('<');
            if (lt == std::string::npos || base.back() != '>') {
                r.push_back(classOfType(base, d.scope, pathOf(decl)));
                continue;
            }
            const int tmpl = lookupClass(trim(base.substr(0, lt)), d.scope, pathOf(decl));
            r.push_back(tmpl);
            if (tmpl < 0) continue;
            const ClassDecl& t = decls_[static_cast<size_t>(tmpl)];
            const std::vector<std::string> args =
                splitOutside(base.substr(lt + 1, base.size() - lt - 2));
            // With `template <class S, class B> class SpecialControl : public B`, the base `B` is
            // parameter 1, so argument 1, `gui::ListBox`, is added. It is resolved in the scope of
            // the derived class, where it is written.
            for (const std::string& inner : t.bases)
                for (size_t k = 0; k < t.templateParameters.size() && k < args.size(); ++k)
                    if (inner == t.templateParameters[k])
                        r.push_back(classOfType(args[k], d.scope, pathOf(decl)));
        }
        return r;
    }

    // The class of a data member (functions = false) or of an accessor's result, declared in
    // the class or in one of its bases.
    int memberClass(int decl, const std::string& name, bool functions, int depth = 0) const {
        // The depth limit ends the walk if the bases found by name ever form a circle.
        if (decl < 0 || depth > 12) return -1;
        const ClassDecl& d = decls_[static_cast<size_t>(decl)];
        const auto& table = functions ? d.functions : d.data;
        auto it = table.find(name);
        // The nearest declaration decides even when its type says nothing: it hides a member of
        // that name in a base, so the bases are not asked. The type is read in the scope of the
        // class that declares it.
        if (it != table.end())
            return classOfType(it->second, scopeOf(static_cast<size_t>(decl)),
                               pathOf(static_cast<size_t>(decl)));
        for (int base : basesOf(static_cast<size_t>(decl))) {
            const int found = memberClass(base, name, functions, depth + 1);
            if (found >= 0) return found;
        }
        return -1;
    }

    bool hasMember(int decl, const std::string& name, bool functions, int depth = 0) const {
        if (decl < 0 || depth > 12) return false;
        const ClassDecl& d = decls_[static_cast<size_t>(decl)];
        if ((functions ? d.functions : d.data).count(name)) return true;
        for (int base : basesOf(static_cast<size_t>(decl)))
            if (hasMember(base, name, functions, depth + 1)) return true;
        return false;
    }

    // The method table of a C++ class: its own, else that of the nearest base that has one.
    const core::ClassInfo* infoOf(int decl, int depth = 0) const {
        if (decl < 0 || depth > 12) return nullptr;
        auto named = infoNames_.find(static_cast<size_t>(decl));
        if (named != infoNames_.end()) {
            for (const core::ClassInfo* info : classes_)
                if (info->name == named->second) return info;
            // The class has a table of its own that is not among those given. Falling back to a
            // base's table would blame sends of methods that the class itself may define.
            return nullptr;
        }
        for (int base : basesOf(static_cast<size_t>(decl)))
            if (const core::ClassInfo* info = infoOf(base, depth + 1)) return info;
        return nullptr;
    }

    bool knows(const core::ClassInfo& cls, const core::Symbol& method) const {
        // The object may be of a class derived from the declared one, so a method that some class
        // below defines is accepted.
        for (const core::ClassInfo* info : classes_)
            if (info->derivesFrom(cls.name) && info->find(method)) return true;
        return false;
    }

    // --- the sends -----------------------------------------------------------------------

    struct Context {
        Range function;  // empty when the send is outside of every function
        // The class whose member the surrounding function is; -1 for a free function or a class
        // that is not known.
        int cls = -1;
        // Where lookups of the names written in the function begin.
        std::vector<std::string> scope;
    };

    Context contextAt(const Parsed& p, size_t at) const {
        Context c;
        int inner = -1;
        for (size_t d : p.classes) {
            const Range& b = decls_[d].body;
            // Of the class bodies around the position, the one that begins last is the innermost.
            if (b.begin < at && at < b.end &&
                (inner < 0 || b.begin > decls_[static_cast<size_t>(inner)].body.begin))
                inner = static_cast<int>(d);
        }
        if (inner >= 0) {
            // Inside a class body but in none of its inline functions, as in a member's
            // initialiser, the context comes back empty and the send is passed over.
            for (const Range& f : decls_[static_cast<size_t>(inner)].inlineFunctions)
                if (f.begin < at && at < f.end) {
                    c.function = f;
                    c.cls = inner;
                    c.scope = scopeOf(static_cast<size_t>(inner));
                }
            return c;
        }
        const Head* head = nullptr;
        size_t next = p.texts.code.size();
        // Heads are in the order of the text: the last one at or before the send begins the
        // function, and the next one, whatever it is, ends it. Without a next one the function
        // reaches the end of the text.
        for (const Head& h : p.heads) {
            if (h.at <= at)
                head = &h;
            else if (head) {
                next = h.at;
                break;
            }
        }
        if (!head) return c;
        c.function = {head->at, next};
        c.scope = namespaceAt(p, head->at);
        if (!head->cls.empty()) {
            c.cls = lookupClass(head->cls, c.scope, p.path);
            if (c.cls >= 0) c.scope = scopeOf(static_cast<size_t>(c.cls));
        }
        return c;
    }

    struct Element {
        std::string name;
        bool call = false;
        // Set when something stands between the parentheses. chainClass gives up on such a call
        // and does not guess its result.
        bool args = false;
    };

    static size_t skipBack(const std::string& code, size_t i) {
        while (i > 0 && std::isspace(static_cast<unsigned char>(code[i - 1]))) --i;
        return i;
    }

    // The length of the member access (`.` or `->`) that ends at i, or 0.
    static size_t accessBefore(const std::string& code, size_t i) {
        if (i >= 1 && code[i - 1] == '.') return 1;
        if (i >= 2 && code[i - 1] == '>' && code[i - 2] == '-') return 2;
        return 0;
    }

    // The chain of names and calls (`dialog->owner()`) that ends at `end`, first element first,
    // and where it starts; empty when the text there is something else.
    static std::vector<Element> chainEndingAt(const std::string& code, size_t end, size_t& start) {
        std::vector<Element> chain;
        // Reads from the end to the front: for `dialog->owner()` it meets `owner()` first and then
        // `dialog`, and inserting at the beginning puts them in the order of the code.
        size_t i = skipBack(code, end);
        for (;;) {
            Element e;
            if (i > 0 && code[i - 1] == ')') {
                int depth = 0;
                size_t j = i;
                // Goes back to the parenthesis that matches, so nested calls among the arguments
                // are skipped as one.
                while (j > 0) {
                    --j;
                    if (code[j] == ')') ++depth;
                    if (code[j] == '(' && --depth == 0) break;
                }
                e.call = true;
                // `code` keeps the quotes of a literal, so a call with a string argument counts as
                // having arguments even though the string's inside is blank.
                e.args = !trim(code.substr(j + 1, i - j - 2)).empty();
                i = skipBack(code, j);
            }
            size_t b = i;
            while (b > 0 && isIdent(code[b - 1])) --b;
            e.name = code.substr(b, i - b);
            // Without a name there is no chain to follow, as for an index `a[i]`, a bracketed
            // expression or a number.
            if (e.name.empty() || std::isdigit(static_cast<unsigned char>(e.name[0]))) return {};
            chain.insert(chain.begin(), e);
            start = b;
            i = skipBack(code, b);
            if (i >= 2 && code[i - 1] == ':' && code[i - 2] == ':') return {};
            const size_t len = accessBefore(code, i);
            if (!len) return chain;
            i = skipBack(code, i - len);
        }
    }

    // The receiver of the send whose name begins at `at`; empty when it is not a plain chain.
    // `unqualified` when nothing is before the send.
    static std::vector<Element> receiverBefore(const std::string& code, size_t at,
                                               bool& unqualified) {
        unqualified = false;
        const size_t i = skipBack(code, at);
        // An access sign before the send means a receiver is written there. If it is not a plain
        // chain the result is empty while `unqualified` stays false, and the send is not checked.
        if (const size_t len = accessBefore(code, i)) {
            size_t start = 0;
            return chainEndingAt(code, i - len, start);
        }
        // After these words a bare `send(` is still a call on the object itself. After another
        // word, as in `Value send(`, it is a declaration, and after a colon, as in `Base::send(`,
        // it is qualified.
        static const std::set<std::string> keywords{"else", "return", "do", "case"};
        size_t b = i;
        while (b > 0 && isIdent(code[b - 1])) --b;
        unqualified =
            b < i ? keywords.count(code.substr(b, i - b)) > 0 : !(i > 0 && code[i - 1] == ':');
        return {};
    }

    // The declared class of the local or parameter `name` visible at `at` in the function: its
    // last declaration before `at` whose block is still open. `declared` says whether there is
    // one at all (then a member of that name is hidden by it).
    int localClass(const Parsed& p, const Context& c, const std::string& name, size_t at,
                   bool& declared, int depth) const {
        static const std::set<std::string> notTypes{
            "return", "case",   "else",   "delete", "throw", "new",  "goto",     "co_return",
            "sizeof", "typeid", "not",    "and",    "or",    "do",   "this",     "co_yield",
            "using",  "const",  "static", "struct", "class", "enum", "namespace"};
        const std::string& code = p.texts.code;
        declared = false;
        int result = -1;
        // Runs forward through each place where the name occurs; a later declaration that is still
        // in scope overwrites the result, as an inner one hides an outer one.
        for (size_t pos = code.find(name, c.function.begin); pos < at;
             pos = code.find(name, pos + 1)) {
            const size_t end = pos + name.size();
            if ((pos > 0 && isIdent(code[pos - 1])) || isIdent(code[end])) continue;
            size_t f = code.find_first_not_of(" \t\n", end);
            // These signs can follow the name in a declaration: an initialiser, the end of a
            // statement or parameter, or the colon of a range `for`. After a use such as `name->`
            // the place is skipped.
            if (f == std::string::npos || std::string("=;({,):").find(code[f]) == std::string::npos)
                continue;
            if (code[f] == ':' && code[f + 1] == ':') continue;
            size_t t = pos;
            while (t > 0 && std::string(" \t\n*&").find(code[t - 1]) != std::string::npos) --t;
            size_t typeEnd = t;
            // For a template type the walk goes back to the matching `<`, so that
            // `std::shared_ptr<Foo> box` gives the whole type. Reaching a statement's edge first
            // means the sign was a comparison.
            if (t > 0 && code[t - 1] == '>') {
                int angle = 0;
                while (t > 0) {
                    --t;
                    if (code[t] == '>') ++angle;
                    if (code[t] == '<' && --angle == 0) break;
                    if (code[t] == ';' || code[t] == '{' || code[t] == '}') break;
                }
                if (code[t] != '<') continue;
            }
            while (t > 0 && (isIdent(code[t - 1]) || code[t - 1] == ':')) --t;
            const std::string type = code.substr(t, typeEnd - t);
            size_t word = 0;
            while (word < type.size() && isIdent(type[word])) ++word;
            // An empty type means the name is used as an operand or argument, and a word such as
            // `return` means the same for `return name;`.
            if (type.empty() || notTypes.count(type.substr(0, word)) ||
                std::isdigit(static_cast<unsigned char>(type[0])))
                continue;
            // In `p->width * name` the word `width` looks like a type, but the access sign before
            // it shows that it is a member in an expression.
            if (t > 0 &&
                (code[t - 1] == '.' || (code[t - 1] == '>' && t > 1 && code[t - 2] == '-')))
                continue;
            // still in scope: no block closes between the declaration and the use
            int open = 0;
            bool closed = false;
            // The count falls below zero when the block that holds the declaration closes before
            // the use.
            for (size_t k = end; k < at && !closed; ++k) {
                if (code[k] == '{') ++open;
                if (code[k] == '}') closed = --open < 0;
            }
            if (closed || !parenthesisedHolds(code, c.function.begin, pos, at)) continue;
            // Set even if the type turns out to say nothing. chainClass must then not take a
            // member of the same name, which this local hides.
            declared = true;
            result = classOfType(code.substr(t, pos - t), c.scope, p.path);
            // The initialiser is asked when the written type names no class, as with `auto`.
            if (result < 0 && code[f] == '=') result = initializerClass(p, c, f + 1, type, depth);
        }
        return result;
    }

    // A declaration inside parentheses (a lambda's parameter, the head of a for or an if) holds
    // inside them and in the block or statement that follows them; the parameters of the
    // function itself hold in all of it.
    static bool parenthesisedHolds(const std::string& code, size_t function, size_t pos,
                                   size_t at) {
        // Holds the parentheses still open at the declaration; the last one is the innermost
        // around it.
        std::vector<size_t> opened;
        for (size_t k = function; k < pos; ++k) {
            if (code[k] == '(') opened.push_back(k);
            if (code[k] == ')' && !opened.empty()) opened.pop_back();
        }
        // With none open it is a plain local. If the function's first brace comes after the open
        // parenthesis, the body has not begun and this is one of the function's own parameters.
        if (opened.empty() || code.find('{', function) > opened.back()) return true;
        int depth = 1;
        size_t close = pos;
        // Ends one past the parenthesis that closes the head or parameter list.
        for (; close < code.size() && depth > 0; ++close) {
            if (code[close] == '(') ++depth;
            if (code[close] == ')') --depth;
        }
        if (at < close) return true;
        size_t next = code.find_first_not_of(" \t\n", close);
        if (next == std::string::npos) return false;
        const size_t block = code.find('{', next);
        const size_t statement = code.find(';', next);
        if (code[next] == '{' || ((isIdent(code[next]) || code[next] == '-') && block < statement &&
                                  code.substr(next, 2) != "if")) {  // after `mutable` or `-> T`
            // The declaration holds up to the brace that closes this block.
            int open = 0;
            for (size_t k = block; k < code.size(); ++k) {
                if (code[k] == '{') ++open;
                if (code[k] == '}' && --open == 0) return at < k;
            }
            return true;
        }
        // Without a block a single statement follows, and it ends at the first semicolon outside
        // parentheses.
        int paren = 0;
        for (size_t k = next; k < at; ++k) {
            if (code[k] == '(') ++paren;
            if (code[k] == ')') --paren;
            if (code[k] == ';' && paren <= 0) return false;
        }
        return true;
    }

    // The class of `auto x = ...`: a make_shared or cast to a class, or a plain chain.
    int initializerClass(const Parsed& p, const Context& c, size_t from, const std::string& type,
                         int depth) const {
        const std::string& code = p.texts.code;
        // The brace ends the text too, so an initialiser is read up to the block or braced list
        // that follows it.
        const size_t end = code.find_first_of(";{", from);
        if (end == std::string::npos) return -1;
        const std::string init = code.substr(from, end - from);
        // a factory or cast that answers (a pointer to) its class argument, maybe after a `?`
        static const std::regex made(
            R"((?:^|\?)\s*(?:\w+::)*(?:make_shared|make_unique|makeWindow|makeControl|)"
            R"(dynamic_pointer_cast|static_pointer_cast|dynamic_cast|static_cast|controlAs|)"
            R"(openTable)<\s*([^<>]+?)\s*>)");
        std::smatch m;
        // The class is the template argument: `std::make_shared<Foo>(1)` gives Foo.
        if (std::regex_search(init, m, made)) return classOfType(m[1].str(), c.scope, p.path);
        // an object created by its class name
        static const std::regex created(
            R"re(^\s*(?:[\w:]+(?:\(\))?(?:\.|->|::))*create\(\s*(?:core::)?(?:Symbol\()?"(\w+)")re");
        // The name in quotes is blank in `code`; the same offsets give it in `plain`.
        const std::string plainInit = p.texts.plain.substr(from, end - from);
        if (std::regex_search(plainInit, m, created)) {
            // The literal is the name of a class table, which may differ from the C++ name, so the
            // search goes through the table names.
            auto named = byInfoName_.find(core::Symbol(m[1].str()).name());
            return named == byInfoName_.end() ? -1 : named->second;
        }
        if (type != "auto") return -1;
        // a chain and nothing else
        size_t start = 0;
        const std::vector<Element> chain = chainEndingAt(code, end, start);
        // The chain must fill the whole initialiser. In `a + b->c()` the text `a +` is left before
        // it, and the class of the sum is not that of the chain.
        if (chain.empty() || !trim(code.substr(from, start - from)).empty()) return -1;
        // The raised depth matters for `auto a = a->next()`: the lookup of `a` finds the same
        // declaration again, and the limit in chainClass ends the circle.
        return chainClass(p, c, chain, from, depth + 1);
    }

    int chainClass(const Parsed& p, const Context& c, const std::vector<Element>& chain, size_t at,
                   int depth) const {
        if (chain.empty() || depth > 4) return -1;
        const Element& first = chain[0];
        int cls = -1;
        if (first.args) return -1;
        if (first.name == "this") {
            cls = c.cls;
        } else if (first.call) {
            // A bare call at the front of a chain is taken as an accessor of the class the
            // function belongs to.
            cls = memberClass(c.cls, first.name, true);
        } else {
            bool declared = false;
            cls = localClass(p, c, first.name, at, declared, depth);
            // A member is considered when no local of that name is in scope, as C++ itself
            // resolves it.
            if (!declared) cls = memberClass(c.cls, first.name, false);
        }
        for (size_t k = 1; k < chain.size() && cls >= 0; ++k) {
            const Element& e = chain[k];
            if (e.args) return -1;
            // classOfType has already looked through the smart pointer to the class, so these
            // calls on the pointer leave it unchanged.
            if (e.call && (e.name == "lock" || e.name == "get")) continue;
            cls = memberClass(cls, e.name, e.call);
        }
        return cls;
    }

    // Names that the function itself asks about before or after sending them. checkSource leaves
    // such sends alone, as the code allows for an object that lacks the method.
    std::set<std::string> askedIn(const Parsed& p, const Range& function) const {
        std::set<std::string> names;
        const std::string& text = p.texts.plain;
        static const std::regex asked(
            R"re(\b(?:respondsTo|has)\(\s*(?:core::)?(?:Symbol\()?"([A-Za-z_][A-Za-z0-9_]*)")re");
        for (std::sregex_iterator it(text.begin() + static_cast<long>(function.begin),
                                     text.begin() + static_cast<long>(function.end), asked),
             end;
             it != end; ++it)
            names.insert(core::Symbol((*it)[1].str()).name());
        return names;
    }

    void checkSource(size_t s, SendCheck& result) const {
        const Parsed& p = parsed_[s];
        const std::string& text = p.texts.plain;
        // The names are read again from the source text; their offsets fit `p.texts` because both
        // come from the same blanking.
        for (const NameSent& sent : namesSentIn(sources_[s].text)) {
            if (sent.untyped) continue;  // the value it goes to has no class the code declares
            const size_t at = sent.at;
            const std::string& name = sent.name;
            if (offered_.count(core::Symbol(name).name())) continue;
            const Context c = contextAt(p, at);
            if (c.function.end == 0) continue;
            bool unqualified = false;
            const std::vector<Element> chain = receiverBefore(p.texts.code, at, unqualified);
            // A bare send goes to the object whose member function this is; otherwise the chain
            // before it decides.
            const int cls = unqualified ? c.cls : chainClass(p, c, chain, at, 0);
            const core::ClassInfo* info = infoOf(cls);
            // No class or no table for it means nothing can be said, so the send counts neither as
            // checked nor as a fault. Past this line `cls` is a valid index, since infoOf gives
            // null for -1.
            if (!info) continue;
            if (askedIn(p, c.function).count(core::Symbol(name).name())) continue;
            // Counts sends that were really compared with a table, so a caller can tell a run
            // without faults from one that could judge nothing.
            ++result.checked;
            if (knows(*info, core::Symbol(name))) continue;
            std::string receiver;
            // Writes the chain for the message with `->` between its parts, whichever access sign
            // the code has.
            for (const Element& e : chain)
                receiver += (receiver.empty() ? "" : "->") + e.name + (e.call ? "()" : "");
            const auto line =
                std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
            result.faults.push_back(p.path + ":" + std::to_string(line) + " sends " + name +
                                    " to " + (receiver.empty() ? "this" : receiver) + ", a " +
                                    decls_[static_cast<size_t>(cls)].name + " (" +
                                    info->name.name() +
                                    "), which neither that class nor one below it defines");
        }
    }

    const std::vector<SourceText>& sources_;
    const std::vector<const core::ClassInfo*>& classes_;
    const std::set<std::string>& offered_;
    // In the order of `sources_`, on which checkSource relies when it uses one index for both.
    std::vector<Parsed> parsed_;
    std::vector<ClassDecl> decls_;
    // Qualified name to declaration, -1 where two classes share the name.
    std::unordered_map<std::string, int> byFull_;
    std::unordered_map<std::string, std::vector<size_t>> byName_;
    // Alias name to its type as written, for all sources together; empty where declarations
    // differ.
    std::unordered_map<std::string, std::string> aliases_;
    // Declaration to the name of its method table. A class without an entry takes the table of a
    // base.
    std::unordered_map<size_t, core::Symbol> infoNames_;
    // Table name to declaration, -1 where several classes claim it.
    std::unordered_map<std::string, int> byInfoName_;
};

}  // namespace

SendCheck checkNamesSent(const std::vector<SourceText>& sources,
                         const std::vector<const core::ClassInfo*>& classes,
                         const std::set<std::string>& offered) {
    // The checker lives for this one expression, and its result is returned by value, so nothing
    // refers to the arguments afterwards.
    return Checker(sources, classes, offered).run();
}

}  // namespace kb::app::test
