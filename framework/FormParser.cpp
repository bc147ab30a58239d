/*
 * Turns the text of a form resource into a tree of TResObject values by recursive descent, without
 * creating a component or looking up a class. ParseFormResource makes a TParser for the text;
 * ParseRoot reads one object, ParseObject calls itself for child objects, and ParseValue calls
 * itself for the properties of collection items. The reading methods share the position FPos and
 * the line counter FLine, and they pass over blanks and // comments through SkipBlanks. The first
 * mistake ends the parse with an EReadError that carries the resource's name and the line reached.
 */
#include "framework/FormParser.h"

#include "framework/SysUtils.h"

#include <cwctype>

namespace {

class TParser {
public:
    TParser(const String& text, const String& res) : FText(text), FRes(res) { }

    TResObject ParseRoot()
    {
        // A resource holds exactly one root object; after its closing brace only blanks and
        // comments may follow.
        TResObject o = ParseObject();
        SkipBlanks();
        if (FPos < FText.size())
            Fail(L"text after the end of the form");
        return o;
    }

private:
    [[noreturn]] void Fail(const String& detail, const String& prop = String()) const
    {
        throw EReadError(FRes, FLine, prop, detail);
    }

    void SkipBlanks()
    {
        // Line breaks are counted here and nowhere else. That is enough because no other method
        // steps over one: names and numbers stop before it, and a string that meets one is an
        // error.
        while (FPos < FText.size()) {
            wchar_t c = FText[FPos];
            if (c == L'\n') {
                ++FLine;
                ++FPos;
            } else if (c == L' ' || c == L'\t' || c == L'\r' || c == 0xFEFF)
                ++FPos;
            else if (c == L'/' && FPos + 1 < FText.size() && FText[FPos + 1] == L'/') {
                // Stops in front of the line break, so that the next turn of the outer loop counts
                // it.
                while (FPos < FText.size() && FText[FPos] != L'\n')
                    ++FPos;
            } else
                break;
        }
    }

    wchar_t Peek()
    {
        SkipBlanks();
        // Returns 0 at the end of the text, which matches none of the characters the callers look
        // for. Since blanks are skipped first, FPos and FLine stand at the returned character, and
        // callers may take both as the start of what follows.
        return FPos < FText.size() ? FText[FPos] : 0;
    }

    void Expect(wchar_t c, const wchar_t* what)
    {
        if (Peek() != c)
            Fail(String(L"expected ") + what);
        ++FPos;
    }

    static bool IdentStart(wchar_t c) { return std::iswalpha(c) || c == L'_'; }
    static bool IdentChar(wchar_t c) { return std::iswalnum(c) || c == L'_'; }

    String Ident(const wchar_t* what)
    {
        if (!IdentStart(Peek()))
            Fail(String(L"expected ") + what);
        // Peek has already moved past the blanks, so the name begins exactly here.
        size_t b = FPos;
        while (FPos < FText.size() && IdentChar(FText[FPos]))
            ++FPos;
        return FText.substr(b, FPos - b);
    }

    // Name or Name.Name... without blanks around the dots.
    String DottedIdent(const wchar_t* what)
    {
        String s = Ident(what);
        // A dot is taken only when a name can start right after it; otherwise it stays in the text
        // for the caller to refuse.
        while (FPos + 1 < FText.size() && FText[FPos] == L'.' && IdentStart(FText[FPos + 1])) {
            ++FPos;
            s += L'.';
            s += Ident(what);
        }
        return s;
    }

