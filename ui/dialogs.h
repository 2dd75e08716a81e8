#pragma once

#include <QString>

class QWidget;

// The message boxes and file dialogs that the windows show, behind one interface so
// that tests can answer them without a nested event loop.
class UiDialogs {
public:
    virtual ~UiDialogs() = default;

    // A plain modal message box: one OK button, no icon, the application's title.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The error box for conversion and file errors.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Asks whether to go on and discard what `text` names: true to discard, false to
    // keep it (the default answer, and Esc's).
    [[nodiscard]] virtual bool confirmDiscard(QWidget* parent, const QString& text) = 0;

    // The save dialog, started in the working directory with `initialName` filled in;
    // it appends `defaultSuffix` to a name without one and asks before overwriting.
    // Returns the chosen absolute path, or an empty text when the user cancelled.
    // Accepting makes the chosen folder the working directory, so bare file names
    // written afterwards land beside the chosen file.
    [[nodiscard]] QString saveFileName(QWidget* parent, const QString& filter, const QString& initialName,
                                       const QString& defaultSuffix);
    // The open dialog, likewise.
    [[nodiscard]] QString openFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix);

protected:
    [[nodiscard]] virtual QString askSaveFileName(QWidget* parent, const QString& filter, const QString& initialName,
                                                  const QString& defaultSuffix) = 0;
    [[nodiscard]] virtual QString askOpenFileName(QWidget* parent, const QString& filter,
                                                  const QString& defaultSuffix) = 0;
};

// The real boxes: QMessageBox and QFileDialog.
class QtUiDialogs final : public UiDialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    bool confirmDiscard(QWidget* parent, const QString& text) override;

protected:
    QString askSaveFileName(QWidget* parent, const QString& filter, const QString& initialName,
                            const QString& defaultSuffix) override;
    QString askOpenFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix) override;
};
