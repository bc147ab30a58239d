#pragma once
// The catalogue of figures: the .stk files under the figure folder, or the
// built-in figures when there are none. Paths and titles are UTF-8.

#include "figures/Body.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace body {

// One catalogue entry. A source "*N" names built-in figure N; any other source is a file path.
struct TPre {
    std::string source;
    std::string title;
};

// Empties pres and fills it from folder (used unchanged, so "" means the root of
// the current drive), falling back to the built-in figures. Once stop is set the
// listing ends at the next entry and pres holds whatever was found by then.
void ListFigures(std::vector<TPre>& pres, const std::string& folder, const std::atomic<bool>* stop = nullptr);

// Adds the .stk files of base + sub and of all folders below it; at the top
// (sub empty) sorts by title, ignoring case, and keeps one entry per title.
void ScanFigureFolder(std::vector<TPre>& pres, const std::string& base, const std::string& sub,
    const std::atomic<bool>* stop = nullptr);

// How a list of left-out figures names an entry: a file by its path below the figure
// folder ("dancers\\dancer.stk"), a built-in figure by its source ("*3").
std::string LeftOutName(const TPre& pre, const std::string& folder);
// Whether two such names mean the same entry: paths compare as the file system does
// (ignoring case, "/" as "\\").
bool SameLeftOutName(const std::string& a, const std::string& b);
// Removes the entries leftOut names and returns how many went. Names of nothing in the
// catalogue (a file since deleted) are passed over. When the names cover every entry
// the catalogue stays whole: a parade with nobody in it is no one's choice.
std::size_t LeaveOut(
    std::vector<TPre>& pres, const std::string& folder, const std::vector<std::string>& leftOut);

// The figure editor's "sticks" folder (its "Path" from the 64-bit registry view,
// else from the 32-bit view), or "\sticks" when the editor is not installed.
std::string DefaultFigureFolder();

// The number of built-in figures, and the title of built-in figure n (1-based; empty when none).
int BuiltinFigureCount();
std::string BuiltinFigureTitle(int n);

// Reads built-in figure n into fig. err holds kErrLen characters.
bool LoadBuiltinFigure(TBody& fig, int n, char* err);

// Loads a figure by catalogue source: "*N" for a built-in figure, else a file.
bool LoadFigureSource(std::unique_ptr<TBody>& fig, const std::string& source, char* err);

// Why a load failed where the reader gave no reason (it refuses text that is no
// figure at all without a word).
constexpr const char* kNotAFigure = "not a readable figure file or package";

// Why a load failed: the reader's message, or kNotAFigure where it gave none.
inline const char* LoadFailure(const char* err)
{
    return err[0] ? err : kNotAFigure;
}

} // namespace body
