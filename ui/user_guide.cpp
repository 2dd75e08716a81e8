/*
 * Builds the guide's dialog on the first call, with the Markdown text in a browser above a Close
 * button. Later calls bring the same dialog forward.
 */
#include "user_guide.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "screen_fit.h"
#include "window_parts.h"

void showUserGuide(QWidget* parent) {
    // Closing only hides the dialog. Should the parent be destroyed and take the dialog with it,
    // QPointer turns null and the next call builds a new one.
    static QPointer<QDialog> window;
    if (!window) {
        window = named(new QDialog(parent), "UserGuide");
        window->setWindowTitle(QObject::tr("User Guide"));
        auto* layout = new QVBoxLayout(window);
        auto* text = named(new QTextBrowser(window), "GuideText");
        // The guide names its pictures as the repository has them, beside it in images/.
        text->setSearchPaths({QStringLiteral(":/docs")});
        QFile file(QStringLiteral(":/docs/user-guide.md"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            text->setMarkdown(QString::fromUtf8(file.readAll()));
        text->setOpenExternalLinks(true);
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
        QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
        layout->addWidget(buttons);
        window->resize(720, 640);
    }
    // A guide already on screen keeps the place and size the user gave it.
    if (!window->isVisible())
        fitResizableWindow(window, availableArea(window));
    window->show();
    window->raise();
    window->activateWindow();
}
