// Exceptions and text conversions.
#pragma once

#include "framework/Events.h"

#include <exception>
#include <string>

// The framework's exception family. Message() is the text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(String Msg);
    ~Exception() override = default;
    const String& Message() const { return FMessage; }
    void SetMessage(const String& Msg);
    const char* what() const noexcept override { return FNarrow.c_str(); }

private:
    String FMessage;
    std::string FNarrow;
};

// Input or output through the system failed.
class EInOutError : public Exception {
public:
    using Exception::Exception;
    int ErrorCode = 0;
};

// A text could not be converted to a number, or an object cannot be assigned.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EComponentError : public Exception {
public:
    using Exception::Exception;
};

class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

// A form resource could not be loaded. The message names the resource, the
// line and, where one is involved, the property.
class EReadError : public Exception {
public:
    EReadError(const String& Resource, int Line, const String& Property, const String& Detail);
    String Resource;
    int Line;
    String Property;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Decimal text with an optional sign and surrounding blanks; "$" or "0x" for
// hexadecimal. Raises EConvertError for anything else or on overflow.
int StrToInt(const String& S);
long long StrToInt64(const String& S);
int StrToIntDef(const String& S, int Default);
bool TryStrToInt(const String& S, int& Value);
String IntToStr(long long Value);
String IntToHex(unsigned long long Value, int Digits);

// Reals in the user's locale: its decimal separator, no grouping. Raises
// EConvertError for text that is not entirely a number.
double StrToFloat(const String& S);
bool TryStrToFloat(const String& S, double& Value);
// Up to 15 significant digits, no exponent for moderate magnitudes, the
// user's decimal separator.
String FloatToStr(double Value);
// The user's decimal separator (LOCALE_SDECIMAL), '.' when none is set.
wchar_t DecimalSeparator();

String Trim(const String& S);
String UpperCase(const String& S);
String LowerCase(const String& S);
bool SameText(const String& A, const String& B);
// The system's text for an error code (GetLastError), without the line break.
String SysErrorMessage(unsigned long ErrorCode);
// Raises EInOutError with the name of the failing call and the system's text
// for the last error.
[[noreturn]] void RaiseLastOSError(const String& Call);

std::string ToUtf8(const String& S);
String FromUtf8(const std::string& S);
