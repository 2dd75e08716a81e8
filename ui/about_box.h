#pragma once

#include <QDialog>

#include "wizard/run.h"

class QFrame;
class QLabel;
class QPushButton;

// The About box "About VORN": the product's identification lines. A run copies the
// product, notice and contact captions from here, as they show at that moment.
class TAboutVORN final : public QDialog {
    Q_OBJECT

public:
    explicit TAboutVORN(QWidget* parent = nullptr);

    // The captions of Panel1, Panel2 and Panel3, as UTF-8.
    [[nodiscard]] vorn::AboutCaptions captions() const;

    QFrame* Panel6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Panel12 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel11 = nullptr;
    QPushButton* BitBtn2 = nullptr;

public slots:
    void BitBtn2Click();

private:
    void createPanels();
    QLabel* addLine(const QString& name, const QString& text, const QRect& place, int pixels, bool bold,
                    const QColor& color);
};
