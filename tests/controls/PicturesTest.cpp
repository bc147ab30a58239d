// The monitor picture and the corner picker: layout arithmetic, what they draw, and
// the picker's menu driven by real clicks and keys.
#include "saverlib/controls/NotifyCorners.h"
#include "saverlib/controls/ScrLivePreview.h"
#include "saverlib/controls/ScrMonitor.h"
#include "saverlib/controls/ScrPictures.h"
#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrForms.h"
#include "tests/controls/XInput.h"

#include <doctest.h>

#include <memory>

namespace {
class TPictureForm : public TForm {
    KV_CLASS(TPictureForm, TForm)
public:
    explicit TPictureForm(TComponent* AOwner) : TForm(AOwner) { }
    TFormField<TScrMonitor> Monitor1{this, L"Monitor1"};
    TFormField<TButton> Button1{this, L"Button1"};
};
} // namespace

KV_CLASS_IMPL(TPictureForm)
{
    return {};
}

namespace {
struct TShownPictures {
    std::unique_ptr<TPictureForm> form;
    TShownPictures()
    {
        RegisterClass(TPictureForm::StaticClass());
        Application->Initialize();
        Application->ResetTerminated();
        form.reset(new TPictureForm(Application));
        form->SetBounds(60, 60, form->Width(), form->Height());
        form->Show();
        Pump(100);
    }
};

RECT BoundsOf(TControl* c)
{
    return c->BoundsRect();
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A bitmap of the given size (content does not matter for the arithmetic).
std::unique_ptr<TPicture> PictureOf(int w, int h)
{
    auto p = std::make_unique<TPicture>();
    p->Bitmap()->SetSize(w, h);
    return p;
}
} // namespace

TEST_CASE_FIXTURE(TShownPictures, "controls placed on the monitor end up in its screen area")
{
    TScrMonitor* monitor = form->Monitor1;
    CHECK(form->Button1->Parent() == monitor->Inside());
    CHECK(monitor->ControlCount() == 1);
    CHECK(monitor->Inside()->Left() == 16);
    // Inserting on the monitor itself goes inside too.
    auto* late = new TButton(form.get());
    monitor->InsertControl(late);
    CHECK(late->Parent() == monitor->Inside());
    std::vector<TComponent*> children;
    monitor->GetChildren([&](TComponent* c) { children.push_back(c); }, form.get());
    // The children of the inner panel are listed in place of the panel itself, in the order they
    // were inserted, although ControlCount above is 1.
    CHECK(children == std::vector<TComponent*>{form->Button1.get(), late});
    CHECK(monitor->GetChildOwner() == form.get());
}

TEST_CASE_FIXTURE(TShownPictures, "the screen area follows the margins scaled to the monitor's size")
{
    TScrMonitor* monitor = form->Monitor1;
    struct Case {
        int picW, picH; // 0: the built-in picture
        int width, height;
        RECT inside; // left, top, right, bottom in the monitor
    };
    // At the natural 184 by 170 the margins are 16 left, 17 top, 15 right and 40 bottom. Each is
    // scaled and cut to a whole number before use: at 100 by 100 the left is 16 * 100 / 184 = 8
    // and the bottom 40 * 100 / 170 = 23, so the area ends at 77. A picture 400 wide counts as
    // 200, since half of it is the mask.
    const Case cases[] = {
        {0, 0, 184, 170, {16, 17, 169, 130}},
        {0, 0, 368, 340, {32, 34, 338, 260}}, // twice the size: twice the margins
        {0, 0, 100, 100, {8, 10, 92, 77}}, {400, 200, 200, 200, {16, 17, 185, 160}}, // natural size 200 x 200
        {400, 200, 400, 100, {32, 8, 370, 80}},
        {1, 170, 184, 170, {16, 17, 169, 130}}, // no natural width: the default
    };
    for (const Case& c : cases) {
        CAPTURE(c.width);
        CAPTURE(c.picW);
        auto picture = c.picW ? PictureOf(c.picW, c.picH) : std::make_unique<TPicture>();
        monitor->SetPicture(picture.get());
        monitor->SetBounds(8, 8, c.width, c.height);
        CHECK(SameRect(BoundsOf(monitor->Inside()), c.inside));
    }
    // Restoring takes the picture's natural size and the built-in margins.
    auto picture = PictureOf(400, 200);
    monitor->SetInsideLeft(40);
    CHECK(monitor->Inside()->Left() == 40 * monitor->Width() / monitor->NaturalSize().cx);
    // Restoring sets the size to 200 by 200, half the picture's width by its full height, and puts
    // the left margin back from 40 to 16; the position stays.
    monitor->RestoreMonitor(picture.get());
    CHECK(monitor->Width() == 200);
    CHECK(monitor->Height() == 200);
    CHECK(monitor->Left() == 8);
    CHECK(SameRect(BoundsOf(monitor->Inside()), RECT{16, 17, 185, 160}));
    monitor->RestoreMonitor(nullptr);
    CHECK(monitor->Width() == 184);
}

TEST_CASE_FIXTURE(TShownPictures, "the built-in monitor is drawn with its background showing through")
{
    TScrMonitor* monitor = form->Monitor1;
    for (int scale : {1, 2}) {
        CAPTURE(scale);
        monitor->SetBounds(8, 8, 184 * scale, 170 * scale);
        monitor->Repaint();
        form->Repaint();
        Pump(100);
        CHECK(PixelOf(monitor, 9 * scale, 60 * scale) == RGB(192, 192, 192));   // the case
        CHECK(PixelOf(monitor, 1, 1) == RGB(0, 128, 128));                      // outside: the form
        CHECK(PixelOf(monitor, 10 * scale, 150 * scale) == RGB(0, 128, 128));   // beside the foot
        CHECK(PixelOf(monitor, 90 * scale, 158 * scale) == RGB(192, 192, 192)); // the foot
        CHECK(PixelOf(monitor->Inside(), 20, 60 * scale) == RGB(0, 0, 0));      // the screen area
    }
}

namespace {
// The built-in drawing NAME_<dpi> (NAME at 96).
std::unique_ptr<TBitmap> Drawing(const wchar_t* name, int dpi)
{
    auto b = std::make_unique<TBitmap>();
    b->LoadFromResourceName(
        GetModuleHandleW(nullptr), dpi == 96 ? String(name) : String(name) + L"_" + std::to_wstring(dpi));
    return b;
}

// Sample points of a control where the drawing's mask is black, and how many of them
// show another colour than the drawing's image there. (x0, y0): the image's place
// in the source; (mx, my): the mask's.
struct TSampled {
    int Compared = 0, Differ = 0;
};
// Points are counted within the drawing's cell: (dx, dy) is where that cell begins in the control,
// while skip is in the control's coordinates. Sampling goes in steps of 2 across and 3 down.
TSampled CompareWithDrawing(TWinControl* shown, const RECT& skip, TBitmap* drawing, int x0, int y0, int mx,
    int my, int w, int h, int dx = 0, int dy = 0)
{
    TSampled out;
    TMemoryDC dc;
    TSelectObject selected(dc, drawing->Handle());
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 2) {
            const POINT p{x + dx, y + dy};
            // A mask pixel that is not black lets the background through and has no drawing colour
            // to compare with.
            if (GetPixel(dc, mx + x, my + y) != RGB(0, 0, 0) || PtInRect(&skip, p))
                continue;
            // Counted so that callers can demand a minimum; a Differ of 0 proves nothing if no
            // point was compared.
            ++out.Compared;
            if (PixelOf(shown, p.x, p.y) != GetPixel(dc, x0 + x, y0 + y))
                ++out.Differ;
        }
    return out;
}
} // namespace

