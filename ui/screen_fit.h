#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Windows that open on a screen too small for their size: a window keeps its size
// where the screen's available area holds it with its frame, and is cut down to that
// area where it does not, its content scrolling (or, for a resizable window, laid out
// in less room). The functions take the available area as a rectangle, so that a test
// can try a small screen on any machine.

// The room a window has on `available` for everything inside its frame: the area less
// the window system's frame around the window (`frame`, the frame's whole width and
// height).
[[nodiscard]] QSize roomInside(const QRect& available, const QSize& frame);

// The size of a scroll area that shows `content` within `room`: the content's size
// where it fits, else `room` along each axis that does not fit, with a scroll bar of
// `barExtent` pixels added (as far as the room allows) across each axis that scrolls,
// since that bar takes room from the other axis.
[[nodiscard]] QSize scrolledSize(const QSize& content, const QSize& room, int barExtent);

// The frame the window system draws around `window`: the one it has once shown, or an
// allowance for a title bar and borders before that.
[[nodiscard]] QSize frameAllowance(const QWidget* window);

// The available area of the screen `window` opens on (its parent's, for a window not
// yet shown); an empty rectangle where there is no screen.
[[nodiscard]] QRect availableArea(const QWidget* window);

// Moves `window`, by its frame, as far as needed to lie within `available`, its top
// left corner first, so that the title bar stays reachable.
void keepWithin(QWidget* window, const QRect& available);

// A resizable window (the User Guide, the Results window): cut down to `available`
// with its frame where it is larger, and moved within it.
void fitResizableWindow(QWidget* window, const QRect& available);
