/*
 * Builds a fixed-size message dialog in code: a heading, a read-only memo and an OK button, placed
 * by pixel coordinates. Callers either fill the memo piece by piece and run the dialog themselves,
 * or hand showLines a list, which replaces the memo's text and blocks until the dialog closes. The
 * text stays in the memo afterwards, so memoText can still read it.
 */
#include "run_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "window_look.h"

TRunBox::TRunBox(QWidget* parent) : QDialog(parent, look::fixedDialogFlags()) {
    setObjectName(QStringLiteral("RunBox"));
    setWindowTitle(tr("VORN Info"));
    setFixedSize(369, 195);
    look::setBackground(this, look::kMoneyGreen);

    Panel1 = new QLabel(tr("Information"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(64, 0, 241, 49);
    Panel1->setAlignment(Qt::AlignCenter);
    look::setPixelFont(Panel1, 32);
    look::setTextColor(Panel1, QColor(0xFF, 0xFF, 0x00));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 48, 353, 105);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFocusPolicy(Qt::ClickFocus);  // the Tab key skips it
    Memo1->setTabChangesFocus(true);
    look::setPixelFont(Memo1, 12);
    look::setBaseColor(Memo1, look::kAqua);

    BitBtn1 = new QPushButton(tr("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Centred across the box: 147 + 75 + 147 makes its width of 369.
    BitBtn1->setGeometry(147, 161, 75, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TRunBox::clearMemo() { Memo1->clear(); }

void TRunBox::setMemoText(const QString& text) { Memo1->setPlainText(text); }

// The first line added to an empty memo goes in without a blank line before it.
void TRunBox::addMemoLine(const QString& line) { Memo1->appendPlainText(line); }

QString TRunBox::memoText() const { return Memo1->toPlainText(); }

void TRunBox::showLines(const QStringList& lines) {
    clearMemo();
    setMemoText(lines.join(QLatin1Char('\n')));
    exec();
}

void TRunBox::keyPressEvent(QKeyEvent* event) {
    // The box has no cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would call reject() on this key and close the box, so the event
        // must not reach it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
