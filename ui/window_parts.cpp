/*
 * Small helpers that build labels, convert standard strings to Qt ones and turn exceptions into
 * error boxes.
 */
#include "window_parts.h"

#include <exception>

#include "dialogs.h"

QLabel* wrappedLabel(const QString& text, QWidget* parent, const char* name) {
    auto* label = named(new QLabel(text, parent), name);
    label->setWordWrap(true);
    return label;
}

QStringList toQStringList(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines)
        list.append(QString::fromStdString(line));
    // The bytes are read as UTF-8; invalid sequences become replacement characters.
    return list;
}

void guardedAction(UiDialogs& dialogs, QWidget* parent, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        dialogs.error(parent, QString::fromStdString(error.what()));
    } catch (...) {
        // Whatever is not a std::exception has no what() to show, hence the fixed text.
        dialogs.error(parent, QObject::tr("Unexpected error"));
    }
}
