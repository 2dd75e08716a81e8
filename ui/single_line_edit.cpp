/*
 * Cleans line breaks out of an edit box's text during validation instead of refusing it: the
 * validator rewrites the text and cursor position in place and accepts the result.
 */
#include "single_line_edit.h"

#include <QLineEdit>

SingleLineValidator::SingleLineValidator(QObject* parent) : QValidator(parent) {}

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    if (!input.contains(QLatin1Char('\r')) && !input.contains(QLatin1Char('\n')))
        return Acceptable;
    QString single;
    single.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        const QChar ch = input.at(i);
        if (ch == QLatin1Char('\r') && i + 1 < input.size() && input.at(i + 1) == QLatin1Char('\n')) {
            single.append(QLatin1Char(' '));
            ++i;
            // i now stands on the LF. With "a\r\nb" and the cursor at 4, 2 < 4 moves it to 3, the
            // end of "a b"; a cursor at 1 stays put.
            if (i < pos)
                --newPos;  // two characters became one
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            single.append(QLatin1Char(' '));
        } else {
            single.append(ch);
        }
    }
    input = single;
    pos = newPos;
    return Acceptable;
}

void keepSingleLine(QLineEdit* box) { box->setValidator(new SingleLineValidator(box)); }