    TResObject ParseObject()
    {
        TResObject o;
        SkipBlanks();
        o.Line = FLine;
        o.Name = Ident(L"an object name");
        Expect(L':', L"':' after the object name");
        o.ClassName = Ident(L"a class name");
        Expect(L'{', L"'{' to open the object");
        while (true) {
            wchar_t c = Peek();
            if (c == L'}') {
                ++FPos;
                break;
            }
            if (!c)
                Fail(L"unexpected end of text: '}' missing for " + o.Name);
            // Either "Name : Class {" (an object) or "Path = value".
            size_t save = FPos;
            int saveLine = FLine;
            String first = DottedIdent(L"a property or object");
            // An object's name has no dots, so "A.B : C" is read as a property and fails on the
            // missing '='.
            if (Peek() == L':' && first.find(L'.') == String::npos) {
                FPos = save;
                FLine = saveLine;
                o.Children.push_back(ParseObject());
            } else {
                // Properties and children go to separate lists, so how the two were interleaved in
                // the text is lost; only the order within each list is kept.
                TResProperty p;
                p.Path = first;
                p.Line = saveLine;
                Expect(L'=', (L"'=' after " + first).c_str());
                p.Value = ParseValue(first);
                o.Properties.push_back(std::move(p));
            }
        }
        return o;
    }

    String StringExpr(const String& prop)
    {
        // Joins pieces linked by '+': "a" + #13#10 + "b" gives four characters. Codes may follow
        // each other directly, but between a quoted piece and a code the '+' is required, since
        // without it the expression ends.
        String r;
        while (true) {
            wchar_t c = Peek();
            if (c == L'"') {
                ++FPos;
                // Reads FText directly instead of through Peek, so blanks and // inside the quotes
                // are kept as text.
                while (true) {
                    if (FPos >= FText.size() || FText[FPos] == L'\n')
                        Fail(L"unterminated string", prop);
                    wchar_t ch = FText[FPos++];
                    if (ch == L'"') {
                        // A doubled quote stands for one quote and the string goes on: "say
                        // ""hi""" yields say "hi".
                        if (FPos < FText.size() && FText[FPos] == L'"') {
                            r += L'"';
                            ++FPos;
                            continue;
                        }
                        break;
                    }
                    r += ch;
                }
            } else if (c == L'#') {
                while (FPos < FText.size() && FText[FPos] == L'#') {
                    ++FPos;
                    size_t b = FPos;
                    while (FPos < FText.size() && std::iswdigit(FText[FPos]))
                        ++FPos;
                    if (b == FPos)
                        Fail(L"expected a character code after '#'", prop);
                    long code = std::wcstol(FText.substr(b, FPos - b).c_str(), nullptr, 10);
                    // Refuses #0 and anything above one 16-bit unit. Digits too many for a long
                    // are caught as well, because wcstol then returns the largest long.
                    if (code <= 0 || code > 0xFFFF)
                        Fail(L"character code out of range", prop);
                    r += static_cast<wchar_t>(code);
                }
            } else
                Fail(L"expected a string", prop);
            if (Peek() != L'+')
                break;
            ++FPos;
        }
        return r;
    }

    TResValue ParseNumber(const String& prop)
    {
        // Called by ParseValue with FPos on a digit or a sign, so the first character can be read
        // without a check for the end.
        TResValue v;
        v.Line = FLine;
        size_t b = FPos;
        if (FText[FPos] == L'-' || FText[FPos] == L'+')
            ++FPos;
        // Tested before the decimal scan, which would stop at the x and read 0x1E as 0.
        if (FPos + 1 < FText.size() && FText[FPos] == L'0'
            && (FText[FPos + 1] == L'x' || FText[FPos + 1] == L'X')) {
            FPos += 2;
            while (FPos < FText.size() && std::iswxdigit(FText[FPos]))
                ++FPos;
        } else {
            bool real = false;
            while (FPos < FText.size()) {
                wchar_t c = FText[FPos];
                if (std::iswdigit(c))
                    ++FPos;
                else if (c == L'.' || c == L'e' || c == L'E') {
                    // A dot or an exponent makes the value real even if it is whole: 1e3 becomes
                    // rvReal, which a property of integer kind does not accept.
                    real = true;
                    ++FPos;
                    // A sign belongs to the number only directly after the e, as in 1.5e-3.
                    if ((c == L'e' || c == L'E') && FPos < FText.size()
                        && (FText[FPos] == L'-' || FText[FPos] == L'+'))
                        ++FPos;
                } else
                    break;
            }
            if (real) {
                std::string s(FText.begin() + static_cast<long>(b), FText.begin() + static_cast<long>(FPos));
                char* end = nullptr;
                v.Kind = TResValue::rvReal;
                v.Real = std::strtod(s.c_str(), &end);
                // The scan above is loose and takes 1.2.3 as one piece; strtod stops at the second
                // dot, and the leftover shows that the number is malformed.
                if (end != s.c_str() + s.size())
                    Fail(L"bad number '" + FromUtf8(s) + L"'", prop);
                return v;
            }
        }
        String text = FText.substr(b, FPos - b);
        long long i;
        try {
            // The sign and any 0x are still part of the text. A conversion failure is turned into
            // an EReadError so that it names the property and line.
            i = StrToInt64(text);
        } catch (const EConvertError&) {
            Fail(L"bad number '" + text + L"'", prop);
        }
        v.Kind = TResValue::rvInteger;
        v.Int = i;
        return v;
    }