TEST_CASE(
    "the built-in pictures are drawn for 96, 120, 144, 168 and 192 DPI; other scales take the next larger")
{
    // Each pair is the DPI asked for and the one drawn. 100 goes up to 120 and 150 up to 168; 72
    // gets the smallest drawing and 288, above the largest, gets 192.
    const std::pair<int, int> cases[]
        = {{96, 96}, {72, 96}, {100, 120}, {144, 144}, {150, 168}, {192, 192}, {288, 192}};
    for (auto [asked, drawn] : cases) {
        CAPTURE(asked);
        CHECK(BuiltInPictureDpi(asked) == drawn);
    }
}

TEST_CASE_FIXTURE(TShownPictures, "a monitor shown at a drawn scale copies that drawing pixel for pixel")
{
    TScrMonitor* monitor = form->Monitor1;
    for (int dpi : {96, 144, 192}) {
        CAPTURE(dpi);
        auto drawing = Drawing(L"SCRMONITOR", dpi);
        // The drawing holds the image in its left half and the mask in its right, so only half the
        // width is shown.
        const int w = drawing->Width() / 2, h = drawing->Height();
        // MulDiv(184, 144, 96) is 276 and MulDiv(170, 144, 96) is 255. The control gets exactly
        // this size, so nothing is stretched and pixels can be compared one to one.
        REQUIRE(w == MulDiv(184, dpi, 96));
        REQUIRE(h == MulDiv(170, dpi, 96));
        monitor->SetBounds(8, 8, w, h);
        monitor->Repaint();
        Pump(100);
        // The screen area is the inner panel's, drawn over the picture.
        const TSampled s
            = CompareWithDrawing(monitor, monitor->Inside()->BoundsRect(), drawing.get(), 0, 0, w, 0, w, h);
        CHECK(s.Compared > 1000);
        CHECK(s.Differ == 0);
    }
}

