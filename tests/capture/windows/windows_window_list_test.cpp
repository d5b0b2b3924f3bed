// The Windows window list on a real (or wine's) desktop: plain top-level windows come back in Z
// order, each as the frame the desktop draws (the client area inside it), and the program's own
// window, hidden windows and minimised windows stay out.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "capture/window_list.h"

namespace tessarin {
namespace {

LRESULT CALLBACK plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

void pump() {
    for (int i = 0; i < 20; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

class WindowsWindowList : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = plainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TessarinWindowListTest";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&wc);
        list_ = WindowList::create("windows");
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override {
        for (HWND w : windows_) DestroyWindow(w);
        pump();
    }
    HWND makeWindow(int x, int y, int w, int h) {
        HWND win = CreateWindowExW(0, L"TessarinWindowListTest", L"plain", WS_OVERLAPPEDWINDOW, x,
                                   y, w, h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        windows_.push_back(win);
        ShowWindow(win, SW_SHOWNORMAL);
        SetForegroundWindow(win);
        pump();
        return win;
    }
    // The client area on the desktop: it lies inside the frame the list gives.
    static RECT clientOnDesktop(HWND w) {
        RECT r{};
        GetClientRect(w, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ClientToScreen(w, &a);
        ClientToScreen(w, &b);
        return {a.x, a.y, b.x, b.y};
    }
    static bool holds(const DesktopRect& frame, HWND w) {
        const RECT c = clientOnDesktop(w);
        RECT outer{};
        GetWindowRect(w, &outer);
        return frame.left <= c.left && frame.top <= c.top && frame.left + frame.width >= c.right &&
               frame.top + frame.height >= c.bottom && frame.left >= outer.left &&
               frame.top >= outer.top && frame.left + frame.width <= outer.right &&
               frame.top + frame.height <= outer.bottom;
    }
    // Where the window is in the list, or -1.
    int place(const std::vector<DesktopRect>& list, HWND w) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (holds(list[i], w)) return int(i);
        return -1;
    }

    std::unique_ptr<WindowList> list_;
    std::vector<HWND> windows_;
};

TEST_F(WindowsWindowList, PlainWindowsInZOrderWithoutTheOwnHiddenOrMinimised) {
    const HWND lower = makeWindow(200, 150, 320, 240);
    const HWND upper = makeWindow(300, 200, 280, 200);
    std::vector<DesktopRect> all = list_->topLevelWindows(0);
    const int lowerAt = place(all, lower), upperAt = place(all, upper);
    ASSERT_GE(upperAt, 0);
    ASSERT_GE(lowerAt, 0);
    EXPECT_LT(upperAt, lowerAt) << "the window in front first";

    // The program's own window is left out.
    EXPECT_EQ(place(list_->topLevelWindows(reinterpret_cast<std::uintptr_t>(upper)), upper), -1);

    ShowWindow(upper, SW_HIDE);
    ShowWindow(lower, SW_MINIMIZE);
    pump();
    all = list_->topLevelWindows(0);
    EXPECT_EQ(place(all, upper), -1) << "hidden";
    EXPECT_EQ(place(all, lower), -1) << "minimised";
}

TEST(WindowsWindowListFactory, OnlyForTheWindowsPlatform) {
    EXPECT_EQ(WindowList::create("offscreen"), nullptr);
}

}  // namespace
}  // namespace tessarin
