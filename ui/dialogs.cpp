/*
 * Shows modal message boxes and file dialogs built on Qt's widgets. A file request enters through
 * a non-virtual function, goes to the virtual ask function and from there to one shared dialog
 * routine; the path then travels back and, unless empty, sets the working directory. That
 * directory belongs to the whole process, and the next file dialog starts in it.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The data file and its companions are named relative to the working directory, so
// a chosen file's folder becomes the working directory (as the classic file dialogs
// of the platform the program comes from did).
QString makeFolderCurrent(const QString& path) {
    // An empty path means the user cancelled, and the working directory must then stay as it was.
    if (!path.isEmpty())
        QDir::setCurrent(QFileInfo(path).absolutePath());
    return path;
}

// Message texts come from the core with CR LF line ends; a label wants bare LF.
QString displayText(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter, const QString& initialName,
                      const QString& defaultSuffix) {
    QFileDialog dialog(parent, QString(), QDir::currentPath(), filter);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet, while opening insists on a file that
    // does.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!initialName.isEmpty())
        dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

}  // namespace

// The folder change sits here rather than in askSaveFileName, so every implementation of that
// function gets it.
QString UiDialogs::saveFileName(QWidget* parent, const QString& filter, const QString& initialName,
                                const QString& defaultSuffix) {
    return makeFolderCurrent(askSaveFileName(parent, filter, initialName, defaultSuffix));
}

QString UiDialogs::openFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix) {
    return makeFolderCurrent(askOpenFileName(parent, filter, defaultSuffix));
}

void QtUiDialogs::message(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), displayText(text), QMessageBox::Ok,
                    parent);
    // Left to itself the box guesses the format, and a text that looks like markup would be
    // rendered instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtUiDialogs::error(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), displayText(text), QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtUiDialogs::confirmDiscard(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), displayText(text),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* discard = box.addButton(QObject::tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(QObject::tr("&Keep Editing"), QMessageBox::RejectRole);
    // Enter and Esc both lead to keeping, so only a deliberate choice of the other button
    // discards.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    // The buttons are custom ones, so the answer comes from comparing the clicked button, not from
    // the result of exec().
    return box.clickedButton() == discard;
}

QString QtUiDialogs::askSaveFileName(QWidget* parent, const QString& filter, const QString& initialName,
                                     const QString& defaultSuffix) {
    return runFileDialog(parent, QFileDialog::AcceptSave, filter, initialName, defaultSuffix);
}

QString QtUiDialogs::askOpenFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix) {
    return runFileDialog(parent, QFileDialog::AcceptOpen, filter, QString(), defaultSuffix);
}
