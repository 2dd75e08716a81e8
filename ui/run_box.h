#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The information box "VORN Info": the program's own message window, in which the
// editors report invalid values. Shown modally; only its OK button (or Enter) closes it.
class TRunBox final : public QDialog {
    Q_OBJECT

public:
    explicit TRunBox(QWidget* parent = nullptr);

    void clearMemo();
    void setMemoText(const QString& text);
    // Starts a new line of the memo; a line holding one blank shows as an empty line.
    void addMemoLine(const QString& line);
    [[nodiscard]] QString memoText() const;

    // Clears the memo, writes `lines` one per line and shows the box modally.
    void showLines(const QStringList& lines);

    QLabel* Panel1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