namespace {
// Reports that no hot-corner service runs, whatever the machine's real state, so the greyed
// drawing can be tested.
class TDeadCorners : public TNotifyCorners {
public:
    using TNotifyCorners::TNotifyCorners;
    bool AreHotServicesRunning() override { return false; }
};

template <class T = TNotifyCorners> T* AddCorners(TWinControl* parent, int w, int h)
{
    auto* c = new T(parent);
    c->SetParent(parent);
    c->SetBounds(0, 0, w, h);
    return c;
}
} // namespace

TEST_CASE_FIXTURE(
    TShownPictures, "corner buttons sit in the corners, the later one winning where they overlap")
{
    TNotifyCorners* corners = AddCorners(form->Monitor1->Inside(), 153, 113);
    CHECK(corners->Width() == 153);
    // Corners are numbered clockwise from the top left. Cells are 24 by 22, so the bottom right
    // one starts at 153 - 24 = 129 and 113 - 22 = 91.
    CHECK(SameRect(corners->GetCornerRect(0), RECT{0, 0, 24, 22}));
    CHECK(SameRect(corners->GetCornerRect(1), RECT{129, 0, 153, 22}));
    CHECK(SameRect(corners->GetCornerRect(2), RECT{129, 91, 153, 113}));
    CHECK(SameRect(corners->GetCornerRect(3), RECT{0, 91, 24, 113}));
    CHECK(corners->CornerAt(POINT{24, 5}) == -1); // right edges are outside
    CHECK(corners->CornerAt(POINT{23, 21}) == 0);
    corners->SetBounds(0, 0, 40, 30);
    // At 40 by 30 the cells overlap. (20, 10) lies in all four and the last, 3, wins; (20, 2) is
    // above the bottom cells, which start at y = 8, so 1 wins over 0.
    CHECK(corners->CornerAt(POINT{20, 10}) == 3);
    CHECK(corners->CornerAt(POINT{20, 2}) == 1);
    // A picture's cells: half its width by a third of its height.
    auto picture = PictureOf(60, 90);
    corners->SetPicture(picture.get());
    // 60 / 2 by 90 / 3 makes cells of 30 by 30, so this one starts at 40 - 30 = 10 and 30 - 30 =
    // 0.
    CHECK(SameRect(corners->GetCornerRect(2), RECT{10, 0, 40, 30}));
}

