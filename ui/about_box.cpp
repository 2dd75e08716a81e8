/*
 * Builds a dialog of 550 by 337 pixels from absolute coordinates and reads three of its captions
 * back as strings. The constructor calls createPanels for the white upper area, then adds the
 * Close button below it. The text lines come from addLine, which styles a label before roomFor
 * measures it. Panel6 has to exist before the first addLine call, because it becomes the parent of
 * those labels.
 */
#include "about_box.h"

#include <algorithm>

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "design/about_texts.h"
#include "window_look.h"

namespace {

constexpr int kWidth = 550;
constexpr int kHeight = 337;
constexpr int kPanelHeight = 289;

// Widens `place` around its centre (and heightens it) when the platform font needs
// more room than the classic geometry gave, so no caption is clipped.
QRect roomFor(const QLabel* label, QRect place, bool wrapped) {
    // Measures with the label's current font, so the final font must be set before the call.
    const QFontMetrics metrics(label->font());
    if (wrapped) {
        // The height of 10000 is only a generous limit: the width alone decides where lines break,
        // and the result gives the height they need.
        const QRect needed = metrics.boundingRect(QRect(0, 0, place.width(), 10000), Qt::TextWordWrap, label->text());
        place.setHeight(std::max(place.height(), needed.height() + 4));
        return place;
    }
    // For a place at x 194 and 161 wide, a text of 200 pixels gives width 208; the centre is 274,
    // so left becomes 170.
    const int width = std::min(kWidth, std::max(place.width(), metrics.horizontalAdvance(label->text()) + 8));
    const int height = std::max(place.height(), metrics.height() + 2);
    // Width was capped at kWidth above, which keeps the upper bound at 0 or more, as std::clamp
    // requires.
    const int left = std::clamp(place.center().x() - width / 2, 0, kWidth - width);
    return {left, place.top(), width, height};
}

}  // namespace

TAboutVORN::TAboutVORN(QWidget* parent) : QDialog(parent, look::fixedDialogFlags()) {
    setObjectName(QStringLiteral("AboutVORN"));
    setWindowTitle(tr("About VORN"));
    setFixedSize(kWidth, kHeight);
    look::setBackground(this, look::kMoneyGreen);
    createPanels();

    BitBtn2 = new QPushButton(tr("&Close"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    look::setPixelFont(BitBtn2, 16);
    // Starts 5 pixels below the panel (289) and ends at 294 + 43 = 337, the window's bottom edge.
    BitBtn2->setGeometry(230, 294, 88, 43);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    BitBtn2->setDefault(true);  // Enter; Esc closes a QDialog in any case
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutVORN::BitBtn2Click);
}

void TAboutVORN::createPanels() {
    Panel6 = new QFrame(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setGeometry(0, 0, kWidth, kPanelHeight);
    look::setBackground(Panel6, look::kWhite);

    Label1 = new QLabel(Panel6);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 0, kWidth, 69);

    Panel12 =
        addLine(QStringLiteral("Panel12"), QStringLiteral(" VORN "), QRect(194, 0, 161, 73), 60, false, look::kGreen);
    QFont logo = Panel12->font();
    logo.setUnderline(true);
    Panel12->setFont(logo);
    // The underlined font is measured afresh; starting from the present geometry, the label can
    // grow but not shrink.
    Panel12->setGeometry(roomFor(Panel12, Panel12->geometry(), false));

    Panel1 = addLine(QStringLiteral("Panel1"), QString::fromUtf8(vorn::kAboutProductLine), QRect(24, 80, 505, 25), 19,
                     true, look::kGreen);
    Label3 = addLine(QStringLiteral("Label3"), QString::fromUtf8(vorn::kAboutPublicationNote), QRect(40, 128, 473, 49),
                     13, false, Qt::black);
    Label3->setWordWrap(true);
    // addLine sized the text as one line and may have widened it, so the original rectangle is
    // passed again and only the height can grow.
    Label3->setGeometry(roomFor(Label3, QRect(40, 128, 473, 49), true));
    Panel2 = addLine(QStringLiteral("Panel2"), QString::fromUtf8(vorn::kAboutNoticeLine), QRect(95, 202, 360, 17), 13,
                     true, look::kNavy);
    Panel3 = addLine(QStringLiteral("Panel3"), QString::fromUtf8(vorn::kAboutContactLine), QRect(114, 227, 321, 17), 13,
                     true, look::kNavy);
    Panel11 = addLine(QStringLiteral("Panel11"), QString::fromUtf8(vorn::kAboutWebLine), QRect(56, 256, 441, 25), 13,
                      false, look::kMaroon);
    Panel11->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

QLabel* TAboutVORN::addLine(const QString& name, const QString& text, const QRect& place, int pixels, bool bold,
                            const QColor& color) {
    auto* label = new QLabel(text, Panel6);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    look::setPixelFont(label, pixels, bold);
    look::setTextColor(label, color);
    label->setGeometry(roomFor(label, place, false));
    return label;
}

vorn::AboutCaptions TAboutVORN::captions() const {
    // The order matters: product, notice, contact.
    return {Panel1->text().toStdString(), Panel2->text().toStdString(), Panel3->text().toStdString()};
}

// Closes with the result Accepted, whereas Esc gives Rejected.
void TAboutVORN::BitBtn2Click() { accept(); }
