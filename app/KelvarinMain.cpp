// Entry point of Kelvarin.scr. The run modes come with the saver host.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return 0;
}
