#include "corr_editor.h"

#include "string_grid.h"
#include "window_look.h"

TformCorrelations::TformCorrelations(vorn::DesignState& design, QWidget* parent)
    : QDialog(parent, look::fixedDialogFlags()), m_design(design) {
    setObjectName(QStringLiteral("formCorrelations"));
    setWindowTitle(tr("Correlations Among Variables"));
    setFixedSize(764, 449);
    look::setBackground(this, look::kSkyBlue);

    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(8, 64, 556, 377);
    StringGrid1->setAllColumnWidths(60);
}
