// A Windows program that does nothing: how long Wine itself takes to start and end a
// process, beside which start_to_frame.sh puts the saver's start.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
