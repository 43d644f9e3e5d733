/*
 * Checks and compiles scripts written in a small C-like language. Lex turns the source into tokens
 * that carry their line numbers, and reports strings that are not closed. Parser walks those
 * tokens: outside any braces it takes declarations and function headers, inside braces it takes
 * statements. It tracks whether each expression is a number or a text, gives an error or a warning
 * at the first problem, and skips the rest of that line. Check merges the lexer's and the parser's
 * messages into one message per line. Compile lexes the source again and writes it out behind an
 * 8-byte header that starts with its size.
 */
#include "ZelkCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace zelk
{
namespace
{

// Lex always closes the list with an End token, so the parser can stop without counting tokens.
enum class Tok { Ident, Number, String, Punct, End };

struct Token {
    Tok kind;
    // For strings this holds the quotes and any escapes as written.
    std::string text;
    int line;
};

// What an expression stands for: a number, a text, or not known (after an error).
enum class Kind { Number, Text, Unknown };

// Bytes from 0x80 upwards count as name bytes, so UTF-8 letters stay inside a single token. Digits
// count as well, but Lex tests for digits first, so a name never starts with one.
bool IsNameByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

// Lines are counted by '\n'. Every input, the empty one included, ends in an End token on the last
// line counted.
std::vector<Token> Lex(const std::string& s, std::vector<Message>& messages)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = (unsigned char)s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            // The newline itself is left unread, so the next round still counts the line.
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '"') {
            size_t j = i + 1;
            bool closed = false;
            // A string never runs past the end of its line. A backslash skips the byte after it,
            // unless that byte is a newline, so \" does not close the string. An open string still
            // becomes a token up to the end of its line, and its message makes the parser skip
            // that line.
            while (j < n && s[j] != '\n') {
                if (s[j] == '\\' && j + 1 < n && s[j + 1] != '\n') {
                    j += 2;
                    continue;
                }
                if (s[j] == '"') {
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            if (!closed)
                messages.push_back(
                    {line, false, 37, "invalid string (possibly non-terminated string)"});
            tokens.push_back({Tok::String, s.substr(i, j - i), line});
            i = j;
        } else if (c >= '0' && c <= '9') {
            // Only digits are read here, so "12ab" lexes as the number "12" followed by the name
            // "ab".
            size_t j = i;
            while (j < n && s[j] >= '0' && s[j] <= '9')
                ++j;
            tokens.push_back({Tok::Number, s.substr(i, j - i), line});
            i = j;
        } else if (IsNameByte(c)) {
            size_t j = i;
            while (j < n && IsNameByte((unsigned char)s[j]))
                ++j;
            tokens.push_back({Tok::Ident, s.substr(i, j - i), line});
            i = j;
        } else {
            // Only these two-character operators are joined; everything else is one character
            // long. "<=" is a single token, while "++" is two "+" tokens.
            static const char* const pairs[] = {"==", "!=", "<=", ">=", "&&", "||", "+=", "-="};
            std::string op(1, (char)c);
            for (const char* p : pairs)
                if (i + 1 < n && s[i] == p[0] && s[i + 1] == p[1])
                    op = p;
            tokens.push_back({Tok::Punct, op, line});
            i += op.size();
        }
    }
    tokens.push_back({Tok::End, "", line});
    return tokens;
}

// The calls the demo targets' programs make, with the kinds of their arguments.
struct Signature {
    Kind result;
    std::vector<Kind> args; // Unknown: any kind
};

// Built once, on first use, and shared by every call after that.
const std::map<std::string, Signature>& KnownCalls()
{
    static const std::map<std::string, Signature> calls = {
        {"play", {Kind::Number, {Kind::Text, Kind::Number}}},
        {"print", {Kind::Number, {Kind::Unknown}}},
        {"relay", {Kind::Number, {Kind::Number, Kind::Number}}},
        {"dim", {Kind::Number, {Kind::Number, Kind::Number}}},
        {"volume", {Kind::Number, {Kind::Number}}},
        {"wait", {Kind::Number, {Kind::Number}}},
        {"settimer", {Kind::Number, {Kind::Number}}},
        {"stop", {Kind::Number, {}}},
        {"random", {Kind::Number, {Kind::Number}}},
        {"millis", {Kind::Number, {}}},
        {"buttons", {Kind::Number, {}}},
        {"equal", {Kind::Number, {Kind::Text, Kind::Text}}},
    };
    return calls;
}

// A store-field name as declared and used: "n_" or "a_", then at least one name character.
bool IsFieldName(const std::string& name)
{
    // A name needs at least one byte after its prefix. Bytes from 0x80 upwards are refused here,
    // so "n_é" passes the lexer as one name but fails this test.
    if (name.size() < 3 || (name.compare(0, 2, "n_") != 0 && name.compare(0, 2, "a_") != 0))
        return false;
    for (unsigned char c : name)
        if (c >= 0x80)
            return false;
    return true;
}

// State shared by the parse: pos indexes the tokens, and depth counts the open braces, with 0
// meaning top level. opened holds the line of each open brace, innermost last. failed marks an
// error in the current round, and nesting bounds the recursion. declared holds every field
// declared so far; params holds only the current function's parameters.
class Parser
{
public:
    Parser(const std::vector<Token>& tokens, std::vector<Message>& messages)
        : t(tokens), out(messages)
    {
    }

    void Run()
    {
        // Lines that already have a lexer message, which can only be an open string.
        std::set<int> reported;
        for (const Message& m : out)
            reported.insert(m.line);
        while (Cur().kind != Tok::End) {
            // Cleared each round, so an error from one statement never stops the next.
            failed = false;
            // A line the reader has already found broken (an open string) is not parsed.
            if (reported.count(Cur().line)) {
                SkipLine(Cur().line);
                continue;
            }
            const size_t before = pos;
            if (depth == 0)
                TopLevel();
            else
                Statement();
            // After an error the rest of its line goes: the line of the last token read, or of
            // the token that was refused when none was read.
            if (failed)
                SkipLine(pos > before ? t[pos - 1].line : Cur().line);
            // Every round reads at least one token, so that no input can keep it going.
            if (pos == before && Cur().kind != Tok::End)
                ++pos;
        }
        // Only the innermost open brace is reported.
        if (!opened.empty())
            Error(opened.back(), 30, "compound statement not closed at the end of file");
    }

private:
    const std::vector<Token>& t;
    std::vector<Message>& out;
    size_t pos = 0;
    int depth = 0;
    std::vector<int> opened; // lines of the open braces
    bool failed = false;
    int nesting = 0;
    std::set<std::string> declared;
    std::set<std::string> params;

    const Token& Cur() const { return t[pos]; }
    // Clamped to the last token, End, so looking ahead is harmless at the end of the tokens.
    const Token& Next() const { return t[std::min(pos + 1, t.size() - 1)]; }
    bool Is(const char* text) const
    {
        return Cur().kind != Tok::End && Cur().kind != Tok::String && Cur().text == text;
    }

    // Setting failed makes every later Expect in the same chain a no-op, so one statement yields
    // at most one error from it.
    void Error(int line, int number, const std::string& text)
    {
        out.push_back({line, false, number, text});
        failed = true;
    }
    void Warning(int line, int number, const std::string& text)
    {
        out.push_back({line, true, number, text});
    }

    std::string Shown(const Token& tok) const
    {
        return tok.kind == Tok::End ? "-end of file-" : tok.text;
    }

    bool Expect(const char* text)
    {
        // Once the round has failed, nothing more is read or reported.
        if (failed)
            return false;
        if (Is(text)) {
            ++pos;
            return true;
        }
        Error(Cur().line, 1,
              std::string("expected token \"") + text + "\", but found \"" + Shown(Cur()) + "\"");
        return false;
    }

    void Open(int line)
    {
        ++depth;
        opened.push_back(line);
    }

    // After an error the rest of the line goes; its braces still count.
    void SkipLine(int line)
    {
        // Braces skipped on the line still open and close blocks, so depth stays in step with the
        // source.
        while (Cur().kind != Tok::End && Cur().line == line) {
            if (Cur().kind == Tok::Punct && Cur().text == "{")
                Open(Cur().line);
            else if (Cur().kind == Tok::Punct && Cur().text == "}" && depth > 0) {
                --depth;
                opened.pop_back();
            }
            ++pos;
        }
    }

    // A function header is the name, parameters in parentheses, with commas between them optional,
    // and then "{". Parameters are reset for each function, while declared fields stay known for
    // the rest of the file.
    void TopLevel()
    {
        if (Is("var")) {
            Declaration();
        } else if (Is("function")) {
            ++pos;
            if (Cur().kind != Tok::Ident) {
                Error(Cur().line, 10, "invalid function or declaration");
                return;
            }
            ++pos;
            params.clear();
            if (!Expect("("))
                return;
            while (!failed && !Is(")")) {
                if (Cur().kind != Tok::Ident) {
                    Error(Cur().line, 1,
                          "expected token \")\", but found \"" + Shown(Cur()) + "\"");
                    return;
                }
                params.insert(Cur().text);
                ++pos;
                if (Is(","))
                    ++pos;
            }
            // This line, the line of the token that should be ")", becomes the brace's line in the
            // unclosed-brace error.
            const int line = Cur().line;
            if (Expect(")") && Expect("{"))
                Open(line);
        } else if (Is("}")) {
            // The brace is consumed here so the round reads a token and moves on.
            Error(Cur().line, 54, "unmatched closing brace (\"}\")");
            ++pos;
        } else {
            Error(Cur().line, 10, "invalid function or declaration");
        }
    }

    void Declaration()
    {
        // Every token on the line up to "{" is joined into the name, so "var n_a b" yields "n_ab".
        // Because that name spans more than one token, it is refused as invalid.
        const int line = Cur().line;
        ++pos;
        std::string name;
        size_t end = pos;
        while (t[end].kind != Tok::End && t[end].line == line && t[end].text != "{")
            name += t[end++].text;
        if (!IsFieldName(name) || end != pos + 1) {
            Error(line, 17, "invalid symbol name \"" + name + "\"");
            return;
        }
        pos = end;
        if (Is("{")) {
            ++pos;
            // An optional size in braces must be a single number token, as in "var n_x{5}".
            if (Cur().kind != Tok::Number) {
                Error(line, 1,
                      "expected token \"-integer value-\", but found \"" + Shown(Cur()) + "\"");
                return;
            }
            ++pos;
            if (!Expect("}"))
                return;
        }
        // A repeated declaration is reported, and the name stays declared once.
        if (!declared.insert(name).second)
            Error(line, 21, "symbol already defined \"" + name + "\"");
    }

    void Statement()
    {
        const int line = Cur().line;
        // Statement runs only while depth is above 0, so opened still holds the line to remove.
        if (Is("}")) {
            ++pos;
            --depth;
            opened.pop_back();
        } else if (Is("if") || Is("while")) {
            ++pos;
            Kind k;
            if (Expect("(") && Expr(&k) && Expect(")") && Expect("{"))
                Open(line);
        } else if (Is("for")) {
            ++pos;
            Kind k;
            // None of the three parts of a for header may be left out.
            if (Expect("(") && Expr(&k) && Expect(";") && Expr(&k) && Expect(";") && Expr(&k) &&
                Expect(")") && Expect("{"))
                Open(line);
        } else if (Is("else")) {
            ++pos;
            if (Expect("{"))
                Open(line);
        } else if (Is("var")) {
            Declaration();
        } else if (Is("function")) {
            Error(line, 10, "invalid function or declaration");
        } else {
            Kind k;
            if (Expr(&k))
                Expect(";");
        }
    }

    // Assignment level: a store field, "=" (or "+=", "-="), a value of the field's kind.
    bool Expr(Kind* k)
    {
        const int line = Cur().line;
        if (!Or(k))
            return false;
        if (Is("=") || Is("+=") || Is("-=")) {
            const std::string op = Cur().text;
            ++pos;
            Kind r;
            if (!Or(&r))
                return false;
            if ((op != "=" && (*k == Kind::Text || r == Kind::Text)) ||
                (*k != Kind::Unknown && r != Kind::Unknown && *k != r))
                Warning(line, 213, "tag mismatch");
        }
        return true;
    }

    // A binary level: operands of another kind than numbers do not fit.
    template <typename Lower>
    bool Binary(Kind* k, std::initializer_list<const char*> ops, Lower lower)
    {
        const int line = Cur().line;
        if (!(this->*lower)(k))
            return false;
        for (;;) {
            bool found = false;
            for (const char* op : ops)
                found = found || Is(op);
            if (!found)
                return true;
            ++pos;
            Kind r;
            if (!(this->*lower)(&r))
                return false;
            if (*k == Kind::Text || r == Kind::Text)
                Warning(line, 213, "tag mismatch");
            *k = Kind::Number;
        }
    }

    // Nested expressions recurse here; a hostile script must not run the stack out.
    bool Or(Kind* k)
    {
        if (nesting >= 200) {
            Error(Cur().line, 52, "expression nested too deeply");
            return false;
        }
        ++nesting;
        const bool ok = Binary(k, {"||"}, &Parser::And);
        --nesting;
        return ok;
    }
    bool And(Kind* k) { return Binary(k, {"&&"}, &Parser::Compare); }
    bool Compare(Kind* k) { return Binary(k, {"==", "!=", "<", "<=", ">", ">="}, &Parser::Sum); }
    bool Sum(Kind* k) { return Binary(k, {"+", "-"}, &Parser::Product); }
    bool Product(Kind* k) { return Binary(k, {"*", "/", "%"}, &Parser::Unary); }

    bool Unary(Kind* k)
    {
        if (Is("-") || Is("+") || Is("!")) {
            const int line = Cur().line;
            ++pos;
            if (nesting >= 200) {
                Error(line, 52, "expression nested too deeply");
                return false;
            }
            ++nesting;
            const bool ok = Unary(k);
            --nesting;
            if (!ok)
                return false;
            if (*k == Kind::Text)
                Warning(line, 213, "tag mismatch");
            *k = Kind::Number;
            return true;
        }
        return Primary(k);
    }

    // true, false and the parameters are numbers. A declared field is a text when its name starts
    // with "a", and a number otherwise.
    bool Primary(Kind* k)
    {
        const Token& tok = Cur();
        *k = Kind::Unknown;
        switch (tok.kind) {
        case Tok::Number:
            ++pos;
            *k = Kind::Number;
            return true;
        case Tok::String:
            ++pos;
            *k = Kind::Text;
            return true;
        case Tok::Ident:
            // A name directly followed by "(" is a call; the name is left for Call to read.
            if (Next().kind == Tok::Punct && Next().text == "(")
                return Call(k);
            ++pos;
            if (tok.text == "true" || tok.text == "false" || params.count(tok.text)) {
                *k = Kind::Number;
                return true;
            }
            if (declared.count(tok.text)) {
                *k = tok.text[0] == 'a' ? Kind::Text : Kind::Number;
                return true;
            }
            // Names with a field prefix that IsFieldName refuses are called invalid; all others
            // are called undefined.
            if ((tok.text.compare(0, 2, "n_") == 0 || tok.text.compare(0, 2, "a_") == 0) &&
                !IsFieldName(tok.text))
                Error(tok.line, 17, "invalid symbol name \"" + tok.text + "\"");
            else
                Error(tok.line, 17, "undefined symbol \"" + tok.text + "\"");
            return false;
        case Tok::Punct:
            if (tok.text == "(") {
                ++pos;
                return Expr(k) && Expect(")");
            }
            break;
        case Tok::End:
            break;
        }
        // Any other token, including End, cannot start an expression.
        Error(tok.line, 29, "invalid expression, assumed zero");
        return false;
    }

    // Reads past the name and "(". A ";" or the end of the file right after "(" is reported as a
    // missing ")".
    bool Call(Kind* k)
    {
        const Token& name = Cur();
        pos += 2;
        std::vector<Kind> args;
        if (Is(";") || Cur().kind == Tok::End) {
            Expect(")");
            return false;
        }
        if (!Is(")")) {
            for (;;) {
                Kind a;
                if (!Expr(&a))
                    return false;
                args.push_back(a);
                if (!Is(","))
                    break;
                ++pos;
            }
        }
        if (!Expect(")"))
            return false;
        *k = Kind::Number;
        // For a known call, the count and the kinds of the arguments must match the signature,
        // with Unknown on either side matching anything. play(5, 1) fails on argument 1, because
        // Number is not Text.
        const auto known = KnownCalls().find(name.text);
        if (known != KnownCalls().end()) {
            const Signature& sig = known->second;
            if (args.size() != sig.args.size()) {
                Error(name.line, 92, "number of arguments does not match definition");
                return false;
            }
            for (size_t i = 0; i < args.size(); ++i)
                if (sig.args[i] != Kind::Unknown && args[i] != Kind::Unknown &&
                    args[i] != sig.args[i]) {
                    Error(name.line, 35,
                          "argument type mismatch (argument " + std::to_string(i + 1) + ")");
                    return false;
                }
            *k = sig.result;
            return true;
        }
        // A call we know nothing about takes text or numbers, but not both at once.
        Kind first = Kind::Unknown;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == Kind::Unknown)
                continue;
            if (first == Kind::Unknown)
                first = args[i];
            else if (args[i] != first) {
                Error(name.line, 35,
                      "argument type mismatch (argument " + std::to_string(i + 1) + ")");
                return false;
            }
        }
        return true;
    }
};

} // namespace

