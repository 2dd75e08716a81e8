#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QString>
#include <QStringList>

class QWidget;
class UiDialogs;

// Small pieces every window builds with.

// Gives a widget or menu item the object name tests and the wizard's table find it by.
template <typename T>
T* named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// A named label that wraps its text over as many lines as its width needs.
QLabel* wrappedLabel(const QString& text, QWidget* parent, const char* name);

QStringList toQStringList(const std::vector<std::string>& lines);

// Runs a slot's core work at the slot's boundary: whatever it throws ends the action
// with the error box over `parent` (an exception must not leave a Qt slot), and the
// program goes on.
void guardedAction(UiDialogs& dialogs, QWidget* parent, const std::function<void()>& action);
