#pragma once
// The X window system as a user and the screen see it, through a connection
// of the test's own (not the program's): what the screen shows, read back
// from the X server; the user's clicks and keys, sent through XTest; a window
// closed as its close button does, through the window manager. For tests that
// run on a real display (scripts/with-window-manager.sh); each connection is
// used by one thread.
//
//   WindowSystem x;
//   if (!x.Connected() || !x.HasWindowManager()) QSKIP("...");
//   x.Click(x.OnScreen(button));
//   QImage shown = x.Grab(x.ScreenRect(dialog));

#include <QImage>
#include <QPoint>
#include <QRect>

struct xcb_connection_t;
class QWidget;

class WindowSystem {
public:
    // Connects to $DISPLAY.
    WindowSystem();
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Whether an X display could be reached at all.
    static bool Available();

    bool Connected() const { return m_connection != nullptr; }
    // Whether a window manager manages the screen (it says so on the root
    // window, as window managers do).
    bool HasWindowManager();

    // The pixels the screen shows in `rect` (screen coordinates); a null
    // image when they cannot be read (or are of a depth not handled here).
    QImage Grab(const QRect& rect);
    // Where the X server has `widget` on the screen, whatever the program
    // believes: its inside (no frame), in screen pixels. Empty when the
    // window is not there.
    QRect ScreenRect(const QWidget* widget);
    // The screen point of `widget`'s middle.
    QPoint OnScreen(const QWidget* widget);

    // The user moves the mouse to `at` (screen coordinates) and clicks its
    // left button.
    void Click(const QPoint& at);
    // The user presses and lets go the key of X keysym `keysym` (such as
    // 0xff1b, Escape). False when the keyboard has no such key.
    bool Key(unsigned keysym);
    // The window's close button, as a taskbar or the frame's own gives it:
    // the window manager is asked to close the top-level window of `widget`.
    void AskToClose(const QWidget* widget);

    // Returns once the X server has handled every request sent so far.
    void Sync();

private:
    // The X window of `widget`'s top-level window.
    static unsigned windowOf(const QWidget* widget);
    unsigned atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
};

// Whether `shown` is `expected` (same size, each pixel's colour within
// `tolerance` in each channel): the screen showing what a widget drew.
bool SameImage(const QImage& shown, const QImage& expected, int tolerance = 0);
