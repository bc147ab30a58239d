/*
 * Converts between text and numbers. The real conversions go through the locale's decimal
 * separator and fall back to a second attempt when the first parse, or the read-back of the
 * written text, does not succeed.
 */
#include "saverlib/values/ScrValueText.h"

#include "framework/SysUtils.h"

#include <climits>
#include <cmath>
#include <cstdio>

bool ScrTryDecimal(const String& Text, int& Value)
{
    size_t i = 0;
    bool negative = false;
    if (i < Text.size() && (Text[i] == L'-' || Text[i] == L'+'))
        negative = Text[i++] == L'-';
    // Refuses empty text and a lone sign.
    if (i == Text.size())
        return false;
    long long number = 0;
    for (; i < Text.size(); ++i) {
        if (Text[i] < L'0' || Text[i] > L'9')
            return false;
        number = number * 10 + (Text[i] - L'0');
        // The extra one leaves room for INT_MIN: "-2147483648" builds up 2147483648 and is
        // negated, while the same digits without the minus fail the range test below. Stopping
        // here also keeps long digit strings from overflowing number.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number < INT_MIN || number > INT_MAX)
        return false;
    Value = static_cast<int>(number);
    return true;
}

bool ScrTryReal(const String& Text, double& Value)
{
    if (TryStrToFloat(Text, Value))
        return true;
    // Text written under another locale, or by hand, may use the dot.
    const wchar_t separator = DecimalSeparator();
    // With a comma as separator "1.5" is retried as "1,5", but "1.234,5" is refused.
    if (separator == L'.' || Text.find(separator) != String::npos)
        return false;
    String swapped = Text;
    for (wchar_t& c : swapped)
        if (c == L'.')
            c = separator;
    return TryStrToFloat(swapped, Value);
}

String ScrRealToText(double Value)
{
    String text = FloatToStr(Value);
    double back = 0.0;
    // NaN never equals itself, so non-finite values skip the read-back. The sum 0.1 + 0.2 gives
    // "0.3" at fifteen digits, which reads back as a different double.
    if (!std::isfinite(Value) || (TryStrToFloat(text, back) && back == Value))
        return text;
    // Fifteen digits were not enough for this number: seventeen always are.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17G", Value);
    const wchar_t separator = DecimalSeparator();
    text.clear();
    for (const char* p = buffer; *p; ++p)
        text += *p == '.' ? separator : static_cast<wchar_t>(*p);
    return text;
}