TEST_CASE_FIXTURE(TShownPictures, "a corners string sets all four corners with one change")
{
    TNotifyCorners* corners = AddCorners(form->Monitor1->Inside(), 153, 113);
    int changes = 0;
    corners->OnCornerChange = [&](TObject*) { ++changes; };
    struct Case {
        const wchar_t* in;
        const wchar_t* corners;
        int changes;
    };
    // The rows run on the same control, so their order matters: the second expects no change
    // because the first left YN--. Short strings are filled up with '-', characters other than Y
    // and N, lower case included, become '-', and those past the fourth are dropped.
    const Case cases[] = {
        {L"YN", L"YN--", 1},
        {L"YN--", L"YN--", 0},
        {L"yNxY", L"-N-Y", 1},
        {L"YYYYNN", L"YYYY", 1},
        {L"", L"----", 1},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.in, c.in + wcslen(c.in)));
        changes = 0;
        corners->SetCornersFromString(c.in);
        CHECK(corners->GetStringFromCorners() == c.corners);
        CHECK(changes == c.changes);
    }
    // Corner numbers outside 0 to 3 are ignored when set and read as caDefault.
    corners->SetCorner(4, caNow);
    corners->SetCorner(-1, caNow);
    CHECK(corners->GetStringFromCorners() == L"----");
    CHECK(corners->GetCorner(7) == caDefault);
    corners->SetBotLeft(caNever);
    CHECK(corners->GetStringFromCorners() == L"---N");
    CHECK(corners->BotLeft() == caNever);
}

TEST_CASE_FIXTURE(TShownPictures, "each corner shows its action, greyed when no hot-corner service runs")
{
    TNotifyCorners* live = AddCorners(form->Monitor1->Inside(), 153, 113);
    // The characters follow the corner numbers, so Y is top left and N bottom right.
    live->SetCornersFromString(L"Y-N-");
    live->Repaint();
    Pump(50);
    CHECK(PixelOf(live, 12, 11) == RGB(0, 0, 0));              // the check mark, top left
    CHECK(PixelOf(live, 129 + 11, 91 + 10) == RGB(128, 0, 0)); // the red dot, bottom right
    CHECK(PixelOf(live, 129 + 11, 10) == RGB(192, 192, 192));  // plain, top right
    CHECK(PixelOf(live, 60, 60) == ColorToRGB(clBackground));  // between the buttons
    CHECK(PixelOf(live, 2, 2) == RGB(192, 192, 192));
    delete live;

    TDeadCorners* dead = AddCorners<TDeadCorners>(form->Monitor1->Inside(), 153, 113);
    // A colour unlike the button's grey makes the background pixels of the greyed pattern
    // recognizable.
    dead->SetColor(clNavy);
    dead->SetCornersFromString(L"Y-N-");
    dead->Repaint();
    Pump(50);
    const COLORREF navy = RGB(0, 0, 128);
    for (int corner = 0; corner < 4; ++corner) {
        CAPTURE(corner);
        const RECT r = dead->GetCornerRect(corner);
        // The greyed pattern is a checkerboard counted from the cell's own corner: offsets (2, 2)
        // and (3, 3) show the background, (3, 2) and (2, 3) do not. Corner 1 starts at x = 129, an
        // odd number, and still expects the same offsets.
        CHECK(PixelOf(dead, r.left + 2, r.top + 2) == navy);
        CHECK(PixelOf(dead, r.left + 3, r.top + 3) == navy);
        CHECK(PixelOf(dead, r.left + 3, r.top + 2) != navy);
        CHECK(PixelOf(dead, r.left + 2, r.top + 3) != navy);
    }
    // A click opens no menu: the keys that would choose "Now" change nothing.
    int changes = 0;
    dead->OnCornerChange = [&](TObject*) { ++changes; };
    FocusForTyping(form.get());
    Xdo("mousemove " + ScreenPoint(dead, 5, 5) + " click 1 sleep 0.3 key Down Return");
    Pump(300);
    CHECK(changes == 0);
    CHECK(dead->GetStringFromCorners() == L"Y-N-");
}