// Lexer messages come first, then parser messages; stable_sort keeps that order among messages on
// the same line of the same sort. After sorting, only the first message of each line is kept.
std::vector<Message> Check(const std::string& source)
{
    std::vector<Message> found;
    const std::vector<Token> tokens = Lex(source, found);
    Parser(tokens, found).Run();
    // One message a line, an error before a warning; in line order.
    std::stable_sort(found.begin(), found.end(), [](const Message& a, const Message& b) {
        return a.line != b.line ? a.line < b.line : (!a.warning && b.warning);
    });
    std::vector<Message> messages;
    for (const Message& m : found)
        if (messages.empty() || messages.back().line != m.line)
            messages.push_back(m);
    return messages;
}

// Gives, for example, "a.txt(3) : error 17: undefined symbol \"x\"".
std::string Format(const std::string& file, const Message& m)
{
    return file + "(" + std::to_string(m.line) + ") : " + (m.warning ? "warning " : "error ") +
           std::to_string(m.number) + ": " + m.text;
}

// Messages from lexing are dropped, and the tokens are written whether or not Check found
// problems. Tokens on one line are joined by single spaces. A change of line starts a new output
// line, so comments and blank lines disappear.
std::string Compile(const std::string& source)
{
    std::vector<Message> ignored;
    const std::vector<Token> tokens = Lex(source, ignored);
    std::string program;
    int line = 0;
    for (const Token& tok : tokens) {
        if (tok.kind == Tok::End)
            break;
        if (tok.line != line && !program.empty())
            program += '\n';
        else if (!program.empty())
            program += ' ';
        program += tok.text;
        line = tok.line;
    }
    if (!program.empty())
        program += '\n';

    // The size counts the 8-byte header as well as the program, and is stored little-endian in the
    // first four bytes, followed by four fixed bytes. "x;" becomes "x ;\n", 4 bytes, which gives a
    // size of 12: 0C 00 00 00.
    const uint32_t size = (uint32_t)(8 + program.size());
    std::string file;
    file += (char)(size & 0xFF);
    file += (char)((size >> 8) & 0xFF);
    file += (char)((size >> 16) & 0xFF);
    file += (char)(size >> 24);
    file += (char)0xE0;
    file += (char)0xF1;
    file += (char)11;
    file += (char)11;
    return file + program;
}

} // namespace zelk
