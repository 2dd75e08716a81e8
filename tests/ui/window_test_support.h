#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "design_state.h"
#include "dialogs.h"
#include "vorn_windows.h"

// Test doubles and helpers shared by the window tests.

// Records the message and error boxes and answers the file dialogs from a queue.
class FakeDialogs final : public UiDialogs {
public:
    QStringList messages;
    QStringList errors;
    QStringList fileAnswers;  // taken in turn; an empty text or none left cancels
    struct FileRequest {
        QString filter;
        QString initialName;
        QString defaultSuffix;
    };
    QList<FileRequest> fileRequests;

    void message(QWidget*, const QString& text) override { messages.append(text); }
    void error(QWidget*, const QString& text) override { errors.append(text); }

protected:
    QString askSaveFileName(QWidget*, const QString& filter, const QString& initialName,
                            const QString& defaultSuffix) override {
        fileRequests.append({filter, initialName, defaultSuffix});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString askOpenFileName(QWidget*, const QString& filter,
                            const QString& defaultSuffix) override {
        fileRequests.append({filter, QString(), defaultSuffix});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};

// A design record, fake dialogs and the six windows, as the program builds them.
struct Program {
    vorn::DesignState design;
    FakeDialogs dialogs;
    VornWindows windows{design, dialogs};
    TForm1& form = windows.form1;
};

// Runs `action` on the next modal window once it is shown, from inside its event
// loop; the action must close it. Polls, so it also waits for a window that a handler
// opens only after some work.
inline void onNextModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// A widget's own enabled flag, whatever its parents' state: what the wizard's tables
// set. (QWidget::isEnabled() is false inside a disabled group box.)
inline bool ownEnabled(const QWidget* widget) {
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

// Replaces a box's text as a user would: select all, then type.
inline void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}