TEST_CASE_FIXTURE(TShownPictures, "the corner menu chooses now, never or default for the corner clicked")
{
    TNotifyCorners* corners = AddCorners(form->Monitor1->Inside(), 153, 113);
    int changes = 0;
    corners->OnCornerChange = [&](TObject*) { ++changes; };
    FocusForTyping(form.get());
    struct Choice {
        const char* keys;
        wchar_t action;
    };
    // The number of Down presses picks the menu item: now, never, default. In this order a corner
    // goes from '-' to Y, N and back to '-', so each choice is a real change and raises one
    // report.
    const Choice choices[] = {{"Down", L'Y'}, {"Down Down", L'N'}, {"Down Down Down", L'-'}};
    for (int corner = 0; corner < 4; ++corner)
        for (const Choice& choice : choices) {
            CAPTURE(corner);
            CAPTURE(choice.keys);
            String expected = corners->GetStringFromCorners();
            expected[static_cast<size_t>(corner)] = choice.action;
            changes = 0;
            const RECT r = corners->GetCornerRect(corner);
            // The sleep gives the menu time to open before the keys arrive. XdoAsync does not wait
            // for the tool, so the pump below can handle the menu while keys are still being sent.
            XdoAsync("mousemove " + ScreenPoint(corners, r.left + 8, r.top + 8) + " click 1 sleep 0.4 key "
                + choice.keys + " Return");
            // Stops as soon as the choice has arrived; the extra 100 ms after it would let a
            // surplus second report show up in changes.
            Pump(3000, [&] { return corners->GetStringFromCorners() == expected; });
            Pump(100);
            CHECK(corners->GetStringFromCorners() == expected);
            CHECK(changes == 1);
        }
    // Choosing the action a corner already has raises nothing.
    changes = 0;
    XdoAsync("mousemove " + ScreenPoint(corners, 5, 5) + " click 1 sleep 0.4 key Down Down Down Return");
    Pump(1500);
    CHECK(changes == 0);
    CHECK(corners->GetStringFromCorners() == L"----");
}

namespace {
// Raised by the constructor and lowered by the destructor of TLivePreviewForm, so it tells how
// many saver forms exist.
int gLiveForms = 0;

// The saver form the live preview runs.
class TLivePreviewForm : public TScrForm {
    KV_CLASS(TLivePreviewForm, TScrForm)
public:
    explicit TLivePreviewForm(TComponent* AOwner) : TScrForm(AOwner) { ++gLiveForms; }
    ~TLivePreviewForm() override { --gLiveForms; }
};
} // namespace

KV_CLASS_IMPL(TLivePreviewForm)
{
    return {};
}

namespace {
String ClassOfWindow(HWND Window)
{
    wchar_t name[64] = {};
    GetClassNameW(Window, name, 64);
    return name;
}

TScrLivePreview* AddPreview(TWinControl* Parent, int Left)
{
    auto* preview = new TScrLivePreview(Parent);
    preview->SetParent(Parent);
    preview->SetBounds(Left, 200, 153, 113);
    return preview;
}
} // namespace

