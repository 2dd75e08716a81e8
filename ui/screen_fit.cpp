/*
 * Works out how large a window may be on its screen, and shrinks or moves it to fit.
 * fitResizableWindow ties the steps together: it takes the frame from the area, bounds the
 * window's size by what is left, then lets keepWithin shift the frame. The other helpers only
 * compute sizes and rectangles and change no window.
 */
#include "screen_fit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// A title bar and thin borders, before the window system has said what it draws.
const QSize kFrameGuess(8, 32);

}  // namespace

QSize roomInside(const QRect& available, const QSize& frame) {
    return QSize(std::max(available.width() - frame.width(), 0), std::max(available.height() - frame.height(), 0));
}

// Content of 300 by 500 in a room of 400 by 400 with a 16 pixel bar needs only the vertical bar,
// which gives 316 by 400.
QSize scrolledSize(const QSize& content, const QSize& room, int barExtent) {
    bool across = content.width() > room.width();  // a horizontal scroll bar
    bool down = content.height() > room.height();  // a vertical one
    // Each bar narrows the other axis, which may then need its own bar.
    for (int pass = 0; pass < 2; ++pass) {
        across = across || content.width() + (down ? barExtent : 0) > room.width();
        down = down || content.height() + (across ? barExtent : 0) > room.height();
    }
    const int width = content.width() + (down ? barExtent : 0);
    const int height = content.height() + (across ? barExtent : 0);
    return QSize(std::min(width, room.width()), std::min(height, room.height()));
}

QSize frameAllowance(const QWidget* window) {
    if (window->isVisible()) {
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        if (frame.isValid())
            return frame;
    }
    return kFrameGuess;
}

QRect availableArea(const QWidget* window) {
    const QWidget* opener = window->isVisible() || !window->parentWidget() ? window : window->parentWidget();
    const QScreen* screen = opener->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void keepWithin(QWidget* window, const QRect& available) {
    if (available.isEmpty())
        return;
    QRect frame = window->frameGeometry();
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    // The left and top edges are corrected after the right and bottom, so they win when the frame
    // is larger than the area.
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    window->move(frame.topLeft());
}

void fitResizableWindow(QWidget* window, const QRect& available) {
    if (available.isEmpty())
        return;
    const QSize room = roomInside(available, frameAllowance(window));
    // The minimum size is applied last, so the window can stay larger than the room.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    keepWithin(window, available);
}
