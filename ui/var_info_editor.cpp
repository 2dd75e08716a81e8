#include "var_info_editor.h"

#include "string_grid.h"
#include "window_look.h"

TformVarInfo::TformVarInfo(vorn::DesignState& design, QWidget* parent)
    : QDialog(parent, look::fixedDialogFlags()), m_design(design) {
    setObjectName(QStringLiteral("formVarInfo"));
    setWindowTitle(tr("Variable Information"));
    setFixedSize(767, 449);
    look::setBackground(this, look::kSilver);

    StringGrid1 = new StringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(8, 8, 556, 317);
    StringGrid1->setAllColumnWidths(75);
}
