#pragma once

#include <QValidator>

class QLineEdit;

// Keeps an edit box to one line, as the platform's single-line edit boxes are: each
// line break that reaches it (a pasted CR LF, CR or LF) becomes one blank, and the
// cursor stays after the text it followed. The setup file writes every box and grid
// text on a line of its own, so a design text must never hold a line break.
class SingleLineValidator final : public QValidator {
    Q_OBJECT

public:
    explicit SingleLineValidator(QObject* parent = nullptr);

    // Always Acceptable; `input` and `pos` come back with the line breaks replaced.
    State validate(QString& input, int& pos) const override;
};

// Installs a SingleLineValidator on `box`, owned by the box.
void keepSingleLine(QLineEdit* box);
