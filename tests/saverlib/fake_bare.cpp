// A library that exports nothing the saver asks for: a password provider that lacks
// its verification function.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL KvNothingHere()
{
    return FALSE;
}
