#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "user_guide.h"

// Help > User Guide: the guide built into the program shows every picture it names.
class UserGuideTest : public QObject {
    Q_OBJECT

private slots:
    void showsEveryPictureItNames();
};

void UserGuideTest::showsEveryPictureItNames() {
    QFile file(QStringLiteral(":/docs/user-guide.md"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString markdown = QString::fromUtf8(file.readAll());
    QStringList pictures;
    const QRegularExpression image(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    for (auto it = image.globalMatch(markdown); it.hasNext();)
        pictures.append(it.next().captured(1));
    QVERIFY(pictures.size() >= 2);

    showUserGuide(nullptr);
    auto* text = qApp->findChild<QTextBrowser*>(QStringLiteral("GuideText"));
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!text)
            text = window->findChild<QTextBrowser*>(QStringLiteral("GuideText"));
    QVERIFY(text);
    for (const QString& picture : pictures) {
        // The browser hands a file's bytes, which the document decodes as an image.
        const QVariant loaded = text->loadResource(QTextDocument::ImageResource, QUrl(picture));
        const QImage shown = loaded.canConvert<QImage>() && !loaded.value<QImage>().isNull()
                                 ? loaded.value<QImage>()
                                 : QImage::fromData(loaded.toByteArray());
        QVERIFY2(!shown.isNull(), qPrintable(picture));
        // Narrow enough for the guide's window without scrolling sideways.
        QVERIFY2(shown.width() <= 640, qPrintable(picture));
    }
}

QTEST_MAIN(UserGuideTest)
#include "user_guide_test.moc"
