// Watching the child windows of a saver form: their window procedure is replaced
// by one that hands input to the form's rules first, so that a click or key on a
// child counts as one on the form.
#pragma once

#include <windows.h>

class TScrForm;

// Starts watching Window for Root: keeps its procedure in the property
// "ScrChildWatchWndproc" and Root in "ScrChildWatchRoot".
void ScrWatchChild(HWND Window, TScrForm* Root);
// Ends the watch: the kept procedure goes back unless someone replaced ours since
// (then false, and the window keeps theirs). Both properties go in either case.
bool ScrUnwatchChild(HWND Window);
// Ends the watch of every descendant window of Parent watched for Root.
void ScrUnwatchChildrenOf(HWND Parent, TScrForm* Root);
