// Inside the window system: painting (w95/user/paint.cpp), the Windows 95 frames and captions
// (w95/user/nonclient.cpp) and the standard controls' looks (w95/user/ctl_paint.cpp).
#pragma once

#include "w95/gdi/internal.h"
#include "w95/user/internal.h"

namespace w95::user {

// Where a window can be seen on the screen (its client area or the whole window), clipped by its
// ancestors and by every window above it.
gdi::Region VisibleRegion(Window* w, bool client);
// Adds a screen area to a window's update region (and its frame's, with `frame`), with its children's.
void InvalidateScreen(Window* w, const gdi::Region& area, bool erase, bool frame, bool children);
// Compares the windows with the windows as last painted and invalidates what changed.
void SyncScreen();
// WM_PAINT for the running thread's next window with something to paint, if any.
bool NextPaint(MSG* out, HWND filter, UINT min, UINT max);
bool PaintWaiting(HWND filter, UINT min, UINT max);
// DefWindowProcA's WM_PAINT, WM_ERASEBKGND, WM_NCPAINT and WM_CTLCOLOR*: true when handled.
bool DefaultPaint(Window* w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
LRESULT DefaultCtlColor(UINT msg, WPARAM wp);
// The brush a control paints its background with (its parent's WM_CTLCOLOR* answer), colours set on `dc`.
HBRUSH ControlColors(HWND ctl, HDC dc, UINT msg);
// The frame, caption, buttons and menu bar of a window.
void PaintNonClient(Window* w);
// The font controls draw with: the one set by WM_SETFONT, else the dialog font.
HFONT ControlFont(HWND ctl);

// The standard controls' looks (w95/user/ctl_paint.cpp).
void PaintButton(HWND h, HDC dc);
void PaintStatic(HWND h, HDC dc);
void PaintEdit(HWND h, HDC dc);
void PaintListBox(HWND h, HDC dc);
void PaintComboBox(HWND h, HDC dc);
// WM_PAINT through BeginPaint/EndPaint with `paint` drawing the client area.
LRESULT PaintControl(HWND h, void (*paint)(HWND, HDC));
// Invalidates a control after a message that changes how it looks (its state, text, focus or items).
void RepaintAfter(HWND h, UINT msg);

} // namespace w95::user