TEST_CASE_FIXTURE(
    TShownPictures, "a live preview runs the saver's preview once, or the icon beside a running saver")
{
    RegisterClass(TLivePreviewForm::StaticClass());
    TScrControl control(nullptr);
    MSG message;
    // Takes WM_APP messages already waiting for the control's window out of the queue, so a later
    // pump does not act on them.
    while (PeekMessageW(&message, control.ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    TScrFormClass preview;
    preview.SetFormClassName(L"TLivePreviewForm");
    control.SetFormPreview(&preview);
    const TScrMode mode = gScrMode;

    TScrLivePreview* live = AddPreview(form.get(), 8);
    CHECK(live->Width() == 153);
    CHECK(TScrLivePreview(nullptr).AutoPreview());
    live->HandleNeeded(); // AutoPreview: the preview starts with the window
    CHECK(live->GetPreviewPresent());
    CHECK(gLiveForms == 1); // one saver form, not two
    // The windows nest: the preview holds a proxy child, and the saver form is a child of that
    // proxy.
    HWND proxy = GetWindow(live->Handle(), GW_CHILD);
    REQUIRE(proxy);
    CHECK(ClassOfWindow(proxy) == L"ScrProxyChildWindow");
    REQUIRE(gScrSaver);
    CHECK(GetParent(gScrSaver->Handle()) == proxy);

    // While that saver runs, or the process saves full-screen, the icon stands in.
    struct Case {
        bool fullScreen;
    };
    // First round: the saver of live is still running. Second round: it is stopped and the mode is
    // full-screen, so the mode alone must bring up the icon.
    for (const Case c : {Case{false}, Case{true}}) {
        CAPTURE(c.fullScreen);
        if (c.fullScreen) {
            live->SetPreviewPresent(false);
            CHECK(gLiveForms == 0);
            CHECK(gScrSaver == nullptr);
            CHECK(GetWindow(live->Handle(), GW_CHILD) == nullptr);
            gScrMode = smSFull;
        }
        TScrLivePreview* second = AddPreview(form.get(), 170);
        second->HandleNeeded();
        HWND icon = GetWindow(second->Handle(), GW_CHILD);
        REQUIRE(icon);
        CHECK(ClassOfWindow(icon) == L"ScrDefaultPreviewWindowClass");
        CHECK(gLiveForms == (c.fullScreen ? 0 : 1));
        second->SetPreviewPresent(false);
        CHECK_FALSE(IsWindow(icon));
        delete second;
    }
    gScrMode = mode;

    // A preview deleted with its dialog takes its saver form along.
    live->SetPreviewPresent(true);
    CHECK(gLiveForms == 1);
    delete live;
    CHECK(gLiveForms == 0);
    CHECK(gScrSaver == nullptr);
}

TEST_CASE_FIXTURE(
    TShownPictures, "on a form laid out for 144 DPI the corner cells are the drawings made for it")
{
    form->Button1->Hide(); // it sits on the top-left cell
    TNotifyCorners* corners = AddCorners(form->Monitor1->Inside(), 153, 113);
    corners->SetCornersFromString(L"Y-N-");
    // The form's present rectangle is passed as the suggested one, so the message changes the DPI
    // without asking for another place or size.
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    form->Perform(WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&r));
    // Set after the DPI change to fixed numbers. Cells are 24 * 1.5 = 36 by 22 * 1.5 = 33, so the
    // bottom right one starts at 230 - 36 = 194 and 170 - 33 = 137.
    corners->SetBounds(0, 0, 230, 170);
    corners->Repaint();
    Pump(100);
    CHECK(SameRect(corners->GetCornerRect(0), RECT{0, 0, 36, 33}));
    CHECK(SameRect(corners->GetCornerRect(2), RECT{194, 137, 230, 170}));
    auto drawing = Drawing(L"SCRCORNERS", 144);
    // Two columns, image and mask, of 36 each and three rows of 33, one per action.
    REQUIRE(drawing->Width() == 72);
    REQUIRE(drawing->Height() == 99);
    // Top left is "now" (row 0), bottom right "never" (row 1).
    const RECT none{0, 0, 0, 0};
    TSampled now = CompareWithDrawing(corners, none, drawing.get(), 0, 0, 36, 0, 36, 33);
    TSampled never = CompareWithDrawing(corners, none, drawing.get(), 0, 33, 36, 33, 36, 33, 194, 137);
    // A cell has 18 * 11 = 198 sample points, so most of them have to be under the black mask.
    CHECK(now.Compared > 150);
    CHECK(now.Differ == 0);
    CHECK(never.Differ == 0);
}