    TResValue ParseValue(const String& prop)
    {
        wchar_t c = Peek();
        TResValue v;
        // Taken after Peek, so it is the line of the value itself even when the value stands below
        // its '='.
        v.Line = FLine;
        if (c == L'"' || c == L'#') {
            v.Kind = TResValue::rvString;
            v.Text = StringExpr(prop);
        } else if (std::iswdigit(c) || c == L'-' || c == L'+') {
            v = ParseNumber(prop);
        } else if (IdentStart(c)) {
            // Words such as true, nil, enumeration members and method names all become rvIdent;
            // which one is meant depends on the property's kind and is decided when the tree is
            // loaded.
            v.Kind = TResValue::rvIdent;
            v.Text = DottedIdent(L"a value");
        } else if (c == L'[') {
            ++FPos;
            v.Kind = TResValue::rvSet;
            if (Peek() != L']')
                while (true) {
                    // After a comma another member is required, so [a, b,] fails while [] is an
                    // empty set.
                    v.Items.push_back(Ident(L"a set member"));
                    if (Peek() == L',') {
                        ++FPos;
                        continue;
                    }
                    break;
                }
            Expect(L']', L"']' to close the set");
        } else if (c == L'(') {
            ++FPos;
            v.Kind = TResValue::rvList;
            if (Peek() != L')')
                while (true) {
                    v.Items.push_back(StringExpr(prop));
                    if (Peek() == L',') {
                        ++FPos;
                        continue;
                    }
                    break;
                }
            Expect(L')', L"')' to close the list");
        } else if (c == L'<') {
            ++FPos;
            v.Kind = TResValue::rvCollection;
            // Items follow each other without commas, as in <{ A = 1 } { A = 2 }>. An item has no
            // name or class, only properties, whose values may be collections again.
            while (Peek() == L'{') {
                TResValue::TItem item;
                item.Line = FLine;
                ++FPos;
                while (Peek() != L'}') {
                    if (!Peek())
                        Fail(L"unexpected end of text in a collection", prop);
                    TResProperty p;
                    p.Line = FLine;
                    p.Path = DottedIdent(L"an item property");
                    Expect(L'=', (L"'=' after " + p.Path).c_str());
                    p.Value = ParseValue(p.Path);
                    item.Properties.push_back(std::move(p));
                }
                ++FPos;
                v.Elements.push_back(std::move(item));
            }
            Expect(L'>', L"'>' to close the collection");
        } else
            Fail(L"expected a value", prop);
        return v;
    }

    // Held by reference, so the text must outlive the parser; ParseFormResource uses the parser
    // within a single statement.
    const String& FText;
    String FRes;
    size_t FPos = 0;
    int FLine = 1;
};

} // namespace

TResObject ParseFormResource(const String& Text, const String& Resource)
{
    return TParser(Text, Resource).ParseRoot();
}
